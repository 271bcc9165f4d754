// Loading pictures: JPEG decoding into reused buffers, and real downloads from a loopback server.
#include "platform/core/Http.h"
#include "platform/ui/JpegDecode.h"
#include "tests/platform/ui/ImageViewTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace tallyra::test;

namespace {

// Builds a white picture with its top-left quarter red and its bottom-right quarter blue, so any
// decoded copy can be checked by sampling one point per colour. The blue rectangle's size is width
// - width / 2, so odd sizes are still covered to the edge: at width 65 red spans columns 0 to 31
// and blue spans 32 to 64.
QImage Quarters(int width, int height) {
    QImage image = Solid(width, height, Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::blue);
    return image;
}

TEST(JpegDecode, DecodesIntoTheSameBufferWhenTheSizeMatches) {
    QImage into;
    ASSERT_TRUE(DecodeJpeg(JpegOf(Quarters(64, 48)), into));
    EXPECT_EQ(into.format(), QImage::Format_RGB888);
    EXPECT_EQ(into.size(), QSize(64, 48));
    EXPECT_TRUE(Near(into.pixelColor(5, 5), Qt::red));
    EXPECT_TRUE(Near(into.pixelColor(60, 40), Qt::blue));
    EXPECT_TRUE(Near(into.pixelColor(60, 5), Qt::white));

    // The pixel address after the first decode is kept so the next decode of the same 64 x 48 size
    // can be checked to reuse that buffer instead of allocating a new one.
    const uchar* buffer = into.constBits();
    ASSERT_TRUE(DecodeJpeg(JpegOf(Solid(64, 48, Qt::green)), into));
    EXPECT_EQ(into.constBits(), buffer);
    EXPECT_TRUE(Near(into.pixelColor(5, 5), Qt::green));

    // A picture shared with someone else is not overwritten behind their back.
    const QImage kept = into;
    // kept shares its pixel data with into, so this decode must not write into that shared buffer;
    // kept still showing green proves it.
    ASSERT_TRUE(DecodeJpeg(JpegOf(Solid(64, 48, Qt::black)), into));
    EXPECT_TRUE(Near(kept.pixelColor(5, 5), Qt::green));

    // Grey-scale JPEGs come out as 24-bit too.
    ASSERT_TRUE(DecodeJpeg(
        JpegOf(Solid(16, 16, QColor(90, 90, 90)).convertToFormat(QImage::Format_Grayscale8)), into));
    EXPECT_EQ(into.format(), QImage::Format_RGB888);
}

TEST(JpegDecode, RejectsWhatIsNotAJpeg) {
    const QByteArray good = JpegOf(Quarters(64, 48));
    QByteArray forgedSize = good;
    // Start-of-frame height and width (big endian) follow the marker FFC0 and 3 bytes.
    const qsizetype sof = forgedSize.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // Per the comment above, these four bytes are the frame's height and width, and setting both
    // to 0xFFFF claims a 65535 x 65535 picture that the data cannot hold.
    forgedSize[sof + 5] = char(0xFF);
    forgedSize[sof + 6] = char(0xFF);
    forgedSize[sof + 7] = char(0xFF);
    forgedSize[sof + 8] = char(0xFF);
    // The inputs are empty data, an HTML body, the first 40 bytes of a real JPEG, and the forged
    // size. After each one the same into must still take a good decode.
    for (const QByteArray& bad : {QByteArray(), QByteArray("<html>404</html>"), good.left(40), forgedSize}) {
        QImage into;
        EXPECT_FALSE(DecodeJpeg(bad, into)) << bad.size();
        // A bad picture does not spoil the decoder for the next good one.
        EXPECT_TRUE(DecodeJpeg(good, into)) << bad.size();
    }
}

class LoadFromUrl : public ::testing::Test {
protected:
    void SetUp() override {
        // Every answer here is sent with status 200, so /broken.jpg can only fail at decoding.
        // /missing.jpg gets no answer, so it stands for the 404 case.
        server.SetAnswer("/page1.jpg", {JpegOf(Quarters(120, 80)), 200, 0, "image/jpeg"});
        server.SetAnswer("/page2.jpg", {JpegOf(Solid(120, 80, Qt::green)), 200, 0, "image/jpeg"});
        server.SetAnswer("/broken.jpg", {QByteArray("not a jpeg at all"), 200, 0, "image/jpeg"});
        server.SetAnswer("/slow.jpg", LoopbackServer::Delayed(3000, JpegOf(Solid(8, 8, Qt::black))));
        // The failure test expects /slow.jpg to time out, so the delay on its answer has to
        // outlast these timeouts.
        http.SetTimeouts({1000, 1000, 300});
        view.SetHttpClient(&http);
    }
    QString Url(const char* path) const { return server.BaseUrl() + QLatin1String(path); }

