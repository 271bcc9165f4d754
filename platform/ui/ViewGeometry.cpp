/*
 * Pure functions turning image and area sizes into zooms and placement. The fit zooms derive a
 * percent, ScaledSize turns a percent into a bounded pixel size, and MakeViewTransform uses that
 * size to centre a small picture or shift a large one by the scroll position. Empty sizes and bad
 * percents yield 0 rather than a division by zero.
 */
#include "platform/ui/ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace platform::geometry {

double ClampZoom(double percent) {
    // The negated test also catches NaN, which compares false with everything.
    if (!(percent > 0) || std::isinf(percent)) return 0;
    return std::clamp(percent, kMinZoom, kMaxZoom);
}

double FitZoom(QSize image, QSize area) {
    if (image.isEmpty() || area.isEmpty()) return 0;
    return 100.0 * std::min(double(area.width()) / image.width(), double(area.height()) / image.height());
}

double FitWidthZoom(QSize image, QSize area, int scrollBarExtent) {
    if (image.isEmpty() || area.isEmpty()) return 0;
    const double zoom = 100.0 * area.width() / image.width();
    // Image 1000 by 2000 in area 500 by 600 with a 20-pixel bar: zoom 50 gives height 1000 over
    // 600, so the width left is 480 and the zoom 48.
    if (image.height() * zoom / 100.0 <= area.height() || area.width() <= scrollBarExtent) return zoom;
    return 100.0 * (area.width() - scrollBarExtent) / image.width();
}

double FitHeightZoom(QSize image, QSize area, int scrollBarExtent) {
    if (image.isEmpty() || area.isEmpty()) return 0;
    const double zoom = 100.0 * area.height() / image.height();
    if (image.width() * zoom / 100.0 <= area.width() || area.height() <= scrollBarExtent) return zoom;
    return 100.0 * (area.height() - scrollBarExtent) / image.height();
}

QSize ScaledSize(QSize image, double percent) {
    // Bounded so that scroll ranges stay far from int overflow whatever the picture and zoom.
    constexpr double kLimit = 1 << 30;
    const auto scaled = [&](int extent) {
        // The cap is applied before lround, so the cast to int cannot overflow.
        return static_cast<int>(std::lround(std::min(extent * percent / 100.0, kLimit)));
    };
    return {scaled(image.width()), scaled(image.height())};
}

ViewTransform MakeViewTransform(QSize image, double percent, QSize viewport, QPoint scroll, bool turned) {
    ViewTransform t;
    t.scale = percent / 100.0;
    t.turned = turned;
    t.image = QSizeF(image);
    const QSize scaled = ScaledSize(image, percent);
    const auto place = [](int scaledExtent, int viewExtent, int scrolled) {
        // Centring floors half the spare room so the picture starts on a whole pixel: 101 in 200
        // gives 49.
        return scaledExtent < viewExtent ? std::floor((viewExtent - scaledExtent) / 2.0) : double(-scrolled);
    };
    t.offset = QPointF(place(scaled.width(), viewport.width(), scroll.x()),
                       place(scaled.height(), viewport.height(), scroll.y()));
    return t;
}

} // namespace platform::geometry
