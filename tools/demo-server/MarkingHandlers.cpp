// Login, question parameters, papers, call-back and images.
#include "tools/demo-server/Protocol.h"
#include "tools/demo-server/XmlAnswer.h"

namespace demo {

namespace {

// A login answer with Login "F", an empty name and the reason in Descrip; each failed check of
// ValidateUser ends here with its own text.
Reply Refusal(const QString& descrip) {
    XmlAnswer xml(QStringLiteral("User"), {{"Name", ""}, {"Descrip", descrip}, {"Login", "F"}});
    return XmlReply(xml.Finish());
}

// True only when the user exists in the data set and the account lists the permission; an unknown
// user gives false rather than failing.
bool HoldsPermission(const DataSet& data, const QString& userId, const QString& permissionId) {
    const Account* a = data.FindAccount(userId);
    return a && a->permissionIds.contains(permissionId);
}

// The paper answer carries the student id as it came from HandOut, so it may be the words "error"
// or "none", and the marking history, which is empty for those.
Reply PaperAnswer(const QString& studentId, const QString& allTurnInfo) {
    XmlAnswer xml(QStringLiteral("Question"));
    xml.Element(QStringLiteral("StudentId"), studentId);
    xml.Element(QStringLiteral("AllTurnInfo"), allTurnInfo);
    return XmlReply(xml.Finish());
}

} // namespace

// The checks run in order (unknown user, wrong password, then a reviewer-only account asking for
// type P), and the first that fails picks the refusal text. The password comes from the running
// state, so a changed password applies here, while the account itself comes from the data set.
Reply ValidateUser(ServerContext& c, const Query& q) {
    const QString userId = q.Value(QStringLiteral("UserId"));
    const Account* account = c.data.FindAccount(userId);
    if (!account) return Refusal(QStringLiteral("用户名不存在"));
    if (!c.state.CheckPassword(userId, q.Value(QStringLiteral("Password"))))
        return Refusal(QStringLiteral("密码错误,请重新输入"));
    if (account->reviewerOnly && q.Value(QStringLiteral("Type")) == QStringLiteral("P"))
        return Refusal(QStringLiteral("该帐号只能登录点评系统"));

    XmlAnswer xml(QStringLiteral("User"), {{"Name", account->name}, {"Descrip", ""}, {"Login", "T"}});
    // One Permission block for each id on the account that the data set knows; unknown ids are
    // skipped. The mark configuration and buffer size are the user's saved settings, or an empty
    // configuration with size 0 when none exist.
    for (const auto& id : account->permissionIds) {
        const Permission* p = c.data.FindPermission(id);
        if (!p) continue;
        const auto config = c.state.Config(userId, id);
        xml.Open(QStringLiteral("Permission"));
        xml.Element(QStringLiteral("PermissionId"), p->permissionId);
        xml.Element(QStringLiteral("PermissionName"), p->permissionName);
        xml.Element(QStringLiteral("MarkConfig"), config.markConfig);
        xml.Element(QStringLiteral("BufferSize"), QString::number(config.bufferSize));
        xml.Close();
    }
    return XmlReply(xml.Finish());
}

Reply GetParam(ServerContext& c, const Query& q) {
    const QString permissionId = q.Value(QStringLiteral("PermissionId"));
    const Permission* p = c.data.FindPermission(permissionId);
    // An unknown permission or one the user does not hold gives an empty XML answer, not an error.
    if (!p || !HoldsPermission(c.data, q.Value(QStringLiteral("UserId")), permissionId)) return EmptyXml();

    // Basic is eight comma-separated values in a fixed order: minimum score, full mark, score
    // step, two zeros, mark type, mark times and input mode.
    const QStringList basic = {DecimalText(p->minScore),      DecimalText(p->fullMark),
                               DecimalText(p->scoreStep),     QStringLiteral("0"),
                               QStringLiteral("0"),           p->markType,
                               QString::number(p->markTimes), QString::number(p->inputMode)};
    QString points;
    // Each scoring point becomes a parenthesised group of ten values filling %1 to %10 in order;
    // the frame goes out as left, top, right, bottom, so a frame at (10, 20) of size 30 by 5 is
    // sent as 10,20,40,25.
    for (const auto& k : p->points)
        points += QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10)")
                      .arg(k.subId, k.subName, DecimalText(k.minScore), DecimalText(k.maxScore))
                      .arg(k.scoreX)
                      .arg(k.scoreY)
                      .arg(k.frame.x())
                      .arg(k.frame.y())
                      .arg(k.frame.x() + k.frame.width())
                      .arg(k.frame.y() + k.frame.height());

    XmlAnswer xml(QStringLiteral("Param"));
    xml.Element(QStringLiteral("Basic"), basic.join(','));
    xml.Element(QStringLiteral("Cut"), CutList(*p));
    xml.Element(QStringLiteral("SubQuestion"), points);
    xml.Element(QStringLiteral("Paper"), PaperValues(c.data, *p).join(','));
    xml.Element(QStringLiteral("MarkDesc"), p->markDesc);
    return XmlReply(xml.Finish());
}

