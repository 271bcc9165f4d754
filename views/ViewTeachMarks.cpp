/*
 * Turns a stored marks string into objects on an image view. DrawTurnMarks clears the view, reads
 * each record through ReadViewerMarks and, by the record's type, builds a text or a line, box or
 * ellipse. MarkLook gives every object one shared look; TextMark and ShapeMark then set the
 * geometry and text. Repaints stay off while the objects are replaced and come back through a
 * scope guard, even when a record throws.
 */
#include "views/ViewTeachMarks.h"

#include "platform/core/Gbk.h"
#include "platform/ui/ImageView.h"
#include "server/TurnRecords.h"

#include <QScopeGuard>

#include <algorithm>

namespace views {
namespace {

const QColor kMarkColour(255, 0, 0);

// Red, solid and thin, neither filled nor pickable.
platform::VectorObject MarkLook(platform::ImageView& view, platform::ObjectKind kind, const QRect& rect) {
    // Starting from the view's defaults keeps every field not set below at the view's own value.
    platform::VectorObject o = view.NewObjectDefaults();
    o.kind = kind;
    o.rect = rect;
    o.penColor = kMarkColour;
    o.penStyle = platform::PenStyle::Solid;
    o.penWidth = 1;
    o.brushStyle = platform::BrushStyle::None;
    o.transparency = 255;
    o.boxHighlight = false;
    o.editable = false;
    o.style = platform::StyleVisible;
    return o;
}

platform::VectorObject TextMark(platform::ImageView& view, const TStoredMark& mark) {
    // The width is kTurnMarkHeight per GBK byte, computed in 64 bits and capped at
    // kFarthestStoredCoordinate so a long text cannot overflow int; a 2-byte text gives 72.
    const int width = static_cast<int>(std::min<qint64>(
        qint64(kTurnMarkHeight) * platform::GbkLength(mark.Text), kFarthestStoredCoordinate));
    platform::VectorObject o =
        MarkLook(view, platform::ObjectKind::Text, QRect(mark.Left, mark.Top, width, kTurnMarkHeight));
    o.text = mark.Text;
    o.fontHeight = kTurnMarkHeight;
    o.alignment = platform::TextAlign::Center;
    o.penStyle = platform::PenStyle::None; // no border round the text
    return o;
}

platform::VectorObject ShapeMark(platform::ImageView& view, platform::ObjectKind kind,
                                 const TStoredMark& mark) {
    // The record keeps no direction: the shape runs from the first corner to first + size - 1.
    return MarkLook(view, kind, QRect(mark.Left, mark.Top, mark.Width, mark.Height));
}

} // namespace

void DrawTurnMarks(platform::ImageView& view, const QString& marks) {
    if (view.ImageHeight() < 1) return;
    view.setUpdatesEnabled(false);
    // Enabling again leaves the view suspended while its window still is.
    const auto resume = qScopeGuard([&view] { view.setUpdatesEnabled(true); });
    // Old objects go before any record is read, so a throwing record leaves none of them behind.
    view.RemoveAllObjects();
    ReadViewerMarks(marks, [&view](const TStoredMark& mark) {
        const QString& type = mark.Type;
        if (type == QLatin1String("0") || type == QLatin1String("2"))
            view.AddObject(TextMark(view, mark));
        else if (type == QLatin1String("1"))
            view.AddObject(ShapeMark(view, platform::ObjectKind::Line, mark));
        else if (type == QLatin1String("3"))
            view.AddObject(ShapeMark(view, platform::ObjectKind::Box, mark));
        else if (type == QLatin1String("4"))
            view.AddObject(ShapeMark(view, platform::ObjectKind::Ellipse, mark));
    });
}

} // namespace views
