// The full-paper window against a loopback server that serves real JPEG pages.
#include "views/UntOriPaper.h"

#include "platform/core/Http.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"
#include "tests/platform/ui/ImageViewTestSupport.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/LoopbackServer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <map>
#include <mutex>

using tallyra::test::JpegOf;
using tallyra::test::LoopbackServer;
using tallyra::test::Near;
using tallyra::test::Solid;

namespace {

// A page whose top half and bottom half differ, so a turn shows.
QImage TwoTone(int width, int height, const QColor& top, const QColor& bottom) {
    QImage image = Solid(width, height, top);
    QPainter(&image).fillRect(0, height / 2, width, height - height / 2, bottom);
    return image;
}

QString InfoAnswer(int x, int y, int w, int h) {
    return QStringLiteral("<Info><InfoStartX>%1</InfoStartX><InfoStartY>%2</InfoStartY>"
                          "<InfoEndX>%3</InfoEndX><InfoEndY>%4</InfoEndY></Info>")
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h);
}

class OriPaperTest : public ServerContextTest {
protected:
    void SetUp() override {
        ServerContextTest::SetUp();
        ctx.UserId = QStringLiteral("t01");
        ctx.StudentId = QStringLiteral("K3A7Q9");
        ctx.StudentIdStart = 2;
        ctx.StudentIdLength = 3;
        ctx.ImageRoot = QStringLiteral("D:\\img");
        ctx.PermissionId = QStringLiteral("Q7X1");
        ctx.QuestionId = QStringLiteral("Q7");
        ctx.CutMode = QStringLiteral("自动");
        server.SetAnswer("/GetInfoParam", LoopbackServer::Xml(InfoAnswer(10, 20, 30, 40)));
        server.SetFallback([this](const QByteArray& target) {
            static const QRegularExpression page(QStringLiteral("_(\\d+)F?\\.jpg"));
            const auto match = page.match(QString::fromLatin1(target));
            std::lock_guard<std::mutex> guard(lock);
            const auto it = match.hasMatch() ? pages.find(match.captured(1).toInt()) : pages.end();
            if (it == pages.end()) return LoopbackServer::Status(404);
            return LoopbackServer::Answer{it->second, 200, 0, "image/jpeg"};
        });
    }

    void SetPages(const std::vector<QImage>& images) {
        std::lock_guard<std::mutex> guard(lock);
        pages.clear();
        for (size_t i = 0; i < images.size(); ++i)
            if (!images[i].isNull()) pages[int(i) + 1] = JpegOf(images[i]);
        ctx.PaperPageCount = int(images.size());
    }

    int Count(const char* piece) const {
        int n = 0;
        for (const QByteArray& t : server.Targets())
            n += t.contains(piece) ? 1 : 0;
        return n;
    }

    QColor Pixel(TFrmOriPaper& w, int x, int y) const { return w.ViewImageEnVect->Image().pixelColor(x, y); }

    std::mutex lock;
    std::map<int, QByteArray> pages;
};

TEST_F(OriPaperTest, StacksEveryPageLeftAlignedAsWideAsTheWidestAndFitsTheWidth) {
    ctx.CutMode = QStringLiteral("定制");
    SetPages({Solid(200, 100, Qt::red), Solid(300, 80, Qt::green), Solid(150, 60, Qt::blue)});
    {
        TFrmOriPaper w(ctx);
        w.show();
        EXPECT_TRUE(ctx.OriPaperOpen);
        EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);

        ASSERT_EQ(w.ViewImageEnVect->Image().size(), QSize(300, 240));
        EXPECT_TRUE(Near(Pixel(w, 5, 5), Qt::red));
        EXPECT_TRUE(Near(Pixel(w, 199, 99), Qt::red));
        EXPECT_EQ(Pixel(w, 250, 50), QColor(Qt::white)); // right of the narrower first page
        EXPECT_TRUE(Near(Pixel(w, 299, 100), Qt::green));
        EXPECT_TRUE(Near(Pixel(w, 5, 239), Qt::blue));
        EXPECT_EQ(Pixel(w, 200, 200), QColor(Qt::white));

        ASSERT_EQ(w.ComboBoxPageNumber->count(), 3);
        EXPECT_EQ(w.ComboBoxPageNumber->itemText(2), QStringLiteral("3"));
        EXPECT_EQ(w.ComboBoxPageNumber->currentIndex(), 0);
        // The whole-paper images of the "定制" mode were asked for, page by page.
        EXPECT_EQ(Count("\\info\\3A7\\K3A7Q9_1F.jpg"), 1);
        EXPECT_EQ(Count("\\info\\3A7\\K3A7Q9_3F.jpg"), 1);
        EXPECT_EQ(Count("/GetInfoParam?StudentId=K3A7Q9&QuestionId=Q7&OperMac="), 1);

        // Fit to width: the composite's width fills the view (less a vertical scroll bar at most).
        const double shown = w.ViewImageEnVect->Zoom() * 300 / 100;
        const int client = w.ViewImageEnVect->maximumViewportSize().width();
        EXPECT_LE(shown, client + 1);
        EXPECT_GE(shown, client - 30);
        EXPECT_EQ(w.ViewImageEnVect->GetWheelAction(), platform::WheelAction::Zoom);
    }
    EXPECT_FALSE(ctx.OriPaperOpen);
}

