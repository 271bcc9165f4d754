// What reaches the server is what the marker sees: keys pressed and released where the focus is, clicks
// where the marker clicks, and the exact /SaveSymbol request the demo server received afterwards. Mode
// switches, paper loads with earlier turns, the confirmation on the last edit, the arrow keys and the
// look of the scoring panel.
#include "marking/Marks.h"
#include "marking/ScorePanel.h"
#include "marking/WorkstationWidgets.h"
#include "server/TextRules.h"
#include "tests/marking/MarksFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <functional>

using tallyra::test::kOnePointQuestion;
using tallyra::test::kThreePointQuestion;
using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

namespace {

QString ScoreRecord(const QPoint& corner, const QString& value) {
    return QStringLiteral("0;%1;%2;%3!").arg(corner.x()).arg(corner.y()).arg(value);
}

// A scripted prompt that also looks at the window while the question is on screen.
class WatchingPrompt : public platform::ScriptedPrompt {
public:
    platform::PromptAnswer Ask(const QString& text, const QString& title, platform::PromptButtons b,
                               platform::PromptIcon i) override {
        if (onAsk) onAsk();
        return ScriptedPrompt::Ask(text, title, b, i);
    }
    std::function<void()> onAsk;
};

} // namespace

class ScoresAsSeen : public MarkingWindowTest {
protected:
    // The /SaveSymbol request line for the paper in hand with these values.
    QString SaveSymbolLine(const QString& student, const QString& mark, const QString& submarks,
                           const QString& tag) const {
        return QStringLiteral("GET /SaveSymbol?UserId=marker&PermissionId=") + context.PermissionId +
               QStringLiteral("&StudentId=") + student + QStringLiteral("&Mark=") + mark +
               QStringLiteral("&Submarks=") + submarks + QStringLiteral("&Tag=") + tag +
               QStringLiteral("&IsExceptional=0&Description=&OperMac=00155D0A1B2C HTTP/1.1");
    }
    QStringList ObjectTexts() {
        QStringList texts;
        marking::ForEachObject(view(), [&](int, const platform::VectorObject& o) { texts.append(o.text); });
        return texts;
    }
    // The Tag of the last earlier turn of the paper in hand, as the demo server keeps it.
    QString LastTurnTag() const {
        const std::vector<demo::Turn> turns =
            server.Data().EarlierTurns(context.QuestionId, context.StudentId);
        return turns.empty() ? QString() : turns.back().tag;
    }
};

// Scores placed with the mouse, then F11 and F8: the mode switch adds, changes and removes nothing, the
// edit shows its anchor's own score (none here), not the point's sum, and the server gets the marks seen.
TEST_F(ScoresAsSeen, SwitchingToKeyboardModeKeepsTheMouseScoresAsTheyAre) {
    Open(kOnePointQuestion);
    LoadPaper();
    ActualSize();
    const QString student = context.StudentId;
    QTest::mouseClick(CommonScoreButton(QStringLiteral("2.5")), Qt::LeftButton);
    ClickImage(insideFrame(0, 300, 100));
    ClickImage(insideFrame(0, 700, 100));
    ASSERT_EQ(view().ObjectCount(), 2);
    const QPoint first = view().Object(view().ObjectHandle(0))->rect.topLeft();
    const QPoint second = view().Object(view().ObjectHandle(1))->rect.topLeft();
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("5"));

    // To keyboard mode, to mouse mode and back: the release of each F11 lands in the focused edit.
    const char* captions[] = {"[F11]鼠标模式", "[F11]键盘模式", "[F11]鼠标模式"};
    for (const char* caption : captions) {
        Key(Qt::Key_F11);
        EXPECT_EQ(window->ActChangeMode->text(), QString::fromUtf8(caption));
        EXPECT_EQ(ObjectTexts(), QStringList({QStringLiteral("2.5"), QStringLiteral("2.5")}));
        EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("5"));
    }
    ASSERT_EQ(context.InputMode, marking::kKeyboardMode);
    EXPECT_EQ(QApplication::focusWidget(), edit(0));
    EXPECT_EQ(edit(0)->text(), QString()) << "no score stands at the anchor; the sum is no mark of its own";

    Key(Qt::Key_F8);
    const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(sent.size(), 1) << PromptTexts().join('|').toStdString();
    EXPECT_EQ(sent[0], SaveSymbolLine(student, QStringLiteral("5"), QStringLiteral("1%3A5%7C"),
                                      ScoreRecord(first, QStringLiteral("2.5")) +
                                          ScoreRecord(second, QStringLiteral("2.5"))));
}

