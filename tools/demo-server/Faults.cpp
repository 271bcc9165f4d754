#include "tools/demo-server/Faults.h"

#include "tools/demo-server/XmlAnswer.h"

namespace demo {

std::optional<Fault> ParseFault(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("500")) return Fault{Fault::Kind::Status500, 0};
    if (t == QStringLiteral("empty")) return Fault{Fault::Kind::Empty, 0};
    if (t == QStringLiteral("malformed")) return Fault{Fault::Kind::Malformed, 0};
    if (t == QStringLiteral("error")) return Fault{Fault::Kind::Error, 0};
    if (t == QStringLiteral("empty-id")) return Fault{Fault::Kind::EmptyStudentId, 0};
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
    case Fault::Kind::Delay:
        break;
    }
    return normal;
}

} // namespace demo
