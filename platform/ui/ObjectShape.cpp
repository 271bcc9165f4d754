/*
 * Turns a vector object into one ObjectShape, a path along the centre of its outline plus half its
 * pen width, and uses that shape both to paint and to hit-test. ShapeOf builds the path.
 * PaintObject strokes and fills it with the object's pen, brush and opacity, then draws any text
 * over it. DistanceToShape maps the path into view coordinates and subtracts the scaled half pen,
 * so a point on the drawn stroke counts as a hit.
 */
#include "platform/ui/ObjectShape.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Widths below 1, including 0 and negatives, are treated as 1 image pixel.
double PenWidth(const VectorObject& o) {
    return std::max(1, o.penWidth);
}

bool HasOutline(const VectorObject& o) {
    return o.penStyle == PenStyle::Solid;
}
bool HasFill(const VectorObject& o) {
    return o.brushStyle == BrushStyle::Solid && o.kind != ObjectKind::Line;
}

// t is p's projection onto ab, clamped to the segment, so the nearest point never lies past an
// end; a zero-length segment measures to its single point.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

QPen OutlinePen(const VectorObject& o, const QPainter& painter) {
    QPen pen(o.penColor, PenWidth(o), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    if (o.kind == ObjectKind::Line) pen.setCapStyle(Qt::RoundCap);
    // A line thinner than a screen pixel would vanish when zoomed out; keep it one screen pixel wide.
    const QTransform& t = painter.worldTransform();
    // The square root of the determinant's magnitude is the linear scale of a uniform zoom; a 2x
    // zoom has determinant 4, giving scale 2.
    const double scale = std::sqrt(std::abs(t.determinant()));
    if (PenWidth(o) * scale < 1) {
        pen.setWidthF(0);
        pen.setCosmetic(true);
    }
    return pen;
}

void PaintText(QPainter& painter, const VectorObject& o) {
    if (o.text.isEmpty()) return;
    QFont font(o.fontName);
    font.setPixelSize(std::max(1, o.fontHeight));
    font.setBold(o.fontBold);
    // Hinting snaps glyphs to the font's own size and spoils them when the view scales them.
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    painter.setPen(o.penColor);
    int flags = Qt::AlignTop | Qt::TextDontClip;
    flags |= o.alignment == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    if (o.kind == ObjectKind::TextBox) flags |= Qt::TextWordWrap;
    const QRect r = o.Box();
    painter.drawText(QRectF(r.left(), r.top(), r.width(), r.height()), flags, o.text);
}

} // namespace

ObjectShape ShapeOf(const VectorObject& o) {
    ObjectShape shape;
    // Without an outline the shape still gets half a pixel of width, so an unoutlined object is
    // still found within half a pixel of its edge.
    shape.halfPen = HasOutline(o) ? PenWidth(o) / 2 : 0.5;
    // A line returns before solid is set, so only its stroke counts in the hit test.
    if (o.kind == ObjectKind::Line) {
        const QPointF centre(0.5, 0.5);
        shape.path.moveTo(QPointF(o.rect.topLeft()) + centre);
        shape.path.lineTo(QPointF(o.rect.bottomRight()) + centre);
        return shape;
    }
    const QRect r = o.Box();
    // The inset puts the centre line half a pen inside the box so the stroke stays within it; it
    // is capped at half the box so a narrow box collapses to its middle instead of turning inside
    // out. For example, width 4 with pen 10 gives halfPen 5 but insetX 2.
    const double insetX = std::min(shape.halfPen, r.width() / 2.0);
    const double insetY = std::min(shape.halfPen, r.height() / 2.0);
    const QRectF inner =
        QRectF(r.left(), r.top(), r.width(), r.height()).adjusted(insetX, insetY, -insetX, -insetY);
    if (o.kind == ObjectKind::Ellipse)
        shape.path.addEllipse(inner);
    else
        shape.path.addRect(inner);
    shape.solid = o.IsText() || HasFill(o);
    return shape;
}

void PaintObject(QPainter& painter, const VectorObject& o) {
    // transparency acts as an opacity (255 opaque), clamped to 0..255; at 0 nothing at all is
    // drawn.
    const double opacity = std::clamp(o.transparency, 0, 255) / 255.0;
    if (opacity <= 0) return;
    painter.save();
    const ObjectShape shape = ShapeOf(o);
    // Box highlight: only the box is translucent, the text over it stays opaque.
    painter.setOpacity(opacity);
    painter.setPen(HasOutline(o) ? OutlinePen(o, painter) : QPen(Qt::NoPen));
    painter.setBrush(HasFill(o) ? QBrush(o.brushColor) : QBrush(Qt::NoBrush));
    if (o.kind == ObjectKind::Line)
        painter.drawLine(shape.path.elementAt(0), shape.path.elementAt(1));
    else if (HasOutline(o) || HasFill(o))
        painter.drawPath(shape.path);
    if (o.IsText()) {
        if (o.boxHighlight) painter.setOpacity(1);
        PaintText(painter, o);
    }
    painter.restore();
}

double DistanceToShape(const ObjectShape& shape, const QTransform& imageToView, const QPointF& viewPoint) {
    const QPainterPath path = imageToView.map(shape.path);
    if (shape.solid && path.contains(viewPoint)) return 0;
    double best = std::numeric_limits<double>::infinity();
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        // A subpath of a single point measures to that point.
        if (polygon.size() == 1) best = std::min(best, SegmentDistance(viewPoint, polygon[0], polygon[0]));
        for (qsizetype i = 1; i < polygon.size(); ++i)
            best = std::min(best, SegmentDistance(viewPoint, polygon[i - 1], polygon[i]));
    }
    const double scale = std::sqrt(std::abs(imageToView.determinant()));
    // Subtracting the half pen in view pixels makes the edge of the drawn stroke distance 0;
    // points within the stroke clamp to 0.
    return std::max(0.0, best - shape.halfPen * scale);
}

} // namespace platform
