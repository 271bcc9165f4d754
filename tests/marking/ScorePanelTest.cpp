// The scoring panel on the workstation against the demo server: the keyboard rows stacked from the
// bottom, the common-score buttons and the knowledge-point table, F11 between the two modes, a common score
// placed with the mouse, and a layout that settles after its own resize.
#include "marking/ScorePanel.h"
#include "marking/Marks.h"
#include "marking/WorkstationWidgets.h"
#include "tests/marking/MarksFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>

using tallyra::test::kOnePointQuestion;
using tallyra::test::kThreePointQuestion;
using tallyra::test::MarkingWindowTest;

class ScorePanel : public MarkingWindowTest {
protected:
    // Lets every pending layout and resize run, as the event loop does after a rebuild.
    static void Settle() {
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
    }
};

struct LayoutCase {
    const char* name;
    QString permission;
    int mode;
    QStringList names;
};

class ScorePanelLayout : public ScorePanel, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ScorePanelLayout, OneRowPerKnowledgePointStackedFromTheBottom) {
    const LayoutCase& c = GetParam();
    Open(c.permission);
    Settle();
    const int n = static_cast<int>(c.names.size());
    ASSERT_EQ(window->ScoreEdits.size(), n);
    ASSERT_EQ(window->ScoreLabels.size(), n);
    EXPECT_EQ(context.InputMode, c.mode);
    EXPECT_EQ(window->GroupBoxInputEdits->isVisible(), c.mode == marking::kKeyboardMode);
    EXPECT_EQ(window->GroupBoxMouse->isVisible(), c.mode == marking::kMouseMode);

    // The rows were laid out in the group's final height (set by keyboard mode only).
    const int height = window->GroupBoxInputEdits->height();
    if (c.mode == marking::kKeyboardMode) {
        EXPECT_EQ(height, n * 22 + 20);
    }
    for (int i = 0; i < n; ++i) {
        QLineEdit* e = window->ScoreEdits[i];
        EXPECT_EQ(e->geometry(),
                  QRect(window->GroupBoxInputEdits->width() - 50, height - 22 * (n - i) - 2, 40, 20));
        EXPECT_EQ(e->toolTip(), QString::number(i));
        EXPECT_EQ(window->ScoreLabels[i]->text(), c.names[i]);
        EXPECT_EQ(window->ScoreLabels[i]->pos(), QPoint(10, e->y() + 2));
    }
    const QGroupBox* shown =
        c.mode == marking::kKeyboardMode ? window->GroupBoxInputEdits : window->GroupBoxMouse;
    EXPECT_EQ(window->DockPanelFunction->height(), shown->height() + window->ScorePanel->height() + 30);

