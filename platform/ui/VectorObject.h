#pragma once
// One vector object carried by an ImageView: a line, box, ellipse or text drawn over the picture.
// All geometry is in image pixels, so objects stay put whatever the zoom.
#include <QColor>
#include <QRect>
#include <QString>

#include <algorithm>

namespace platform {

enum class ObjectKind { Line, Box, Ellipse, Text, TextBox };
enum class PenStyle { Solid, None };
enum class BrushStyle { Solid, None };
enum class TextAlign { Left, Center };

// Style flags of an object (combine with |).
enum ObjectStyle : int {
    StyleSelectable = 1, // the user can pick it in select-objects mode
    StyleVisible = 2,    // painted, flattened and found by the hit test
    StyleMovable = 4,    // a picked object can be dragged
};

struct VectorObject {
    ObjectKind kind = ObjectKind::Text;
    // First corner and size; the second corner is first + size - 1 (QRect's own rule: right() = left + width
    // - 1). A line runs from topLeft() to bottomRight(), so its width or height may be negative.
    QRect rect{0, 0, 1, 1};
    QString text;
    QColor penColor = Qt::white; // also the colour of a text
    PenStyle penStyle = PenStyle::Solid;
    int penWidth = 1; // image pixels
    QColor brushColor = Qt::white;
    BrushStyle brushStyle = BrushStyle::None;
    int transparency = 255; // 0 invisible .. 255 opaque
    // With box highlight only the box (fill and outline) takes the transparency and the text stays opaque,
    // so a text reads clearly over a translucent patch; without it the whole object takes the transparency.
    bool boxHighlight = false;
    QString fontName = QStringLiteral("Arial");
    int fontHeight = 12; // image pixels
    bool fontBold = false;
    TextAlign alignment = TextAlign::Left;
    bool editable = true; // a text can be edited in place (double click in select-objects mode)
    int style = StyleSelectable | StyleVisible | StyleMovable;
    QString name;

    // The pixels from the first to the second corner, whichever way round they lie.
    QRect Box() const {
        return QRect(QPoint(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom())),
                     QPoint(std::max(rect.left(), rect.right()), std::max(rect.top(), rect.bottom())));
    }
    bool IsText() const { return kind == ObjectKind::Text || kind == ObjectKind::TextBox; }
    bool IsVisible() const { return (style & StyleVisible) != 0; }
    bool IsSelectable() const { return (style & StyleSelectable) != 0; }
    bool IsMovable() const { return (style & StyleMovable) != 0; }
};

} // namespace platform
