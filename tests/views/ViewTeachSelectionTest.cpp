// The commentary viewer's selection chain against a loopback server: the requests on the wire, what each
// answer fills, and what bad answers leave.
#include "tests/views/ViewTeachFixture.h"

#include <QTabWidget>
#include <gtest/gtest.h>

using tallyra::test::LoopbackServer;
using Answer = LoopbackServer::Answer;

namespace {

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Picks subject, class and question in turn on the opened window. Each pick must put exactly the
// next request on the wire, with ids taken from the picked item's text, and the answers must fill
// the next box, the cut list, the paper context, the page tabs and the student list.
TEST_F(ViewTeachTest, EachPickSendsTheNextRequestAndFillsTheNextBox) {
    // The cut answer holds two bracketed groups of seven numbers; the second group is checked
    // field by field below.
    AnswerCuts(QStringLiteral("(1,1,0,0,80,40,11)(2,2,5,6,60,70,12)"), Paper(2, QStringLiteral("自动")));
    // The second student has no score and no turn history, so rows with empty fields must load as
    // well.
    AnswerStudents({{"S1", "陈晓明", "7", "A$7$0;10;20;5!"}, {"S2", "李思雨", "", ""}});
    auto w = Open();
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Items(w->ComboBoxSubject), QStringList({"SX:数学", "WL:物理"}));
    EXPECT_FALSE(w->ComboBoxSubject->isEditable());

    Pick(w->ComboBoxSubject, 0);
    EXPECT_EQ(Items(w->ComboBoxClass), QStringList({"07:高二(7)班", "08:高二(8)班"}));
    Pick(w->ComboBoxClass, 1);
    // The box shows question names while QuestionList keeps the matching ids in the same order, so
    // index 1 of the box corresponds to Q03.
    EXPECT_EQ(Items(w->ComboBoxQuestionId), QStringList({"第17题", "第3题"}));
    ASSERT_EQ(w->QuestionList.size(), 2);
    EXPECT_EQ(w->QuestionList[1].QuestionId, QStringLiteral("Q03"));
    // Filling the question box leaves the turn box disabled; only the question pick below sends
    // further requests.
    EXPECT_FALSE(w->ComboBoxTurn->isEnabled());
    Pick(w->ComboBoxQuestionId, 0);

    // Every request ends with the operator's MAC parameter, so the expected targets append it.
    const QByteArray mac = "&OperMac=00155D0A1B2C";
    // Exactly five requests, in order. The class and question requests both carry the subject id
    // SX taken from "SX:数学", while the class id 08 comes from the second class item and appears
    // only in the student request. The question pick alone sends both the cut request and the
    // student request.
    EXPECT_EQ(server.Targets(),
              QList<QByteArray>({"/QuerySubject?UserId=u1" + mac, "/QueryClass?SubjectId=SX" + mac,
                                 "/QueryQuestion?SubjectId=SX" + mac, "/GetCutParam?Questionid=Q17" + mac,
                                 "/QueryStQuestion?Questionid=Q17&ClassId=08" + mac}));

    EXPECT_EQ(ctx.QuestionId, QStringLiteral("Q17"));
    // The permission id takes the chosen question's id as well.
    EXPECT_EQ(ctx.PermissionId, QStringLiteral("Q17"));
    ASSERT_EQ(w->CutList.size(), 2);
    const TCutRecord& c = w->CutList[1];
    // The seven numbers of a group map in order onto CutNo, PageNo, CutLeft, CutTop, CutRight,
    // CutBottom and ImageNo, so (2,2,5,6,60,70,12) lands one to one.
    EXPECT_EQ(QList<int>({c.CutNo, c.PageNo, c.CutLeft, c.CutTop, c.CutRight, c.CutBottom, c.ImageNo}),
              QList<int>({2, 2, 5, 6, 60, 70, 12}));
    EXPECT_EQ(ctx.ImageRoot, QStringLiteral("D:\\img"));
    EXPECT_EQ(ctx.StudentIdStart, 1);
    EXPECT_EQ(ctx.StudentIdLength, 2);
    EXPECT_EQ(ctx.PaperPageCount, 2);
    EXPECT_EQ(ctx.PageViewCount, 2);
    EXPECT_EQ(ctx.CutMode, QStringLiteral("自动"));
    // PageSlots holds one more entry than PageViewCount: 2 views give 3 slots, and the extra slot
    // has page 0 and is not loaded.
    ASSERT_EQ(w->PageSlots.size(), 3);
    EXPECT_EQ(w->PageSlots[2].PageNo, 0);
    EXPECT_FALSE(w->PageSlots[2].Loaded);