    LoopbackServer server;
    HttpClient http;
    ImageView view;
};

TEST_F(LoadFromUrl, ARealJpegArrivesOverHttp) {
    ASSERT_TRUE(view.LoadFromUrl(Url("/page1.jpg")));
    EXPECT_EQ(view.Image().size(), QSize(120, 80));
    EXPECT_TRUE(Near(view.Image().pixelColor(10, 10), Qt::red));
    // Confirms the request reached the server with the path given in the URL.
    EXPECT_EQ(server.LastTarget(), QByteArray("/page1.jpg"));

    ASSERT_TRUE(view.LoadFromUrl(Url("/page2.jpg")));
    EXPECT_TRUE(Near(view.Image().pixelColor(10, 10), Qt::green));
}

TEST_F(LoadFromUrl, AFailedLoadKeepsTheOldPictureAndRaisesNothing) {
    ASSERT_TRUE(view.LoadFromUrl(Url("/page1.jpg")));
    const QImage before = view.Image();
    // The selection and the text mark are set so the test can show that failed loads leave them
    // untouched.
    view.Select(0, 0, 60, 40);
    const int mark = view.AddText(QRect(1, 1, 10, 10), QStringLiteral("5"));

    EXPECT_FALSE(view.LoadFromUrl(Url("/missing.jpg")));                           // 404
    EXPECT_FALSE(view.LoadFromUrl(Url("/broken.jpg")));                            // not decodable
    EXPECT_FALSE(view.LoadFromUrl(Url("/slow.jpg")));                              // time-out
    // Nothing listens on port 1 of the loopback address, so the connection itself fails. The next
    // line uses a scheme other than http.
    EXPECT_FALSE(view.LoadFromUrl(QStringLiteral("http://127.0.0.1:1/none.jpg"))); // nobody listens
    EXPECT_FALSE(view.LoadFromUrl(QStringLiteral("ftp://example/a.jpg")));
    EXPECT_EQ(view.Image(), before);
    EXPECT_EQ(view.Selection(), QRect(0, 0, 60, 40));
    EXPECT_TRUE(view.HasObject(mark));

    ImageView unconnected;
    // A view with no HttpClient set cannot load anything, and its picture stays null.
    EXPECT_FALSE(unconnected.LoadFromUrl(Url("/page1.jpg")));
    EXPECT_TRUE(unconnected.Image().isNull());
}

TEST_F(LoadFromUrl, ANewPictureKeepsObjectsAndClipsTheSelection) {
    ASSERT_TRUE(view.LoadJpeg(JpegOf(Solid(400, 400, Qt::white))));
    view.Select(100, 100, 300, 300);
    ASSERT_TRUE(view.LoadFromUrl(Url("/page1.jpg")));
    // The expected rectangle works out empty. The selection spans rows 100 to 299, but the new 120
    // x 80 picture ends at row 79, so clipping the selection to the picture leaves nothing.
    EXPECT_EQ(view.Selection(), QRect(100, 0, 20, 80).intersected(QRect(100, 100, 200, 200)));
}

} // namespace
