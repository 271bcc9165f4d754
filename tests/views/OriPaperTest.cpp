// The full-paper window against a loopback server that serves real JPEG pages.
#include "views/UntOriPaper.h"

#include "platform/core/Http.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"
#include "tests/platform/ui/ImageViewTestSupport.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/gui/Keyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <limits>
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
    // The bottom band has height - height / 2 rows, so an odd height is covered fully: for 101
    // rows, rows 50 to 100.
    QPainter(&image).fillRect(0, height / 2, width, height - height / 2, bottom);
    return image;
}

// The tests read the last two values as width and height, not end points: InfoAnswer(10, 20, 30,
// 40) yields the cover QRect(10, 20, 30, 40).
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
        // Start 2 and length 3 take "3A7" from "K3A7Q9", which shows up as a folder in the page
        // paths (\info\3A7\K3A7Q9_1F.jpg).
        ctx.StudentIdStart = 2;
        ctx.StudentIdLength = 3;
        ctx.ImageRoot = QStringLiteral("D:\\img");
        ctx.PermissionId = QStringLiteral("Q7X1");
        ctx.QuestionId = QStringLiteral("Q7");
        ctx.CutMode = QStringLiteral("自动");
        server.SetAnswer("/GetInfoParam", LoopbackServer::Xml(InfoAnswer(10, 20, 30, 40)));
        // Serves page images from the pages map. The regex takes the page number from "_<n>.jpg"
        // or "_<n>F.jpg" anywhere in the raw target, and a number with no entry gets a 404.
        server.SetFallback([this](const QByteArray& target) {
            static const QRegularExpression page(QStringLiteral("_(\\d+)F?\\.jpg"));
            const auto match = page.match(QString::fromLatin1(target));
            // The fallback runs on the server thread while SetPages and ServeBytes run on the test
            // thread, so both sides take this lock.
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
    // Serves these bytes as page n, JPEG or not.
    void ServeBytes(int n, const QByteArray& bytes) {
        std::lock_guard<std::mutex> guard(lock);
        pages[n] = bytes;
    }

    static void Activate(TFrmOriPaper& w) { tallyra::test::ActivateWindow(w); }
    static void Key(Qt::Key key) { tallyra::test::PressKey(key); }
    // Page n chosen in the page list with the keyboard, then the turn button clicked.
    static void Turn(TFrmOriPaper& w, int n) {
        // The focus is moved to the list and checked first, because the keys below go to whichever
        // widget holds the focus.
        w.ComboBoxPageNumber->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w.ComboBoxPageNumber);
        Key(Qt::Key_Home);
        for (int i = 1; i < n; ++i)
            Key(Qt::Key_Down);
        // Home selects the first page and each Down moves on by one. This check proves the keys
        // reached the list before the turn button is clicked.
        ASSERT_EQ(w.ComboBoxPageNumber->currentIndex(), n - 1);
        QTest::mouseClick(w.RzToolButton4, Qt::LeftButton);
    }

    // Counts the recorded targets that contain the piece, so a page fetched twice counts twice.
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

// The composite is as wide as the widest page (300) and as tall as all pages together (100 + 80 +
// 60 = 240). Pages sit at the left edge on white. (250, 50) lies right of page 1's 200 pixels, and
// (200, 200) lies in page 3's rows (180 to 239) beyond its 150-pixel width.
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
        // The region is requested once when the window opens, even though MaskInfo is not set in
        // this test.
        EXPECT_EQ(Count("/GetInfoParam?StudentId=K3A7Q9&QuestionId=Q7&OperMac="), 1);

        // Fit to width: the composite's width fills the view (less a vertical scroll bar at most).
        const double shown = w.ViewImageEnVect->Zoom() * 300 / 100;
        const int client = w.ViewImageEnVect->maximumViewportSize().width();
        EXPECT_LE(shown, client + 1);
        EXPECT_GE(shown, client - 30);
        EXPECT_EQ(w.ViewImageEnVect->GetWheelAction(), platform::WheelAction::Zoom);
    }
    // The flag falls only when the window is destroyed at the end of the block.
    EXPECT_FALSE(ctx.OriPaperOpen);
}

struct MaskCase {
    const char* name;
    const char* maskInfo;
    bool covered;
};
// Lets GoogleTest print the case name instead of the raw bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

