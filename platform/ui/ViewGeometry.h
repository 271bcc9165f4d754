#pragma once
// Pure zoom and placement maths of the image view, kept apart from the widget so they can be tested
// case by case. Zooms are percents (100 = one image pixel per screen pixel).
#include <QPointF>
#include <QSize>
#include <QTransform>

namespace platform::geometry {

// Zooms outside this range would overflow the scroll arithmetic or divide by (almost) zero.
inline constexpr double kMinZoom = 0.01;
inline constexpr double kMaxZoom = 100000;

// Clamps a requested zoom into the range; returns 0 for values <= 0 and non-numbers (to be ignored).
double ClampZoom(double percent);

// Largest zoom at which the whole image fits into `area`; 0 for an empty image or area.
double FitZoom(QSize image, QSize area);
// Zoom at which the image's width fills `area`. When the zoomed height then overflows the area, a vertical
// scroll bar of `scrollBarExtent` pixels will take room, so the width is fitted to what is left.
double FitWidthZoom(QSize image, QSize area, int scrollBarExtent);
// The same for the height (and a horizontal scroll bar).
double FitHeightZoom(QSize image, QSize area, int scrollBarExtent);

// Screen size of the image at a zoom (rounded to whole pixels).
QSize ScaledSize(QSize image, double percent);

// Where the image sits in the view. The view shows the picture either as it is or turned by 180 degrees;
// "shown" coordinates are those of the picture as shown (the image's own when not turned), and a turn maps
// image point p to (width, height) - p and back. Image point p shows at shown(p) * scale + offset. A zoomed
// picture smaller than the view is centred in it; a larger one is shifted by the scroll position (screen
// pixels). This is the one conversion between view and image coordinates.
struct ViewTransform {
    double scale = 1;
    QPointF offset;
    bool turned = false;
    QSizeF image; // the image's size, about whose centre the view turns

    // Image point to shown point and back (the turn is its own inverse).
    QPointF Shown(const QPointF& p) const {
        return turned ? QPointF(image.width() - p.x(), image.height() - p.y()) : p;
    }
    QPointF ViewToShown(const QPointF& view) const { return (view - offset) / scale; }
    QPointF ToView(const QPointF& p) const { return Shown(p) * scale + offset; }
    QPointF ToImage(const QPointF& view) const { return Shown(ViewToShown(view)); }
    QTransform ImageToView() const {
        if (!turned) return QTransform(scale, 0, 0, scale, offset.x(), offset.y());
        return QTransform(-scale, 0, 0, -scale, image.width() * scale + offset.x(),
                          image.height() * scale + offset.y());
    }
};
ViewTransform MakeViewTransform(QSize image, double percent, QSize viewport, QPoint scroll,
                                bool turned = false);

} // namespace platform::geometry
