// The four statistics answers, computed from the submissions held: one row element per line.
#include "tools/demo-server/Protocol.h"
#include "tools/demo-server/XmlAnswer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace demo {

namespace {

struct Figures {
    QString max, min, avg, stddev; // empty when there is no mark
};

// Rounds to two decimals before formatting: 3.14159 becomes 314.159, then 314, then 3.14.
QString Rounded(double v) {
    return DecimalText(std::round(v * 100) / 100);
}

// No marks gives four empty strings, so rows still carry the elements with no text. Max and min
// are formatted unrounded; the average and the population standard deviation (divided by n, not
// n−1) are rounded. Example: marks 2 and 4 give avg 3, squares 1+1=2, stddev sqrt(2/2)=1.
Figures FiguresOf(const std::vector<double>& marks) {
    if (marks.empty()) return {};
    const double sum = std::accumulate(marks.begin(), marks.end(), 0.0);
    const double avg = sum / static_cast<double>(marks.size());
    double squares = 0;
    for (double m : marks)
        squares += (m - avg) * (m - avg);
    return {DecimalText(*std::max_element(marks.begin(), marks.end())),
            DecimalText(*std::min_element(marks.begin(), marks.end())), Rounded(avg),
            Rounded(std::sqrt(squares / static_cast<double>(marks.size())))};
}

// Links a submission or hand-out to its question group through its permission; an id the data set
// lacks belongs to no question.
bool OfQuestion(const DataSet& data, const QString& permissionId, const QString& questionId) {
    const Permission* p = data.FindPermission(permissionId);
    return p && p->questionId == questionId;
}

// The markers (not the reviewers) who hold a permission of the question group.
std::vector<const Account*> MarkersOf(const DataSet& data, const QString& questionId) {
    std::vector<const Account*> markers;
    for (const auto& a : data.accounts) {
        // Reviewer-only accounts are left out; an account is added once even when several of its
        // permissions match the question.
        if (a.reviewerOnly) continue;
        if (std::any_of(a.permissionIds.begin(), a.permissionIds.end(),
                        [&](const QString& id) { return OfQuestion(data, id, questionId); }))
            markers.push_back(&a);
    }
    return markers;
}

std::vector<double> MarksOfUser(const DataSet& data, const MarkingSnapshot& snap, const QString& questionId,
                                const QString& userId) {
    std::vector<double> marks;
    // One mark per entry in snap.latest for this user, across every permission of the question.
    for (const auto& s : snap.latest)
        if (s.userId == userId && OfQuestion(data, s.permissionId, questionId)) marks.push_back(s.mark);
    return marks;
}

int HeldBy(const DataSet& data, const MarkingSnapshot& snap, const QString& questionId,
           const QString& userId) {
    return static_cast<int>(std::count_if(snap.handedOut.begin(), snap.handedOut.end(), [&](const auto& h) {
        // An empty userId counts the papers handed out for the question to anyone, which is how
        // StatSubject uses it.
        return OfQuestion(data, h.permissionId, questionId) && (userId.isEmpty() || h.userId == userId);
    }));
}

} // namespace

Reply StaticUser(ServerContext& c, const Query& q) {
    const QString userId = q.Value(QStringLiteral("UserId"));
    const Account* a = c.data.FindAccount(userId);
    const auto snap = c.state.Snapshot();
    XmlAnswer xml(QStringLiteral("Stat"));
    // An unknown user gets a Stat element with no rows, and permission ids missing from the data
    // set are skipped. The loop body dereferences a only when a is non-null, because the loop runs
    // over an empty list otherwise.
    for (const auto& id : a ? a->permissionIds : QStringList()) {
        const Permission* p = c.data.FindPermission(id);
        if (!p) continue;
        // Counts by exact permission id, whereas the other statistics group by question.
        const auto count = std::count_if(snap.latest.begin(), snap.latest.end(), [&](const Submission& s) {
            return s.userId == userId && s.permissionId == id;
        });
        xml.Open(QStringLiteral("Row"));
        xml.Element(QStringLiteral("UserName"), a->name);
        xml.Element(QStringLiteral("PermissionName"), p->permissionName);
        xml.Element(QStringLiteral("StudentCount"), QString::number(count));
        xml.Close();
    }
    return XmlReply(xml.Finish());
}