Reply GetQuestion(ServerContext& c, const Query& q) {
    const QString permissionId = q.Value(QStringLiteral("PermissionId"));
    // HandOut returns "error" or "none" in place of an id; neither names a known student, so the
    // answer then carries that word with an empty history.
    const QString studentId = c.state.HandOut(q.Value(QStringLiteral("UserId")), permissionId);
    const Permission* p = c.data.FindPermission(permissionId);
    if (!p || !c.data.FindStudent(studentId)) return PaperAnswer(studentId, {});
    // The history is the data set's earlier turns for the question followed by one turn per latest
    // submission, all taken from a single snapshot.
    return PaperAnswer(studentId,
                       HistoryOnWire(TurnsOf(c.data, c.state.Snapshot(), p->questionId, studentId)));
}

Reply CallBack(ServerContext& c, const Query& q) {
    const QString userId = q.Value(QStringLiteral("UserId"));
    const QString permissionId = q.Value(QStringLiteral("PermissionId"));
    const Permission* p = c.data.FindPermission(permissionId);
    XmlAnswer xml(QStringLiteral("CallBack"));
    // StudentId "error" means an unknown permission or one the user does not hold; "none" means
    // the serial is outside the buffer or the buffered paper has no matching submission.
    if (!p || !HoldsPermission(c.data, userId, permissionId)) {
        xml.Element(QStringLiteral("StudentId"), QStringLiteral("error"));
        return XmlReply(xml.Finish());
    }
    // Serial 1 is the newest paper in the user's buffer; a serial that is not a number converts to
    // 0 and so gives "none".
    const auto s =
        c.state.CalledBack(userId, permissionId, q.Value(QStringLiteral("CallbackSerial")).toInt());
    if (!s) {
        xml.Element(QStringLiteral("StudentId"), QStringLiteral("none"));
        return XmlReply(xml.Finish());
    }
    xml.Element(QStringLiteral("StudentId"), s->studentId);
    xml.Element(QStringLiteral("AllTurnInfo"),
                HistoryOnWire(TurnsOf(c.data, c.state.Snapshot(), p->questionId, s->studentId)));
    xml.Element(QStringLiteral("Tag"), TagOnWire(s->tag));
    xml.Element(QStringLiteral("Mark"), DecimalText(s->mark));
    return XmlReply(xml.Finish());
}

// File = root\group\folder\id_n.jpg (a page, or a cut's own image) or root\group\info\folder\id_nF.jpg.
Reply GetImageFile(ServerContext& c, const Query& q) {
    const QString file = q.Value(QStringLiteral("File"));
    const QString root = c.data.imageRoot + '\\';
    if (!file.startsWith(root)) return NotFound();
    // After the root, the path splits on backslashes into group, folder and file, or into group,
    // info, folder and file for an information image; dropping "info" leaves three parts in both
    // cases.
    QStringList parts = file.mid(root.size()).split('\\');
    const bool info = parts.size() == 4 && parts[1] == QStringLiteral("info");
    if (info) parts.removeAt(1);
    if (parts.size() != 3 || parts[0] != c.data.subjectId) return NotFound();
    const QString ending = info ? QStringLiteral("F.jpg") : QStringLiteral(".jpg");
    if (!parts[2].endsWith(ending)) return NotFound();
    // The stem is split at its last underscore, so an id may itself contain underscores: "A_12_3"
    // gives student "A_12" and number 3.
    const QString stem = parts[2].chopped(ending.size());
    const qsizetype mark = stem.lastIndexOf('_');
    const QString studentId = stem.left(mark);
    bool ok = false;
    const int n = stem.mid(mark + 1).toInt(&ok);
    // A stem with no underscore is rejected, and the number must read back exactly as
    // QString::number writes it, so "03" or "+3" fail; the folder must be the one the data set
    // gives the student.
    if (mark < 0 || !ok || stem.mid(mark + 1) != QString::number(n) || !c.data.FindStudent(studentId) ||
        parts[1] != c.data.FolderOf(studentId))
        return NotFound();
    // The page image is tried first; only a request outside the info folder falls back to a cut's
    // own image with the same number.
    QByteArray jpeg = c.images.Page(studentId, n);
    if (jpeg.isEmpty() && !info) jpeg = c.images.CutImage(studentId, n);
    return jpeg.isEmpty() ? NotFound() : JpegReply(jpeg);
}

// The information region is the student-information box of page 1, as x, y, width, height.
Reply GetInfoParam(ServerContext& c, const Query& q) {
    // The region is the same for every student; the id is only checked to exist, and the End
    // fields carry width and height.
    if (!c.data.FindStudent(q.Value(QStringLiteral("StudentId")))) return EmptyXml();
    const QRect r = c.data.InfoRegion();
    XmlAnswer xml(QStringLiteral("Info"));
    xml.Element(QStringLiteral("InfoStartX"), QString::number(r.x()));
    xml.Element(QStringLiteral("InfoStartY"), QString::number(r.y()));
    xml.Element(QStringLiteral("InfoEndX"), QString::number(r.width()));
    xml.Element(QStringLiteral("InfoEndY"), QString::number(r.height()));
    return XmlReply(xml.Finish());
}

} // namespace demo
