// Paper display end to end: F5 on the workstation against the demo server, the cuts cropped out of the
// downloaded pages and stacked into one picture (white where no cut lies), one download per page, the
// knowledge points' frames painted in, the history marks of the last turn, and the answers that bring
// no paper.
#include "marking/PaperDisplay.h"
#include "marking/WorkstationWidgets.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/PictureReduction.h"
#include "tests/marking/MarksFixture.h"

#include <QDockWidget>
#include <QRegularExpression>
#include <QTabWidget>

#include <algorithm>

using tallyra::test::kThreePointQuestion;
using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

namespace {

const QString kOnePointQuestion = QStringLiteral("SX0301"); // cuts with images of their own
const QRegularExpression kStatusText(QStringLiteral("^提卷\\d+毫秒切割\\d+毫秒$"));

TCutRecord Cut(int page, int left, int top, int right, int bottom) {
    TCutRecord cut;
    cut.PageNo = page;
    cut.CutLeft = left;
    cut.CutTop = top;
    cut.CutRight = right;
    cut.CutBottom = bottom;
    return cut;
}

bool IsWhite(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

} // namespace

class PaperDisplay : public MarkingWindowTest {
protected:
    // A page of the paper in hand as the server sends it, decoded in full.
    QImage Page(int page) {
        QImage image;
        const QByteArray jpeg = http.GetImage(context.PageImageUrl(page));
        EXPECT_TRUE(platform::DecodeJpeg(jpeg, image));
        return image;
    }
    int ImageRequests() const { return static_cast<int>(Requests(QStringLiteral("/GetImageFile")).size()); }
};

// Three cuts 800, 600 and 900 wide and 200, 300 and 100 high, two of them on page 1.
TEST_F(PaperDisplay, CutsAreStackedLeftAlignedOnWhiteWithOneDownloadPerPage) {
    Open(kThreePointQuestion);
    context.Cuts = {Cut(1, 0, 0, 800, 200), Cut(2, 30, 100, 630, 400), Cut(1, 100, 500, 1000, 600)};
    // One knowledge point: nothing is painted over the cuts, so they can be compared pixel for pixel.
    context.SubQuestions = {context.SubQuestions.first()};
    server.ClearRequestLog();
    LoadPaper();
    EXPECT_EQ(ImageRequests(), 2) << "page 1 serves two cuts with one download";

    const QImage& picture = view().Image();
    ASSERT_EQ(picture.size(), QSize(900, 600));
    const QImage page1 = Page(1), page2 = Page(2);
    struct Placed {
        const QImage& page;
        QRect from;
        int y;
    };
    for (const Placed& p :
         {Placed{page1, QRect(0, 0, 800, 200), 0}, Placed{page2, QRect(30, 100, 600, 300), 200},
          Placed{page1, QRect(100, 500, 900, 100), 500}})
        EXPECT_TRUE(picture.copy(0, p.y, p.from.width(), p.from.height()) == p.page.copy(p.from))
            << "the cut at height " << p.y;
    EXPECT_TRUE(IsWhite(picture, QRect(800, 0, 100, 200)));
    EXPECT_TRUE(IsWhite(picture, QRect(600, 200, 300, 300)));

    // The single knowledge point's frame is the whole picture; the thumbnail shows the same picture.
    const TSubQuestion& point = context.SubQuestions.first();
    EXPECT_EQ(QRect(QPoint(point.FrameLeft, point.FrameTop), QPoint(point.FrameRight, point.FrameBottom)),
              QRect(QPoint(0, 0), QPoint(900, 600)));
    EXPECT_TRUE(window->MyImageEnView->Image() == picture);
    EXPECT_TRUE(kStatusText.match(window->LabelStatus->text()).hasMatch())
        << window->LabelStatus->text().toStdString();
}

TEST_F(PaperDisplay, ThreePointPaperHasItsFramesPaintedIntoThePicture) {
    Open(kThreePointQuestion);
    server.ClearRequestLog();
    LoadPaper();
    EXPECT_EQ(ImageRequests(), 2);

    // The demo's question 17: two cuts on page 1 and one on page 2, stacked; three frames over them.
    const demo::Permission& q17 = *server.Data().FindPermission(kThreePointQuestion);
    ASSERT_EQ(q17.cuts.size(), 3u);
    const QRect cut1 = q17.cuts[0].rect, cut2 = q17.cuts[1].rect, cut3 = q17.cuts[2].rect;
    const QImage& picture = view().Image();
    ASSERT_EQ(picture.size(), QSize(std::max({cut1.width(), cut2.width(), cut3.width()}),
                                    cut1.height() + cut2.height() + cut3.height()));
    EXPECT_TRUE(window->ViewImageEnVect1->Image() == picture);
    EXPECT_TRUE(window->MyImageEnView->Image() == picture);
    EXPECT_EQ(window->ViewImageEnVect1->ObjectCount(), 3) << "the frames stay on the composition view";

    // Every frame shows: a blue edge, and its inside lightened by the white box over the page.
    const QImage page1 = Page(1);
    for (const TSubQuestion& p : context.SubQuestions) {
        const QColor edge = picture.pixelColor(p.FrameLeft + 40, p.FrameTop);
        EXPECT_GT(edge.blue(), edge.red() + 40) << p.SubName.toStdString();
        EXPECT_GT(p.FrameObject, 0);
    }
    const TSubQuestion& first = context.SubQuestions.first();
    const QPoint inside(first.FrameLeft + 200, first.FrameTop + 150);
    const QColor original = page1.pixelColor(cut1.topLeft() + inside);
    const QColor shown = picture.pixelColor(inside);
    EXPECT_NEAR(shown.red(), (original.red() + 255) / 2, 3);
    EXPECT_NEAR(shown.green(), (original.green() + 255) / 2, 3);
}

TEST_F(PaperDisplay, PageThatCannotBeFetchedLeavesAWhiteStripOfItsCut) {
    Open(kThreePointQuestion);
    context.Cuts = {Cut(1, 0, 0, 500, 100), Cut(2, 0, 0, 400, 50)};
    context.SubQuestions = {context.SubQuestions.first()};
    server.SetFault(QStringLiteral("/GetImageFile"), QStringLiteral("500"), 1);
    LoadPaper();
    const QImage& picture = view().Image();
    ASSERT_EQ(picture.size(), QSize(500, 150)) << "the second cut stays where the parameters put it";
    EXPECT_TRUE(IsWhite(picture, QRect(0, 0, 500, 100)));
    EXPECT_TRUE(picture.copy(0, 100, 400, 50) == Page(2).copy(0, 0, 400, 50));
}

// The pages come at once and are decoded as they arrive; a page that breaks off after its first bytes
// (here: the image time-out strikes mid-transfer) leaves the white strip of a page that never came, the
// cut's own size, and no page in its view.
TEST_F(PaperDisplay, PageThatBreaksOffMidwayLeavesTheWhiteStripOfAPageThatNeverCame) {
    Open(kThreePointQuestion);
    const QSize page = server.Data().pageSize;
    // The first cut reaches below the page: laid out from the page's size it would be cut short.
    context.Cuts = {Cut(1, 0, page.height() - 100, 500, page.height() + 100), Cut(2, 0, 0, 400, 50)};
    context.SubQuestions = {context.SubQuestions.first()};
    server.NetworkLink().Set(1'000'000, 0); // a page takes well over a second
    http.SetTimeouts({2000, 5000, 400});
    server.ClearRequestLog();
    LoadPaper();
    server.NetworkLink().Set(0, 0);
    const QImage& picture = view().Image();
    ASSERT_EQ(picture.size(), QSize(500, 250));
    EXPECT_TRUE(IsWhite(picture, picture.rect()));
    for (platform::ImageView* v : window->PageViews)
        EXPECT_FALSE(qobject_cast<marking::PageView*>(v)->HasPage());
    EXPECT_EQ(ImageRequests(), 2);
}

// The copies halved for painting the picture small are made while the pages decode (names painted over
// them after): they are exactly the picture halved.
TEST_F(PaperDisplay, CopiesHalvedOnTheWayAreThePictureHalved) {
    Open(kThreePointQuestion);
    context.ViewQuestionName = true;
    LoadPaper();
    const QImage& picture = view().Image();
    const QImage half = platform::HalveRgb888(picture);
    const QImage quarter = platform::HalveRgb888(half);
    EXPECT_TRUE(platform::ReducedPicture(picture, 1) == half);
    EXPECT_TRUE(platform::ReducedPicture(picture, 2) == quarter);
    EXPECT_TRUE(platform::ReducedPicture(window->MyImageEnView->Image(), 2) == quarter);
}

TEST_F(PaperDisplay, OnePointPaperOfCutImagesFetchesEachCutsImage) {
    Open(kOnePointQuestion);
    server.ClearRequestLog();
    LoadPaper();
    const QStringList images = Requests(QStringLiteral("/GetImageFile"));
    ASSERT_EQ(images.size(), 2);
    EXPECT_TRUE(images[0].contains(QStringLiteral("_11.jpg"))) << images[0].toStdString();
    EXPECT_TRUE(images[1].contains(QStringLiteral("_12.jpg"))) << images[1].toStdString();
    const demo::Permission& q3 = *server.Data().FindPermission(kOnePointQuestion);
    EXPECT_EQ(view().Image().size(),
              QSize(q3.cuts[0].rect.width(), q3.cuts[0].rect.height() + q3.cuts[1].rect.height()));
    EXPECT_EQ(context.SubQuestions[0].FrameRight, view().ImageWidth());
    EXPECT_EQ(context.SubQuestions[0].FrameBottom, view().ImageHeight());
    EXPECT_FALSE(window->ActLoadPaper->isEnabled());
    EXPECT_TRUE(window->ActSavePaper->isEnabled());
    EXPECT_TRUE(window->ActViewOri->isEnabled());
}

struct FirstPaintCase {
    const char* name;
    QString permission;
    bool thumbnailPlanned; // false: the thumbnail is too small for the halved copies made on the way
};

class FirstPaints : public PaperDisplay, public ::testing::WithParamInterface<FirstPaintCase> {};

// The main view's and the thumbnail's first paints are made while the pages come in, names painted over
// the frames afterwards included: they show exactly what painting the picture anew shows.
TEST_P(FirstPaints, MadeWhileThePagesComeTheyShowThePicture) {
    Open(GetParam().permission);
    context.ViewQuestionName = true;
    // The first paper settles the panels' sizes in the new window; the second is planned for them.
    LoadPaper();
    QApplication::processEvents();
    window->ActLoadPaper->setEnabled(true);
    LoadPaper();
    QApplication::processEvents();
    for (platform::ImageView* v : {&view(), window->MyImageEnView}) {
        const std::string name = v->objectName().toStdString();
        if (v == window->MyImageEnView && !GetParam().thumbnailPlanned) continue;
        ASSERT_TRUE(v->HasPaintAhead()) << name;
        const QImage ahead = v->viewport()->grab().toImage();
        EXPECT_TRUE(v->HasPaintAhead()) << name;
        v->AdoptPaintAhead(nullptr);
        EXPECT_TRUE(v->viewport()->grab().toImage() == ahead) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Questions, FirstPaints,
                         ::testing::Values(FirstPaintCase{"ThreePointsWithNames", kThreePointQuestion, true},
                                           FirstPaintCase{"OnePointOfCutImages", kOnePointQuestion, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HistoryCase {
    const char* name;
    QString permission;
    bool panelShown;
};

class PaperHistory : public PaperDisplay, public ::testing::WithParamInterface<HistoryCase> {};

// Question 17 is marked twice (type "03"): the last turn's marks come onto the paper; question 20 (type
// "01") keeps the panel hidden.
TEST_P(PaperHistory, LastTurnsMarksShowOnlyWhenTheQuestionIsMarkedInTurns) {
    Open(GetParam().permission);
    LoadPaper();
    EXPECT_EQ(!window->DockPanelHist->isHidden(), GetParam().panelShown);
    if (!GetParam().panelShown) {
        EXPECT_EQ(view().ObjectCount(), 0);
        return;
    }
    const std::vector<demo::Turn> turns = server.Data().EarlierTurns(context.QuestionId, context.StudentId);
    ASSERT_EQ(window->HistList.size(), static_cast<int>(turns.size()));
    EXPECT_EQ(window->HistList.last().Tag, turns.back().tag);
    EXPECT_GT(view().ObjectCount(), 0);
    EXPECT_EQ(view().Mode(), platform::InteractionMode::PutText);
    EXPECT_EQ(window->ScorePanel->text(), turns.back().score);
}

INSTANTIATE_TEST_SUITE_P(Turns, PaperHistory,
                         ::testing::Values(HistoryCase{"MarkedTwice", kThreePointQuestion, true},
                                           HistoryCase{"MarkedOnce", kTwoPointQuestion, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoPaperCase {
    const char* name;
    std::function<void(demo::DemoServer&, TPublicFuctionObject&)> arrange;
    QString message; // empty: nothing is said
};

class PaperNotGiven : public PaperDisplay, public ::testing::WithParamInterface<NoPaperCase> {};

TEST_P(PaperNotGiven, LeavesThePaperStateAsItWas) {
    Open(kTwoPointQuestion);
    window->MyImageEnView->SetImage(QImage(20, 20, QImage::Format_RGB888));
    window->ViewImageEnVect1->SetImage(QImage(20, 20, QImage::Format_RGB888));
    GetParam().arrange(server, context);
    prompt.calls.clear();
    window->ActLoadPaper->trigger();

    EXPECT_FALSE(window->PaperLoaded);
    EXPECT_TRUE(window->ActLoadPaper->isEnabled());
    EXPECT_FALSE(window->ActSavePaper->isEnabled());
    if (GetParam().message.isEmpty()) {
        EXPECT_TRUE(prompt.calls.isEmpty());
        EXPECT_EQ(window->MyImageEnView->ImageWidth(), 20) << "a failed request changes nothing";
        return;
    }
    ASSERT_EQ(PromptTexts(), QStringList{GetParam().message});
    EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
    EXPECT_TRUE(window->MyImageEnView->Image().isNull());
    EXPECT_TRUE(window->ViewImageEnVect1->Image().isNull());
}

INSTANTIATE_TEST_SUITE_P(Answers, PaperNotGiven,
                         ::testing::Values(NoPaperCase{"PoolRunOut",
                                                       [](demo::DemoServer&, TPublicFuctionObject& ctx) {
                                                           // Every paper of the pool handed out already.
                                                           for (int k = 0;
                                                                k < 20 && ctx.GetQuestion() &&
                                                                ctx.StudentId != QStringLiteral("none");
                                                                ++k) {
                                                           }
                                                       },
                                                       QStringLiteral("没有试卷可再提供了!!")},
                                           NoPaperCase{"ServerError",
                                                       [](demo::DemoServer& s, TPublicFuctionObject&) {
                                                           s.SetFault(QStringLiteral("/GetQuestion"),
                                                                      QStringLiteral("error"), 1);
                                                       },
                                                       QStringLiteral("提卷错误，请稍后再试!!")},
                                           NoPaperCase{"NoStudent",
                                                       [](demo::DemoServer& s, TPublicFuctionObject&) {
                                                           s.SetFault(QStringLiteral("/GetQuestion"),
                                                                      QStringLiteral("empty-id"), 1);
                                                       },
                                                       QStringLiteral("没有试卷可再提供了!!")},
                                           NoPaperCase{"RequestFailed",
                                                       [](demo::DemoServer& s, TPublicFuctionObject&) {
                                                           s.SetFault(QStringLiteral("/GetQuestion"),
                                                                      QStringLiteral("500"), 1);
                                                       },
                                                       QString()},
                                           NoPaperCase{"Redirected",
                                                       [](demo::DemoServer& s, TPublicFuctionObject&) {
                                                           s.SetFault(QStringLiteral("/GetQuestion"),
                                                                      QStringLiteral("status:302"), 1);
                                                       },
                                                       QString()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaperDisplay, PageViewsFollowTheQuestionsPageViewCount) {
    Open(kThreePointQuestion);
    ASSERT_EQ(window->PageViews.size(), 2);
    window->EnsurePageViews(4);
    ASSERT_EQ(window->PageViews.size(), 4);
    ASSERT_EQ(window->WorkPageControl->count(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(window->WorkPageControl->tabText(k), QString::number(k + 1));
        EXPECT_EQ(window->WorkPageControl->tabToolTip(k), QString::number(k));
    }
    window->EnsurePageViews(1);
    EXPECT_EQ(window->PageViews.size(), 1);
    EXPECT_EQ(window->PageSheets.size(), 1);
    EXPECT_EQ(window->WorkPageControl->count(), 1);
    EXPECT_EQ(window->WorkPageControl->currentIndex(), 0);
}
