#include "platform/ui/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform::geometry;

namespace {

struct FitCase {
    QSize image;
    QSize area;
    int bar;
    double fit, fitWidth, fitHeight;
};

class FitMaths : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitMaths, ZoomsFillTheArea) {
    const FitCase& c = GetParam();
    EXPECT_DOUBLE_EQ(FitZoom(c.image, c.area), c.fit);
    EXPECT_DOUBLE_EQ(FitWidthZoom(c.image, c.area, c.bar), c.fitWidth);
    EXPECT_DOUBLE_EQ(FitHeightZoom(c.image, c.area, c.bar), c.fitHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FitMaths,
    ::testing::Values(
        // Same proportions: every fit is the same.
        FitCase{{800, 600}, {400, 300}, 20, 50, 50, 50},
        // Tall page: fitting the width needs a vertical scroll bar, so the width left over is used.
        FitCase{{1000, 4000}, {500, 500}, 20, 12.5, 48, 12.5},
        // Wide strip: the same for the height and a horizontal bar.
        FitCase{{4000, 1000}, {500, 500}, 20, 12.5, 12.5, 48},
        // Without scroll bars nothing is kept for them.
        FitCase{{1000, 4000}, {500, 500}, 0, 12.5, 50, 12.5},
        // Small pictures are enlarged.
        FitCase{{100, 50}, {400, 300}, 20, 400, 400, 560},
        // Empty image or area: 0, which the view ignores (no change).
        FitCase{{0, 0}, {400, 300}, 20, 0, 0, 0}, FitCase{{800, 600}, {0, 300}, 20, 0, 0, 0}));

TEST(ViewGeometry, ClampZoomRejectsNonPositiveAndBoundsTheRest) {
    EXPECT_EQ(ClampZoom(0), 0);
    EXPECT_EQ(ClampZoom(-5), 0);
    EXPECT_EQ(ClampZoom(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ClampZoom(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(ClampZoom(99.9), 99.9);
    EXPECT_EQ(ClampZoom(1e12), kMaxZoom);
    EXPECT_EQ(ClampZoom(1e-12), kMinZoom);
}

TEST(ViewGeometry, SmallPictureIsCentredLargeOneFollowsTheScrollPosition) {
    const ViewTransform centred = MakeViewTransform({200, 100}, 100, {400, 300}, {50, 50});
    EXPECT_EQ(centred.offset, QPointF(100, 100)); // scroll position has no effect when everything shows
    EXPECT_EQ(centred.ToImage({100, 100}), QPointF(0, 0));

    const ViewTransform scrolled = MakeViewTransform({1000, 1000}, 200, {400, 300}, {300, 50});
    EXPECT_EQ(scrolled.ToImage({0, 0}), QPointF(150, 25));
    EXPECT_EQ(scrolled.ToView(scrolled.ToImage({123.5, 77})), QPointF(123.5, 77));
}

TEST(ViewGeometry, TurnedViewMapsEachImagePointToItsTurnedPlaceAndBack) {
    const ViewTransform t = MakeViewTransform({1000, 800}, 200, {400, 300}, {300, 50}, true);
    // Image corner (1000, 800) is the shown picture's top-left corner.
    EXPECT_EQ(t.ToView({1000, 800}), QPointF(-300, -50));
    EXPECT_EQ(t.ToImage({0, 0}), QPointF(1000 - 150, 800 - 25));
    for (const QPointF p : {QPointF(0, 0), QPointF(123.5, 77), QPointF(999, 1)}) {
        EXPECT_EQ(t.ToImage(t.ToView(p)), p);
        EXPECT_EQ(t.ImageToView().map(p), t.ToView(p));
    }
}

TEST(ViewGeometry, ScaledSizeStaysBoundedAtExtremeZoom) {
    EXPECT_EQ(ScaledSize({800, 600}, 50), QSize(400, 300));
    const QSize huge = ScaledSize({100000, 100000}, kMaxZoom);
    EXPECT_GT(huge.width(), 0);
    EXPECT_LE(huge.width(), 1 << 30);
}

} // namespace
