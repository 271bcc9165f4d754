// Marks made with the mouse on the workstation with a paper of the demo server: the tools, placing a
// common score, the frame rule at once, removing the nearest mark with a right press, no text on top of a
// mark, the counters in the status panes, and the annotation phrases written to "Comment.TXT".
#include "marking/Marks.h"
#include "platform/core/Gbk.h"
#include "tests/marking/MarksFixture.h"

#include <QComboBox>
#include <QTableWidget>

using platform::InteractionMode;
using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

class MarksOnPaper : public MarkingWindowTest {
protected:
    // A paper in hand shown at 100 percent, so that mouse positions are exact image pixels.
    void OpenPaperAtActualSize() {
        Open(kTwoPointQuestion);
        LoadPaper();
        ActualSize();
    }
    void ArmScore(const QString& score) {
        context.SymbolText = score;
        view().SetMode(InteractionMode::PutText);
    }
    QStringList Counters() const {
        return {window->LabelLineCount->text(), window->LabelBoxCount->text(),
                window->LabelEllipseCount->text()};
    }
};

TEST_F(MarksOnPaper, ToolsArmTheViewOnlyWithAPaper) {
    Open(kTwoPointQuestion);
    struct Case {
        QAction* TFrmMainWindow::*action;
        InteractionMode mode;
        QString symbol; // what the next text will read
    };
    const Case cases[] = {
        {&TFrmMainWindow::ActSymbolX, InteractionMode::PutText, QStringLiteral("X")},
        {&TFrmMainWindow::ActSymbolLine, InteractionMode::PutLine, QStringLiteral("X")},
        {&TFrmMainWindow::ActPutBox, InteractionMode::PutBox, QStringLiteral("X")},
        {&TFrmMainWindow::ActPutEllipse, InteractionMode::PutEllipse, QStringLiteral("X")},
        {&TFrmMainWindow::ActPutText, InteractionMode::PutText, QStringLiteral("步骤不全")},
    };
    window->ComboBoxText->setEditText(QStringLiteral("步骤不全"));
    for (const Case& c : cases) {
        view().SetMode(InteractionMode::None);
        (window.get()->*c.action)->trigger();
        EXPECT_EQ(view().Mode(), InteractionMode::None) << "no paper in hand";
    }
    EXPECT_TRUE(context.SymbolText.isEmpty());
    LoadPaper();
    for (const Case& c : cases) {
        (window.get()->*c.action)->trigger();
        EXPECT_EQ(view().Mode(), c.mode);
        EXPECT_EQ(context.SymbolText, c.symbol);
    }
}

TEST_F(MarksOnPaper, AClickPlacesTheArmedScoreCentredAboveItAndCountsIt) {
    OpenPaperAtActualSize();
    ArmScore(QStringLiteral("3"));
    const QPoint click = insideFrame(0, 500, 300);
    ClickImage(click);
    ASSERT_EQ(view().ObjectCount(), 1);
    const platform::VectorObject* mark = view().Object(view().ObjectHandle(0));
    EXPECT_EQ(mark->rect, QRect(click.x() - 30, click.y() - 16, 60, 60));
    EXPECT_EQ(mark->text, QStringLiteral("3"));
    EXPECT_EQ(mark->fontHeight, 60);
    EXPECT_EQ(mark->penColor, QColor(255, 0, 0));
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("3"));
    EXPECT_EQ(window->SubQuestionGrid->item(2, 2)->text(), QStringLiteral("3"));
    EXPECT_EQ(window->SubQuestionGrid->item(3, 2)->text(), QStringLiteral("0"));
    EXPECT_EQ(view().Mode(), InteractionMode::PutText) << "the score stays armed";

    // Closer than 16 pixels below the top edge of the picture's first frame the text would start outside
    // every frame.
    ClickImage(insideFrame(0, 700, 10));
    EXPECT_EQ(PromptTexts(), QStringList({QStringLiteral("分标记必须在某个知识点框中!")}));
    EXPECT_EQ(view().ObjectCount(), 1);
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("3"));
}

