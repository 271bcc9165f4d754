#pragma once
// Readers of the marking history the server keeps for a paper: the entries of an "AllTurnInfo" text and
// the records of a stored marks string (Tag). Plain text in, plain values out: the workstation and the
// commentary viewer draw what these give.
#include <QList>
#include <QString>

#include <functional>

// Stored coordinates beyond this are nonsense from the server; they are held to it so that no corner
// computation can overflow an int.
inline constexpr int kFarthestStoredCoordinate = 1 << 20;

// One entry of an AllTurnInfo text ("|" between entries, "&" between pieces).
struct TTurnEntry {
    // Exactly three pieces; an entry with any other count shows nothing and has no marks.
    bool Complete = false;
    QString First;
    QString Second;
    QString Tag;
};
QList<TTurnEntry> ReadTurnEntries(const QString& allTurnInfo);

// One record of a stored marks string ("!" between records, ";" between fields): type "0" (score) or "2"
// (other text) at Left, Top holding Text; type "1" (line), "3" (box) or "4" (ellipse) from Left, Top with
// size Width x Height. Coordinates are held to +-kFarthestStoredCoordinate.
struct TStoredMark {
    QString Type;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QString Text;
};

// The workstation's reading: texts have exactly 4 fields and shapes exactly 5; records of another type or
// field count are skipped. Calls `visit` for each record in order; a number field that is not a decimal
// integer throws std::runtime_error, after the records before it were visited.
void ReadWorkstationMarks(const QString& tag, const std::function<void(const TStoredMark&)>& visit);

// The commentary viewer's reading: texts need at least 4 fields and shapes at least 5 (more are ignored);
// other types are skipped. Calls `visit` for each record in order; a record with too few fields or a number
// field that is not a decimal integer throws std::runtime_error, after the records before it were visited.
void ReadViewerMarks(const QString& marks, const std::function<void(const TStoredMark&)>& visit);
