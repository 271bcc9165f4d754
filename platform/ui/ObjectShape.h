#pragma once
// Geometry and painting of one vector object. The same shape drives the painting and the hit test, so what
// the user sees is what the pointer finds.
#include "platform/ui/VectorObject.h"

#include <QPainterPath>
#include <QTransform>

class QPainter;

namespace platform {

struct ObjectShape {
    QPainterPath path;    // centre line of the outline, image coordinates
    bool solid = false;   // the inside counts as the object (filled shapes and texts)
    double halfPen = 0.5; // half the outline width, image pixels
};

// A box covers the pixels of its rect (the outline is drawn inside it); a line runs between the centres of
// its two corner pixels.
ObjectShape ShapeOf(const VectorObject& object);

// Paints the object; the painter's transform maps image coordinates to the device.
void PaintObject(QPainter& painter, const VectorObject& object);

// Distance in view pixels from `viewPoint` to the object's shape (0 inside a solid shape or on its outline).
double DistanceToShape(const ObjectShape& shape, const QTransform& imageToView, const QPointF& viewPoint);

} // namespace platform