// A typed score survives the round trip through mouse mode: the edit shows the anchor's own text again,
// not the point's sum, and its next key release writes the same score.
TEST_F(ScoresAsSeen, ATypedScoreComesBackFromMouseModeAsTyped) {
    Open(kThreePointQuestion);
    LoadPaper();
    ActualSize();
    const QString student = context.StudentId;
    const QString earlier = LastTurnTag().section(QLatin1Char('!'), 3); // its box and line
    const QString b2 = edit(1)->text(), b3 = edit(2)->text();
    ASSERT_FALSE(b2.isEmpty() || b3.isEmpty()) << "the earlier turn's scores";
    ASSERT_EQ(QApplication::focusWidget(), edit(0));
    Type(QStringLiteral("3"));
    Key(Qt::Key_F11);
    ASSERT_EQ(context.InputMode, marking::kMouseMode);
    QTest::mouseClick(CommonScoreButton(QStringLiteral("1")), Qt::LeftButton);
    ClickImage(insideFrame(0, 300, 150));
    const int objects = view().ObjectCount();
    const QPoint placed = view().Object(view().ObjectHandle(objects - 1))->rect.topLeft();
    const QString total = DecimalText(4 + ReadDecimal(b2) + ReadDecimal(b3));
    EXPECT_EQ(window->ScorePanel->text(), total);

    Key(Qt::Key_F11); // back to keyboard mode
    EXPECT_EQ(edit(0)->text(), QStringLiteral("3")) << "the anchor's own score, not the sum 4";
    EXPECT_EQ(edit(0)->selectedText(), QStringLiteral("3"));
    EXPECT_EQ(view().ObjectCount(), objects);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    EXPECT_EQ(window->ScorePanel->text(), total);
    Key(Qt::Key_F8);
    const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(sent.size(), 1) << PromptTexts().join('|').toStdString();
    EXPECT_EQ(sent[0], SaveSymbolLine(student, total,
                                      QStringLiteral("1%3A4%7C2%3A") + b2 + QStringLiteral("%7C3%3A") + b3 +
                                          QStringLiteral("%7C"),
                                      ScoreRecord(anchor(0), QStringLiteral("3")) +
                                          ScoreRecord(anchor(1), b2) + ScoreRecord(anchor(2), b3) + earlier +
                                          ScoreRecord(placed, QStringLiteral("1"))));
}