TEST_F(MarksOnPaper, TheEditsShowTheAnchorScoresNotTheSums) {
    OpenPaperAtActualSize();
    edit(1)->setFocus();
    Type(QStringLiteral("4"));
    Key(Qt::Key_F11); // mouse mode
    ArmScore(QStringLiteral("2.5"));
    ClickImage(insideFrame(0, 500, 300));
    ClickImage(insideFrame(1, 500, 300));
    EXPECT_EQ(edit(0)->text(), QString());
    EXPECT_EQ(edit(1)->text(), QStringLiteral("4"));
    Key(Qt::Key_F11); // back to keyboard mode
    EXPECT_EQ(edit(0)->text(), QString()) << "no score at the anchor; a sum there would be one more mark";
    EXPECT_EQ(edit(1)->text(), QStringLiteral("4"));
    EXPECT_EQ(view().ObjectCount(), 3);
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("9"));
}

TEST_F(MarksOnPaper, APressOnAMarkPlacesNoTextOnTopAndTheReleaseRearms) {
    OpenPaperAtActualSize();
    ArmScore(QStringLiteral("3"));
    const QPoint click = insideFrame(0, 500, 300);
    ClickImage(click);
    ClickImage(click); // on the mark just placed
    EXPECT_EQ(view().ObjectCount(), 1);
    EXPECT_EQ(view().Mode(), InteractionMode::PutText);
    const platform::VectorObject* mark = view().Object(view().ObjectHandle(0));
    EXPECT_EQ(mark->rect.topLeft(), QPoint(click.x() - 30, click.y() - 16)) << "nothing moved";

    // With nothing armed the view stays in selection until a tool is chosen.
    context.SymbolText.clear();
    ClickImage(click);
    EXPECT_EQ(view().Mode(), InteractionMode::SelectObjects);
}

TEST_F(MarksOnPaper, ShapesCountAndARightPressRemovesTheNearestMark) {
    OpenPaperAtActualSize();
    window->ActSymbolLine->trigger();
    DragImage(insideFrame(0, 100, 100), insideFrame(0, 300, 100));
    window->ActPutBox->trigger();
    DragImage(insideFrame(0, 400, 200), insideFrame(0, 500, 260));
    window->ActPutEllipse->trigger();
    DragImage(insideFrame(0, 600, 200), insideFrame(0, 700, 260));
    EXPECT_EQ(Counters(), QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    for (int pos = 0; pos < view().ObjectCount(); ++pos)
        EXPECT_EQ(view().Object(view().ObjectHandle(pos))->penColor, QColor(255, 0, 0));

    // A right press does nothing with another tool armed.
    ClickImage(insideFrame(0, 200, 100), Qt::RightButton);
    EXPECT_EQ(view().ObjectCount(), 3);

    window->ActSymbolX->trigger();
    ClickImage(insideFrame(0, 200, 101), Qt::RightButton); // on the line
    EXPECT_EQ(view().ObjectCount(), 2);
    EXPECT_EQ(Counters(), QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));
    // Far from both: the nearer one goes.
    ClickImage(insideFrame(0, 480, 400), Qt::RightButton);
    EXPECT_EQ(Counters(), QStringList({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(MarksOnPaper, ANewPhraseIsAddedToCommentTxtOnce) {
    QFile existing(dir.filePath(QStringLiteral("Comment.TXT")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(platform::ToGbk(QStringLiteral("思路正确\r\nGood\r\n")));
    existing.close();
    Open(kTwoPointQuestion);
    ASSERT_EQ(window->ComboBoxText->count(), 2);

    // Also without a paper in hand; a phrase differing in letter case only is no new phrase.
    for (const QString& typed :
         {QStringLiteral("步骤不全"), QStringLiteral("步骤不全"), QStringLiteral("GOOD")}) {
        window->ComboBoxText->setEditText(typed);
        window->ActPutText->trigger();
    }
    QFile file(dir.filePath(QStringLiteral("Comment.TXT")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::FromGbk(file.readAll()), QStringLiteral("思路正确\r\nGood\r\n步骤不全\r\n"));
    EXPECT_EQ(window->ComboBoxText->count(), 3);
}

TEST_F(MarksOnPaper, APhraseFileThatCannotBeWrittenIsReportedAndThePhraseStays) {
    Open(kTwoPointQuestion);
    TFrmMainWindow::SetLocalFileFolder(dir.filePath(QStringLiteral("missing")));
    window->ComboBoxText->setEditText(QStringLiteral("步骤不全"));
    window->ActPutText->trigger();
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("Comment.TXT")));
    EXPECT_EQ(window->ComboBoxText->findText(QStringLiteral("步骤不全")), 0);
}
