#pragma once
// Layout rules of the scoring panel ("打分区"), apart from the widgets: the common-score buttons, the
// knowledge-point table, the keyboard rows stacked from the bottom, and the captions of the mode toggle.
#include <QColor>
#include <QString>
#include <QStringList>

namespace marking {

inline const QColor kScoreCellColour(235, 242, 255);   // a common-score cell
inline const QColor kChosenScoreCellColour(0, 0, 255); // the cell of the armed score

inline constexpr int kKeyboardMode = 0;
inline constexpr int kMouseMode = 1;

// Height of a score edit (the rows are this plus 2 apart) and of a knowledge-point table row.
inline constexpr int kScoreEditHeight = 20;
inline constexpr int kScoreEditWidth = 40;
inline constexpr int kPointRowHeight = 20;
// Room the dock panel needs besides its groups and the total (title bar and borders).
inline constexpr int kPanelAllowance = 30;

// The common scores of a MarkConfig text ("|0|1|2.5|"), empty pieces dropped.
QStringList CommonScores(const QString& markConfig);

struct GridShape {
    int rows = 0;
    int columns = 0;
    int columnWidth = 0;
    int rowHeight = 0;
    int height = 0; // of the whole grid
};
// Four square cells to a row, as wide as a quarter of the grid allows.
GridShape CommonScoreGridShape(int scores, int gridWidth);
// Title row, head row and one row per knowledge point, three columns.
GridShape PointTableShape(int points, int gridWidth);

// Top of the edit of knowledge point i (of n) in a group `groupHeight` high: the rows are stacked from the
// bottom up. Its label sits 2 pixels lower.
int ScoreEditTop(int groupHeight, int editHeight, int n, int i);
// Height of the keyboard group for n knowledge points.
int KeyboardGroupHeight(int n);

// Caption of the mode toggle once `mode` is on: it names the mode the next F11 switches to.
QString ModeToggleCaption(int mode);

} // namespace marking