class OriPaperMaskTest : public OriPaperTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(OriPaperMaskTest, CoversTheRegionGivenByCornerWidthAndHeightOnlyForExactlyYes) {
    // Only the exact text "是" adds a cover. Blanks on either side make it fail, so no trimming
    // takes place.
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
    // Flattening paints the cover into the image, so Pixel can read it. Columns 10 to 39 and rows
    // 20 to 59 turn white, while column 9, column 40 and row 60 lie just outside.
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

// When the region request fails, the coordinates already held in the context (5, 6, 7, 8) place
// the cover as they are.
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
    // Each page is 200 x 100, so page 2 spans rows 100 to 199 of the 200 x 200 composite.
    SetPages({TwoTone(200, 100, Qt::red, Qt::blue), TwoTone(200, 100, Qt::green, Qt::yellow)});
    TFrmOriPaper w(ctx);
    w.show();
    EXPECT_TRUE(Near(Pixel(w, 10, 110), Qt::green));
    // The targets are cleared so that the counts below see only what the turn requested.
    server.ClearTargets();

    w.ComboBoxPageNumber->setCurrentIndex(1);
    QTest::mouseClick(w.RzToolButton4, Qt::LeftButton);
    EXPECT_EQ(w.ViewImageEnVect->Image().size(), QSize(200, 200));
    EXPECT_TRUE(Near(Pixel(w, 10, 10), Qt::red)); // page 1 upright
    // Page 2 turned half a turn: its yellow bottom half now sits at the top (row 110) and its
    // green top half at the bottom (row 190).
    EXPECT_TRUE(Near(Pixel(w, 10, 110), Qt::yellow));
    EXPECT_TRUE(Near(Pixel(w, 10, 190), Qt::green));
    EXPECT_EQ(Count("_1.jpg"), 1);
    EXPECT_EQ(Count("_2.jpg"), 1);
    EXPECT_EQ(Count("/GetInfoParam"), 1);
    EXPECT_EQ(w.ComboBoxPageNumber->count(), 2);    // not refilled
    EXPECT_EQ(w.ViewImageEnVect->ObjectCount(), 1); // one cover, where its page lies now

    // Not remembered: the second click turns the server's page again, giving the same picture.
    QTest::mouseClick(w.RzToolButton4, Qt::LeftButton);
    EXPECT_TRUE(Near(Pixel(w, 10, 110), Qt::yellow));
    EXPECT_TRUE(Near(Pixel(w, 10, 10), Qt::red));
}

// A JPEG whose header reads (300 x 50) but whose data does not decode: a progressive picture whose second
// scan asks for coefficients no scan can carry.
QByteArray BrokenAfterHeader() {
    const QImage rgb = Solid(300, 50, Qt::magenta).convertToFormat(QImage::Format_RGB888);
    // A progressive JPEG is encoded with TurboJPEG, so the data holds several scans, each starting
    // with the SOS marker FF DA.
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                               TJPF_RGB, &out, &size, TJSAMP_444, 95, TJFLAG_PROGRESSIVE);
    QByteArray bytes =
        rc == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(handle);
    const qsizetype first = bytes.indexOf("\xff\xda");
    const qsizetype second = first < 0 ? -1 : bytes.indexOf("\xff\xda", first + 2);
    // An empty array results when compression failed or only one scan was found.
    if (second < 0) return {};
    // After the two marker bytes and the two length bytes comes the count of components in the
    // scan.
    const int components = uchar(bytes[second + 4]);
    // Each component takes two bytes (selector and tables). Next come the spectral start and end
    // of the scan.
    const qsizetype ss = second + 5 + 2 * components;
    // A spectral start of 5 with an end of 1 makes the start fall after the end, so decoding stops
    // while the frame header still reads 300 x 50.
    bytes[ss] = char(5);     // spectral start after
    bytes[ss + 1] = char(1); // its end
    return bytes;
}

// Pages by letter: R red 120 x 80, G green 100 x 100, B blue 100 x 100, - not served (404), ? served but
// no JPEG, ! a JPEG header of 300 x 50 over data that does not decode.
struct FailedPageCase {
    const char* name;
    const char* pages;
    QSize size;
    QList<QPoint> white;  // points of the composite that are white: the failed pages
    QList<QPoint> filled; // points of the composite that are not
    QStringList list;     // the page list
};
void PrintTo(const FailedPageCase& c, std::ostream* os) {
    *os << c.name;
}

class OriPaperFailedPageTest : public OriPaperTest, public ::testing::WithParamInterface<FailedPageCase> {};

