/*
 * Request frame of the server context: URL text helpers, reading XML answers into the shared
 * document, and a one-word success check. ReadAnswer and LoadAnswer both go through loadDocument,
 * which fetches the body, strips CR LF pairs and parses only a non-blank body. ReadAnswer then
 * requires a second top-level node and returns it, while LoadAnswer turns any exception into
 * false. The HTTP client and the XML document are held by reference, so each answer overwrites the
 * one document the caller supplied.
 */
#include "server/UntPublic.h"

#include "platform/core/AdapterAddress.h"
#include "platform/core/Gbk.h"
#include "server/TextRules.h"

#include <stdexcept>

namespace {

// Removes bytes with code 32 or below at both ends.
QByteArray trimBytes(const QByteArray& bytes) {
    qsizetype start = 0, end = bytes.size();
    while (start < end && static_cast<unsigned char>(bytes[start]) <= 32)
        ++start;
    while (end > start && static_cast<unsigned char>(bytes[end - 1]) <= 32)
        --end;
    return bytes.mid(start, end - start);
}

} // namespace

TPublicFuctionObject::TPublicFuctionObject(platform::HttpClient& http, platform::XmlDocument& xml)
    : OperMac(ReadAdapterAddress(0)), http_(http), xml_(xml) {}

TPublicFuctionObject::~TPublicFuctionObject() = default;

QString TPublicFuctionObject::EncodeSpaces(const QString& url) {
    QString out = url;
    return out.replace(QLatin1Char(' '), QLatin1String("%20"));
}

QString TPublicFuctionObject::StripLineBreaks(const QString& text) {
    QString out = text;
    return out.remove(QLatin1String("\r\n"));
}

QByteArray TPublicFuctionObject::StripLineBreaks(const QByteArray& bytes) {
    QByteArray out = bytes;
    return out.replace("\r\n", "");
}

QString TPublicFuctionObject::ReadAdapterAddress(int index) {
    return platform::AdapterAddress(index);
}

QString TPublicFuctionObject::EncodeValue(const QString& value) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(value.size());
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        // Every encoded character is below 0x80, so c >> 4 stays within the hex table. Example:
        // "a&b" becomes "a%26b", while non-ASCII characters pass unchanged.
        if (c == '%' || c == '&' || c == '+' || c == '#' || c < 0x20 || c == 0x7F) {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0x0F]);
        } else {
            out += ch;
        }
    }
    return out;
}

bool TPublicFuctionObject::loadDocument(const QString& url) {
    const QByteArray body = StripLineBreaks(http_.Get(url));
    // Only a trimmed copy is tested; the untrimmed body is what gets loaded. Clearing comes after
    // this test, so a blank answer leaves the previous document intact.
    if (trimBytes(body).isEmpty()) return false;
    xml_.Clear();
    xml_.Load(body);
    return true;
}

platform::XmlNode TPublicFuctionObject::ReadAnswer(const QString& url) {
    if (!loadDocument(url)) throw std::runtime_error("empty answer");
    // The answer is top-level node 1, so fewer than two nodes means there is no answer element.
    if (xml_.TopLevelCount() < 2) throw std::runtime_error("answer without an answer element");
    return xml_.TopLevel(1);
}

bool TPublicFuctionObject::LoadAnswer(const QString& url, platform::XmlNode* answer) {
    try {
        const platform::XmlNode node = ReadAnswer(url);
        if (answer) *answer = node;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TPublicFuctionObject::ReadSuccessAnswer(const QString& url) {
    // The body is compared as raw GBK bytes without decoding. The static conversion runs once.
    static const QByteArray success = platform::ToGbk(QStringLiteral("成功"));
    try {
        return trimBytes(http_.Get(url)) == success;
    } catch (const std::exception&) {
        return false;
    }
}
