#include "tools/demo-server/Faults.h"

#include "platform/core/Gbk.h"
#include "tools/demo-server/XmlAnswer.h"

namespace demo {

namespace {

// The XML answer with its declaration taken off (leading white space too).
QByteArray WithoutDeclaration(const QByteArray& xml) {
    if (!xml.startsWith("<?xml")) return xml;
    const qsizetype end = xml.indexOf("?>");
    return end < 0 ? xml : xml.mid(end + 2).trimmed();
}

// A server that declares one encoding and sends another: the GBK bytes of an XML answer under a UTF-8
// declaration, a plain text answer in UTF-8 where GBK is expected.
Reply InWrongEncoding(Reply normal) {
    if (normal.kind == AnswerKind::Xml && normal.body.startsWith("<?xml")) {
        const qsizetype end = normal.body.indexOf("?>");
        if (end > 0) normal.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + normal.body.mid(end + 2);
    } else if (normal.kind == AnswerKind::Text) {
        normal.body = platform::FromGbk(normal.body).toUtf8();
    }
    return normal;
}

// Offset of the two height bytes of the frame header (SOF0..SOF15 except DHT, JPG and DAC), or -1.
qsizetype FrameHeaderSize(const QByteArray& jpeg) {
    qsizetype i = 2;
    while (i + 9 < jpeg.size()) {
        if (static_cast<unsigned char>(jpeg[i]) != 0xFF) return -1;
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        const int length =
            (static_cast<unsigned char>(jpeg[i + 2]) << 8) | static_cast<unsigned char>(jpeg[i + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return i + 5;
        i += 2 + length;
    }
    return -1;
}

Reply SpoiledJpeg(Fault::Kind kind, Reply normal) {
    if (normal.kind != AnswerKind::Jpeg || normal.body.size() < 4) return normal;
    QByteArray& jpeg = normal.body;
    switch (kind) {
    case Fault::Kind::TruncatedJpeg:
        // The head of the file and the top of the picture, as after a transfer cut short.
        jpeg.truncate(jpeg.size() / 3);
        break;
    case Fault::Kind::CorruptJpeg:
        // Headers garbled from just after the start-of-image marker: no table, no frame, no scan.
        for (qsizetype i = 2; i < jpeg.size() / 2; ++i)
            jpeg[i] = static_cast<char>(jpeg[i] ^ 0x5A);
        break;
    case Fault::Kind::HugeJpeg:
        // A sound file whose frame header claims 60000 x 60000 pixels.
        if (const qsizetype at = FrameHeaderSize(jpeg); at > 0) {
            const char size[] = {char(0xEA), char(0x60)};
            jpeg[at] = size[0];
            jpeg[at + 1] = size[1];
            jpeg[at + 2] = size[0];
            jpeg[at + 3] = size[1];
        }
        break;
    default:
        break;
    }
    return normal;
}

} // namespace

std::optional<Fault> ParseFault(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("500")) return Fault{Fault::Kind::Status500, 0};
    if (t == QStringLiteral("empty")) return Fault{Fault::Kind::Empty, 0};
    if (t == QStringLiteral("malformed")) return Fault{Fault::Kind::Malformed, 0};
    if (t == QStringLiteral("error")) return Fault{Fault::Kind::Error, 0};
    if (t == QStringLiteral("empty-id")) return Fault{Fault::Kind::EmptyStudentId, 0};
    if (t == QStringLiteral("nodecl")) return Fault{Fault::Kind::NoDeclaration, 0};
    if (t == QStringLiteral("wrong-encoding")) return Fault{Fault::Kind::WrongEncoding, 0};
    if (t == QStringLiteral("drop")) return Fault{Fault::Kind::Drop, 0};
    if (t == QStringLiteral("truncated-jpeg")) return Fault{Fault::Kind::TruncatedJpeg, 0};
    if (t == QStringLiteral("corrupt-jpeg")) return Fault{Fault::Kind::CorruptJpeg, 0};
    if (t == QStringLiteral("huge-jpeg")) return Fault{Fault::Kind::HugeJpeg, 0};
    if (t.startsWith(QStringLiteral("status:"))) {
        bool ok = false;
        const int status = t.mid(7).toInt(&ok);
        if (ok && status >= 100 && status <= 599) return Fault{Fault::Kind::Status, 0, status};
    }
    if (t.startsWith(QStringLiteral("delay:"))) {
        bool ok = false;
        const int ms = t.mid(6).toInt(&ok);
        if (ok && ms >= 0 && ms <= 600000) return Fault{Fault::Kind::Delay, ms};
    }
    return std::nullopt;
}

bool FaultTable::Set(const QString& path, const QString& kind, int times) {
    const auto fault = ParseFault(kind);
    if (!fault || !path.startsWith('/') || times == 0) return false;
    std::lock_guard<std::mutex> guard(lock_);
    entries_[path] = {*fault, times};
    return true;
}

bool FaultTable::Set(const QString& assignment) {
    const qsizetype eq = assignment.indexOf('=');
    return eq > 0 && Set(assignment.left(eq), assignment.mid(eq + 1));
}

void FaultTable::Clear(const QString& path) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.erase(path);
}

void FaultTable::ClearAll() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
}

