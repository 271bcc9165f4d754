// The commentary viewer against the demo marking server, as a reviewer meets it: subject, class, question
// group, student, and the marks of each marking turn, including one submitted from the workstation's side.
#include "views/UntViewTeach.h"
#include "views/ViewTeachMarks.h"

#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"
#include "tests/support/gui/Keyboard.h"
#include "tools/demo-server/DemoServer.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Demo server options with only the resolution changed, to 100 dpi; every expected size below is
// taken from the server's own data, so no test hard-codes a page size.
demo::DemoOptions SmallPages() {
    demo::DemoOptions options;
    options.dpi = 100;
    return options;
}

// The picture the cuts of a question group stack into.
QSize Stacked(const demo::Permission& p) {
    // Starting from 0x0, the width grows to the widest cut and the height adds up every cut. For
    // example, cuts of 80x40 and 60x30 give 80x70, and a group with no cuts gives 0x0.
    QSize size(0, 0);
    for (const demo::Cut& c : p.cuts)
        size = QSize(std::max(size.width(), c.rect.width()), size.height() + c.rect.height());
    return size;
}

QStringList Texts(const platform::ImageView& view) {
    QStringList texts;
    // Only text objects are collected, in the view's object order, so shape objects such as lines
    // and boxes add nothing.
    for (int i = 0; i < view.ObjectCount(); ++i)
        if (const platform::VectorObject* o = view.Object(view.ObjectHandle(i)); o->IsText())
            texts << o->text;
    return texts;
}

// Whether the picture holds anything dark (handwriting, print), not only white.
bool HasInk(const QImage& image) {
    // Samples every third pixel in each direction, so a stroke one or two pixels wide can fall
    // between the samples. Lightness below 100 (of 255) counts as ink.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixelColor(x, y).lightness() < 100) return true;
    return false;
}

// The texts of the text records of a marks string, in order.
QStringList RecordTexts(const QString& marks) {
    QStringList texts;
    // Records are split on "!" and fields on ";". QStringList::value gives an empty string past
    // the end, so a short record has an empty type and is skipped rather than failing. Types 0 and
    // 2 are the text records, and field 3 is their text.
    for (const QString& record : SplitList(marks, QStringLiteral("!"))) {
        const QStringList f = SplitList(record, QStringLiteral(";"));
        if (f.value(0) == QLatin1String("0") || f.value(0) == QLatin1String("2")) texts << f.value(3);
    }
    return texts;
}

class ViewTeachDemoTest : public ::testing::Test {
protected:
    // Starting the server is asserted first because every test talks to it. The context's base URL
    // and address come from the running server.
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        context.BaseUrl = server.BaseUrl();
        context.ServerAddress = server.Address();
        context.SystemType = QStringLiteral("D");
    }

    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so the signal is
    // emitted by hand to run the view's handlers as a real pick would.
    static void Pick(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Returns the position in the view's QuestionList, or -1 if absent. Tests use it as the
    // question box index, which holds only while the box lists groups in QuestionList order.
    int QuestionIndex(const TFrmViewTech& w, const QString& questionId) const {
        for (int i = 0; i < w.QuestionList.size(); ++i)
            if (w.QuestionList[i].QuestionId == questionId) return i;
        return -1;
    }
    const demo::Permission& Question(const QString& questionId) const {
        return *server.Data().FindQuestion(questionId);
    }

    // Members are built in declaration order, and context is constructed from http and xml, so
    // both must be declared above it.
    demo::DemoServer server{SmallPages()};
    platform::HttpClient http{platform::HttpTimeouts{2000, 10000, 10000}};
    platform::XmlDocument xml;
    TPublicFuctionObject context{http, xml};
    platform::ScriptedPrompt prompt;
};