// A question marked in turns: every load shows the last turn's anchor scores in the edits, so neither the
// release of F5 nor that of the Enter which submitted and loaded the next paper turns one into "?"; the
// shown score is selected, so typing replaces it.
TEST_F(ScoresAsSeen, LoadsWithAnEarlierTurnKeepItsScoresAndTypingReplacesThem) {
    Open(kThreePointQuestion, /*autoLoadPaper=*/true);
    ASSERT_EQ(QApplication::focusWidget(), edit(0));
    Key(Qt::Key_F5);
    ASSERT_TRUE(window->PaperLoaded);
    const QString first = context.StudentId;
    const QString firstTurn = LastTurnTag();
    ASSERT_FALSE(firstTurn.isEmpty());
    QStringList recalled;
    for (int i = 0; i < 3; ++i) {
        const int mark = marking::FindAnchorMark(view(), anchor(i));
        ASSERT_GE(mark, 0) << "the earlier turn scored at the anchors";
        recalled.append(view().Object(mark)->text);
        EXPECT_EQ(edit(i)->text(), recalled[i]);
    }
    EXPECT_EQ(edit(0)->selectedText(), recalled[0]);
    EXPECT_EQ(window->BuildTag(), firstTurn) << "the release of F5 changed no mark";

    // New scores typed over the recalled ones; Enter on the last edit submits and loads the next paper.
    TypeScores({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    ASSERT_EQ(prompt.calls.size(), 1);
    const QString second = context.StudentId;
    ASSERT_NE(second, first);
    const QString secondTurn = LastTurnTag();
    EXPECT_EQ(window->BuildTag(), secondTurn) << "the release of Enter changed no mark of the new paper";
    EXPECT_EQ(QApplication::focusWidget(), edit(0));
    EXPECT_EQ(edit(0)->selectedText(), edit(0)->text());
    QString submarks;
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(edit(i)->text().isEmpty());
        submarks += QStringLiteral("%1%3A%2%7C").arg(i + 1).arg(edit(i)->text());
        total += ReadDecimal(edit(i)->text());
    }
    Key(Qt::Key_F8);

    const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(sent.size(), 2) << PromptTexts().join('|').toStdString();
    // The earlier turn's three scores first, then its box and line.
    const QString firstRest = firstTurn.section(QLatin1Char('!'), 3);
    EXPECT_EQ(sent[0], SaveSymbolLine(first, QStringLiteral("6"), QStringLiteral("1%3A1%7C2%3A2%7C3%3A3%7C"),
                                      ScoreRecord(anchor(0), QStringLiteral("1")) +
                                          ScoreRecord(anchor(1), QStringLiteral("2")) +
                                          ScoreRecord(anchor(2), QStringLiteral("3")) + firstRest));
    EXPECT_EQ(sent[1], SaveSymbolLine(second, DecimalText(total), submarks, secondTurn));
    const std::vector<demo::Turn> turns = server.Data().EarlierTurns(context.QuestionId, second);
    ASSERT_FALSE(turns.empty());
    EXPECT_EQ(DecimalText(total), turns.back().score) << "the earlier turn's own total";
}

// Enter on the last edit: the confirmation comes with the total that will be sent, also when the digit's
// release has not come yet.
TEST_F(ScoresAsSeen, TheConfirmationShowsTheTotalThatIsSent) {
    WatchingPrompt watch;
    QStringList shownTotals;
    Open(kTwoPointQuestion);
    watch.onAsk = [&] { shownTotals.append(window->ScorePanel->text()); };
    for (const bool releaseLate : {false, true}) {
        SCOPED_TRACE(releaseLate ? "digit released after Enter" : "digit released before Enter");
        LoadPaper();
        const QString student = context.StudentId;
        shownTotals.clear();
        TypeScores({QStringLiteral("2")});
        ASSERT_EQ(QApplication::focusWidget(), edit(1));
        if (releaseLate) {
            QTest::keyPress(edit(1), '3');
            QTest::keyPress(edit(1), Qt::Key_Return);
            QTest::keyRelease(QApplication::focusWidget(), '3');
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            Type(QStringLiteral("3"));
            Key(Qt::Key_Return);
        }
        EXPECT_EQ(shownTotals, QStringList({QStringLiteral("5")}));
        const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.last(),
                  SaveSymbolLine(student, QStringLiteral("5"), QStringLiteral("1%3A2%7C2%3A3%7C"),
                                 ScoreRecord(anchor(0), QStringLiteral("2")) +
                                     ScoreRecord(anchor(1), QStringLiteral("3"))));
        EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("0.0"));
    }
}

