/*
 * Splits a request target into a path and name/value pairs, percent-decoding each part to bytes
 * before converting from GBK, so a character sent as two %XX escapes becomes one QString
 * character. Parameters keep their arrival order and any duplicates; lookups are linear and the
 * first match wins.
 */
#include "tools/demo-server/Query.h"

#include "platform/core/Gbk.h"

#include <QList>

namespace demo {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

QByteArray PercentDecode(const QByteArray& text, bool plusIsBlank) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The bound check makes sure both hex digits exist; a trailing "%4" or "%zz" is copied
        // literally, one byte at a time.
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.append(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out.append(' ');
        } else {
            out.append(c); // a stray "%" stays as it is
        }
    }
    return out;
}

Query::Query(const std::string& target) {
    const QByteArray raw = QByteArray::fromStdString(target);
    const qsizetype mark = raw.indexOf('?');
    // The path is decoded with '+' kept as '+'; only query names and values turn it into a blank.
    path_ = platform::FromGbk(PercentDecode(mark < 0 ? raw : raw.left(mark), false));
    if (mark < 0) return;
    for (const QByteArray& pair : raw.mid(mark + 1).split('&')) {
        // Empty pieces, as in "a=1&&b=2" or a trailing '&', are skipped; a name without '=' gets
        // an empty value, so Has is true while Value is empty.
        if (pair.isEmpty()) continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        params_.emplace_back(platform::FromGbk(PercentDecode(name, true)),
                             platform::FromGbk(PercentDecode(value, true)));
    }
}

bool Query::Has(const QString& name) const {
    for (const auto& p : params_)
        if (p.first == name) return true;
    return false;
}

QString Query::Value(const QString& name) const {
    for (const auto& p : params_)
        if (p.first == name) return p.second;
    return {};
}

} // namespace demo