TEST_F(ViewTeachDemoTest, AReviewerSeesEachStudentsAnswerWithTheMarksOfEveryTurn) {
    ASSERT_TRUE(context.ValidateUser("reviewer", "1234", "D"));
    TFrmViewTech w(context);
    w.show();
    ASSERT_EQ(w.ComboBoxSubject->count(), 1);
    EXPECT_EQ(w.ComboBoxSubject->itemText(0), server.Data().subjectId + ':' + server.Data().subjectName);
    // Each pick fills the next box: the subject yields two classes, and the class yields the
    // question groups.
    Pick(w.ComboBoxSubject, 0);
    ASSERT_EQ(w.ComboBoxClass->count(), 2);
    Pick(w.ComboBoxClass, 0);
    const int q17 = QuestionIndex(w, QStringLiteral("SX17"));
    ASSERT_GE(q17, 0);
    EXPECT_EQ(w.ComboBoxQuestionId->itemText(q17), Question("SX17").questionName);
    Pick(w.ComboBoxQuestionId, q17);
    // Picking a group loads its cut parameters, which set the context's cut mode for SX17.
    EXPECT_EQ(context.CutMode, QStringLiteral("自动"));
    EXPECT_EQ(w.PageViews.size(), Question("SX17").pageViewCount);

    ASSERT_EQ(w.ListView->topLevelItemCount(), 4);
    const QString student = w.ListView->topLevelItem(1)->text(TFrmViewTech::kIdColumn);
    EXPECT_EQ(student, QStringLiteral("24070702"));
    // The expected score is the last of the student's earlier turns as the server holds them.
    const std::vector<demo::Turn> turns = server.Data().EarlierTurns(QStringLiteral("SX17"), student);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(w.ListView->topLevelItem(1)->text(TFrmViewTech::kScoreColumn), turns.back().score);

    // Selecting the row fetches and composes the student's pages. No prompt may appear, and if one
    // does, its text is printed with the failure.
    w.ListView->setCurrentItem(w.ListView->topLevelItem(1));
    ASSERT_TRUE(prompt.calls.isEmpty()) << prompt.calls.value(0).text.toStdString();
    EXPECT_EQ(w.ImageEnVect->Image().size(), Stacked(Question("SX17")));
    EXPECT_TRUE(HasInk(w.ImageEnVect->Image()));
    ASSERT_EQ(w.ComboBoxTurn->count(), 2);
    // The newest turn is chosen when a student is shown, so the second of two turns is current.
    EXPECT_EQ(w.ComboBoxTurn->currentText(), QStringLiteral("2"));
    EXPECT_EQ(w.ImageEnVect->ObjectCount(), 5); // three scores, a box and a line
    EXPECT_EQ(Texts(*w.ImageEnVect), RecordTexts(turns[1].tag));

    // Picking turn one replaces the drawn marks with that turn's marks rather than adding to them.
    Pick(w.ComboBoxTurn, 0);
    EXPECT_EQ(w.ImageEnVect->ObjectCount(), 4); // three scores and a cross
    EXPECT_EQ(Texts(*w.ImageEnVect), RecordTexts(turns[0].tag));

    // A question group whose cuts have images of their own.
    const int q3 = QuestionIndex(w, QStringLiteral("SX03"));
    ASSERT_GE(q3, 0);
    // This group uses a different cut mode, so each cut's own image is fetched. The first student
    // has no turns here, so nothing is drawn over the picture.
    Pick(w.ComboBoxQuestionId, q3);
    EXPECT_EQ(context.CutMode, QStringLiteral("单图"));
    w.ListView->setCurrentItem(w.ListView->topLevelItem(0));
    EXPECT_EQ(w.ImageEnVect->Image().size(), Stacked(Question("SX03")));
    EXPECT_TRUE(HasInk(w.ImageEnVect->Image()));
    EXPECT_EQ(w.ComboBoxTurn->count(), 0);
    EXPECT_EQ(w.ImageEnVect->ObjectCount(), 0);
}

// Image requests reaching the server since the log was last cleared, as the student folders they name.
QStringList ImageRequests(const demo::DemoServer& server) {
    // The second space-separated field of a log line is the target. Its backslash sections from
    // the fifth onward are kept, so a target shaped File=<drive>\<a>\<b>\<c>\<name>&... reduces to
    // "<name>&..." with the query still attached.
    QStringList images;
    for (const QString& line : server.RequestLog())
        if (line.contains(QStringLiteral("/GetImageFile?")))
            images << line.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('\\'), 4);
    return images;
}

