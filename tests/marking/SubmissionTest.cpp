// What a submission sends, built from the marks on a real image view: the Tag and Submarks strings, the
// Submarks encoding, the exception classes, and the checks that stop a submission with their messages.
#include "marking/Submission.h"
#include "platform/core/Prompt.h"

#include <gtest/gtest.h>

using namespace marking;
using platform::ImageView;

namespace {

// Builds a knowledge point whose right and bottom edges are left + width and top + height, one
// past the last pixel. For example, QRect(0, 500, 1000, 500) gives FrameTop 500 and FrameBottom
// 1000. The score range defaults to 0..5.
TSubQuestion Point(const QString& subId, QRect frame, double min = 0, double max = 5) {
    TSubQuestion p;
    p.SubId = subId;
    p.FrameLeft = frame.left();
    p.FrameTop = frame.top();
    p.FrameRight = frame.left() + frame.width();
    p.FrameBottom = frame.top() + frame.height();
    p.MinScore = min;
    p.MaxScore = max;
    return p;
}

// Every text mark is a 60 x 60 box with its top-left corner at (x, y). The returned value is what
// AddText gives back, and later calls pass it to EditObject to change that mark's text.
int AddTextAt(ImageView& view, int x, int y, const QString& text) {
    return view.AddText(QRect(x, y, 60, 60), text);
}

// Two knowledge points one above the other, 0..1000 x 0..500 and 0..1000 x 500..1000.
const QList<TSubQuestion> kTwoPoints = {Point(QStringLiteral("1"), QRect(0, 0, 1000, 500)),
                                        Point(QStringLiteral("2"), QRect(0, 500, 1000, 500))};

} // namespace

// The records keep the order the marks were added, and each one ends in "!". Numeric text is kind
// 0, other text kind 2, a line kind 1 and a box kind 3. Text records carry x;y;text, and shapes
// carry x;y;width;height.
TEST(TagString, TheExampleOfScoresCrossLineAndBox) {
    ImageView view;
    AddTextAt(view, 412, 230, QStringLiteral("3"));
    AddTextAt(view, 415, 610, QStringLiteral("2.5"));
    AddTextAt(view, 300, 280, QStringLiteral("X"));
    view.AddLine(QRect(100, 50, 41, 1));
    view.AddBox(QRect(80, 90, 200, 60));
    EXPECT_EQ(BuildTag(view),
              QStringLiteral("0;412;230;3!0;415;610;2.5!2;300;280;X!1;100;50;41;1!3;80;90;200;60!"));
}