std::optional<Fault> FaultTable::Take(const QString& path) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = entries_.find(path);
    if (it == entries_.end()) return std::nullopt;
    const Fault fault = it->second.fault;
    if (it->second.remaining > 0 && --it->second.remaining == 0) entries_.erase(it);
    return fault;
}

Reply ErrorReply(const QString& path) {
    if (path == QStringLiteral("/GetQuestion") || path == QStringLiteral("/CallBack")) {
        XmlAnswer xml(QStringLiteral("Question"));
        xml.Element(QStringLiteral("StudentId"), QStringLiteral("error"));
        return XmlReply(xml.Finish());
    }
    if (path == QStringLiteral("/ValidateUser")) {
        XmlAnswer xml(QStringLiteral("User"),
                      {{"Name", ""}, {"Descrip", "服务器忙,请稍后再试"}, {"Login", "F"}});
        return XmlReply(xml.Finish());
    }
    return TextReply(QStringLiteral("失败"));
}

bool CarriesOut(const Fault& fault) {
    switch (fault.kind) {
    case Fault::Kind::Delay:
    case Fault::Kind::Malformed:
    case Fault::Kind::NoDeclaration:
    case Fault::Kind::WrongEncoding:
    case Fault::Kind::TruncatedJpeg:
    case Fault::Kind::CorruptJpeg:
    case Fault::Kind::HugeJpeg:
        return true;
    default:
        return false;
    }
}

Reply FaultyReply(const Fault& fault, const QString& path, Reply normal) {
    switch (fault.kind) {
    case Fault::Kind::Status500:
        return {500, AnswerKind::Text, QByteArray("Internal Server Error")};
    case Fault::Kind::Status:
        // What a proxy or a moved server in the way might say; the request was not carried out.
        return {fault.status, AnswerKind::Text, QByteArray("<html><body>moved</body></html>")};
    case Fault::Kind::EmptyStudentId: {
        XmlAnswer xml(QStringLiteral("Question"));
        xml.Element(QStringLiteral("StudentId"), QString());
        return XmlReply(xml.Finish());
    }
    case Fault::Kind::Empty:
        return {200, KindOfPath(path), {}};
    case Fault::Kind::Malformed:
        // The first half of the real answer: an XML document without its end, a cut-off JPEG,
        // a plain text that is no longer the expected word.
        normal.body.truncate(normal.body.size() / 2);
        return normal;
    case Fault::Kind::Error:
        return ErrorReply(path);
    case Fault::Kind::NoDeclaration:
        if (normal.kind == AnswerKind::Xml) normal.body = WithoutDeclaration(normal.body);
        return normal;
    case Fault::Kind::WrongEncoding:
        return InWrongEncoding(std::move(normal));
    case Fault::Kind::TruncatedJpeg:
    case Fault::Kind::CorruptJpeg:
    case Fault::Kind::HugeJpeg:
        return SpoiledJpeg(fault.kind, std::move(normal));
    case Fault::Kind::Delay:
    case Fault::Kind::Drop:
        break;
    }
    return normal;
}

} // namespace demo