    // Settled: more turns of the event loop rebuild nothing.
    const QList<QLineEdit*> edits = window->ScoreEdits;
    Settle();
    EXPECT_EQ(window->ScoreEdits, edits);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ScorePanelLayout,
    ::testing::Values(
        LayoutCase{"OnePoint", kOnePointQuestion, marking::kMouseMode, {QStringLiteral("填空")}},
        LayoutCase{"ThreePoints",
                   kThreePointQuestion,
                   marking::kKeyboardMode,
                   {QStringLiteral("单调区间"), QStringLiteral("最值"), QStringLiteral("恒成立")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScorePanel, CommonScoresFourToARowAndTheKnowledgePointTable) {
    Open(kThreePointQuestion); // common scores |0|1|2|3|4|
    Settle();
    QTableWidget& common = *window->CommonScoreGrid;
    ASSERT_EQ(common.columnCount(), 4);
    ASSERT_EQ(common.rowCount(), 2);
    const QStringList expected = {
        QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
        QStringLiteral("4"), QString(),           QString(),           QString()};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(common.item(k / 4, k % 4)->text(), expected[k]) << k;
        EXPECT_EQ(common.cellWidget(k / 4, k % 4) != nullptr, !expected[k].isEmpty()) << k;
    }
    EXPECT_EQ(common.rowHeight(0), common.columnWidth(0)) << "square cells";
    EXPECT_EQ(common.height(), 2 * common.rowHeight(0) + 4);

    QTableWidget& table = *window->SubQuestionGrid;
    ASSERT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.columnSpan(0, 0), 3);
    EXPECT_EQ(table.item(0, 0)->text(), context.QuestionTitle);
    EXPECT_EQ(table.item(1, 0)->text(), QStringLiteral("题号"));
    EXPECT_EQ(table.item(1, 1)->text(), QStringLiteral("满分"));
    EXPECT_EQ(table.item(1, 2)->text(), QStringLiteral("得分"));
    EXPECT_EQ(table.item(2, 0)->text(), QStringLiteral("单调区间"));
    EXPECT_EQ(table.item(2, 1)->text(), QStringLiteral("4"));
    EXPECT_EQ(table.height(), 5 * 20 + 4);
    const QMargins frame = window->GroupBoxMouse->contentsMargins();
    EXPECT_EQ(window->GroupBoxMouse->height(),
              common.height() + table.height() + frame.top() + frame.bottom())
        << "both grids whole inside the group's frame";
    EXPECT_EQ(window->ComboBoxCallBackNumber->count(),
              server.Data().FindPermission(kThreePointQuestion)->bufferSize - 1);
}

TEST_F(ScorePanel, F11SwitchesModesAndTheCaptionNamesTheNextOne) {
    Open(kThreePointQuestion);
    EXPECT_EQ(window->ActChangeMode->text(), QStringLiteral("[F11]鼠标模式"));
    const struct {
        int mode;
        const char* caption;
    } steps[] = {{marking::kMouseMode, "[F11]键盘模式"}, {marking::kKeyboardMode, "[F11]鼠标模式"}};
    for (const auto& step : steps) {
        context.SymbolText = QStringLiteral("3");
        Key(Qt::Key_F11);
        Settle();
        EXPECT_EQ(context.InputMode, step.mode);
        EXPECT_EQ(window->ActChangeMode->text(), QString::fromUtf8(step.caption));
        EXPECT_TRUE(context.SymbolText.isEmpty());
        EXPECT_EQ(window->GroupBoxMouse->isVisible(), step.mode == marking::kMouseMode);
        EXPECT_EQ(window->GroupBoxInputEdits->isVisible(), step.mode == marking::kKeyboardMode);
        EXPECT_FALSE(window->DockPanelFunction->isFloating());
    }
    // A mode the panel does not know leaves both groups as they are.
    window->ApplyInputMode(2);
    EXPECT_TRUE(window->GroupBoxInputEdits->isVisible());
    EXPECT_FALSE(window->GroupBoxMouse->isVisible());
}

TEST_F(ScorePanel, CommonScoreClickedThenPlacedInAFrame) {
    Open(kOnePointQuestion);
    // Without a paper the click only shows which score was chosen.
    ASSERT_NE(CommonScoreButton(QStringLiteral("2.5")), nullptr);
    QTest::mouseClick(CommonScoreButton(QStringLiteral("2.5")), Qt::LeftButton);
    EXPECT_TRUE(context.SymbolText.isEmpty());
    EXPECT_EQ(window->CommonScoreGrid->item(0, 1)->background().color(), marking::kChosenScoreCellColour);

    LoadPaper();
    QTest::mouseClick(CommonScoreButton(QStringLiteral("2.5")), Qt::LeftButton);
    EXPECT_EQ(context.SymbolText, QStringLiteral("2.5"));
    EXPECT_EQ(view().Mode(), platform::InteractionMode::PutText);
    EXPECT_EQ(window->CommonScoreGrid->item(0, 0)->background().color(), marking::kScoreCellColour);
    EXPECT_EQ(window->CommonScoreGrid->item(0, 1)->background().color(), marking::kChosenScoreCellColour);

    ClickImage(insideFrame(0, 300, 100));
    ClickImage(insideFrame(0, 600, 100)); // the score stays armed
    EXPECT_EQ(view().ObjectCount(), 2);
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("5"));
    EXPECT_EQ(window->SubQuestionGrid->item(2, 2)->text(), QStringLiteral("5"));
    // Back in keyboard mode the edit shows the score at its anchor (none here), never the sum.
    Key(Qt::Key_F11);
    EXPECT_EQ(edit(0)->text(), QString());
    EXPECT_EQ(view().ObjectCount(), 2);
}

TEST_F(ScorePanel, RebuildKeepsTheTypedScoresOfThePaper) {
    Open(kThreePointQuestion);
    LoadPaper();
    view().RemoveAllObjects(); // without the earlier turn's marks
    window->ShowRecalledScores();
    TypeScores({QStringLiteral("3")});
    ASSERT_EQ(window->ScorePanel->text(), QStringLiteral("3"));

    // A resize of the panel rebuilds its edits; the score typed before stays in its edit and on the paper.
    window->DockPanelFunctionResize();
    Settle();
    EXPECT_EQ(edit(0)->text(), QStringLiteral("3"));
    edit(0)->setFocus();
    Key(Qt::Key_End); // its release puts the edit's score again
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("3"));
    const int mark = marking::FindAnchorMark(view(), anchor(0));
    ASSERT_GE(mark, 0);
    EXPECT_EQ(view().Object(mark)->text, QStringLiteral("3"));
}
