// The display-only enhancement: its tone tables, the levels a contrast stretch takes from a picture, and
// what a view paints with it (the enhanced picture, at every zoom and turned) while its picture, the copies
// taken from it and its objects stay as they are.
#include "platform/ui/DisplayEnhancement.h"
#include "tests/platform/ui/ImageViewTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;
using namespace tallyra::test;

namespace {

constexpr DisplayEnhancement kNone{};
constexpr DisplayEnhancement kStretch{true, false, false};
constexpr DisplayEnhancement kDarken{false, true, false};
constexpr DisplayEnhancement kInvert{false, false, true};
constexpr DisplayEnhancement kAll{true, true, true};

TEST(DisplayEnhancement, ToneTablesMapEachLevel) {
    struct Case {
        const char* name;
        DisplayEnhancement enhancement;
        StretchLevels levels;
        std::vector<std::pair<int, int>> levelsInOut;
    };
    const Case cases[] = {
        {"none", kNone, {100, 200}, {{0, 0}, {77, 77}, {255, 255}}},
        {"stretch",
         kStretch,
         {100, 200},
         {{50, 0}, {100, 0}, {150, 128}, {199, 252}, {200, 255}, {230, 255}}},
        {"stretch without levels", kStretch, {0, 255}, {{0, 0}, {150, 150}, {255, 255}}},
        {"darken", kDarken, {100, 200}, {{0, 0}, {128, 64}, {200, 157}, {254, 253}, {255, 255}}},
        {"invert", kInvert, {100, 200}, {{0, 255}, {200, 55}, {255, 0}}},
        // In that order: 150 stretches to 127.5, darkens to 63.75, rounds to 64 and inverts to 191.
        {"all three", kAll, {100, 200}, {{90, 255}, {150, 191}, {210, 0}}},
    };
    for (const Case& c : cases) {
        const ToneTable table = MakeToneTable(c.enhancement, c.levels);
        for (const auto& [in, out] : c.levelsInOut)
            EXPECT_EQ(table[size_t(in)], out) << c.name << ": level " << in;
    }
}

TEST(DisplayEnhancement, StretchLevelsComeFromThePictureAndIgnoreStrayPixels) {
    // A faint scan: grey paper, pale strokes on 2 % of it, and a few black specks of dust (0.05 %).
    QImage faint = Solid(100, 100, QColor(230, 230, 230));
    for (int i = 0; i < 200; ++i)
        faint.setPixelColor(i % 100, 10 + i / 100, QColor(180, 180, 180));
    for (int i = 0; i < 5; ++i)
        faint.setPixelColor(i, 90, Qt::black);
    EXPECT_EQ(MeasureStretchLevels(faint), (StretchLevels{180, 230}));

    // Colours count by their brightness: a pure blue stroke is dark.
    QImage blue = faint;
    for (int x = 0; x < 100; ++x)
        blue.setPixelColor(x, 50, QColor(0, 0, 255));
    EXPECT_EQ(MeasureStretchLevels(blue).low, 29);

    // A blank page (levels closer than the minimum range) and no picture are not stretched.
    QImage blank = Solid(100, 100, QColor(250, 250, 250));
    for (int x = 0; x < 100; ++x)
        blank.setPixelColor(x, 3, QColor(240, 240, 240));
    EXPECT_EQ(MeasureStretchLevels(blank), StretchLevels{});
    EXPECT_EQ(MeasureStretchLevels(QImage()), StretchLevels{});
}

// A faint picture of every level, with a red box object over it.
QImage FaintPicture() {
    QImage picture(300, 220, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int level = 150 + (x + 3 * y) % 90;
            picture.setPixelColor(x, y, QColor(level, std::min(255, level + (y % 7)), level - (x % 5)));
        }
    return picture;
}

TEST(DisplayEnhancement, ViewPaintsTheEnhancedPictureAndKeepsItsOwn) {
    const QImage picture = FaintPicture();
    for (const DisplayEnhancement& e : {kStretch, kDarken, kInvert, kAll}) {
        auto view = ShownView(400, 300);
        view->SetImage(picture);
        const int box = view->AddBox(QRect(20, 20, 40, 30));
        view->EditObject(box, [](VectorObject& o) {
            o.penStyle = PenStyle::None;
            o.brushStyle = BrushStyle::Solid;
            o.brushColor = Qt::red;
        });
        view->SetZoom(100);
        view->SetDisplayEnhancement(e);
        EXPECT_EQ(view->GetDisplayEnhancement(), e);

        // One image pixel per screen pixel: every shown pixel is its picture pixel through the table.
        const ToneTable table = MakeToneTable(e, MeasureStretchLevels(picture));
        const QImage screen = Screen(*view);
        const QPoint origin = view->ImageToView(QPointF(0, 0)).toPoint();
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 70; x < picture.width(); ++x) {
                const QColor in = picture.pixelColor(x, y), out = screen.pixelColor(origin + QPoint(x, y));
                wrong += out !=
                         QColor(table[size_t(in.red())], table[size_t(in.green())], table[size_t(in.blue())]);
            }
        EXPECT_EQ(wrong, 0);
        // The marks keep their colour; the picture, what is copied from it and the objects stay.
        EXPECT_EQ(screen.pixelColor(origin + QPoint(30, 30)), QColor(Qt::red));
        EXPECT_TRUE(view->Image() == picture);
        view->SelectAll();
        EXPECT_TRUE(view->SelectedImage() == picture);
        view->ClearSelection();
        EXPECT_EQ(view->ObjectCount(), 1);
        EXPECT_EQ(view->Object(box)->brushColor, QColor(Qt::red));

        // Switched off, the picture shows as it is again.
        view->SetDisplayEnhancement(kNone);
        const QImage plain = Screen(*view);
        EXPECT_EQ(plain.pixelColor(origin + QPoint(100, 100)), picture.pixelColor(100, 100));
    }
}