TEST_F(ViewTeachDemoTest, EachSwitchFetchesTheNewStudentsPagesOnlyAndClosingFetchesNothing) {
    ASSERT_TRUE(context.ValidateUser("reviewer", "1234", "D"));
    TFrmViewTech w(context);
    w.show();
    // The window must be active for the mouse clicks below to reach the list.
    tallyra::test::ActivateWindow(w);
    Pick(w.ComboBoxSubject, 0);
    Pick(w.ComboBoxClass, 0);
    Pick(w.ComboBoxQuestionId, QuestionIndex(w, QStringLiteral("SX17")));
    ASSERT_EQ(w.ListView->topLevelItemCount(), 4);
    const auto click = [&w](int row) {
        QTest::mouseClick(w.ListView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w.ListView->visualItemRect(w.ListView->topLevelItem(row)).center());
    };
    // SX17 cuts two pages: two page images per student, each once.
    for (const int row : {0, 2, 1}) {
        // Clearing the log per row makes each check cover only that click. Rows go 0, 2, 1, so a
        // pass cannot rely on visiting rows in order.
        server.ClearRequestLog();
        click(row);
        const QString student = w.ListView->topLevelItem(row)->text(TFrmViewTech::kIdColumn);
        EXPECT_EQ(ImageRequests(server),
                  QStringList({student + "_1.jpg&UserId=reviewer&OperMac=" + context.OperMac,
                               student + "_2.jpg&UserId=reviewer&OperMac=" + context.OperMac}))
            << "row " << row;
        // Two log entries in all means the click sent nothing but the two page images.
        EXPECT_EQ(server.RequestLog().size(), 2);
        EXPECT_EQ(context.StudentId, student);
    }

    server.ClearRequestLog();
    // The exit button hides the window without sending any request.
    QTest::mouseClick(w.RzToolButton20, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(server.RequestLog().isEmpty());
}

TEST_F(ViewTeachDemoTest, AMarkSubmittedAtTheWorkstationIsTheLastTurn) {
    // A marker logs in under system "P" and takes an answer of SX1702. GetQuestion sets the
    // context's student, whom the viewer must then list first.
    ASSERT_TRUE(context.ValidateUser("marker", "1234", "P"));
    ASSERT_TRUE(context.GetParam(QStringLiteral("SX1702")));
    ASSERT_TRUE(context.GetQuestion());
    const QString student = context.StudentId;
    // Submits score 4 with a marks string holding a score, a one-character phrase and a line. This
    // becomes the student's newest turn.
    ASSERT_TRUE(
        context.SaveSymbol("1%3A3%7C2%3A1%7C3%3A0%7C", "0;100;120;3!2;40;50;好!1;10;90;50;3!", 4, "0", ""));

    TFrmViewTech w(context);
    w.show();
    Pick(w.ComboBoxSubject, 0);
    Pick(w.ComboBoxClass, 0);
    Pick(w.ComboBoxQuestionId, QuestionIndex(w, QStringLiteral("SX17")));
    ASSERT_GE(w.ListView->topLevelItemCount(), 1);
    QTreeWidgetItem* item = w.ListView->topLevelItem(0);
    ASSERT_EQ(item->text(TFrmViewTech::kIdColumn), student);
    EXPECT_EQ(item->text(TFrmViewTech::kScoreColumn), QStringLiteral("4"));

    w.ListView->setCurrentItem(item);
    // Two earlier turns plus the one just saved make three, and the newest is current.
    ASSERT_EQ(w.ComboBoxTurn->count(), 3);
    EXPECT_EQ(w.ComboBoxTurn->currentIndex(), 2);
    EXPECT_EQ(w.TurnMarks.value(2), QStringLiteral("0;100;120;3!2;40;50;好!1;10;90;50;3!"));
    ASSERT_EQ(w.ImageEnVect->ObjectCount(), 3);
    const platform::VectorObject* phrase = w.ImageEnVect->Object(w.ImageEnVect->ObjectHandle(1));
    EXPECT_EQ(phrase->text, QStringLiteral("好"));
    // The text box is twice the mark height wide for this single character, matching the marks
    // tests, where two such characters give a width of 144 at height 36.
    EXPECT_EQ(phrase->rect, QRect(40, 50, 2 * views::kTurnMarkHeight, views::kTurnMarkHeight));
    const platform::VectorObject* line = w.ImageEnVect->Object(w.ImageEnVect->ObjectHandle(2));
    EXPECT_EQ(line->kind, platform::ObjectKind::Line);
    // A line record's four numbers become left, top, width and height.
    EXPECT_EQ(line->rect, QRect(10, 90, 50, 3));
}

} // namespace