// A numeric text is written as its value: "05" gives 5, "2.50" gives 2.5 and " 1e1" gives 10. Any
// other text is trimmed and kept as kind 2. A blank or empty text gives no record at all.
TEST(TagString, OneRecordPerMarkByWhatItsTrimmedTextReads) {
    struct Case {
        QString text;
        QString record; // at (10, 20)
    };
    // Negative values stay numeric (kind 0), while "?" and "X" are kind 2 text.
    const Case cases[] = {
        {QStringLiteral("05"), QStringLiteral("0;10;20;5!")},
        {QStringLiteral("2.50"), QStringLiteral("0;10;20;2.5!")},
        {QStringLiteral("0"), QStringLiteral("0;10;20;0!")},
        {QStringLiteral("5 "), QStringLiteral("0;10;20;5!")},
        {QStringLiteral(" 1e1"), QStringLiteral("0;10;20;10!")},
        {QStringLiteral("-1"), QStringLiteral("0;10;20;-1!")}, // it counts in the Mark, so it is kept
        {QStringLiteral("-0.50"), QStringLiteral("0;10;20;-0.5!")},
        {QStringLiteral(" X "), QStringLiteral("2;10;20;X!")},
        {QStringLiteral("x"), QStringLiteral("2;10;20;x!")},
        {QStringLiteral(" 步骤不全 "), QStringLiteral("2;10;20;步骤不全!")},
        {QStringLiteral("?"), QStringLiteral("2;10;20;?!")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
    };
    // Each case uses a fresh view, so its record is the whole tag; the text is quoted in the
    // failure output so surrounding spaces show.
    for (const Case& c : cases) {
        ImageView view;
        AddTextAt(view, 10, 20, c.text);
        EXPECT_EQ(BuildTag(view), c.record) << '"' << c.text.toStdString() << '"';
    }
}

// Each first corner is paired with the opposite one, so the QRect runs backwards along one or both
// axes. All four ways must still give x 10, y 20, width 100 (109 - 10 + 1) and height 50 (69 - 20
// + 1).
TEST(TagString, ShapesGiveTheTopLeftCornerAndSizeOfTheirPixelsWhicheverWayTheyRun) {
    // The pixels (10, 20) to (109, 69), with the shape's first corner at each of its four corners.
    const QPoint corners[] = {{10, 20}, {109, 20}, {10, 69}, {109, 69}};
    for (const QPoint& first : corners) {
        // For example, first (109, 20) gives second (10, 69): the same pixel block, entered right
        // to left.
        const QPoint second = QPoint(119, 89) - first;
        ImageView view;
        view.AddLine(QRect(first, second));
        view.AddBox(QRect(first, second));
        view.AddEllipse(QRect(first, second));
        EXPECT_EQ(BuildTag(view), QStringLiteral("1;10;20;100;50!3;10;20;100;50!4;10;20;100;50!"))
            << first.x() << ',' << first.y();
    }
    // QRect's right and bottom are left + width - 1 and top + height - 1. A width of -40 from 100
    // therefore ends at 59, and the record covers 59..100, 42 pixels wide. A height of -20 from 30
    // ends at 9, giving 9..30, 22 pixels high.
    ImageView view;
    view.AddLine(QRect(100, 50, -40, 1)); // second corner at 59
    view.AddLine(QRect(-5, 30, 10, -20)); // upwards from 30 to 9, left of the picture
    view.AddEllipse(QRect(7, 8, 1, 1));
    // A text box added through AddObject with kind TextBox leaves no record in the expected tag,
    // although it reads "3".
    view.AddObject(platform::ObjectKind::TextBox, QRect(1, 1, 60, 60), QStringLiteral("3"));
    EXPECT_EQ(BuildTag(view), QStringLiteral("1;59;50;42;1!1;-5;9;10;22!4;7;8;1;1!"));
}

// Marks are assigned to the point whose frame holds them. The "2" and "0.5" fall in point 2 (y
// 500..1000) and add up to 2.5, and the "3" falls in point 1. The output follows the point list's
// order, not the order the marks were added.
TEST(SubmarksString, ScoredPointsInQuestionOrderThenEncoded) {
    ImageView view;
    AddTextAt(view, 600, 600, QStringLiteral("2"));
    AddTextAt(view, 700, 700, QStringLiteral("0.5"));
    AddTextAt(view, 100, 100, QStringLiteral("3"));
    EXPECT_EQ(BuildSubmarks(view, kTwoPoints), QStringLiteral("1:3|2:2.5|"));
    // The encoding turns ":" into %3A and "|" into %7C.
    EXPECT_EQ(EncodeSubmarks(BuildSubmarks(view, kTwoPoints)), QStringLiteral("1%3A3%7C2%3A2.5%7C"));

    // A point without score marks is left out; a negative mark lowers its point's value.
    ImageView other;
    // Point 2 sums 4 and -1 to 3. Point 1 holds only the non-numeric "X", so it has no score and
    // is left out.
    AddTextAt(other, 600, 600, QStringLiteral("4"));
    AddTextAt(other, 650, 650, QStringLiteral("-1"));
    AddTextAt(other, 100, 100, QStringLiteral("X"));
    EXPECT_EQ(BuildSubmarks(other, kTwoPoints), QStringLiteral("2:3|"));
}

// Letters, digits and !$'()*-._@ pass through unchanged, and a space becomes "+". A "%" is encoded
// as %25, so "%25" becomes "%2525" and is never read back as an escape. A non-ASCII character
// becomes its GBK bytes in uppercase hex.
TEST(SubmarksString, EncodingKeepsTheUnreservedSetAndEncodesEveryOtherByteOnce) {
    struct Case {
        QString plain;
        QString encoded;
    };
    const Case cases[] = {
        {QStringLiteral("1:2.5|"), QStringLiteral("1%3A2.5%7C")},
        {QStringLiteral("aZ09!$'()*-._@"), QStringLiteral("aZ09!$'()*-._@")},
        {QStringLiteral("a b"), QStringLiteral("a+b")},
        // The characters that could cut or add request parameters, and a "%" that must not be read back
        // as an escape.
        {QStringLiteral("&%+#=?"), QStringLiteral("%26%25%2B%23%3D%3F")},
        {QStringLiteral("%25"), QStringLiteral("%2525")},
        {QStringLiteral("题"), QStringLiteral("%CC%E2")}, // GBK bytes
        {QStringLiteral("\t/,;~"), QStringLiteral("%09%2F%2C%3B%7E")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeSubmarks(c.plain), c.encoded) << c.plain.toStdString();
}

// Items 0 and 1 carry the flag "0", and items 2 to 4 carry "1". An item outside 0..4, such as -1,
// gets "0" and an empty description. The flag is a string compared as Latin-1 text.
TEST(ExceptionClass, ItemsGiveTheirFlagAndDescription) {
    struct Case {
        int item;
        const char* isExceptional;
        QString description;
    };
    const Case cases[] = {
        {0, "0", QString()},
        {1, "0", QStringLiteral("典型考卷")},
        {2, "1", QStringLiteral("答错位置")},
        {3, "1", QStringLiteral("切割问题")},
        {4, "1", QStringLiteral("其他情况")},
        {-1, "0", QString()},
    };
    for (const Case& c : cases) {
        const ExceptionClass e = ExceptionClassOf(c.item);
        EXPECT_EQ(e.isExceptional, QLatin1String(c.isExceptional)) << c.item;
        EXPECT_EQ(e.description, c.description) << c.item;
    }
}

// With no points, an empty view counts as fully marked. Point 1 then holds 6 and point 2 holds
// "?", which is not a score, so not every point is marked.
TEST(SubmissionChecks, EveryPointScoredAndWithinItsRange) {
    ImageView view;
    EXPECT_TRUE(AllPointsMarked(view, {}));
    AddTextAt(view, 100, 100, QStringLiteral("6"));
    const int second = AddTextAt(view, 600, 600, QStringLiteral("?"));
    EXPECT_FALSE(AllPointsMarked(view, kTwoPoints)) << "\"?\" is no score";
    view.EditObject(second, [](platform::VectorObject& o) { o.text = QStringLiteral("-1"); });
    // With "-1" point 2 counts as marked, but both points now lie outside 0..5: 6 is above the
    // range and -1 below it.
    EXPECT_TRUE(AllPointsMarked(view, kTwoPoints));
    EXPECT_EQ(OutOfRangePoints(view, kTwoPoints), QStringLiteral("1,2"));
    view.EditObject(second, [](platform::VectorObject& o) { o.text = QStringLiteral("5"); });
    EXPECT_EQ(OutOfRangePoints(view, kTwoPoints), QStringLiteral("1"));
    // Point 1 now sums 6 + (-1) = 5, the top of its range, so no point is reported.
    AddTextAt(view, 110, 110, QStringLiteral("-1"));
    EXPECT_EQ(OutOfRangePoints(view, kTwoPoints), QString()) << "both ends of a range are allowed";
}

// Each case passes the checks before the one it targets, which fixes their order: every point
// scored, each point within its range, the total against the full mark, then the length of the
// marks. "At full mark" sums 3 + 3.5 = 6.5, equal to the limit, and passes.
TEST(SubmissionChecks, TheFirstFailingCheckStopsWithItsMessage) {
    struct Case {
        const char* name;
        QStringList texts; // at (100, 100) + 10k for point 1, and (600, 600) for the second text
        double fullMark;
        QString message; // empty: the checks pass
    };
    // The 250-character annotation sits in point 1 but is not numeric, so point 1 keeps its score
    // of 3. Only the length check can reject it.
    const QString longAnnotation = QString(250, QChar(0x5F88)); // 250 Chinese characters
    const Case cases[] = {
        {"unscored point", {QStringLiteral("3")}, 10, QStringLiteral("每道题必须打分!!")},
        {"out of range",
         {QStringLiteral("6"), QStringLiteral("4")},
         10,
         QStringLiteral("第1知识点打分不满足其知识点的上下限制!")},
        {"above full mark", {QStringLiteral("3"), QStringLiteral("4")}, 6, QStringLiteral("本题分数上限为6")},
        {"at full mark", {QStringLiteral("3"), QStringLiteral("3.5")}, 6.5, QString()},
        {"marks too long",
         {QStringLiteral("3"), QStringLiteral("4"), longAnnotation},
         10,
         QStringLiteral("您的标记大于系统所能承受的最大数,请删除一些无用的标记!!")},
    };
    for (const Case& c : cases) {
        ImageView view;
        AddTextAt(view, 100, 100, c.texts[0]);
        if (c.texts.size() > 1) AddTextAt(view, 600, 600, c.texts[1]);
        if (c.texts.size() > 2) AddTextAt(view, 110, 110, c.texts[2]);
        platform::ScriptedPrompt prompt;
        int recounts = 0;
        // The recount is the total the full-mark check compares, here the sum of the first two
        // texts. For example, 3 + 4 = 7, which exceeds the full mark of 6.
        const auto recount = [&] {
            ++recounts;
            return 0.0 + c.texts[0].toDouble() + (c.texts.size() > 1 ? c.texts[1].toDouble() : 0);
        };
        // The return value must be true exactly when the case expects no message.
        EXPECT_EQ(PassesSubmissionChecks(view, kTwoPoints, c.fullMark, recount, prompt), c.message.isEmpty())
            << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompt.calls.isEmpty()) << c.name;
        } else {
            // A failing check shows one prompt with the fixed title and no icon, then stops.
            ASSERT_EQ(prompt.calls.size(), 1) << c.name;
            EXPECT_EQ(prompt.calls[0].text, c.message) << c.name;
            EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
            EXPECT_EQ(prompt.calls[0].icon, platform::PromptIcon::None);
        }
    }
}

// Both points hold 1, well inside their ranges and the full mark of 10. Only the recount fails, by
// throwing.
TEST(SubmissionChecks, AnErrorInTheTotalCheckIsReportedAndTheChecksGoOn) {
    ImageView view;
    AddTextAt(view, 100, 100, QStringLiteral("1"));
    AddTextAt(view, 600, 600, QStringLiteral("1"));
    platform::ScriptedPrompt prompt;
    const auto failing = []() -> double { throw std::runtime_error("broken"); };
    // The thrown error is reported in one prompt, and the submission still passes because the
    // checks after it succeed.
    EXPECT_TRUE(PassesSubmissionChecks(view, kTwoPoints, 10, failing, prompt));
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].text, QStringLiteral("判断本题分数上限出错"));
}