struct MaskCase {
    const char* name;
    const char* maskInfo;
    bool covered;
};
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

class OriPaperMaskTest : public OriPaperTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(OriPaperMaskTest, CoversTheRegionGivenByCornerWidthAndHeightOnlyForExactlyYes) {
    ctx.MaskInfo = QString::fromUtf8(GetParam().maskInfo);
    SetPages({Solid(200, 100, Qt::red)});
    TFrmOriPaper w(ctx);
    w.show();
    platform::ImageView& view = *w.ViewImageEnVect;
    ASSERT_EQ(view.ObjectCount(), GetParam().covered ? 1 : 0);
    if (!GetParam().covered) return;

    const platform::VectorObject* box = view.Object(view.ObjectHandle(0));
    EXPECT_EQ(box->rect, QRect(10, 20, 30, 40));
    EXPECT_EQ(box->style, int(platform::StyleVisible)); // nobody can pick, move or resize it
    view.FlattenObjects();
    EXPECT_EQ(Pixel(w, 10, 20), QColor(Qt::white));
    EXPECT_EQ(Pixel(w, 39, 59), QColor(Qt::white));
    EXPECT_TRUE(Near(Pixel(w, 40, 59), Qt::red));
    EXPECT_TRUE(Near(Pixel(w, 39, 60), Qt::red));
    EXPECT_TRUE(Near(Pixel(w, 9, 20), Qt::red));
}

