// Keyboard score entry and the quick scores on the workstation with a paper of the demo server: the
// character filter, the anchor mark on every key release, the point and range checks, focus moves, the
// confirmation on the last edit, all-zero and full mark.
#include "marking/Marks.h"
#include "tests/marking/MarksFixture.h"

#include <QTableWidget>

using tallyra::test::kThreePointQuestion;
using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

namespace {

const platform::VectorObject* MarkAt(const platform::ImageView& view, const QPoint& anchor) {
    return view.Object(marking::FindAnchorMark(view, anchor));
}

} // namespace

class KeyboardEntry : public MarkingWindowTest {};

// TypedScoreProblem(text, low, high) returns an empty string for an accepted score and the message
// to show otherwise. The leading-point check comes before the trailing one, so "." alone gets the
// leading-point message. "06" reads as 6 and passes at the top of 0 to 6, while "60" and "6.5" lie
// above it.
TEST(TypedScore, PointAndRangeChecks) {
    struct Case {
        const char* text;
        QString problem;
    };
    // The range message carries both bounds, so it is built once for 0 and 6 and reused by each
    // out-of-range case.
    const QString range = QStringLiteral("输入的分数不在指定0到6得分区间内,请重新输入!!");
    const Case cases[] = {
        {"0", {}},
        {"0.5", {}},
        {"6", {}},
        {"06", {}},
        {".5", QStringLiteral("输入的分数第一位不应该是.,请重新输入")},
        {"5.", QStringLiteral("输入的分数最后一位不应该是.,请重新输入")},
        {".", QStringLiteral("输入的分数第一位不应该是.,请重新输入")},
        {"6.5", range},
        {"60", range},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marking::TypedScoreProblem(QString::fromLatin1(c.text), 0, 6), c.problem) << c.text;
    // A score below the lower bound is refused as well. A fractional bound is written as 2.5, not
    // with trailing zeros.
    EXPECT_EQ(marking::TypedScoreProblem(QStringLiteral("0.5"), 1, 2.5),
              QStringLiteral("输入的分数不在指定1到2.5得分区间内,请重新输入!!"));
    EXPECT_THROW(marking::TypedScoreProblem(QStringLiteral("1.2."), 0, 6), std::runtime_error);
}

// Before LoadPaper the typed keys reach neither the edit nor the view. After it, "1a-2 .x5" keeps
// only digits and points, giving "12.5". Backspace makes "12.", Left puts the cursor before the
// point, and Delete removes it, leaving "12".
TEST_F(KeyboardEntry, OnlyDigitsPointAndBackspaceReachAnEditAndOnlyWithAPaper) {
    Open(kTwoPointQuestion);
    edit(0)->setFocus();
    Type(QStringLiteral("12"));
    EXPECT_EQ(edit(0)->text(), QString()) << "no paper in hand";
    EXPECT_EQ(view().ObjectCount(), 0) << "and no mark either";

    LoadPaper();
    edit(0)->setFocus();
    Type(QStringLiteral("1a-2 .x5"));
    EXPECT_EQ(edit(0)->text(), QStringLiteral("12.5"));
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Left);
    Key(Qt::Key_Delete); // no character: editing keys keep working
    EXPECT_EQ(edit(0)->text(), QStringLiteral("12"));
}