Reply StatSubject(ServerContext& c, const Query& q) {
    const QString subject = q.Value(QStringLiteral("Subject"));
    const auto snap = c.state.Snapshot();
    XmlAnswer xml(QStringLiteral("Stat"));
    QStringList done;
    for (const auto& p : c.data.permissions) {
        // An empty Subject gives no rows; otherwise each question id starting with the subject
        // text, e.g. "SX" for "SX1702", gets one row even when several permissions share it.
        if (subject.isEmpty() || !p.questionId.startsWith(subject) || done.contains(p.questionId)) continue;
        done << p.questionId;
        // The score of each paper is the last one given to it.
        std::map<QString, double> paperMarks;
        for (const auto& s : snap.latest)
            if (OfQuestion(c.data, s.permissionId, p.questionId)) paperMarks[s.studentId] = s.mark;
        std::vector<double> marks;
        for (const auto& m : paperMarks)
            marks.push_back(m.second);
        const Figures f = FiguresOf(marks);
        xml.Open(QStringLiteral("Row"));
        xml.Element(QStringLiteral("QuestionName"), p.questionName);
        // TotalNum is the whole data set's student count, the same on every row.
        xml.Element(QStringLiteral("TotalNum"), QString::number(c.data.students.size()));
        xml.Element(QStringLiteral("CompNum"), QString::number(paperMarks.size()));
        xml.Element(QStringLiteral("ToNum"), QString::number(HeldBy(c.data, snap, p.questionId, {})));
        xml.Element(QStringLiteral("MaxMark"), f.max);
        xml.Element(QStringLiteral("MinMark"), f.min);
        xml.Element(QStringLiteral("AvgMark"), f.avg);
        xml.Close();
    }
    return XmlReply(xml.Finish());
}

Reply QueryStatUserCount(ServerContext& c, const Query& q) {
    const QString questionId = q.Value(QStringLiteral("QuestionID"));
    const auto snap = c.state.Snapshot();
    XmlAnswer xml(QStringLiteral("Stat"));
    // Rows follow the order of data.accounts; a question with no markers gives no rows.
    for (const Account* a : MarkersOf(c.data, questionId)) {
        xml.Open(QStringLiteral("Row"));
        xml.Element(QStringLiteral("UserName"), a->name);
        xml.Element(QStringLiteral("StudentCount"),
                    QString::number(MarksOfUser(c.data, snap, questionId, a->userId).size()));
        xml.Element(QStringLiteral("DoingCount"),
                    QString::number(HeldBy(c.data, snap, questionId, a->userId)));
        xml.Close();
    }
    return XmlReply(xml.Finish());
}

Reply QueryQuality(ServerContext& c, const Query& q) {
    const QString questionId = q.Value(QStringLiteral("QuestionID"));
    const auto snap = c.state.Snapshot();
    XmlAnswer xml(QStringLiteral("Stat"));
    for (const Account* a : MarkersOf(c.data, questionId)) {
        // A marker with no marks still gets a row, with empty figure elements.
        const Figures f = FiguresOf(MarksOfUser(c.data, snap, questionId, a->userId));
        xml.Open(QStringLiteral("Row"));
        xml.Element(QStringLiteral("UserId"), a->userId);
        xml.Element(QStringLiteral("UserName"), a->name);
        xml.Element(QStringLiteral("MaxMark"), f.max);
        xml.Element(QStringLiteral("MinMark"), f.min);
        xml.Element(QStringLiteral("AvgMark"), f.avg);
        xml.Element(QStringLiteral("StddevMark"), f.stddev);
        xml.Close();
    }
    return XmlReply(xml.Finish());
}

} // namespace demo
