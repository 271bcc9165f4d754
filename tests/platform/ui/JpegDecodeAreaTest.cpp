// Decoding part of a JPEG must give exactly the bytes of the same pixels of a full decode, whatever the
// colour subsampling and wherever the area lies; bad data fails quietly.
#include "platform/ui/JpegDecodeArea.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegFeed.h"
#include "platform/ui/PictureReduction.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A picture with detail everywhere (gradients, lines, text), so that every block and every chroma sample
// differs from its neighbours.
QImage TestPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            line[x * 3] = uchar((x * 7 + y * 3) & 0xff);
            line[x * 3 + 1] = uchar((x * x / 13 + y) & 0xff);
            line[x * 3 + 2] = uchar(((x ^ y) * 5) & 0xff);
        }
    }
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 3));
    for (int k = 0; k < 20; ++k)
        p.drawLine(k * 37 % width, 0, width - k * 23 % width, height);
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QStringLiteral("函数 f(x) = x² + 1"));
    return image;
}

QByteArray Encode(const QImage& rgb, int subsampling, bool progressive = false) {
    tjhandle h = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int flags = progressive ? TJFLAG_PROGRESSIVE : 0;
    const int rc = tjCompress2(h, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                               TJPF_RGB, &out, &size, subsampling, 85, flags);
    QByteArray bytes =
        rc == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(h);
    return bytes;
}

struct AreaCase {
    const char* name;
    int subsampling;
    bool progressive;
    QRect area;
};

class JpegDecodeAreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(JpegDecodeAreaTest, GivesTheBytesOfAFullDecode) {
    const AreaCase& c = GetParam();
    const QByteArray jpeg = Encode(TestPicture(301, 203), c.subsampling, c.progressive);
    ASSERT_FALSE(jpeg.isEmpty());
    QImage full;
    ASSERT_TRUE(platform::DecodeJpeg(jpeg, full));
    EXPECT_EQ(platform::JpegSize(jpeg), full.size());

    // Into a bigger picture at an offset; the surroundings stay untouched.
    QImage into(400, 300, QImage::Format_RGB888);
    into.fill(QColor(1, 2, 3));
    const QPoint at(7, 11);
    ASSERT_TRUE(platform::DecodeJpegArea(jpeg, c.area, into, at));

