/*
 * Turns the server's packed marking history into plain values. ReadTurnEntries splits an
 * AllTurnInfo text on "|" and each entry on "&". It keeps one result per entry and marks only
 * three-piece entries complete. Both marks readers split records on "!" and fields on ";", take
 * types "0" and "2" as text and "1", "3", "4" as shapes, and clamp each coordinate through
 * Coordinate. They hand each record to `visit` as soon as it is read. They differ in field counts:
 * the workstation reader skips a record whose count is not exact, while the viewer reader throws
 * through ViewerField when fields are missing.
 */
#include "server/TurnRecords.h"

#include "server/TextRules.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <string>

QList<TTurnEntry> ReadTurnEntries(const QString& allTurnInfo) {
    const QStringList entries = SplitList(allTurnInfo, QStringLiteral("|"));
    // Sized to the entry count, so index j matches entry j. Incomplete entries keep the default
    // values: Complete false and empty strings. Example: "x&y&z|p&q" gives entry 0 complete and
    // entry 1 not.
    QList<TTurnEntry> out(entries.size());
    for (qsizetype j = 0; j < entries.size(); ++j) {
        const QStringList pieces = SplitList(entries[j], QStringLiteral("&"));
        if (pieces.size() == 3) out[j] = TTurnEntry{true, pieces[0], pieces[1], pieces[2]};
    }
    return out;
}

namespace {

int Coordinate(const QString& text) {
    // ReadInteger throws before any clamping. A readable value is held to ±1048576, so "5000000"
    // becomes 1048576.
    return std::clamp(ReadInteger(text), -kFarthestStoredCoordinate, kFarthestStoredCoordinate);
}

bool IsText(const QString& type) {
    return type == QLatin1String("0") || type == QLatin1String("2");
}

bool IsShape(const QString& type) {
    return type == QLatin1String("1") || type == QLatin1String("3") || type == QLatin1String("4");
}

// The viewer's field access: a missing field is an error naming the record.
const QString& ViewerField(const QStringList& fields, int index) {
    // The message joins the fields left after SplitList dropped empty ones, so it may not match
    // the stored text character for character.
    if (index >= fields.size())
        throw std::runtime_error("marks record '" + fields.join(QLatin1Char(';')).toStdString() +
                                 "' has no field " + std::to_string(index));
    return fields[index];
}

} // namespace

void ReadWorkstationMarks(const QString& tag, const std::function<void(const TStoredMark&)>& visit) {
    for (const QString& record : SplitList(tag, QStringLiteral("!"))) {
        const QStringList f = SplitList(record, QStringLiteral(";"));
        // A record such as ";" survives the "!" split but yields no fields; this guard keeps
        // f.first() valid.
        if (f.isEmpty()) continue;
        TStoredMark mark;
        mark.Type = f.first();
        // Counts must be exact here: "0;10;20;ok" is visited, while "0;10;20" and "0;10;20;ok;x"
        // are skipped.
        if (f.size() == 4 && IsText(mark.Type)) {
            mark.Left = Coordinate(f[1]);
            mark.Top = Coordinate(f[2]);
            mark.Text = f[3];
        } else if (f.size() == 5 && IsShape(mark.Type)) {
            mark.Left = Coordinate(f[1]);
            mark.Top = Coordinate(f[2]);
            mark.Width = Coordinate(f[3]);
            mark.Height = Coordinate(f[4]);
        } else {
            continue;
        }
        visit(mark);
    }
}

void ReadViewerMarks(const QString& marks, const std::function<void(const TStoredMark&)>& visit) {
    for (const QString& record : SplitList(marks, QStringLiteral("!"))) {
        const QStringList f = SplitList(record, QStringLiteral(";"));
        TStoredMark mark;
        // value(0) gives an empty string for a record without fields, which then falls to the skip
        // branch.
        mark.Type = f.value(0);
        if (IsText(mark.Type)) {
            // Unlike the workstation reader, "0;10;20" throws here, and any fields beyond the
            // needed ones are ignored.
            mark.Left = Coordinate(ViewerField(f, 1));
            mark.Top = Coordinate(ViewerField(f, 2));
            mark.Text = ViewerField(f, 3);
        } else if (IsShape(mark.Type)) {
            mark.Left = Coordinate(ViewerField(f, 1));
            mark.Top = Coordinate(ViewerField(f, 2));
            mark.Width = Coordinate(ViewerField(f, 3));
            mark.Height = Coordinate(ViewerField(f, 4));
        } else {
            continue;
        }
        visit(mark);
    }
}