TEST_P(OriPaperFailedPageTest, AFailedPageIsAWhitePageOfTheLastPagesSizeAndSaysSo) {
    const std::map<char, QImage> images = {
        {'R', Solid(120, 80, Qt::red)}, {'G', Solid(100, 100, Qt::green)}, {'B', Solid(100, 100, Qt::blue)}};
    const QByteArray letters(GetParam().pages);
    // Null images for every letter set the page count and clear all pages, so a '-' page stays
    // unserved and gets a 404.
    SetPages(std::vector<QImage>(letters.size()));
    for (int i = 0; i < letters.size(); ++i) {
        // The letter table holds only R, G and B. '?' and '!' get their bytes from the two lines
        // below.
        if (images.count(letters[i])) ServeBytes(i + 1, JpegOf(images.at(letters[i])));
        if (letters[i] == '?') ServeBytes(i + 1, "<html>not a picture</html>");
        if (letters[i] == '!') ServeBytes(i + 1, BrokenAfterHeader());
    }
    TFrmOriPaper w(ctx);
    w.show();
    // A failed page takes the size of the last page that loaded before it, and only the list entry
    // says it failed.
    ASSERT_EQ(w.ViewImageEnVect->Image().size(), GetParam().size);
    for (const QPoint& p : GetParam().white)
        EXPECT_EQ(Pixel(w, p.x(), p.y()), QColor(Qt::white)) << p.x() << "," << p.y();
    for (const QPoint& p : GetParam().filled)
        EXPECT_NE(Pixel(w, p.x(), p.y()), QColor(Qt::white)) << p.x() << "," << p.y();
    QStringList list;
    for (int i = 0; i < w.ComboBoxPageNumber->count(); ++i)
        list << w.ComboBoxPageNumber->itemText(i);
    EXPECT_EQ(list, GetParam().list);
}