    const QRect clipped = c.area & full.rect();
    QImage expected(400, 300, QImage::Format_RGB888);
    expected.fill(QColor(1, 2, 3));
    const QPoint origin = at + (clipped.topLeft() - c.area.topLeft());
    for (int y = 0; y < clipped.height(); ++y)
        std::memcpy(expected.scanLine(origin.y() + y) + origin.x() * 3,
                    full.constScanLine(clipped.top() + y) + clipped.left() * 3, size_t(clipped.width()) * 3);
    EXPECT_TRUE(into == expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Areas, JpegDecodeAreaTest,
    ::testing::Values(AreaCase{"Whole420", TJSAMP_420, false, QRect(0, 0, 301, 203)},
                      AreaCase{"Middle420", TJSAMP_420, false, QRect(37, 45, 201, 97)},
                      AreaCase{"OddEdges420", TJSAMP_420, false, QRect(17, 33, 3, 1)},
                      AreaCase{"BottomRight420", TJSAMP_420, false, QRect(250, 150, 100, 100)},
                      AreaCase{"StartsOutside", TJSAMP_420, false, QRect(-20, -9, 60, 40)},
                      AreaCase{"Middle422", TJSAMP_422, false, QRect(41, 29, 150, 111)},
                      AreaCase{"Middle444", TJSAMP_444, false, QRect(41, 29, 150, 111)},
                      AreaCase{"MiddleGrey", TJSAMP_GRAY, false, QRect(41, 29, 150, 111)},
                      AreaCase{"MiddleProgressive", TJSAMP_420, true, QRect(63, 70, 130, 90)}),
    [](const ::testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

// Several areas of one page in one pass, each into a picture of its own: every one must get exactly the
// bytes of a full decode, however the areas lie to each other (far apart, so the rows between are
// skipped; near, overlapping, side by side; in any order).
struct AreasCase {
    const char* name;
    int subsampling;
    std::vector<QRect> areas;
};

class JpegDecodeAreasTest : public ::testing::TestWithParam<AreasCase> {};

TEST_P(JpegDecodeAreasTest, EachAreaGetsTheBytesOfAFullDecode) {
    const AreasCase& c = GetParam();
    const QByteArray jpeg = Encode(TestPicture(301, 403), c.subsampling);
    QImage full;
    ASSERT_TRUE(platform::DecodeJpeg(jpeg, full));
    std::vector<QImage> pictures;
    for (const QRect& area : c.areas)
        pictures.emplace_back(area.size().expandedTo(QSize(1, 1)), QImage::Format_RGB888);
    std::vector<platform::JpegAreaTarget> targets;
    for (size_t k = 0; k < c.areas.size(); ++k) {
        pictures[k].fill(QColor(1, 2, 3));
        targets.push_back({c.areas[k], &pictures[k], QPoint(0, 0)});
    }
    ASSERT_TRUE(platform::DecodeJpegAreas(jpeg, targets));
    for (size_t k = 0; k < c.areas.size(); ++k) {
        const QRect clipped = c.areas[k] & full.rect();
        QImage expected(pictures[k].size(), QImage::Format_RGB888);
        expected.fill(QColor(1, 2, 3));
        const QPoint origin = clipped.topLeft() - c.areas[k].topLeft();
        for (int y = 0; y < clipped.height(); ++y)
            std::memcpy(expected.scanLine(origin.y() + y) + origin.x() * 3,
                        full.constScanLine(clipped.top() + y) + clipped.left() * 3,
                        size_t(clipped.width()) * 3);
        EXPECT_TRUE(pictures[k] == expected) << c.name << " area " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Areas, JpegDecodeAreasTest,
    ::testing::Values(
        AreasCase{"FarApart420", TJSAMP_420, {QRect(20, 10, 200, 50), QRect(60, 300, 150, 70)}},
        AreasCase{"FarApartOutOfOrder420", TJSAMP_420, {QRect(60, 301, 150, 70), QRect(21, 11, 200, 50)}},
        AreasCase{"Adjoining420", TJSAMP_420, {QRect(15, 114, 180, 81), QRect(15, 195, 180, 81)}},
        AreasCase{"Overlapping422", TJSAMP_422, {QRect(0, 40, 120, 100), QRect(100, 90, 150, 120)}},
        AreasCase{"NearBelowTheMargin444", TJSAMP_444, {QRect(30, 30, 50, 20), QRect(200, 60, 90, 40)}},
        AreasCase{"OneEmptyOneOutside", TJSAMP_420, {QRect(10, 10, 0, 5), QRect(-20, 380, 60, 60)}}),
    [](const ::testing::TestParamInfo<AreasCase>& info) { return std::string(info.param.name); });

TEST(JpegDecodeArea, AreaOutsideTheImageOrTargetWritesNothing) {
    const QByteArray jpeg = Encode(TestPicture(64, 48), TJSAMP_420);
    QImage into(32, 32, QImage::Format_RGB888);
    into.fill(Qt::white);
    const QImage before = into;
    EXPECT_TRUE(platform::DecodeJpegArea(jpeg, QRect(100, 100, 10, 10), into, QPoint(0, 0)));
    EXPECT_TRUE(platform::DecodeJpegArea(jpeg, QRect(0, 0, 10, 10), into, QPoint(40, 40)));
    EXPECT_TRUE(into == before);
}

TEST(JpegDecodeArea, BadDataFailsQuietly) {
    QImage into(16, 16, QImage::Format_RGB888);
    const QByteArray good = Encode(TestPicture(64, 48), TJSAMP_420);
    const QByteArray cases[] = {QByteArray(), QByteArray("not a jpeg at all"), good.left(20),
                                QByteArray("\xff\xd8\xff\xd9", 4)};
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(platform::DecodeJpegArea(bytes, QRect(0, 0, 8, 8), into, QPoint(0, 0)));
        EXPECT_TRUE(platform::JpegSize(bytes).isEmpty());
    }
    // Cut off in the middle of the image data: the library pads the rest, as a full decode does.
    EXPECT_TRUE(
        platform::DecodeJpegArea(good.left(good.size() / 2), QRect(0, 0, 64, 48), into, QPoint(0, 0)));
    QImage wrongFormat(16, 16, QImage::Format_RGB32);
    EXPECT_FALSE(platform::DecodeJpegArea(good, QRect(0, 0, 8, 8), wrongFormat, QPoint(0, 0)));
}

// Feeds `bytes` from another thread in small pieces with pauses, then ends the feed.
std::thread FeedSlowly(platform::JpegFeed& feed, QByteArray bytes, bool complete) {
    return std::thread([&feed, bytes, complete] {
        for (qsizetype at = 0; at < bytes.size(); at += 777) {
            feed.Append(bytes.constData() + at, size_t(std::min<qsizetype>(777, bytes.size() - at)));
            if (at % (777 * 8) == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        feed.Finish(complete);
    });
}

// A picture decoded while its bytes still arrive is the picture decoded from all of them, down to the byte,
// cut off or not; a feed that ends failed fails like data that is no JPEG.
TEST(JpegDecodeArea, PictureStillArrivingDecodesAsTheWholeBytes) {
    const QByteArray good = Encode(TestPicture(300, 400), TJSAMP_420, true);
    const QByteArray cutOff = good.left(good.size() * 2 / 3);
    const QRect areas[] = {QRect(10, 20, 200, 100), QRect(0, 250, 300, 150)};
    for (const QByteArray& bytes : {good, cutOff}) {
        std::vector<QImage> expected, got;
        std::vector<platform::JpegAreaTarget> want, have;
        for (const QRect& area : areas) {
            expected.emplace_back(area.size(), QImage::Format_RGB888);
            got.emplace_back(area.size(), QImage::Format_RGB888);
            expected.back().fill(Qt::white);
            got.back().fill(Qt::white);
        }
        for (size_t k = 0; k < std::size(areas); ++k) {
            want.push_back({areas[k], &expected[k], QPoint(0, 0)});
            have.push_back({areas[k], &got[k], QPoint(0, 0)});
        }
        ASSERT_TRUE(platform::DecodeJpegAreas(bytes, want));
        platform::JpegFeed feed;
        std::thread producer = FeedSlowly(feed, bytes, true);
        EXPECT_EQ(platform::JpegSize(feed), QSize(300, 400));
        EXPECT_TRUE(platform::DecodeJpegAreas(feed, have));
        producer.join();
        EXPECT_EQ(feed.Bytes(), bytes);
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_TRUE(got[k] == expected[k])
                << "area " << k << (bytes.size() < good.size() ? ", cut off" : "");
    }

    platform::JpegFeed broken;
    std::thread producer = FeedSlowly(broken, good, false);
    QImage into(300, 400, QImage::Format_RGB888);
    EXPECT_FALSE(platform::DecodeJpegAreas(broken, {{QRect(0, 0, 300, 400), &into, QPoint(0, 0)}}));
    producer.join();
    EXPECT_TRUE(broken.Bytes().isEmpty());
    platform::JpegFeed none;
    none.Finish(false);
    EXPECT_TRUE(platform::JpegSize(none).isEmpty());
    platform::JpegFeed empty;
    empty.Finish(true);
    EXPECT_TRUE(platform::JpegSize(empty).isEmpty());
}

// Copies halved ahead of painting, row range by row range in any order, are the copies halved at once.
TEST(PictureReduction, RowsHalvedInPartsGiveTheCopiesHalvedAtOnce) {
    const QImage picture = TestPicture(301, 603);
    std::vector<QImage> whole;
    whole.push_back(platform::HalveRgb888(picture));
    whole.push_back(platform::HalveRgb888(whole.back()));
    std::vector<QImage> parts = platform::MakeReductions(picture, 2);
    ASSERT_EQ(parts.size(), 2u);
    // Odd, uneven row ranges, the later ones first; the rows the ranges share are made again after.
    const int cuts[] = {0, 37, 38, 301, 602, 603};
    for (int k = int(std::size(cuts)) - 2; k >= 0; --k) {
        int first = cuts[k], last = cuts[k + 1];
        const uchar* from = picture.constBits();
        qsizetype stride = picture.bytesPerLine();
        int w = picture.width(), h = picture.height();
        for (QImage& level : parts) {
            platform::HalvedRowsWithin(first, last, h, first, last);
            platform::HalveRows(from, stride, w, h, level.bits(), level.bytesPerLine(), first, last);
            from = level.constBits();
            stride = level.bytesPerLine();
            w = level.width();
            h = level.height();
        }
    }
    platform::RedoReductions(picture, parts, 36, 40);
    platform::RedoReductions(picture, parts, 300, 303);
    platform::RedoReductions(picture, parts, 600, 603);
    EXPECT_TRUE(parts[0] == whole[0]);
    EXPECT_TRUE(parts[1] == whole[1]);
    // Handed over, they are what painting finds.
    platform::KeepReductions(picture, parts);
    EXPECT_EQ(platform::ReducedPicture(picture, 2).constBits(), parts[1].constBits());
    EXPECT_TRUE(platform::ReducedPicture(picture, 3) == platform::HalveRgb888(whole[1]));
}

} // namespace