// Below half size (through the averaged copies), smoothly zoomed and turned, a view with an enhancement
// shows exactly what a plain view shows of the enhanced picture; a second view of the same picture (the
// thumbnail) too.
TEST(DisplayEnhancement, AtEveryZoomAndTurnedTheViewShowsTheEnhancedPicture) {
    const QImage picture = FaintPicture().scaled(1500, 1100).convertToFormat(QImage::Format_RGB888);
    const QImage enhanced = ApplyToneTable(picture, MakeToneTable(kAll, MeasureStretchLevels(picture)));
    struct Case {
        double zoom;
        bool turned;
        ZoomFilter filter;
    };
    for (const Case& c : {Case{100, false, ZoomFilter::FastLinear}, Case{21, false, ZoomFilter::FastLinear},
                          Case{9, true, ZoomFilter::FastLinear}, Case{73, true, ZoomFilter::FastLinear},
                          Case{130, true, ZoomFilter::None}, Case{40, false, ZoomFilter::None}}) {
        auto view = ShownView(400, 300);
        auto thumbnail = ShownView(120, 160);
        auto reference = ShownView(400, 300);
        for (ImageView* v : {view.get(), thumbnail.get(), reference.get()})
            v->SetZoomFilter(c.filter);
        view->SetImage(picture);
        thumbnail->SetImage(view->Image());
        reference->SetImage(enhanced);
        view->SetDisplayEnhancement(kAll);
        thumbnail->SetDisplayEnhancement(kAll);
        for (ImageView* v : {view.get(), reference.get()}) {
            v->SetZoom(c.zoom);
            v->SetTurned(c.turned);
            v->SetViewXY(37, 51);
        }
        thumbnail->FitToHeight();
        EXPECT_TRUE(Screen(*view) == Screen(*reference)) << "zoom " << c.zoom;

        reference->resize(thumbnail->size());
        reference->SetTurned(false);
        reference->FitToHeight();
        reference->SetViewXY(0, 0);
        thumbnail->SetViewXY(0, 0);
        EXPECT_TRUE(Screen(*thumbnail) == Screen(*reference)) << "thumbnail, zoom " << c.zoom;
        EXPECT_TRUE(view->Image() == picture);
    }
}

} // namespace
