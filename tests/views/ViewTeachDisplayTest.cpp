// The commentary viewer's display against a loopback server with real JPEG pages: the composed answer,
// the turn box, the marks of each turn, zoom and close.
#include "tests/views/ViewTeachFixture.h"

#include "app/ErrorReport.h"
#include "views/ViewTeachMarks.h"

#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using tallyra::test::Near;
using tallyra::test::Solid;

namespace {

// Three bands of a page, 40, 30 and 30 rows high.
QImage Bands(int width = 100) {
    QImage page = Solid(width, 100, Qt::red);
    QPainter painter(&page);
    // Painting over the red leaves it only in the top 40 rows, so the colour at a crop's left edge
    // shows which band the crop came from.
    painter.fillRect(0, 40, width, 30, Qt::green);
    painter.fillRect(0, 70, width, 30, Qt::blue);
    return page;
}

// Reads the composed picture rather than the screen, so zoom never changes the coordinates.
QColor Pixel(const TFrmViewTech& w, int x, int y) {
    return w.ImageEnVect->Image().pixelColor(x, y);
}

// Kind, rectangle and text are copied out of a view object so that whole lists can be compared
// with expected values.
struct Drawn {
    platform::ObjectKind kind;
    QRect rect;
    QString text;
};
QList<Drawn> Objects(const platform::ImageView& view) {
    QList<Drawn> drawn;
    for (int i = 0; i < view.ObjectCount(); ++i) {
        const platform::VectorObject* o = view.Object(view.ObjectHandle(i));
        drawn.append({o->kind, o->rect, o->text});
    }
    return drawn;
}
// Every object contributes, shapes with an empty string, so {"8", ""} below means a score followed
// by a shape.
QStringList Texts(const platform::ImageView& view) {
    QStringList texts;
    for (const Drawn& d : Objects(view))
        texts << d.text;
    return texts;
}

// ---- Composing ----------------------------------------------------------------------------------------

struct ComposeCase {
    const char* name;
    const char* cutMode;
    int pageViews;
    // In these cases the second field picks page image "S1_<page>" for page crops, fields three to
    // six are the crop's two corners, and the last field picks "S1_<image>" when the mode uses
    // each cut's own image.
    const char* cuts;
    QSize size;
    QList<QByteArray> fetched; // image files asked for, each once
    QList<QColor> pieces;      // colour at the left of each piece, top to bottom
    QList<int> tops;           // where each piece starts
};
// gtest prints a parameter through a matching PrintTo, so a failure names the case instead of
// dumping its bytes.
void PrintTo(const ComposeCase& c, std::ostream* os) {
    *os << c.name;
}
class ViewTeachComposeTest : public ViewTeachTest, public ::testing::WithParamInterface<ComposeCase> {};

TEST_P(ViewTeachComposeTest, CutsAreStackedLeftAlignedOnWhite) {
    const ComposeCase& c = GetParam();
    // All four images are served in every case, so each fetched list shows which ones the mode
    // actually asks for.
    Serve("S1_1", Bands());
    Serve("S1_2", Solid(100, 100, Qt::yellow));
    Serve("S1_11", Solid(50, 20, Qt::magenta));
    Serve("S1_12", Solid(70, 30, Qt::cyan));
    AnswerCuts(QString::fromUtf8(c.cuts), Paper(c.pageViews, QString::fromUtf8(c.cutMode)));
    AnswerStudents({{"S1", "甲", "7", ""}});
    auto w = OpenAtQuestion();
    // Targets are cleared after the boxes are picked, so the counts cover only what selecting the
    // student fetched.
    server.ClearTargets();
    Select(*w, 0);

    EXPECT_EQ(ctx.StudentId, QStringLiteral("S1"));
    ASSERT_EQ(w->ImageEnVect->Image().size(), c.size);
    for (const QByteArray& file : c.fetched)
        EXPECT_EQ(Count("\\img\\Q1\\S1\\" + file + ".jpg&UserId=u1&OperMac=00155D0A1B2C"), 1) << file.data();
    // An equal total means each file was fetched once, even where several cuts crop the same page.
    EXPECT_EQ(server.RequestCount(), c.fetched.size());
    for (qsizetype i = 0; i < c.pieces.size(); ++i)
        EXPECT_TRUE(Near(Pixel(*w, 1, c.tops[i] + 1), c.pieces[i])) << "piece " << i;
    // Right of the narrower first piece.
    EXPECT_EQ(Pixel(*w, c.size.width() - 1, 1), QColor(Qt::white));
    // The window must end with updates enabled.
    EXPECT_TRUE(w->updatesEnabled());
}

// In AutomaticOnePage, cut 2's corners (70,40) and (10,70) give x 10..70 and y 40..70, a 60x30
// green piece. Cut 3 gives a 90x30 blue piece from rows 70..100. Heights 40+30+30 make 100, and
// the widest piece, 90, sets the width. In AutomaticTwoPages, cut 2 takes 100x10 yellow from page
// 2, so the pieces start at 0, 40 and 50. Custom shows that a mode with two page views still uses
// own images.
INSTANTIATE_TEST_SUITE_P(
    Modes, ViewTeachComposeTest,
    ::testing::Values(
        // Three cuts of one page: one download, three crops (corners given either way round).
        ComposeCase{"AutomaticOnePage",
                    "自动",
                    1,
                    "(1,1,0,0,80,40,0)(2,1,70,40,10,70,0)(3,1,0,100,90,70,0)",
                    QSize(90, 100),
                    {"S1_1"},
                    {Qt::red, Qt::green, Qt::blue},
                    {0, 40, 70}},
        ComposeCase{"AutomaticTwoPages",
                    "自动",
                    2,
                    "(1,1,0,0,60,40,0)(2,2,0,0,100,10,0)(3,1,0,70,60,100,0)",
                    QSize(100, 80),
                    {"S1_1", "S1_2"},
                    {Qt::red, Qt::yellow, Qt::blue},
                    {0, 40, 50}},
        // Any other mode: each cut's own image, whole.
        ComposeCase{"OwnImages",
                    "单图",
                    1,
                    "(1,1,0,0,0,0,11)(2,1,0,0,0,0,12)",
                    QSize(70, 50),
                    {"S1_11", "S1_12"},
                    {Qt::magenta, Qt::cyan},
                    {0, 20}},
        ComposeCase{"Custom",
                    "定制",
                    2,
                    "(1,1,0,0,0,0,11)(2,1,0,0,0,0,12)",
                    QSize(70, 50),
                    {"S1_11", "S1_12"},
                    {Qt::magenta, Qt::cyan},
                    {0, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

// Page numbers above the page-view count are still fetched. Pages 1, 2 and 3 with one page view
// give four 40x10 strips, and cut four reuses page 1's red.
TEST_F(ViewTeachTest, MorePagesThanPageViewsStillShowEachPage) {
    Serve("S1_1", Solid(40, 10, Qt::red));
    Serve("S1_2", Solid(40, 10, Qt::green));
    Serve("S1_3", Solid(40, 10, Qt::blue));
    AnswerCuts(QStringLiteral("(1,1,0,0,40,10,0)(2,2,0,0,40,10,0)(3,3,0,0,40,10,0)(4,1,0,0,40,10,0)"),
               Paper(1, QStringLiteral("自动")));
    AnswerStudents({{"S1", "甲", "7", ""}});
    auto w = OpenAtQuestion();
    Select(*w, 0);
    ASSERT_EQ(w->ImageEnVect->Image().size(), QSize(40, 40));
    const QList<QColor> expected = {Qt::red, Qt::green, Qt::blue, Qt::red};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(Pixel(*w, 5, 10 * i + 5), expected[i])) << "cut " << i;
}

TEST_F(ViewTeachTest, AnImageThatCannotBeFetchedLeavesAWhiteCutNotAnotherStudentsPage) {
    Serve("S1_1", Bands());
    AnswerCuts(QStringLiteral("(1,1,0,0,80,40,0)(2,1,0,40,60,70,0)"), Paper(1, QStringLiteral("自动")));
    AnswerStudents({{"S1", "甲", "7", ""}, {"S2", "乙", "8", ""}});
    auto w = OpenAtQuestion();
    // S1 is shown first, so a failed fetch for S2 could otherwise leave S1's red in place.
    Select(*w, 0);
    ASSERT_TRUE(Near(Pixel(*w, 1, 1), Qt::red));
    Select(*w, 1);                     // S2's page is not served
    EXPECT_EQ(Count("\\S2_1.jpg"), 1); // tried once for both cuts
    // The unserved page still yields strips the size of the cuts' rectangles, 80x40 and 60x30, so
    // the picture is 80x70 and entirely white.
    ASSERT_EQ(w->ImageEnVect->Image().size(), QSize(80, 70));
    for (const QPoint& p : {QPoint(1, 1), QPoint(79, 39), QPoint(1, 41), QPoint(59, 69)})
        EXPECT_EQ(Pixel(*w, p.x(), p.y()), QColor(Qt::white)) << p.x() << "," << p.y();
}

// An image used whole that cannot be fetched leaves a white strip of the size it would have had: the cut's
// where the cut gives one, else a page's (the nearest image fetched before it, else after it). A crop of a
// page with an empty rectangle gives nothing, fetched or not.
struct FailedImageCase {
    const char* name;
    const char* cutMode;
    const char* cuts;
    QList<const char*> served; // of S1_11 (50 x 20 magenta), S1_12 (60 x 25 yellow), S1_13 (70 x 30 cyan)
    QSize size;
    QList<QColor> pieces; // colour at the left of each strip, top to bottom; white where an image failed
    QList<int> tops;
};
void PrintTo(const FailedImageCase& c, std::ostream* os) {
    *os << c.name;
}
class ViewTeachFailedImageTest : public ViewTeachTest,
                                 public ::testing::WithParamInterface<FailedImageCase> {};

TEST_P(ViewTeachFailedImageTest, LaterStripsAndTheirMarksKeepTheirPlaces) {
    const FailedImageCase& c = GetParam();
    // S1_1 is included for the page-crop case; only the names listed in a case are served.
    const std::map<QString, QImage> images = {{"S1_11", Solid(50, 20, Qt::magenta)},
                                              {"S1_12", Solid(60, 25, Qt::yellow)},
                                              {"S1_13", Solid(70, 30, Qt::cyan)},
                                              {"S1_1", Solid(70, 30, Qt::cyan)}};
    for (const char* name : c.served)
        Serve(QString::fromUtf8(name), images.at(QString::fromUtf8(name)));
    AnswerCuts(QString::fromUtf8(c.cuts), Paper(1, QString::fromUtf8(c.cutMode)));
    // A score in the last strip, where the marker gave it.
    const int lastTop = c.tops.isEmpty() ? 0 : c.tops.last();
    AnswerStudents({{"S1", "甲", "7", QStringLiteral("A$7$0;2;%1;7!").arg(lastTop + 1)}});
    auto w = OpenAtQuestion();
    // Activating the window lets ClickStudent's real mouse click reach the list.
    Activate(*w);
    ClickStudent(*w, 0);
    ASSERT_EQ(w->ImageEnVect->Image().size(), c.size);
    for (qsizetype i = 0; i < c.pieces.size(); ++i)
        EXPECT_TRUE(Near(Pixel(*w, 1, c.tops[i] + 1), c.pieces[i])) << "strip " << i;
    ASSERT_EQ(w->ImageEnVect->ObjectCount(), 1);
    EXPECT_EQ(Objects(*w->ImageEnVect)[0].rect.topLeft(), QPoint(2, lastTop + 1));
}

// In the middle case, S1_12 fails and takes S1_11's 50x20, so heights 20+20+30 make 70. In the
// first case, S1_11 fails with nothing before it and takes S1_12's 60x25, giving 25+25+30=80. Cut
// 2's corners (5,5)-(45,20) give 40x15, so 20+15+30 make 65. A zero rectangle on page 2 adds no
// strip, leaving page 1's 70x30.
INSTANTIATE_TEST_SUITE_P(Images, ViewTeachFailedImageTest,
                         ::testing::Values(FailedImageCase{"MiddleTakesTheSizeOfTheImageBefore",
                                                           "单图",
                                                           "(1,1,0,0,0,0,11)(2,1,0,0,0,0,12)(3,1,0,0,0,0,13)",
                                                           {"S1_11", "S1_13"},
                                                           QSize(70, 70),
                                                           {Qt::magenta, Qt::white, Qt::cyan},
                                                           {0, 20, 40}},
                                           FailedImageCase{"FirstTakesTheSizeOfTheImageAfter",
                                                           "定制",
                                                           "(1,1,0,0,0,0,11)(2,1,0,0,0,0,12)(3,1,0,0,0,0,13)",
                                                           {"S1_12", "S1_13"},
                                                           QSize(70, 80),
                                                           {Qt::white, Qt::yellow, Qt::cyan},
                                                           {0, 25, 50}},
                                           FailedImageCase{
                                               "TheCutsRectangleWhereItGivesOne",
                                               "单图",
                                               "(1,1,0,0,0,0,11)(2,1,5,5,45,20,12)(3,1,0,0,0,0,13)",
                                               {"S1_11", "S1_13"},
                                               QSize(70, 65),
                                               {Qt::magenta, Qt::white, Qt::cyan},
                                               {0, 20, 35}},
                                           FailedImageCase{"AnEmptyPageCropGivesNothing",
                                                           "自动",
                                                           "(1,2,0,0,0,0,0)(2,1,0,0,70,30,0)",
                                                           {"S1_1"},
                                                           QSize(70, 30),
                                                           {Qt::cyan},
                                                           {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewTeachTest, WithoutCutsTheWhiteImageOfThePreviousSizeCarriesTheLastTurn) {
    Serve("S1_1", Bands());
    AnswerCuts(QStringLiteral("(1,1,0,0,80,40,0)"), Paper(1, QStringLiteral("自动")));
    AnswerStudents({{"S1", "甲", "7", "A$5$0;10;20;5!"}});
    auto w = OpenAtQuestion();
    Select(*w, 0);
    // The new cut answer is set before the pick because picking a group requests its cuts.
    AnswerCuts(QString(), Paper(1, QStringLiteral("自动")));
    Pick(w->ComboBoxQuestionId, 1);
    server.ClearTargets();
    Select(*w, 0);
    // With no cuts, nothing is fetched. The picture keeps the previous 80x40 size, is white, and
    // still carries the turn's score.
    EXPECT_EQ(server.RequestCount(), 0);
    ASSERT_EQ(w->ImageEnVect->Image().size(), QSize(80, 40));
    EXPECT_EQ(Pixel(*w, 1, 1), QColor(Qt::white));
    EXPECT_EQ(Texts(*w->ImageEnVect), QStringList({"5"}));
}

// ---- Turns and their marks ----------------------------------------------------------------------------

class ViewTeachTurnTest : public ViewTeachTest {
protected:
    void SetUp() override {
        ViewTeachTest::SetUp();
        Serve("S1_1", Bands());
        Serve("S2_1", Bands());
        AnswerCuts(QStringLiteral("(1,1,0,0,100,100,0)"), Paper(1, QStringLiteral("自动")));
        // Turns are separated by "|". S2 has none, and S3's first turn ends after its score, with
        // no marks piece.
        AnswerStudents({{"S1", "甲", "8", "王老师$7$0;10;20;7!|赵老师$8$0;12;22;8!3;5;6;30;20!"},
                        {"S2", "乙", "", ""},
                        {"S3", "丙", "5", "王老师$5|赵老师$5$0;1;2;5!"}});
        // Each test starts at the first question group with no student selected.
        w = OpenAtQuestion();
    }
    std::unique_ptr<TFrmViewTech> w;
};

TEST_F(ViewTeachTurnTest, TheLastTurnIsShownAndAnotherTurnReplacesItsMarks) {
    Select(*w, 0);
    EXPECT_EQ(w->ComboBoxTurn->count(), 2);
    EXPECT_EQ(w->ComboBoxTurn->itemText(1), QStringLiteral("2"));
    EXPECT_EQ(w->ComboBoxTurn->currentIndex(), 1);
    EXPECT_TRUE(w->ComboBoxTurn->isEnabled());
    // TurnMarks keeps only each turn's marks piece, in turn order.
    EXPECT_EQ(w->TurnMarks, QStringList({"0;10;20;7!", "0;12;22;8!3;5;6;30;20!"}));
    ASSERT_EQ(w->ImageEnVect->ObjectCount(), 2);
    // The second turn draws its score and a type-3 shape, which carries an empty text.
    EXPECT_EQ(Texts(*w->ImageEnVect), QStringList({"8", ""}));
    EXPECT_TRUE(w->ImageEnVect->updatesEnabled()); // painted again once the window is

    Pick(w->ComboBoxTurn, 0);
    ASSERT_EQ(w->ImageEnVect->ObjectCount(), 1);
    // A score's text box is 36x36 at the record's position.
    EXPECT_EQ(Objects(*w->ImageEnVect)[0].rect, QRect(10, 20, 36, 36));
    EXPECT_EQ(Objects(*w->ImageEnVect)[0].text, QStringLiteral("7"));
    Pick(w->ComboBoxTurn, 1);
    EXPECT_EQ(w->ImageEnVect->ObjectCount(), 2);
}

TEST_F(ViewTeachTurnTest, NoTurnsLeaveAnEnabledEmptyBoxAndNoMarks) {
    Select(*w, 0);
    // S1 is shown first, so S2's empty turn list must replace S1's. The box stays enabled while
    // empty.
    Select(*w, 1);
    EXPECT_EQ(w->ComboBoxTurn->count(), 0);
    EXPECT_TRUE(w->ComboBoxTurn->isEnabled());
    EXPECT_TRUE(w->TurnMarks.isEmpty());
    EXPECT_EQ(w->ImageEnVect->ObjectCount(), 0);
    // The red top band shows the page was still drawn, without marks.
    EXPECT_TRUE(Near(Pixel(*w, 1, 1), Qt::red));
}

TEST_F(ViewTeachTurnTest, ATurnWithoutThreePiecesDrawsNothing) {
    // S3's newest turn has a marks piece. Its first turn has only marker and score, so picking it
    // clears the marks without an error.
    Select(*w, 2);
    EXPECT_EQ(w->ImageEnVect->ObjectCount(), 1);
    Pick(w->ComboBoxTurn, 0);
    EXPECT_EQ(w->ImageEnVect->ObjectCount(), 0);
}

TEST_F(ViewTeachTurnTest, ASwitchFetchesOnlyTheStudentBeingSelected) {
    Activate(*w);
    server.ClearTargets();
    ClickStudent(*w, 0);
    // The first click fetches exactly one target, S1's single page.
    EXPECT_EQ(server.Targets(), QList<QByteArray>({"/GetImageFile?File=D:\\img\\Q1\\S1\\S1_1.jpg&UserId=u1&"
                                                   "OperMac=00155D0A1B2C"}));
    server.ClearTargets();
    ClickStudent(*w, 1);
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(Count("\\S2_1.jpg"), 1);
    EXPECT_EQ(ctx.StudentId, QStringLiteral("S2"));
    EXPECT_EQ(w->ComboBoxTurn->count(), 0); // S2's turns, not S1's
    server.ClearTargets();
    ClickStudent(*w, 0);
    // Going back to S1 fetches its page again and restores its two turns.
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(Count("\\S1_1.jpg"), 1);
    EXPECT_EQ(w->ComboBoxTurn->count(), 2);
}

TEST_F(ViewTeachTurnTest, PickingAQuestionGroupFetchesNothingAndBlanksTheView) {
    Select(*w, 0);
    // The new cut answer and image are set before the pick, and the pick itself may request only
    // the cuts and the students.
    AnswerCuts(QStringLiteral("(1,1,0,0,0,0,11)"), Paper(1, QStringLiteral("单图")));
    Serve("S1_11", Solid(30, 20, Qt::cyan));
    server.ClearTargets();
    Pick(w->ComboBoxQuestionId, 1);
    EXPECT_EQ(Count("/GetImageFile"), 0);
    EXPECT_EQ(server.RequestCount(), 2); // the cuts and the students
    EXPECT_TRUE(w->TurnMarks.isEmpty());
    // Nobody is shown, so no turn is offered.
    EXPECT_EQ(w->ComboBoxTurn->count(), 0);
    EXPECT_FALSE(w->ComboBoxTurn->isEnabled());
    EXPECT_EQ(w->ImageEnVect->ObjectCount(), 0);
    // The blanked picture keeps the previous 100x100 size.
    EXPECT_EQ(w->ImageEnVect->Image().size(), QSize(100, 100));
    EXPECT_EQ(Pixel(*w, 1, 1), QColor(Qt::white));
    EXPECT_TRUE(w->ListView->selectedItems().isEmpty());
    // The next student picked is composed with the new question group's cuts.
    Select(*w, 0);
    // The own-image cut of the new group is fetched for the student picked next.
    EXPECT_EQ(Count("\\Q0\\S1\\S1_11.jpg"), 1);
    EXPECT_EQ(w->ImageEnVect->Image().size(), QSize(30, 20));
    EXPECT_EQ(w->ComboBoxTurn->count(), 2);
}

TEST_F(ViewTeachTurnTest, ABadRecordIsReportedAndTheRecordsBeforeItStay) {
    // The second record has 'x' where an integer belongs, and the third record comes after it.
    AnswerStudents({{"S4", "丁", "1", "A$1$0;10;20;1!1;5;x;3;4!0;1;2;3!"}});
    Pick(w->ComboBoxQuestionId, 0);
    Serve("S4_1", Bands());
    Select(*w, 0);
    // Exactly one prompt appears, quoting the bad field. Only the first record is drawn.
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("'x'"))) << prompt.calls[0].text.toStdString();
    EXPECT_EQ(Texts(*w->ImageEnVect), QStringList({"1"}));
    // Both the window and the view must have updates enabled again after the failure.
    EXPECT_TRUE(w->updatesEnabled());
    EXPECT_TRUE(w->ImageEnVect->updatesEnabled());
}

TEST_F(ViewTeachTurnTest, ZoomButtonsScaleTheCurrentZoomAndADisplayKeepsIt) {
    Select(*w, 0);
    // Display starts at 100% zoom.
    EXPECT_DOUBLE_EQ(w->ImageEnVect->Zoom(), 100);
    QTest::mouseClick(w->RzToolButton2, Qt::LeftButton);
    QTest::mouseClick(w->RzToolButton3, Qt::LeftButton);
    QTest::mouseClick(w->RzToolButton1, Qt::LeftButton);
    // The buttons multiply the current zoom rather than set fixed values, so three clicks from 100
    // end at 89.1.
    EXPECT_NEAR(w->ImageEnVect->Zoom(), 89.1, 1e-9);
    Select(*w, 1);
    // Showing another student keeps the zoom the user chose.
    EXPECT_NEAR(w->ImageEnVect->Zoom(), 89.1, 1e-9);
    EXPECT_EQ(w->ImageEnVect->GetWheelAction(), platform::WheelAction::Zoom);
}

TEST_F(ViewTeachTurnTest, ExitEndsTheModalRunWithoutFetchingAnything) {
    Select(*w, 0);
    server.ClearTargets();
    // The click is queued on a zero timer so that it fires after RunModal has started. The exit
    // button must then end that run.
    QTimer::singleShot(0, w.get(), [this] { QTest::mouseClick(w->RzToolButton20, Qt::LeftButton); });
    app::RunModal(*w);
    EXPECT_FALSE(w->isVisible());
    // Exiting also clears the list's selection.
    EXPECT_TRUE(w->ListView->selectedItems().isEmpty());
    EXPECT_EQ(server.RequestCount(), 0);
}

// ---- How a marks string is drawn ----------------------------------------------------------------------

struct MarksCase {
    const char* name;
    const char* marks;
    QList<Drawn> drawn;
    bool fails;
};
void PrintTo(const MarksCase& c, std::ostream* os) {
    *os << c.name;
}
class ViewTeachMarksTest : public ::testing::TestWithParam<MarksCase> {};

// Each case reports whether DrawTurnMarks must throw runtime_error, and what it leaves drawn.
TEST_P(ViewTeachMarksTest, EachRecordBecomesARedObjectThatCannotBePicked) {
    const MarksCase& c = GetParam();
    platform::ImageView view;
    view.SetImage(Solid(200, 200, Qt::white));
    // An older object is added first. No case lists it, so drawing removes whatever the view held
    // before.
    view.AddText(QRect(0, 0, 5, 5), QStringLiteral("old"));
    bool failed = false;
    try {
        views::DrawTurnMarks(view, QString::fromUtf8(c.marks));
    } catch (const std::runtime_error&) {
        failed = true;
    }
    EXPECT_EQ(failed, c.fails);
    const QList<Drawn> drawn = Objects(view);
    ASSERT_EQ(drawn.size(), c.drawn.size());
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].kind, c.drawn[i].kind) << i;
        EXPECT_EQ(drawn[i].rect, c.drawn[i].rect) << i;
        EXPECT_EQ(drawn[i].text, c.drawn[i].text) << i;
        const platform::VectorObject& o = *view.Object(view.ObjectHandle(int(i)));
        // Every object is red, visible, not editable and has no brush.
        EXPECT_EQ(o.penColor, QColor(255, 0, 0));
        EXPECT_EQ(o.style, platform::StyleVisible);
        EXPECT_FALSE(o.editable);
        EXPECT_EQ(o.brushStyle, platform::BrushStyle::None);
        // Texts use Arial at height 36, centred, with no pen. Shapes use a solid pen of width 1.
        if (o.IsText()) {
            EXPECT_EQ(o.fontHeight, 36);
            EXPECT_EQ(o.fontName, QStringLiteral("Arial"));
            EXPECT_EQ(o.alignment, platform::TextAlign::Center);
            EXPECT_EQ(o.penStyle, platform::PenStyle::None);
        } else {
            EXPECT_EQ(o.penStyle, platform::PenStyle::Solid);
            EXPECT_EQ(o.penWidth, 1);
        }
    }
    // Updates must be on at the end, even after a throw.
    EXPECT_TRUE(view.updatesEnabled());
}

using K = platform::ObjectKind;
// A record's type comes first: 0 and 2 are texts, 1 is a line, 3 a box, 4 an ellipse. Text width
// is 36 per character here, while the two-character case gets 144. Type 9 with only three fields
// is skipped without error. MissingField fails on the line record, and the text after it is never
// drawn. A decimal coordinate also stops the drawing.
INSTANTIATE_TEST_SUITE_P(
    Records, ViewTeachMarksTest,
    ::testing::Values(
        MarksCase{"Score", "0;10;20;5!", {{K::Text, QRect(10, 20, 36, 36), "5"}}, false},
        MarksCase{"Cross", "2;10;20;X!", {{K::Text, QRect(10, 20, 36, 36), "X"}}, false},
        MarksCase{"TwoChineseCharacters", "2;1;2;优秀!", {{K::Text, QRect(1, 2, 144, 36), "优秀"}}, false},
        // However the marker drew it, a line runs from its first corner down to the right.
        MarksCase{"Line", "1;5;50;30;10!", {{K::Line, QRect(5, 50, 30, 10), ""}}, false},
        MarksCase{"BoxAndEllipse",
                  "3;1;2;3;4!4;5;6;7;8!",
                  {{K::Box, QRect(1, 2, 3, 4), ""}, {K::Ellipse, QRect(5, 6, 7, 8), ""}},
                  false},
        MarksCase{"OtherTypesAreSkipped", "9;1;1!0;1;2;3!", {{K::Text, QRect(1, 2, 36, 36), "3"}}, false},
        // Fields are not counted: extra ones are ignored, missing ones stop the drawing.
        MarksCase{"ExtraFields", "0;1;2;3;4!", {{K::Text, QRect(1, 2, 36, 36), "3"}}, false},
        MarksCase{"MissingField", "0;1;2;3!1;1;2;3!0;4;5;6!", {{K::Text, QRect(1, 2, 36, 36), "3"}}, true},
        MarksCase{"NotAnInteger", "0;1;2;3!0;1.5;2;3!", {{K::Text, QRect(1, 2, 36, 36), "3"}}, true},
        MarksCase{"Empty", "", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewTeachMarks, NothingIsDrawnOnAViewWithoutAPicture) {
    // Without a picture, the view keeps its "old" object and no error is raised.
    platform::ImageView view;
    view.AddText(QRect(0, 0, 5, 5), QStringLiteral("old"));
    views::DrawTurnMarks(view, QStringLiteral("0;1;2;3!"));
    EXPECT_EQ(Texts(view), QStringList({"old"}));
}

} // namespace