INSTANTIATE_TEST_SUITE_P(MaskInfo, OriPaperMaskTest,
                         ::testing::Values(MaskCase{"yes", "是", true}, MaskCase{"yesBlank", "是 ", false},
                                           MaskCase{"empty", "", false}, MaskCase{"no", "否", false},
                                           MaskCase{"blankYes", " 是", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OriPaperTest, AFailedRegionRequestKeepsThePreviousCoordinates) {
    ctx.MaskInfo = QStringLiteral("是");
    ctx.InfoStartX = 5;
    ctx.InfoStartY = 6;
    ctx.InfoEndX = 7;
    ctx.InfoEndY = 8;
    server.SetAnswer("/GetInfoParam", LoopbackServer::Status(500));
    SetPages({Solid(100, 100, Qt::red)});
    TFrmOriPaper w(ctx);
    w.show();
    ASSERT_EQ(w.ViewImageEnVect->ObjectCount(), 1);
    EXPECT_EQ(w.ViewImageEnVect->Object(w.ViewImageEnVect->ObjectHandle(0))->rect, QRect(5, 6, 7, 8));
}

TEST_F(OriPaperTest, TurnFetchesEveryPageAgainAndTurnsOnlyTheChosenOne) {
    ctx.MaskInfo = QStringLiteral("是");
    SetPages({TwoTone(200, 100, Qt::red, Qt::blue), TwoTone(200, 100, Qt::green, Qt::yellow)});
    TFrmOriPaper w(ctx);
    w.show();
    EXPECT_TRUE(Near(Pixel(w, 10, 110), Qt::green));
    server.ClearTargets();

    w.ComboBoxPageNumber->setCurrentIndex(1);
    QTest::mouseClick(w.RzToolButton4, Qt::LeftButton);
    EXPECT_EQ(w.ViewImageEnVect->Image().size(), QSize(200, 200));
    EXPECT_TRUE(Near(Pixel(w, 10, 10), Qt::red)); // page 1 upright
    EXPECT_TRUE(Near(Pixel(w, 10, 110), Qt::yellow));
    EXPECT_TRUE(Near(Pixel(w, 10, 190), Qt::green));
    EXPECT_EQ(Count("_1.jpg"), 1);
    EXPECT_EQ(Count("_2.jpg"), 1);
    EXPECT_EQ(Count("/GetInfoParam"), 1);
    EXPECT_EQ(w.ComboBoxPageNumber->count(), 2);    // not refilled
    EXPECT_EQ(w.ViewImageEnVect->ObjectCount(), 2); // a further rectangle, the first one stays

    // Not remembered: the second click turns the server's page again, giving the same picture.
    QTest::mouseClick(w.RzToolButton4, Qt::LeftButton);
    EXPECT_TRUE(Near(Pixel(w, 10, 110), Qt::yellow));
    EXPECT_TRUE(Near(Pixel(w, 10, 10), Qt::red));
}

struct FailedPageCase {
    const char* name;
    std::vector<bool> served;
    QSize size;
    // Expected colour at the top-left of each 100-pixel band; invalid = white (nothing there).
    std::vector<QColor> bands;
};
void PrintTo(const FailedPageCase& c, std::ostream* os) {
    *os << c.name;
}

class OriPaperFailedPageTest : public OriPaperTest, public ::testing::WithParamInterface<FailedPageCase> {};

TEST_P(OriPaperFailedPageTest, AFailedPageTakesTheLoadersPreviousPicture) {
    const std::vector<QColor> colours{Qt::red, Qt::green, Qt::blue};
    std::vector<QImage> images;
    for (size_t i = 0; i < colours.size(); ++i)
        images.push_back(GetParam().served[i] ? Solid(100, 100, colours[i]) : QImage());
    SetPages(images);
    TFrmOriPaper w(ctx);
    w.show();
    ASSERT_EQ(w.ViewImageEnVect->Image().size(), GetParam().size);
    for (size_t band = 0; band < GetParam().bands.size(); ++band)
        EXPECT_TRUE(Near(Pixel(w, 50, int(band) * 100 + 50), GetParam().bands[band])) << "band " << band;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, OriPaperFailedPageTest,
    ::testing::Values(
        FailedPageCase{"middle", {true, false, true}, QSize(100, 300), {Qt::red, Qt::red, Qt::blue}},
        FailedPageCase{"first", {false, true, true}, QSize(100, 200), {Qt::green, Qt::blue}},
        FailedPageCase{"all", {false, false, false}, QSize(0, 0), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OriPaperTest, WithoutPagesTheListStaysEmptyTurnDoesNothingAndTheRegionIsStillCovered) {
    ctx.MaskInfo = QStringLiteral("是");
    SetPages({});
    TFrmOriPaper w(ctx);
    w.show();
    EXPECT_EQ(w.ComboBoxPageNumber->count(), 0);
    EXPECT_EQ(w.ComboBoxPageNumber->currentIndex(), -1);
    EXPECT_TRUE(w.ViewImageEnVect->Image().isNull());
    EXPECT_EQ(w.ViewImageEnVect->ObjectCount(), 1);
    const int requests = server.RequestCount();
    QTest::mouseClick(w.RzToolButton4, Qt::LeftButton);
    EXPECT_EQ(server.RequestCount(), requests);
    EXPECT_EQ(w.ViewImageEnVect->ObjectCount(), 1);
}

TEST_F(OriPaperTest, ZoomButtonsMultiplyAndTheWheelZooms) {
    SetPages({Solid(400, 300, Qt::red)});
    TFrmOriPaper w(ctx);
    w.show();
    const double start = w.ViewImageEnVect->Zoom();
    QTest::mouseClick(w.RzToolButton2, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w.ViewImageEnVect->Zoom(), start * 1.1);
    QTest::mouseClick(w.RzToolButton3, Qt::LeftButton);
    EXPECT_NEAR(w.ViewImageEnVect->Zoom(), start * 0.99, 1e-9);

    const double before = w.ViewImageEnVect->Zoom();
    QWidget* port = w.ViewImageEnVect->viewport();
    const QPointF at(20, 20);
    QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(port, &wheel);
    EXPECT_GT(w.ViewImageEnVect->Zoom(), before);
}

TEST_F(OriPaperTest, CloseButtonEndsTheModalShowing) {
    SetPages({Solid(50, 50, Qt::red)});
    TFrmOriPaper w(ctx);
    QTimer::singleShot(0, &w, [&w] { QTest::mouseClick(w.RzToolButton1, Qt::LeftButton); });
    w.exec();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ctx.OriPaperOpen); // until the window is freed
}

} // namespace
