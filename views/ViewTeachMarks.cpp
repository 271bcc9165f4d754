#include "views/ViewTeachMarks.h"

#include "platform/core/Gbk.h"
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"

#include <QScopeGuard>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace views {
namespace {

// Stored coordinates beyond this are nonsense from the server; holding them to it keeps every corner
// computation within an int.
constexpr int kFarthestCoordinate = 1 << 20;
const QColor kMarkColour(255, 0, 0);

const QString& FieldText(const QStringList& fields, int index) {
    if (index >= fields.size())
        throw std::runtime_error("marks record '" + fields.join(QLatin1Char(';')).toStdString() +
                                 "' has no field " + std::to_string(index));
    return fields[index];
}

int FieldNumber(const QStringList& fields, int index) {
    return std::clamp(ReadInteger(FieldText(fields, index)), -kFarthestCoordinate, kFarthestCoordinate);
}

// Red, solid and thin, neither filled nor pickable.
platform::VectorObject MarkLook(platform::ImageView& view, platform::ObjectKind kind, const QRect& rect) {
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

platform::VectorObject TextMark(platform::ImageView& view, const QStringList& f) {
    const int left = FieldNumber(f, 1), top = FieldNumber(f, 2);
    const QString& text = FieldText(f, 3);
    const int width = static_cast<int>(
        std::min<qint64>(qint64(kTurnMarkHeight) * platform::GbkLength(text), kFarthestCoordinate));
    platform::VectorObject o =
        MarkLook(view, platform::ObjectKind::Text, QRect(left, top, width, kTurnMarkHeight));
    o.text = text;
    o.fontHeight = kTurnMarkHeight;
    o.alignment = platform::TextAlign::Center;
    o.penStyle = platform::PenStyle::None; // no border round the text
    return o;
}

platform::VectorObject ShapeMark(platform::ImageView& view, platform::ObjectKind kind, const QStringList& f) {
    // The record keeps no direction: the shape runs from the first corner to first + size - 1.
    return MarkLook(view, kind,
                    QRect(FieldNumber(f, 1), FieldNumber(f, 2), FieldNumber(f, 3), FieldNumber(f, 4)));
}

} // namespace

void DrawTurnMarks(platform::ImageView& view, const QString& marks) {
    if (view.ImageHeight() < 1) return;
    view.setUpdatesEnabled(false);
    // Enabling again leaves the view suspended while its window still is.
    const auto resume = qScopeGuard([&view] { view.setUpdatesEnabled(true); });
    view.RemoveAllObjects();
    for (const QString& record : SplitList(marks, QStringLiteral("!"))) {
        const QStringList f = SplitList(record, QStringLiteral(";"));
        const QString type = f.value(0);
        if (type == QLatin1String("0") || type == QLatin1String("2"))
            view.AddObject(TextMark(view, f));
        else if (type == QLatin1String("1"))
            view.AddObject(ShapeMark(view, platform::ObjectKind::Line, f));
        else if (type == QLatin1String("3"))
            view.AddObject(ShapeMark(view, platform::ObjectKind::Box, f));
        else if (type == QLatin1String("4"))
            view.AddObject(ShapeMark(view, platform::ObjectKind::Ellipse, f));
    }
}

} // namespace views
