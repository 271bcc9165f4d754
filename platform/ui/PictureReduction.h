#pragma once
// Copies of a 24-bit picture halved by averaging, for painting it below half size: bilinear sampling there
// passes over whole rows and columns, so a fitted scan would lose thin strokes and frame lines.
#include <QImage>

#include <vector>

namespace platform {

// The copies a picture of `height` rows gets made ahead of painting (halved once, twice, ... while the
// copy keeps at least 256 rows, at most four): what a fitted view and a thumbnail of a page sample.
int ReductionLevelsFor(int height);

// Empty copies for `picture` halved 1 .. levels times (each (w + 1) / 2 by (h + 1) / 2 of the one before),
// to be filled with HalveRows.
std::vector<QImage> MakeReductions(const QImage& picture, int levels);

// Rows first .. last - 1 of `half` from `source` (24 bits each, raw rows so threads may share them): each
// pixel the rounded mean of a 2 x 2 block, the last column or row of an odd size standing in for its missing
// neighbour.
void HalveRows(const uchar* source, qsizetype sourceStride, int sourceWidth, int sourceHeight, uchar* half,
               qsizetype halfStride, int first, int last);

// Halves a 24-bit picture by averaging; a big one on two cores.
QImage HalveRgb888(const QImage& source);

// The rows of the copy halved once that rows first .. last - 1 of a picture `height` rows high fully
// determine (every source row they average lies in the range).
void HalvedRowsWithin(int first, int last, int height, int& halfFirst, int& halfLast);

// Makes rows first .. last - 1 of `picture` anew in each of its copies `levels` (after the picture was
// painted on there).
void RedoReductions(const QImage& picture, std::vector<QImage>& levels, int first, int last);

// The copy of `picture` halved `halvings` times (or as often as memory allowed; the picture itself for 0).
// The copies of the last two pictures are kept, so views showing the same picture share them; a changed
// picture has a new cache key and gets new ones. Painting threads only (the user-interface thread).
const QImage& ReducedPicture(const QImage& picture, int halvings);

// Hands over copies made ahead (levels[n] halved n + 1 times, exactly as ReducedPicture would make them)
// for `picture` as it stands now, so its first paint below half size finds them ready.
void KeepReductions(const QImage& picture, std::vector<QImage> levels);

} // namespace platform