    // One page view and one tab per PageViewCount; the first tab stays current and the tab control
    // is not visible at this point.
    ASSERT_EQ(w->PageViews.size(), 2);
    ASSERT_EQ(w->WorkPageControl->count(), 2);
    EXPECT_EQ(w->WorkPageControl->tabText(1), QStringLiteral("2"));
    EXPECT_EQ(w->WorkPageControl->tabToolTip(1), QStringLiteral("1"));
    EXPECT_EQ(w->WorkPageControl->currentIndex(), 0);
    EXPECT_FALSE(w->WorkPageControl->isVisible());
    EXPECT_EQ(w->PageViews[0]->Background(), QColor(235, 242, 255));

    ASSERT_EQ(w->ListView->topLevelItemCount(), 2);
    const QTreeWidgetItem* s1 = w->ListView->topLevelItem(0);
    EXPECT_EQ(s1->text(TFrmViewTech::kIdColumn), QStringLiteral("S1"));
    EXPECT_EQ(s1->text(TFrmViewTech::kNameColumn), QStringLiteral("陈晓明"));
    EXPECT_EQ(s1->text(TFrmViewTech::kScoreColumn), QStringLiteral("7"));
    // The turn history is shown with each "$" of the wire text replaced by "&". The column holding
    // it is hidden, and filling the list selects no row.
    EXPECT_EQ(s1->text(TFrmViewTech::kTurnsColumn), QStringLiteral("A&7&0;10;20;5!"));
    EXPECT_TRUE(w->ListView->isColumnHidden(TFrmViewTech::kTurnsColumn));
    EXPECT_EQ(w->ListView->selectedItems().size(), 0);
}

// A refilled box names nothing until the reviewer picks an item, so the boxes never name a choice whose
// handler did not run.
TEST_F(ViewTeachTest, ARefilledBoxShowsNoChoiceUntilTheReviewerPicksOne) {
    AnswerCuts(QStringLiteral("(1,1,0,0,80,40,11)"), Paper(1, QStringLiteral("自动")));
    AnswerStudents({{"S1", "甲", "7", "A$7$0;10;20;5!"}});
    auto w = Open();
    // The window is activated first because these picks go through Choose rather than Pick.
    Activate(*w);
    // The box's object name is streamed into each failure message, so a failure says which of the
    // boxes still named a choice.
    const auto noChoice = [](const QComboBox* box) {
        EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
        EXPECT_TRUE(box->currentText().isEmpty()) << box->objectName().toStdString();
    };
    noChoice(w->ComboBoxSubject);
    Choose(w->ComboBoxSubject, 0);
    noChoice(w->ComboBoxClass);
    Choose(w->ComboBoxClass, 1);
    noChoice(w->ComboBoxQuestionId);
    Choose(w->ComboBoxQuestionId, 1);
    EXPECT_EQ(w->ComboBoxQuestionId->currentText(), QStringLiteral("第3题"));
    EXPECT_EQ(ctx.QuestionId, QStringLiteral("Q03"));
    // Choosing the second question sends a single cut request for Q03.
    EXPECT_EQ(Count("/GetCutParam?Questionid=Q03&"), 1);

    // Another class: the question groups come again and none is named, as none is loaded for it.
    server.ClearTargets();
    Choose(w->ComboBoxClass, 0);
    EXPECT_EQ(w->ComboBoxClass->currentText(), QStringLiteral("07:高二(7)班"));
    EXPECT_EQ(w->ComboBoxQuestionId->count(), 2);
    noChoice(w->ComboBoxQuestionId);
    // The refilled question box names nothing, so neither a cut request nor a student request goes
    // out.
    EXPECT_EQ(Count("/GetCutParam"), 0);
    EXPECT_EQ(Count("/QueryStQuestion"), 0);

    // The first question group is one key away and loads with the class now shown.
    Choose(w->ComboBoxQuestionId, 0);
    EXPECT_EQ(w->ComboBoxQuestionId->currentText(), QStringLiteral("第17题"));
    // The student request now carries class 07, the class shown in the box.
    EXPECT_EQ(Count("/QueryStQuestion?Questionid=Q17&ClassId=07&"), 1);

    // Subjects that come again at a later show are not chosen either.
    Choose(w->ComboBoxSubject, 1);
    // Showing the form again fetches the subjects a second time; the refilled box must still stand
    // at index -1.
    w->FormShow();
    noChoice(w->ComboBoxSubject);
}

