#pragma once
// Bilinear resampling of a 24-bit picture into 32-bit view pixels: how the image view paints a zoomed
// picture, also ahead of its paint while the picture is still being made.
#include <QImage>
#include <QPoint>
#include <QPointF>

#include <vector>

namespace platform {

// One tap of bilinear sampling: the pixel columns (rows) of the two neighbours and the weight of the second.
struct BilinearTap {
    int first, second;
    uint weight; // 0..256
};

// The taps of `count` view pixels from view coordinate `start` on, measured from the shown picture's edge,
// over a source of `limit` pixels drawn `scale` times its size. Pixel centres map onto pixel centres and
// the edge pixels repeat outwards; turned, shown pixel c is the source's pixel limit - 1 - c.
std::vector<BilinearTap> BilinearTaps(int count, double start, int limit, double scale, bool turned);

// The source columns a set of column taps reaches: first .. end - 1.
struct ColumnSpan {
    int first = 0, end = 0;
};
ColumnSpan SpanOfTaps(const std::vector<BilinearTap>& columns);

// One view row from source rows `top` and `bottom` (24 bits a pixel) weighed by `weight`, into `line`
// (32-bit RGB, one pixel per column tap). `blend` holds 3 * span.end values.
void ResampleRow(const uchar* top, const uchar* bottom, uint weight, const std::vector<BilinearTap>& columns,
                 ColumnSpan span, quint16* blend, quint32* line);

// Bilinear resampling of a 24-bit picture into `out` (32-bit RGB): out's pixel (x, y) shows view pixel
// `origin` + (x, y) of a picture drawn at scaleX by scaleY with its top-left corner at view point `offset`,
// turned by 180 degrees when `turned` is set. The weights are 8-bit fixed point. A large area is shared
// with a second thread.
void ResampleBilinear(const QImage& source, double scaleX, double scaleY, QPointF offset, QPoint origin,
                      bool turned, QImage& out);

} // namespace platform
