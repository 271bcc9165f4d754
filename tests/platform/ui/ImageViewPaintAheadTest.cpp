// Painting ahead: a view's first paint of a picture made while the picture's rows came in, fed by several
// threads in any order, shows exactly what painting it afterwards shows; a plan that no longer fits the
// picture or the view is dropped, never drawn.
#include "platform/ui/PaintAhead.h"
#include "platform/ui/PictureReduction.h"
#include "tests/platform/ui/ImageViewTestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace platform;
using namespace tallyra::test;

namespace {

// A scan-like picture: noise with thin dark lines, odd sizes so every halving has a lone last row and
// column.
QImage Scan(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = uchar(160 + (seed >> 26));
        }
        if (y % 37 == 0) std::fill(line, line + width * 3, uchar(20));
        for (int x = 11; x < width; x += 53)
            line[x * 3] = line[x * 3 + 1] = line[x * 3 + 2] = 30;
    }
    return image;
}

// The picture's halved copies, made in full.
std::vector<QImage> Reductions(const QImage& picture) {
    std::vector<QImage> levels = MakeReductions(picture, ReductionLevelsFor(picture.height()));
    const QImage* from = &picture;
    for (QImage& level : levels) {
        HalveRows(from->constBits(), from->bytesPerLine(), from->width(), from->height(), level.bits(),
                  level.bytesPerLine(), 0, level.height());
        from = &level;
    }
    return levels;
}

// Hands the plan the rows of the copy it samples in blocks of 16, the blocks shared out between two
// threads that take them in opposite orders; `twice` reports the block at that row again (a page made
// white after it broke off).
void Feed(PaintAhead& plan, const QImage& picture, const std::vector<QImage>& levels, int twice = -1) {
    const int h = plan.GetSampling().halvings;
    const QImage& source = h == 0 ? picture : levels[size_t(h - 1)];
    ASSERT_EQ(source.size(), plan.GetSampling().sourceSize);
    std::vector<int> blocks;
    for (int y = 0; y < source.height(); y += 16)
        blocks.push_back(y);
    const auto feed = [&](bool odd) {
        std::vector<int> mine;
        for (size_t k = odd ? 1 : 0; k < blocks.size(); k += 2)
            mine.push_back(blocks[k]);
        if (odd) std::reverse(mine.begin(), mine.end());
        for (int y : mine)
            plan.SourceRowsDone(source.constBits(), source.bytesPerLine(), y, y + 16);
    };
    std::thread other(feed, true);
    feed(false);
    other.join();
    if (twice >= 0) plan.SourceRowsDone(source.constBits(), source.bytesPerLine(), twice, twice + 16);
    plan.Complete(source.constBits(), source.bytesPerLine());
}

struct AheadCase {
    const char* name;
    bool scrollBars;
    double percent; // 0: fit
    int twice;      // a block reported twice, or -1
};

class ImageViewPaintAhead : public ::testing::TestWithParam<AheadCase> {};

TEST_P(ImageViewPaintAhead, FirstPaintShowsWhatPaintingAfterwardsShows) {
    const AheadCase c = GetParam();
    const QImage picture = Scan(1203, 1607);
    auto view = ShownView(420, 310, c.scrollBars);
    auto reference = ShownView(420, 310, c.scrollBars);
    const double zoom = c.percent > 0 ? c.percent : view->FitZoomFor(picture.size());

    const std::vector<QImage> levels = Reductions(picture);
    const std::shared_ptr<PaintAhead> plan = view->PlanPaintAhead(picture.size(), zoom, int(levels.size()));
    ASSERT_NE(plan, nullptr);
    Feed(*plan, picture, levels, c.twice);
    view->SetImage(picture);
    KeepReductions(view->Image(), levels);
    view->SetZoom(zoom);
    view->SetViewXY(0, 0);
    view->AdoptPaintAhead(plan);

    reference->SetImage(picture);
    reference->SetZoom(zoom);
    reference->SetViewXY(0, 0);
    QApplication::processEvents(); // scroll bars come and go through the event loop, before any paint
    const QImage expected = Screen(*reference);
    EXPECT_TRUE(Screen(*view) == expected);
    EXPECT_TRUE(view->HasPaintAhead()) << "the plan did not fit the view it was made for";

    // Scrolled (where the view can), the plan no longer fits: dropped, and the view shows the picture.
    view->SetViewXY(0, 200);
    reference->SetViewXY(0, 200);
    QApplication::processEvents();
    EXPECT_TRUE(Screen(*view) == Screen(*reference));
    if (view->verticalScrollBar()->maximum() > 0) {
        EXPECT_FALSE(view->HasPaintAhead());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageViewPaintAhead,
                         ::testing::Values(AheadCase{"Fit", false, 0, -1},
                                           AheadCase{"FitWithABlockReportedTwice", false, 0, 160},
                                           AheadCase{"ZoomedOutWithScrollBars", true, 30, -1},
                                           AheadCase{"AboveHalfSizeFromThePictureItself", true, 60, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageViewPaintAheadChanges, PlanIsDroppedWhenThePictureOrTheViewChanges) {
    const QImage picture = Scan(801, 1001);
    auto view = ShownView(300, 260);
    const double zoom = view->FitZoomFor(picture.size());
    const auto adopt = [&] {
        const std::vector<QImage> levels = Reductions(picture);
        const std::shared_ptr<PaintAhead> plan =
            view->PlanPaintAhead(picture.size(), zoom, int(levels.size()));
        Feed(*plan, picture, levels);
        view->SetImage(picture);
        KeepReductions(view->Image(), levels);
        view->SetZoom(zoom);
        view->AdoptPaintAhead(plan);
        ASSERT_TRUE(view->HasPaintAhead());
    };

    // The picture changed through Image(): the change shows.
    adopt();
    view->Image().fill(Qt::black);
    view->Update();
    EXPECT_FALSE(view->HasPaintAhead());
    EXPECT_EQ(Screen(*view).pixelColor(150, 130), QColor(Qt::black));

    // Another zoom, a display tone change, a turn: each paints anew.
    const auto expectRepainted = [&](const char* what) {
        auto reference = ShownView(300, 260);
        reference->SetImage(picture);
        reference->SetZoom(view->Zoom());
        reference->SetTurned(view->Turned());
        reference->SetDisplayEnhancement(view->GetDisplayEnhancement());
        EXPECT_TRUE(Screen(*view) == Screen(*reference)) << what;
        EXPECT_FALSE(view->HasPaintAhead()) << what;
    };
    adopt();
    view->SetZoom(zoom * 0.9);
    expectRepainted("zoom");
    view->SetZoom(zoom);
    adopt();
    view->SetDisplayEnhancement({false, false, true});
    expectRepainted("inverted");
    view->SetDisplayEnhancement({});
    adopt();
    view->SetTurned(true);
    expectRepainted("turned");
    view->SetTurned(false);

    // No plan for a view that does not paint, or one that would not resample.
    view->hide();
    EXPECT_EQ(view->PlanPaintAhead(picture.size(), zoom, 4), nullptr);
    view->show();
    EXPECT_EQ(view->PlanPaintAhead(picture.size(), 100, 4), nullptr);
    view->SetZoomFilter(ZoomFilter::None);
    EXPECT_EQ(view->PlanPaintAhead(picture.size(), zoom, 4), nullptr);
}

} // namespace