// The id is what stands before the first ":" of the item; values cannot cut the query.
struct IdCase {
    // Text of the single subject and class item the server answers with.
    const char* item;
    // Id expected in the query: empty when nothing stands before a colon, percent-encoded where
    // the text holds characters that would break the query.
    QByteArray sent;
};
class ViewTeachIdTest : public ViewTeachTest, public ::testing::WithParamInterface<IdCase> {};

// The subject and class answers carry the same item text, so the same id must appear in the class,
// question and student requests.
TEST_P(ViewTeachIdTest, SubjectAndClassIdsComeFromTheItemText) {
    const IdCase& c = GetParam();
    // The item is escaped into XML, so an "&" in the text reaches the window as a literal
    // ampersand rather than breaking the answer.
    answerXml("/QuerySubject", QStringLiteral("<Subjects><Row><Subject>%1</Subject></Row></Subjects>")
                                   .arg(QString::fromUtf8(c.item).toHtmlEscaped()));
    answerXml("/QueryClass", QStringLiteral("<Classes><Row><Class>%1</Class></Row></Classes>")
                                 .arg(QString::fromUtf8(c.item).toHtmlEscaped()));
    AnswerCuts(QString(), Paper(1, QStringLiteral("自动")));
    AnswerStudents({});
    auto w = OpenAtQuestion();
    EXPECT_EQ(Count("/QueryClass?SubjectId=" + c.sent + "&OperMac="), 1);
    EXPECT_EQ(Count("/QueryQuestion?SubjectId=" + c.sent + "&OperMac="), 1);
    // The class id travels only in the student request, as ClassId.
    EXPECT_EQ(Count("&ClassId=" + c.sent + "&OperMac="), 1);
}

// "SX:数:学" keeps only what precedes the first colon. "数学" has no colon and ":数学" starts with one,
// so both give an empty id. A space becomes "%20", and "&" becomes "%26" so it cannot end the
// parameter and start another.
INSTANTIATE_TEST_SUITE_P(Items, ViewTeachIdTest,
                         ::testing::Values(IdCase{"SX:数学", "SX"}, IdCase{"SX:数:学", "SX"},
                                           IdCase{"数学", ""}, IdCase{":数学", ""},
                                           IdCase{"S X:数学", "S%20X"}, IdCase{"A&B:x", "A%26B"}));

// Answers that fail or hold no rows.
struct BadAnswerCase {
    // Case label used in test names and failure output.
    const char* name;
    // Answer served for the request under test.
    Answer answer;
    bool questionBoxEmptied; // the question answer parsed, so the question and turn boxes were emptied
};
// Lets gtest print the case by its name instead of dumping its bytes.
void PrintTo(const BadAnswerCase& c, std::ostream* os) {
    *os << c.name;
}
class ViewTeachBadAnswerTest : public ViewTeachTest, public ::testing::WithParamInterface<BadAnswerCase> {};

// The first pick loads the classes. After that, both the subject and class requests get the bad
// answer, and showing the form plus picking the second subject request them again. Both boxes must
// still hold the items from the good answers.
TEST_P(ViewTeachBadAnswerTest, SubjectAndClassBoxesKeepTheirItems) {
    auto w = Open();
    Pick(w->ComboBoxSubject, 0);
    server.SetAnswer("/QuerySubject", GetParam().answer);
    server.SetAnswer("/QueryClass", GetParam().answer);
    w->FormShow();
    Pick(w->ComboBoxSubject, 1);
    EXPECT_EQ(Items(w->ComboBoxSubject), QStringList({"SX:数学", "WL:物理"}));
    EXPECT_EQ(Items(w->ComboBoxClass), QStringList({"07:高二(7)班", "08:高二(8)班"}));
}