// The mark for "3" is 60 wide and 32 high at the anchor. For "3.5" it is 180 wide, so the width
// follows the text on each release.
TEST_F(KeyboardEntry, EveryKeyReleasePutsTheEditsTextAtTheAnchor) {
    Open(kTwoPointQuestion);
    LoadPaper();
    edit(0)->setFocus();
    Type(QStringLiteral("3"));
    const platform::VectorObject* mark = MarkAt(view(), anchor(0));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->text, QStringLiteral("3"));
    EXPECT_EQ(mark->rect, QRect(anchor(0), QSize(60, 32)));
    EXPECT_EQ(mark->style, platform::StyleVisible);
    EXPECT_TRUE(view().SmoothObjects());
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("3")) << "the total counts the new mark at once";

    Type(QStringLiteral(".5"));
    // Still one object: typing rewrites the anchor mark in place rather than adding a second one.
    EXPECT_EQ(view().ObjectCount(), 1);
    mark = MarkAt(view(), anchor(0));
    EXPECT_EQ(mark->text, QStringLiteral("3.5"));
    EXPECT_EQ(mark->rect.width(), 180);
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("3.5"));
    // The sub-question grid shows the new score in row 2, column 2 together with the total.
    EXPECT_EQ(window->SubQuestionGrid->item(2, 2)->text(), QStringLiteral("3.5"));

    // Three backspaces remove "3.5" character by character. The mark stays with "?" and the total
    // falls back to 0.
    for (int k = 0; k < 3; ++k)
        Key(Qt::Key_Backspace);
    EXPECT_EQ(MarkAt(view(), anchor(0))->text, QStringLiteral("?")) << "an emptied edit no longer scores";
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("0"));
}

// The first sub-question of the three-point question allows 0 to 4, as the range message below
// shows.
TEST_F(KeyboardEntry, EnterChecksTheScoreAndMovesDownAndUpMovesBack) {
    Open(kThreePointQuestion);
    LoadPaper();
    // Clears the marks left from the earlier turn, and ShowRecalledScores then refills the edits
    // from the now empty view, so every edit starts empty.
    view().RemoveAllObjects(); // the marks of the earlier turn
    window->ShowRecalledScores();
    edit(0)->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit(0)) << "an empty edit stays";

    struct Case {
        const char* typed;
        QString message; // empty: the focus moves on
    };
    const Case refused[] = {
        {".5", QStringLiteral("输入的分数第一位不应该是.,请重新输入")},
        {"5.", QStringLiteral("输入的分数最后一位不应该是.,请重新输入")},
        {"4.5", QStringLiteral("输入的分数不在指定0到4得分区间内,请重新输入!!")},
    };
    for (const Case& c : refused) {
        // Cleared on each round, so the comparison sees only the message of this one case.
        prompt.calls.clear();
        edit(0)->clear();
        Type(QString::fromLatin1(c.typed));
        Key(Qt::Key_Return);
        EXPECT_EQ(PromptTexts(), QStringList({c.message})) << c.typed;
        EXPECT_EQ(QApplication::focusWidget(), edit(0));
        // A refused score stays selected, so the marker's next typing overwrites it instead of
        // appending to it.
        EXPECT_EQ(edit(0)->selectedText(), QString::fromLatin1(c.typed)) << "typing replaces a refused score";
    }

    prompt.calls.clear();
    // The edit is not cleared here, because the refused "4.5" is still selected and this typing
    // replaces it.
    Type(QStringLiteral("1.2."));
    Key(Qt::Key_Return);
    EXPECT_EQ(prompt.calls.size(), 1) << "no number at all: the error is reported";
    EXPECT_EQ(QApplication::focusWidget(), edit(0));

    prompt.calls.clear();
    edit(0)->clear();
    Type(QStringLiteral("4"));
    // 4 equals the maximum and is accepted, so the focus moves to edit 1.
    Key(Qt::Key_Return); // the top of the range is allowed
    EXPECT_EQ(QApplication::focusWidget(), edit(1));
    // The release of Enter reached edit 1, which did not get its press: no mark at its anchor.
    EXPECT_EQ(MarkAt(view(), anchor(1)), nullptr);
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("4"));
    Type(QStringLiteral("0"));
    Key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), edit(2));
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), edit(0));
    // Up on the first edit has nowhere to go, so the focus stays.
    Key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), edit(0));
    EXPECT_TRUE(prompt.calls.isEmpty());
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("4"));
}

