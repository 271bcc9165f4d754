/*
 * Builds the demo server's fixed data set and answers lookups on it. BuildDataSet derives the page
 * size from dpi, then fills in two classes of students, three permissions with their cuts and
 * knowledge points, three accounts, and two earlier marking turns per student on the first
 * permission's question. Layout values in millimetres become pixels through Px and PxRect, so all
 * geometry scales with dpi. The Find methods scan their vectors linearly and return a pointer into
 * the set's own storage, or null when nothing matches.
 */
#include "tools/demo-server/DataSet.h"

#include <algorithm>
#include <cmath>

namespace demo {

// Rounds mm × dpi / 25.4 to the nearest integer, with halves going away from zero. For example,
// 297 mm at 100 dpi gives 1169.29, which becomes 1169.
int DataSet::Px(double mm) const {
    return static_cast<int>(std::lround(mm * dpi / 25.4));
}

// Converts each edge on its own and takes the size as a difference of converted edges, so two
// rectangles sharing an edge in millimetres also share it in pixels, without a rounding gap.
QRect DataSet::PxRect(const QRectF& mm) const {
    const int left = Px(mm.left());
    const int top = Px(mm.top());
    return QRect(left, top, Px(mm.right()) - left, Px(mm.bottom()) - top);
}

const Account* DataSet::FindAccount(const QString& userId) const {
    for (const auto& a : accounts)
        if (a.userId == userId) return &a;
    return nullptr;
}

const Permission* DataSet::FindPermission(const QString& permissionId) const {
    for (const auto& p : permissions)
        if (p.permissionId == permissionId) return &p;
    return nullptr;
}

// Returns the first permission with the given question id; any later permission on the same
// question is never returned.
const Permission* DataSet::FindQuestion(const QString& questionId) const {
    for (const auto& p : permissions)
        if (p.questionId == questionId) return &p;
    return nullptr;
}

const Student* DataSet::FindStudent(const QString& studentId) const {
    for (const auto& s : students)
        if (s.id == studentId) return &s;
    return nullptr;
}

// studentIdStart is 1-based; a start outside the id yields an empty string, and mid clips a length
// that runs past the end. For example, "24070701" with start 5 and length 2 gives "07".
QString DataSet::FolderOf(const QString& studentId) const {
    if (studentIdStart < 1 || studentIdStart > studentId.size()) return {};
    return studentId.mid(studentIdStart - 1, studentIdLength);
}

// Skips permissions whose cut mode is "自动" and returns the first cut elsewhere carrying the given
// image number.
const Cut* DataSet::FindCutImage(int imageNo) const {
    for (const auto& p : permissions) {
        if (p.cutMode == QStringLiteral("自动")) continue;
        for (const auto& c : p.cuts)
            if (c.imageNo == imageNo) return &c;
    }
    return nullptr;
}

// Keys have the form "question/student", matching the keys AddEarlierTurns writes; a missing key
// yields no turns.
std::vector<Turn> DataSet::EarlierTurns(const QString& questionId, const QString& studentId) const {
    const auto it = earlierTurns.find(questionId + "/" + studentId);
    return it == earlierTurns.end() ? std::vector<Turn>{} : it->second;
}

QString DecimalText(double value) {
    // Both 0 and -0 compare equal to 0 here, so neither prints as "-0".
    if (value == 0) return QStringLiteral("0"); // no "-0"
    // Up to 15 significant digits without trailing zeros: 2.5 prints as "2.5" and 12 as "12".
    return QString::number(value, 'g', 15);
}

namespace {

// Names for the first eight students of class 07; later students get generated names.
const char16_t* const kNames07[] = {u"陈晓明", u"李思雨", u"王浩然", u"张雨桐",
                                    u"刘子轩", u"杨欣怡", u"赵俊杰", u"黄佳琪"};
const char16_t* const kNames08[] = {u"周明轩", u"吴诗涵", u"徐天宇", u"孙雅婷",
                                    u"马文博", u"朱梦瑶", u"胡嘉豪", u"郭晨曦"};

// Stacks the cuts' heights: the frame of each knowledge point in the stacked picture.
QRect StackedRect(const std::vector<Cut>& cuts, size_t first, size_t last) {
    // The frame's top is the sum of the heights of all earlier cuts. Its height is the sum of the
    // heights from first to last, and its width is the widest of those cuts. For example, with
    // heights 100, 100 and 300, index 1 gives top 100 and height 100.
    int top = 0;
    for (size_t i = 0; i < first; ++i)
        top += cuts[i].rect.height();
    int height = 0, width = 0;
    for (size_t i = first; i <= last; ++i) {
        height += cuts[i].rect.height();
        width = std::max(width, cuts[i].rect.width());
    }
    return QRect(0, top, width, height);
}

KnowledgePoint Point(const DataSet& d, const QString& id, const QString& name, double max,
                     const QRect& frame) {
    KnowledgePoint k;
    k.subId = id;
    k.subName = name;
    k.minScore = 0;
    k.maxScore = max;
    k.frame = frame;
    // The score anchor sits 35 mm in from the frame's right edge and 6 mm below its top; right() +
    // 1 is the frame's far edge.
    k.scoreX = frame.right() + 1 - d.Px(35);
    k.scoreY = frame.top() + d.Px(6);
    return k;
}

QString ScoreMark(const QRect& frame, int dx, int dy, double score) {
    // A score mark at an offset from the frame's top-left corner, with the score written through
    // DecimalText.
    return QStringLiteral("0;%1;%2;%3!").arg(frame.left() + dx).arg(frame.top() + dy).arg(DecimalText(score));
}

QString AnchorMark(const KnowledgePoint& point, double score) {
    return QStringLiteral("0;%1;%2;%3!").arg(point.scoreX).arg(point.scoreY).arg(DecimalText(score));
}

// Derives each student's scores from the student's index n, so students get varied yet
// reproducible turns.
void AddEarlierTurns(DataSet& d, const Permission& q17) {
    const auto& f = q17.points;
    for (size_t i = 0; i < d.students.size(); ++i) {
        const int n = static_cast<int>(i);
        // The three scores of the first turn each lie in 0..4.
        const double a1 = n % 5, a2 = (n * 3 + 1) % 5, a3 = (n * 2 + 2) % 5;
        // The second turn raises the first score by one, capped at 4, and lowers the third by one,
        // floored at 0. For n = 2 this gives a = 2, 2, 1 and b = 3, 2, 0, and both totals are "5".
        const double b1 = std::min(4.0, a1 + 1), b2 = a2, b3 = std::max(0.0, a3 - 1);
        // The first marker's scores stand 40 mm in from the right edge of the first frame's width
        // and 12 mm down in each frame.
        const int dx = f[0].frame.width() - d.Px(40), dy = d.Px(12);
        QString tag1 =
            ScoreMark(f[0].frame, dx, dy, a1) + ScoreMark(f[1].frame, dx, dy, a2) +
            ScoreMark(f[2].frame, dx, dy, a3) +
            QStringLiteral("2;%1;%2;X!").arg(f[1].frame.left() + d.Px(60)).arg(f[1].frame.top() + d.Px(30));
        // The second marker typed the scores: they stand at the knowledge points' anchors.
        QString tag2 = AnchorMark(f[0], b1) + AnchorMark(f[1], b2) + AnchorMark(f[2], b3) +
                       QStringLiteral("3;%1;%2;%3;%4!")
                           .arg(f[2].frame.left() + d.Px(20))
                           .arg(f[2].frame.top() + d.Px(25))
                           .arg(d.Px(70))
                           .arg(d.Px(18)) +
                       QStringLiteral("1;%1;%2;%3;1!")
                           .arg(f[0].frame.left() + d.Px(25))
                           .arg(f[0].frame.top() + d.Px(45))
                           .arg(d.Px(60));
        // Stored under "question/student" as two turns, each with a marker name, a score total and
        // the mark string.
        d.earlierTurns[q17.questionId + "/" + d.students[i].id] = {
            {QStringLiteral("王老师"), DecimalText(a1 + a2 + a3), tag1},
            {QStringLiteral("赵老师"), DecimalText(b1 + b2 + b3), tag2},
        };
    }
}

} // namespace

// Fills the set from three inputs: dpi scales all geometry, studentsPerClass sets how many
// students each class gets, and pageCount is raised to at least 2.
DataSet BuildDataSet(int dpi, int studentsPerClass, int pageCount) {
    DataSet d;
    d.dpi = dpi;
    d.pageSize = QSize(d.Px(210), d.Px(297));
    d.imageRoot = QStringLiteral("D:\\ScanImages");
    d.subjectId = QStringLiteral("SX");
    d.subjectName = QStringLiteral("数学");
    d.studentIdStart = 5;
    d.studentIdLength = 2;
    d.pageCount = std::max(2, pageCount);

    d.classes = {{QStringLiteral("07"), QStringLiteral("高二(7)班")},
                 {QStringLiteral("08"), QStringLiteral("高二(8)班")}};
    for (const auto& c : d.classes) {
        const auto* names = c.id == QStringLiteral("07") ? kNames07 : kNames08;
        for (int k = 0; k < studentsPerClass; ++k) {
            // The first eight students of a class use the fixed names; any later student is named
            // with a two-digit number, such as 学生09.
            const QString name =
                k < 8 ? QString::fromUtf16(names[k]) : QStringLiteral("学生%1").arg(k + 1, 2, 10, QChar('0'));
            // Each id is "2407", then the class id, then the student's two-digit number. For
            // example, the first student of class 07 is "24070701", and FolderOf with start 5 and
            // length 2 recovers the class id from it.
            d.students.push_back(
                {QStringLiteral("2407%1%2").arg(c.id).arg(k + 1, 2, 10, QChar('0')), name, c.id});
        }
    }

    const auto& L = d.layout;
    // Question 17: three knowledge points on two pages, cut out of the page images, marked twice.
    Permission q17;
    q17.permissionId = QStringLiteral("SX1702");
    q17.permissionName = QStringLiteral("数学 第17题 二评");
    q17.questionId = QStringLiteral("SX17");
    q17.questionName = QStringLiteral("第17题 函数的单调性与最值");
    q17.cutMode = QStringLiteral("自动");
    q17.maskInfo = QStringLiteral("是");
    q17.markType = QStringLiteral("03");
    q17.markTimes = 2;
    q17.inputMode = 0;
    q17.fullMark = 12;
    q17.scoreStep = 1;
    q17.pageViewCount = 2;
    q17.markDesc = QStringLiteral("每问4分,按步骤给分");
    q17.markConfig = QStringLiteral("|0|1|2|3|4|");
    q17.bufferSize = 10;
    {
        // Page 1's answer area is cut in two at the line between the first two points, so the paper has three
        // cuts on two pages; stacked, the two halves give back the page-1 area unchanged.
        const QRect page1 = d.PxRect(L.q17Page1);
        const int half = page1.height() / 2;
        // The second half takes the remaining height, so an odd page-1 height loses no pixel row.
        // The third cut is on page 2.
        q17.cuts = {{1, 1, QRect(page1.left(), page1.top(), page1.width(), half), 1},
                    {2, 1, QRect(page1.left(), page1.top() + half, page1.width(), page1.height() - half), 1},
                    {3, 2, d.PxRect(L.q17Page2), 2}};
        // Each point's frame is its own cut's place in the stacked picture.
        q17.points = {
            Point(d, QStringLiteral("1"), QStringLiteral("单调区间"), 4, StackedRect(q17.cuts, 0, 0)),
            Point(d, QStringLiteral("2"), QStringLiteral("最值"), 4, StackedRect(q17.cuts, 1, 1)),
            Point(d, QStringLiteral("3"), QStringLiteral("恒成立"), 4, StackedRect(q17.cuts, 2, 2)),
        };
    }

    // Question 3: one knowledge point whose two cuts have images of their own.
    Permission q3;
    q3.permissionId = QStringLiteral("SX0301");
    q3.permissionName = QStringLiteral("数学 第3题 填空");
    q3.questionId = QStringLiteral("SX03");
    q3.questionName = QStringLiteral("第3题 填空题");
    q3.cutMode = QStringLiteral("单图");
    q3.maskInfo = QStringLiteral("否");
    q3.markType = QStringLiteral("01");
    q3.markTimes = 1;
    q3.inputMode = 1;
    q3.fullMark = 5;
    q3.scoreStep = 0.5;
    q3.pageViewCount = 1;
    q3.markDesc = QStringLiteral("每空2.5分");
    q3.markConfig = QStringLiteral("|0|2.5|5|");
    q3.bufferSize = 5;
    q3.cuts = {{1, 1, d.PxRect(L.q3Blank1), 11}, {2, 1, d.PxRect(L.q3Blank2), 12}};
    // A single point whose frame stacks both blank cuts.
    q3.points = {Point(d, QStringLiteral("1"), QStringLiteral("填空"), 5, StackedRect(q3.cuts, 0, 1))};

    // Question 20: cut images made to order; the whole sheet lies in the "info" folder.
    Permission q20;
    q20.permissionId = QStringLiteral("SX2001");
    q20.permissionName = QStringLiteral("数学 第20题 定制");
    q20.questionId = QStringLiteral("SX20");
    q20.questionName = QStringLiteral("第20题 数列");
    q20.cutMode = QStringLiteral("定制");
    q20.maskInfo = QStringLiteral("否");
    q20.markType = QStringLiteral("01");
    q20.markTimes = 1;
    q20.inputMode = 0;
    q20.fullMark = 10;
    q20.scoreStep = 1;
    q20.pageViewCount = 1;
    q20.markDesc = QStringLiteral("第(1)问4分,第(2)问6分");
    q20.markConfig = QString();
    q20.bufferSize = 8;
    q20.cuts = {{1, 2, d.PxRect(L.q20Part1), 21}, {2, 2, d.PxRect(L.q20Part2), 22}};
    q20.points = {
        Point(d, QStringLiteral("1"), QStringLiteral("求通项"), 4, StackedRect(q20.cuts, 0, 0)),
        Point(d, QStringLiteral("2"), QStringLiteral("求和"), 6, StackedRect(q20.cuts, 1, 1)),
    };

    // Question 17 must stay first, because AddEarlierTurns below is given permissions[0].
    d.permissions = {q17, q3, q20};
    const QStringList all = {q17.permissionId, q3.permissionId, q20.permissionId};
    // The first two accounts hold all three permissions; the third holds none.
    d.accounts = {
        {QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("张老师"), false, all},
        {QStringLiteral("reviewer"), QStringLiteral("1234"), QStringLiteral("李主任"), true, all},
        {QStringLiteral("guest"), QStringLiteral("1234"), QStringLiteral("访客"), false, {}},
    };
    AddEarlierTurns(d, d.permissions[0]);
    return d;
}

} // namespace demo