// The turn box is seeded by hand with two items and enabled, so the test can see whether the
// question answer's handling clears and disables it.
TEST_P(ViewTeachBadAnswerTest, QuestionAndTurnBoxesAreEmptiedOnlyOnceTheAnswerParsed) {
    auto w = Open();
    Pick(w->ComboBoxSubject, 0);
    Pick(w->ComboBoxClass, 0);
    w->ComboBoxTurn->addItems({"1", "2"});
    w->ComboBoxTurn->setEnabled(true);
    server.SetAnswer("/QueryQuestion", GetParam().answer);
    // Picking the other class requests the question groups again and receives the bad answer.
    Pick(w->ComboBoxClass, 1);
    if (GetParam().questionBoxEmptied) {
        EXPECT_EQ(w->ComboBoxQuestionId->count(), 0);
        EXPECT_EQ(w->ComboBoxTurn->count(), 0);
        EXPECT_FALSE(w->ComboBoxTurn->isEnabled());
    } else {
        EXPECT_EQ(Items(w->ComboBoxQuestionId), QStringList({"第17题", "第3题"}));
        EXPECT_EQ(Items(w->ComboBoxTurn), QStringList({"1", "2"}));
        EXPECT_TRUE(w->ComboBoxTurn->isEnabled());
    }
}