// Enter on the last edit asks for confirmation before anything is uploaded. The total of 8 is 2 +
// 6.
TEST_F(KeyboardEntry, EnterOnTheLastEditAsksFirstAndCancelChangesNothing) {
    Open(kTwoPointQuestion);
    LoadPaper();
    // The queue holds one Cancel for the first prompt.
    prompt.answers = {platform::PromptAnswer::Cancel};
    TypeScores({QStringLiteral("2"), QStringLiteral("6")});
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].text, QStringLiteral("你确认提交你所提交的成绩吗??"));
    EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
    EXPECT_TRUE(Requests(QStringLiteral("/SaveSymbol")).isEmpty());
    EXPECT_TRUE(window->PaperLoaded);
    EXPECT_EQ(QApplication::focusWidget(), edit(1));
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("8"));

    Key(Qt::Key_Return); // now answered OK
    // After OK, exactly one upload is made, the paper is released, and the focus returns to the
    // first edit for the next paper.
    EXPECT_EQ(Requests(QStringLiteral("/SaveSymbol")).size(), 1);
    EXPECT_FALSE(window->PaperLoaded);
    EXPECT_EQ(QApplication::focusWidget(), edit(0));
}

// Quick scores write to the anchor marks and leave other marks in the frames alone.
TEST_F(KeyboardEntry, QuickScoresSetEveryAnchorAndKeepMouseMarks) {
    Open(kTwoPointQuestion);
    // Without a paper the action does nothing at all.
    window->ActSetFullMark->trigger();
    EXPECT_EQ(view().ObjectCount(), 0) << "nothing without a paper";

    LoadPaper();
    // A score placed with the mouse elsewhere in frame 2 stays and still counts.
    view().AddText(QRect(insideFrame(1), QSize(60, 60)), QStringLiteral("1"));
    window->ActSetAllZero->trigger();
    // Three objects: the mouse mark plus one new mark at each of the two anchors.
    ASSERT_EQ(view().ObjectCount(), 3);
    for (int i = 0; i < 2; ++i) {
        const platform::VectorObject* mark = MarkAt(view(), anchor(i));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->text, QStringLiteral("0"));
        // Quick-score marks are 60 by 60, not 60 by 32 like typed ones. They cannot be edited but
        // can be moved.
        EXPECT_EQ(mark->rect, QRect(anchor(i), QSize(60, 60)));
        EXPECT_FALSE(mark->editable);
        EXPECT_TRUE(mark->IsMovable());
        EXPECT_EQ(edit(i)->text(), QStringLiteral("0"));
    }
    // The total of 1 is the mouse mark's 1 plus the two zeros.
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("1"));

    // Full mark writes each sub-question's maximum, 4 and 6. With the mouse mark the total is 4 +
    // 6 + 1 = 11.
    window->ActSetFullMark->trigger();
    EXPECT_EQ(view().ObjectCount(), 3) << "the anchor marks are reused";
    EXPECT_EQ(MarkAt(view(), anchor(0))->text, QStringLiteral("4"));
    EXPECT_EQ(MarkAt(view(), anchor(1))->text, QStringLiteral("6"));
    EXPECT_EQ(edit(1)->text(), QStringLiteral("6"));
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("11"));

    window->ActSetAllZero->trigger();
    EXPECT_EQ(MarkAt(view(), anchor(1))->text, QStringLiteral("0"));
    EXPECT_EQ(MarkAt(view(), anchor(1))->rect.width(), 60) << "all-zero keeps a mark's width";
}

// The maximum is changed in the context after the paper is loaded, so full mark reads it when it
// runs.
TEST_F(KeyboardEntry, FullMarkOfAFractionalMaximumIsWrittenShortest) {
    Open(kTwoPointQuestion);
    LoadPaper();
    context.SubQuestions[1].MaxScore = 2.5;
    window->ActSetFullMark->trigger();
    const platform::VectorObject* mark = MarkAt(view(), anchor(1));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->text, QStringLiteral("2.5"));
    EXPECT_EQ(mark->rect.width(), 180);
    // The total is 4 at anchor 0 plus 2.5 at anchor 1.
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("6.5"));
}
