// Score upload, personal settings, buffer reset and password change.
#include "tools/demo-server/Protocol.h"
#include "tools/demo-server/XmlAnswer.h"

namespace demo {

namespace {
const QString kDone = QStringLiteral("成功");
const QString kFailed = QStringLiteral("失败");
} // namespace

// Every field except Mark is copied as sent, empty when absent.
Reply SaveSymbol(ServerContext& c, const Query& q) {
    bool ok = false;
    Submission s;
    s.userId = q.Value(QStringLiteral("UserId"));
    s.permissionId = q.Value(QStringLiteral("PermissionId"));
    s.studentId = q.Value(QStringLiteral("StudentId"));
    s.mark = q.Value(QStringLiteral("Mark")).toDouble(&ok);
    s.submarks = q.Value(QStringLiteral("Submarks"));
    s.tag = q.Value(QStringLiteral("Tag"));
    s.isExceptional = q.Value(QStringLiteral("IsExceptional"));
    s.description = q.Value(QStringLiteral("Description"));
    // A missing or non-numeric Mark gives kFailed without calling Submit; otherwise the answer
    // follows Submit's result.
    return TextReply(ok && c.state.Submit(s) ? kDone : kFailed);
}

Reply SavePersonConfig(ServerContext& c, const Query& q) {
    const QString userId = q.Value(QStringLiteral("UserId"));
    const QString permissionId = q.Value(QStringLiteral("PermissionId"));
    const Account* a = c.data.FindAccount(userId);
    XmlAnswer xml(QStringLiteral("Config"));
    // The permission must be one of the account's own; otherwise the Config answer holds only
    // Result with kFailed.
    if (!a || !a->permissionIds.contains(permissionId)) {
        xml.Element(QStringLiteral("Result"), kFailed);
        return XmlReply(xml.Finish());
    }
    bool ok = false;
    int size = q.Value(QStringLiteral("BufferSize")).toInt(&ok);
    // A missing or non-numeric BufferSize keeps the size already stored, so only MarkConfig
    // changes.
    if (!ok) size = c.state.Config(userId, permissionId).bufferSize;
    const int kept = c.state.SaveConfig(userId, permissionId, q.Value(QStringLiteral("MarkConfig")), size);
    // Echoes the size SaveConfig kept, which the client reads back in place of the one it asked
    // for.
    xml.Element(QStringLiteral("BufferSize"), QString::number(kept));
    return XmlReply(xml.Finish());
}

Reply ResetBufferByUser(ServerContext& c, const Query& q) {
    const QString userId = q.Value(QStringLiteral("UserId"));
    // Unknown users fail before the state is touched.
    if (!c.data.FindAccount(userId)) return TextReply(kFailed);
    c.state.ResetBuffer(userId);
    return TextReply(kDone);
}

Reply ChangePassword(ServerContext& c, const Query& q) {
    // Missing parameters reach the state as empty strings.
    const bool changed =
        c.state.ChangePassword(q.Value(QStringLiteral("UserId")), q.Value(QStringLiteral("OldPassword")),
                               q.Value(QStringLiteral("NewPassword")));
    return TextReply(changed ? kDone : kFailed);
}

} // namespace demo