// A 500 status, an empty body, blanks with line breaks and unclosed XML fail to parse, so the
// question and turn boxes are left as they were. A root holding only a comment, and an answer
// without an XML declaration, both parse; in neither is there a question element, so the boxes end
// up empty.
INSTANTIATE_TEST_SUITE_P(
    Answers, ViewTeachBadAnswerTest,
    ::testing::Values(
        BadAnswerCase{"Status500", LoopbackServer::Status(500), false},
        BadAnswerCase{"Empty", Answer{""}, false},
        BadAnswerCase{"BlanksAndLineBreaks", Answer{"  \r\n \r\n"}, false},
        BadAnswerCase{"Malformed", LoopbackServer::Xml("<Rows><Row>"), false},
        BadAnswerCase{"RootWithoutRows", LoopbackServer::Xml("<Rows><!-- none --></Rows>"), true},
        BadAnswerCase{"NoDeclaration", Answer{"<Rows><Row><Subject>X:x</Subject></Row></Rows>"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The cut answer: cuts in groups of seven, the paper values only when there are exactly eight; an error
// ends the step with what was stored.
struct CutCase {
    // Case label used in test names and failure output.
    const char* name;
    // Text of the cut element served for the second question.
    const char* cut;
    // Comma-separated paper values served with it.
    const char* paper;
    // Expected length of CutList afterwards.
    int cuts;
    int pageViews;         // PageViewCount afterwards (it was 1)
    const char* imageRoot; // ImageRoot afterwards (it was "old")
    int slotCount;         // length of PageSlots afterwards (it was 2)
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}
class ViewTeachCutTest : public ViewTeachTest, public ::testing::WithParamInterface<CutCase> {};

// The window starts from one stored cut, ImageRoot "old" and PageViewCount 1. It then picks the
// second question with the case's answer and checks how far the cuts and the paper fields changed.
TEST_P(ViewTeachCutTest, CutParametersAreStoredUpToTheFirstError) {
    const CutCase& c = GetParam();
    AnswerCuts(QStringLiteral("(1,1,0,0,80,40,11)"), QStringLiteral("old,1,2,2,1,Q17,自动,否"));
    AnswerStudents({});
    auto w = OpenAtQuestion();
    // One page view gives two slots, the starting point the cases' slotCount values compare
    // against.
    ASSERT_EQ(w->PageSlots.size(), 2);
    AnswerCuts(QString::fromUtf8(c.cut), QString::fromUtf8(c.paper));
    Pick(w->ComboBoxQuestionId, 1);
    EXPECT_EQ(w->CutList.size(), c.cuts);
    EXPECT_EQ(ctx.PageViewCount, c.pageViews);
    EXPECT_EQ(ctx.ImageRoot, QString::fromUtf8(c.imageRoot));
    EXPECT_EQ(w->PageSlots.size(), c.slotCount);
    EXPECT_EQ(w->PageViews.size(), c.pageViews);
    EXPECT_EQ(w->WorkPageControl->count(), c.pageViews);
    EXPECT_EQ(ctx.QuestionId, QStringLiteral("Q03")); // set before the request, whatever it brings
}

// "(3" leaves a fifteenth piece that forms no seven-piece group and is dropped, and the paper's
// view count 3 gives four slots. A flat list without brackets still splits into groups of seven.
// Nine paper values change no paper field. A view count of 0 leaves one slot. A non-numeric cut
// value leaves every paper field old. A bad page count, or a page view count that is absurd or
// negative, keeps the "new" root but leaves the view count at 1.
INSTANTIATE_TEST_SUITE_P(
    Answers, ViewTeachCutTest,
    ::testing::Values(
        CutCase{"FifteenPiecesMakeTwoCuts", "(1,1,0,0,8,4,1)(2,1,0,4,8,9,2)(3", "new,1,2,2,3,Q03,自动,否", 2,
                3, "new", 4},
        CutCase{"FlatList", "1,1,0,0,8,4,1,2,1,0,4,8,9,2", "new,1,2,2,1,Q03,单图,否", 2, 1, "new", 2},
        CutCase{"NineValuesChangeNoPaperField", "(1,1,0,0,8,4,1)", "new,1,2,2,3,Q03,自动,否,x", 1, 1, "old",
                2},
        CutCase{"FewerPages", "(1,1,0,0,8,4,1)", "new,1,2,2,0,Q03,自动,否", 1, 0, "new", 1},
        CutCase{"CutNotANumber", "(1,1,0,0,8,4,1)(2,1,x,4,8,9,2)", "new,1,2,2,3,Q03,自动,否", 2, 1, "old", 2},
        CutCase{"PageCountNotANumber", "(1,1,0,0,8,4,1)", "new,1,2,x,3,Q03,自动,否", 1, 1, "new", 2},
        CutCase{"AbsurdPageCount", "(1,1,0,0,8,4,1)", "new,1,2,2147483647,3,Q03,自动,否", 1, 1, "new", 2},
        CutCase{"AbsurdPageViewCount", "(1,1,0,0,8,4,1)", "new,1,2,2,99999999,Q03,自动,否", 1, 1, "new", 2},
        CutCase{"NegativePageViewCount", "(1,1,0,0,8,4,1)", "new,1,2,2,-1,Q03,自动,否", 1, 1, "new", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty body, and an answer with a Paper element but no Cut element, both leave the stored cut
// and the view count alone. The latter's view count of 3 would otherwise show.
TEST_F(ViewTeachTest, MissingCutElementOrEmptyCutAnswerChangesNothing) {
    AnswerCuts(QStringLiteral("(1,1,0,0,80,40,11)"), Paper(1, QStringLiteral("自动")));
    AnswerStudents({});
    auto w = OpenAtQuestion();
    for (const Answer& answer :
         {Answer{""}, LoopbackServer::Xml("<CutParam><Paper>a,1,2,2,3,Q,x,y</Paper></CutParam>")}) {
        server.SetAnswer("/GetCutParam", answer);
        Pick(w->ComboBoxQuestionId, 1);
        EXPECT_EQ(w->CutList.size(), 1);
        EXPECT_EQ(ctx.PageViewCount, 1);
        // The question id still follows the pick even though the answer brought nothing.
        EXPECT_EQ(ctx.QuestionId, QStringLiteral("Q03"));
    }
}

TEST_F(ViewTeachTest, StudentListIsReplacedOnlyByAnAnswerWithARoot) {
    AnswerCuts(QString(), Paper(1, QStringLiteral("自动")));
    // The first history holds two turns, the second with empty fields, to show that every "$" is
    // replaced, including adjacent ones.
    AnswerStudents({{"S1", "甲", "7", "A$7$0;1;2;5!|B$$$"}, {"S2", "乙", "8", ""}});
    auto w = OpenAtQuestion();
    ASSERT_EQ(w->ListView->topLevelItemCount(), 2);
    // Every "$" becomes "&", nothing else changes.
    EXPECT_EQ(w->ListView->topLevelItem(0)->text(TFrmViewTech::kTurnsColumn),
              QStringLiteral("A&7&0;1;2;5!|B&&&"));

    // A 500 status, an empty body and an empty Students root each leave the two earlier rows in
    // place.
    for (const Answer& bad : {LoopbackServer::Status(500), Answer{""}, Answer{"<Students/>"}}) {
        server.SetAnswer("/QueryStQuestion", bad);
        Pick(w->ComboBoxQuestionId, 1);
        EXPECT_EQ(w->ListView->topLevelItemCount(), 2);
    }
    // A proper answer replaces the whole list rather than appending, so one row with S3 remains.
    AnswerStudents({{"S3", "丙", "9", ""}});
    Pick(w->ComboBoxQuestionId, 0);
    ASSERT_EQ(w->ListView->topLevelItemCount(), 1);
    EXPECT_EQ(w->ListView->topLevelItem(0)->text(TFrmViewTech::kIdColumn), QStringLiteral("S3"));
}

} // namespace