// The arrow keys move the view the way they point: Right shows more of the paper's right side. A score
// clicked afterwards lands on the image pixel under the pointer.
TEST_F(ScoresAsSeen, ArrowKeysMoveTheViewTheWayTheyPoint) {
    Open(kOnePointQuestion);
    LoadPaper();
    ActualSize();
    const QString student = context.StudentId;
    ASSERT_GT(view().ImageWidth(), view().viewport()->width() + 100) << "the paper is wider than the view";
    view().setFocus();
    for (int k = 0; k < 3; ++k)
        Key(Qt::Key_Right);
    EXPECT_EQ(view().ViewX(), 60);
    Key(Qt::Key_Left);
    EXPECT_EQ(view().ViewX(), 40);

    QTest::mouseClick(CommonScoreButton(QStringLiteral("5")), Qt::LeftButton);
    const QPoint pixel = insideFrame(0, 300, 100);
    const QPoint pointer = ViewPixel(pixel);
    EXPECT_EQ(pointer.x(), pixel.x() - 40) << "the view shows the paper from x = 40 on";
    QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, pointer);
    ASSERT_EQ(view().ObjectCount(), 1);
    Key(Qt::Key_F8);
    const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(sent.size(), 1) << PromptTexts().join('|').toStdString();
    EXPECT_EQ(sent[0],
              SaveSymbolLine(student, QStringLiteral("5"), QStringLiteral("1%3A5%7C"),
                             ScoreRecord(marking::PlacedTextRect(pixel, QStringLiteral("5")).topLeft(),
                                         QStringLiteral("5"))));
}

// The scoring panel at the default size: no caption buttons, the mode caption right from the first show,
// the whole knowledge-point table in view with its scores legible, and what it shows is what is sent.
TEST_F(ScoresAsSeen, TheScoringPanelShowsTheWholeTableLegibly) {
    Open(kOnePointQuestion);
    EXPECT_EQ(window->ActChangeMode->text(), QStringLiteral("[F11]键盘模式")) << "mouse mode is in force";
    TDockPanel& dock = *window->DockPanelFunction;
    for (const QAbstractButton* button : dock.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(button->isVisibleTo(&dock)) << button->objectName().toStdString();
    EXPECT_EQ(dock.windowTitle(), QStringLiteral("打分区"));
    LoadPaper();
    ActualSize();
    const QString student = context.StudentId;
    QTest::mouseClick(CommonScoreButton(QStringLiteral("2.5")), Qt::LeftButton);
    ClickImage(insideFrame(0, 300, 100));
    ASSERT_EQ(view().ObjectCount(), 1);
    const QPoint placed = view().Object(view().ObjectHandle(0))->rect.topLeft();
    QApplication::processEvents();

    QTableWidget& table = *window->SubQuestionGrid;
    const int lastRow = table.rowCount() - 1;
    const QRect lastCell = table.visualRect(table.model()->index(lastRow, 2));
    EXPECT_TRUE(table.viewport()->rect().contains(lastCell)) << "the last row fits its table";
    // What of the table its parents up to the panel leave in view: all of it.
    QRect shown = table.rect();
    for (const QWidget* w = &table; w != &dock; w = w->parentWidget())
        shown = shown.translated(w->pos()) & w->parentWidget()->rect();
    EXPECT_EQ(shown.size(), table.size()) << "no part of the table is cut off";

    // The score in column "得分" is drawn dark on light, not greyed out.
    ASSERT_EQ(table.item(lastRow, 2)->text(), QStringLiteral("2.5"));
    const QImage shot = table.grab().toImage();
    const QRect cell = lastCell.translated(table.viewport()->mapTo(&table, QPoint(0, 0)));
    int darkest = 255;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    EXPECT_LT(darkest, 60) << "darkest pixel of the score";

    Key(Qt::Key_F8);
    const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(sent.size(), 1) << PromptTexts().join('|').toStdString();
    EXPECT_EQ(sent[0], SaveSymbolLine(student, QStringLiteral("2.5"), QStringLiteral("1%3A2.5%7C"),
                                      ScoreRecord(placed, QStringLiteral("2.5"))));

    // It still floats (a double click on its caption) and docks again with F11.
    ASSERT_NE(dock.titleBarWidget(), nullptr);
    QTest::mouseDClick(dock.titleBarWidget(), Qt::LeftButton);
    EXPECT_TRUE(dock.isFloating());
    QApplication::setActiveWindow(window.get()); // back to the paper
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->ComboBoxException->setFocus(); // the paper is gone: the view takes no focus
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window->ComboBoxException));
    Key(Qt::Key_F11);
    Key(Qt::Key_F11);
    EXPECT_FALSE(dock.isFloating());
    EXPECT_EQ(window->ActChangeMode->text(), QStringLiteral("[F11]键盘模式"));
}