// In "middle", page 2 takes R's 120 x 80 size, so the height is 80 + 80 + 100 = 260. (110, 200) is
// white because it lies right of page 3's 100-pixel width.
INSTANTIATE_TEST_SUITE_P(
    Pages, OriPaperFailedPageTest,
    ::testing::Values(FailedPageCase{"middle",
                                     "R-B",
                                     QSize(120, 260),
                                     {{0, 80}, {119, 159}, {110, 200}},
                                     {{119, 79}, {0, 160}, {99, 259}},
                                     {"1", "2 载入失败", "3"}},
                      FailedPageCase{"notAPicture",
                                     "R?B",
                                     QSize(120, 260),
                                     {{0, 80}, {119, 159}},
                                     {{0, 160}},
                                     {"1", "2 载入失败", "3"}},
                      // Its header's size counts for nothing: the page is the size of the one before.
                      FailedPageCase{"undecodable",
                                     "R!B",
                                     QSize(120, 260),
                                     {{0, 80}, {119, 159}, {110, 200}},
                                     {{0, 160}},
                                     {"1", "2 载入失败", "3"}},
                      // Failed pages before the first page that loads take its size.
                      FailedPageCase{"leading",
                                     "--GB",
                                     QSize(100, 400),
                                     {{0, 0}, {99, 199}},
                                     {{0, 200}, {99, 399}},
                                     {"1 载入失败", "2 载入失败", "3", "4"}},
                      FailedPageCase{"all", "--", QSize(0, 0), {}, {}, {"1 载入失败", "2 载入失败"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OriPaperTest, APageThatLoadsAtTheTurnLosesItsFailureMarkAndTheTurnedPageIsTheOneChosen) {
    // Page 2 is unserved when the window opens, so it is marked as failed in the list.
    SetPages({Solid(100, 50, Qt::red), QImage(), TwoTone(100, 50, Qt::green, Qt::blue)});
    TFrmOriPaper w(ctx);
    w.show();
    Activate(w);
    EXPECT_EQ(w.ComboBoxPageNumber->itemText(1), QStringLiteral("2 载入失败"));
    ServeBytes(2, JpegOf(Solid(100, 50, Qt::yellow)));
    // The turn fetches every page again, so page 2, now served, loads and loses its mark.
    Turn(w, 3);
    EXPECT_EQ(w.ComboBoxPageNumber->itemText(1), QStringLiteral("2"));
    // Page 2 spans rows 50 to 99 and shows yellow. Page 3 (rows 100 to 149) is turned, so its blue
    // bottom half is now on top at row 110 and its green top half is at row 140.
    EXPECT_TRUE(Near(Pixel(w, 10, 60), Qt::yellow));
    EXPECT_TRUE(Near(Pixel(w, 10, 110), Qt::blue)); // page 3 turned
    EXPECT_TRUE(Near(Pixel(w, 10, 140), Qt::green));
}

TEST_F(OriPaperTest, APageCountBeyondReasonIsBounded) {
    SetPages({Solid(20, 10, Qt::red), Solid(20, 10, Qt::green)});
    // A count as large as int allows is cut to kMaxPageCount, both in list entries and in image
    // requests.
    ctx.PaperPageCount = std::numeric_limits<int>::max();
    TFrmOriPaper w(ctx);
    w.show();
    EXPECT_EQ(w.ComboBoxPageNumber->count(), TPublicFuctionObject::kMaxPageCount);
    EXPECT_EQ(Count("/GetImageFile"), TPublicFuctionObject::kMaxPageCount);
    // The pages past the two that are served fail and take the 20 x 10 size, so the height is 10
    // times the page limit.
    EXPECT_EQ(w.ViewImageEnVect->Image().size(), QSize(20, 10 * TPublicFuctionObject::kMaxPageCount));
}

// ---- The cover of the information region, as the marker sees it ----------------------------------------

// Page 1 of the cover tests: light grey with the student's name, a black block inside the region
// (10, 20, 30, 40) and inside the page's head (its top third); page 2 is green. 200 x 120 each.
QImage NamePage() {
    QImage page = Solid(200, 120, Qt::lightGray);
    // The block spans columns 14 to 35 and rows 24 to 35. That lies inside the region (10, 20, 30,
    // 40) and inside the top 40 rows, the top third of a 120-row page.
    QPainter(&page).fillRect(14, 24, 22, 12, Qt::black);
    return page;
}
const QRect kNameBlock(14, 24, 22, 12);

// What the view shows now, cover and all.
QImage Screen(platform::ImageView& view) {
    // Grabbing the viewport renders the cover over the image without flattening it, so the image
    // itself keeps the name.
    return view.viewport()->grab().toImage();
}
QColor ShownIn(const QImage& screen, platform::ImageView& view, const QPoint& pixel) {
    // The pixel's centre is mapped, so rounding lands inside the right screen pixel. A point off
    // screen gives an invalid QColor.
    const QPoint at = view.ImageToView(QPointF(pixel) + QPointF(0.5, 0.5)).toPoint();
    return screen.rect().contains(at) ? screen.pixelColor(at) : QColor();
}
// The colour the view shows at an image pixel: the view is scrolled to it and rendered.
QColor Shown(platform::ImageView& view, const QPoint& pixel) {
    // The view scrolls to put the pixel 4 pixels from the top-left corner, or at the edge near the
    // origin.
    view.SetViewXY(std::max(0, pixel.x() - 4), std::max(0, pixel.y() - 4));
    return ShownIn(Screen(view), view, pixel);
}

// Dark pixels shown over an area of the composite that fits the view, looked at every other pixel.
int DarkShown(platform::ImageView& view, const QRect& area) {
    view.SetViewXY(area.left(), area.top());
    const QImage screen = Screen(view);
    int dark = 0;
    // Every other pixel is sampled, which is enough to catch the 22 x 12 block. The area must fit
    // on the screen, or the invalid-colour check fails.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor shown = ShownIn(screen, view, QPoint(x, y));
            EXPECT_TRUE(shown.isValid()) << "not in view: " << x << "," << y;
            // A lightness below 100 counts as dark. The black block would count, while light grey
            // would not.
            dark += shown.lightness() < 100 ? 1 : 0;
        }
    return dark;
}

class OriPaperCoverTest : public OriPaperTest {
protected:
    void SetUp() override {
        OriPaperTest::SetUp();
        ctx.MaskInfo = QStringLiteral("是");
        SetPages({NamePage(), Solid(200, 120, Qt::green)});
    }
    static QRect Cover(TFrmOriPaper& w) {
        platform::ImageView& view = *w.ViewImageEnVect;
        // Returns an empty rect unless exactly one object exists, so a missing cover or a second
        // one fails the comparison.
        return view.ObjectCount() == 1 ? view.Object(view.ObjectHandle(0))->rect : QRect();
    }
    // The turned page 1 holds the name mirrored about the page's centre.
    static QRect Turned(const QRect& r) {
        // A half turn inside 200 x 120 mirrors both axes. (10, 20, 30, 40) has right 39 and bottom
        // 59 and becomes (160, 60, 30, 40).
        return QRect(200 - r.right() - 1, 120 - r.bottom() - 1, r.width(), r.height());
    }
};

TEST_F(OriPaperCoverTest, TheCoverFollowsPageOneWhicheverWayItIsTurned) {
    TFrmOriPaper w(ctx);
    w.show();
    Activate(w);
    platform::ImageView& view = *w.ViewImageEnVect;
    const QRect page1(0, 0, 200, 120);
    ASSERT_EQ(Cover(w), QRect(10, 20, 30, 40));
    EXPECT_EQ(DarkShown(view, page1), 0);
    EXPECT_EQ(Shown(view, kNameBlock.center()), QColor(Qt::white));
    EXPECT_TRUE(Near(Shown(view, QPoint(100, 100)), Qt::lightGray));

    Turn(w, 1);
    ASSERT_EQ(Cover(w), Turned(QRect(10, 20, 30, 40)));
    // Pixel reads the unflattened image, which proves the turned name really lies under the cover.
    EXPECT_TRUE(Near(Pixel(w, Turned(kNameBlock).center().x(), Turned(kNameBlock).center().y()), Qt::black));
    EXPECT_EQ(DarkShown(view, page1), 0);
    EXPECT_EQ(Shown(view, Turned(kNameBlock).center()), QColor(Qt::white));
    EXPECT_TRUE(Near(Shown(view, kNameBlock.center()), Qt::lightGray)); // where the name was, the page shows

    // Another page turned: page 1 is upright again and so is its cover.
    Turn(w, 2);
    EXPECT_EQ(Cover(w), QRect(10, 20, 30, 40));
    EXPECT_EQ(DarkShown(view, page1), 0);
    EXPECT_TRUE(Near(Pixel(w, kNameBlock.center().x(), kNameBlock.center().y()), Qt::black));
    EXPECT_EQ(Shown(view, kNameBlock.center()), QColor(Qt::white));
    // The region is requested three times: once when the window opens and once for each of the two
    // turns.
    EXPECT_EQ(Count("/GetInfoParam"), 3);
}

// A region that is not known from the request covers the head of page 1, never nothing.
struct UnknownRegionCase {
    const char* name;
    tallyra::test::LoopbackServer::Answer answer;
    QList<int> before; // the region held before the window opened
};
void PrintTo(const UnknownRegionCase& c, std::ostream* os) {
    *os << c.name;
}
class OriPaperUnknownRegionTest : public OriPaperCoverTest,
                                  public ::testing::WithParamInterface<UnknownRegionCase> {};

TEST_P(OriPaperUnknownRegionTest, TheHeadOfPageOneIsCoveredAndTurnsWithIt) {
    const QList<int>& before = GetParam().before;
    // The context's region is primed first, so each case shows that what was held before does not
    // rescue an unusable answer.
    ctx.InfoStartX = before[0];
    ctx.InfoStartY = before[1];
    ctx.InfoEndX = before[2];
    ctx.InfoEndY = before[3];
    server.SetAnswer("/GetInfoParam", GetParam().answer);
    TFrmOriPaper w(ctx);
    w.show();
    Activate(w);
    platform::ImageView& view = *w.ViewImageEnVect;
    // The head is the page's full width and its top third, 40 of its 120 rows.
    const QRect head(0, 0, 200, 40);
    ASSERT_EQ(Cover(w), head);
    EXPECT_EQ(DarkShown(view, QRect(0, 0, 200, 120)), 0);
    EXPECT_EQ(Shown(view, kNameBlock.center()), QColor(Qt::white));

    Turn(w, 1);
    ASSERT_EQ(Cover(w), Turned(head));
    EXPECT_EQ(DarkShown(view, QRect(0, 0, 200, 120)), 0);
    EXPECT_EQ(Shown(view, Turned(kNameBlock).center()), QColor(Qt::white));
    // Row 60 lies below the turned head (rows 80 to 119), so the page shows there.
    EXPECT_TRUE(Near(Shown(view, QPoint(100, 60)), Qt::lightGray)); // the rest of the page shows
}

// Each answer leaves the region unknown in its own way: a server error, a missing field, a zero
// width, a start beyond the 200-pixel page, and a start plus width that passes the int range.
INSTANTIATE_TEST_SUITE_P(
    Answers, OriPaperUnknownRegionTest,
    ::testing::Values(
        // The first opening: nothing known before.
        UnknownRegionCase{"failedAtFirst", tallyra::test::LoopbackServer::Status(500), {0, 0, 0, 0}},
        UnknownRegionCase{"noRegionInTheAnswer",
                          tallyra::test::LoopbackServer::Answer{"<Info><InfoStartX>10</InfoStartX></Info>"},
                          {0, 0, 0, 0}},
        UnknownRegionCase{
            "emptyRegion", tallyra::test::LoopbackServer::Xml(InfoAnswer(10, 20, 0, 40)), {0, 0, 0, 0}},
        UnknownRegionCase{"regionOffThePages",
                          tallyra::test::LoopbackServer::Xml(InfoAnswer(5000, 20, 30, 40)),
                          {0, 0, 0, 0}},
        UnknownRegionCase{"regionBeyondInt",
                          tallyra::test::LoopbackServer::Xml(InfoAnswer(2147483000, 20, 2147483000, 40)),
                          {0, 0, 0, 0}},
        // Stored in part before it failed: a mix of the old region and the new one.
        UnknownRegionCase{"failedHalfWay",
                          tallyra::test::LoopbackServer::Xml(
                              "<Info><InfoStartX>150</InfoStartX><InfoStartY>x</InfoStartY></Info>"),
                          {10, 20, 30, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OriPaperTest, WithoutPagesTheListStaysEmptyTurnDoesNothingAndTheRegionIsStillCovered) {
    ctx.MaskInfo = QStringLiteral("是");
    SetPages({});
    TFrmOriPaper w(ctx);
    w.show();
    EXPECT_EQ(w.ComboBoxPageNumber->count(), 0);
    // With no pages there is nothing to select, so the index is -1 and the image is null.
    EXPECT_EQ(w.ComboBoxPageNumber->currentIndex(), -1);
    EXPECT_TRUE(w.ViewImageEnVect->Image().isNull());
    // The cover is added even without an image to lie on.
    EXPECT_EQ(w.ViewImageEnVect->ObjectCount(), 1);
    const int requests = server.RequestCount();
    QTest::mouseClick(w.RzToolButton4, Qt::LeftButton);
    // With no page chosen, the turn button sends no request.
    EXPECT_EQ(server.RequestCount(), requests);
    EXPECT_EQ(w.ViewImageEnVect->ObjectCount(), 1);
}

TEST_F(OriPaperTest, ZoomButtonsMultiplyAndTheWheelZooms) {
    SetPages({Solid(400, 300, Qt::red)});
    TFrmOriPaper w(ctx);
    w.show();
    const double start = w.ViewImageEnVect->Zoom();
    QTest::mouseClick(w.RzToolButton2, Qt::LeftButton);
    // The first button multiplies the zoom by 1.1 exactly. The second then multiplies by 0.9,
    // giving start * 0.99 up to rounding, hence EXPECT_NEAR.
    EXPECT_DOUBLE_EQ(w.ViewImageEnVect->Zoom(), start * 1.1);
    QTest::mouseClick(w.RzToolButton3, Qt::LeftButton);
    EXPECT_NEAR(w.ViewImageEnVect->Zoom(), start * 0.99, 1e-9);

    const double before = w.ViewImageEnVect->Zoom();
    QWidget* port = w.ViewImageEnVect->viewport();
    const QPointF at(20, 20);
    // A positive vertical angle delta of 120 is one notch away from the user. With the Zoom wheel
    // action this enlarges the view.
    QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(port, &wheel);
    EXPECT_GT(w.ViewImageEnVect->Zoom(), before);
}

TEST_F(OriPaperTest, CloseButtonEndsTheModalShowing) {
    SetPages({Solid(50, 50, Qt::red)});
    TFrmOriPaper w(ctx);
    // A zero-delay single shot fires only once exec() runs its event loop, so the click reaches
    // the window while it is shown modally.
    QTimer::singleShot(0, &w, [&w] { QTest::mouseClick(w.RzToolButton1, Qt::LeftButton); });
    w.exec();
    EXPECT_FALSE(w.isVisible());
    // Closing only hides the window. The flag falls when the window is destroyed at the end of the
    // test.
    EXPECT_TRUE(ctx.OriPaperOpen); // until the window is freed
}

} // namespace
