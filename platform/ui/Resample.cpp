#include "platform/ui/Resample.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>

namespace platform {

std::vector<BilinearTap> BilinearTaps(int count, double start, int limit, double scale, bool turned) {
    std::vector<BilinearTap> taps(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double s = (start + i + 0.5) / scale - 0.5;
        const double floor = std::floor(s);
        const int a = int(std::clamp(floor, 0.0, double(limit - 1)));
        const int b = int(std::clamp(floor + 1, 0.0, double(limit - 1)));
        const uint weight = uint(std::lround((s - floor) * 256));
        taps[size_t(i)] =
            turned ? BilinearTap{limit - 1 - a, limit - 1 - b, weight} : BilinearTap{a, b, weight};
    }
    return taps;
}

ColumnSpan SpanOfTaps(const std::vector<BilinearTap>& columns) {
    if (columns.empty()) return {};
    ColumnSpan span{columns.front().first, 0};
    for (const BilinearTap& c : columns) {
        span.first = std::min({span.first, c.first, c.second});
        span.end = std::max({span.end, c.first + 1, c.second + 1});
    }
    return span;
}

// The two rows are blended first, over the columns the taps reach (`blend` holds the 16-bit sums), then each
// pixel takes its two columns of the blend; the sums are the same integers as weighing columns first.
void ResampleRow(const uchar* top, const uchar* bottom, uint weight, const std::vector<BilinearTap>& columns,
                 ColumnSpan span, quint16* blend, quint32* line) {
    const uint wy = weight;
    // 255 * 256 fits 16 bits.
    for (int i = span.first * 3; i < span.end * 3; ++i)
        blend[i] = quint16(top[i] * (256 - wy) + bottom[i] * wy);
    const size_t width = columns.size();
    for (size_t x = 0; x < width; ++x) {
        const BilinearTap& c = columns[x];
        const quint16* a = blend + c.first * 3;
        const quint16* b = blend + c.second * 3;
        const uint wx = c.weight;
        const uint red = (a[0] * (256 - wx) + b[0] * wx + 32768) >> 16;
        const uint green = (a[1] * (256 - wx) + b[1] * wx + 32768) >> 16;
        const uint blue = (a[2] * (256 - wx) + b[2] * wx + 32768) >> 16;
        line[x] = 0xff000000u | (red << 16) | (green << 8) | blue;
    }
}

// Qt's own smooth drawing of a 24-bit picture costs several times this, and the fitted paper is painted at
// every scroll step.
void ResampleBilinear(const QImage& source, double scaleX, double scaleY, QPointF offset, QPoint origin,
                      bool turned, QImage& out) {
    const int sw = source.width(), sh = source.height();
    const std::vector<BilinearTap> columns =
        BilinearTaps(out.width(), origin.x() - offset.x(), sw, scaleX, turned);
    const std::vector<BilinearTap> rows =
        BilinearTaps(out.height(), origin.y() - offset.y(), sh, scaleY, turned);
    // Two threads write through the raw rows (the halves of the rows): no QImage is written by two threads.
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const int width = out.width(), height = out.height(), middle = height / 2;
    const ColumnSpan span = SpanOfTaps(columns);
    const auto sample = [&](int firstRow, int endRow) {
        std::vector<quint16> blend(size_t(std::max(span.end, 0)) * 3);
        for (int y = firstRow; y < endRow; ++y) {
            const BilinearTap& r = rows[size_t(y)];
            ResampleRow(source.constScanLine(r.first), source.constScanLine(r.second), r.weight, columns,
                        span, blend.data(), reinterpret_cast<quint32*>(outBits + y * outStride));
        }
    };
    std::future<void> upper;
    if (qint64(width) * height >= (1 << 18)) {
        try {
            upper = std::async(std::launch::async, sample, 0, middle);
        } catch (const std::system_error&) {
            // No thread to be had: this one does all the rows.
        }
    }
    sample(upper.valid() ? middle : 0, height);
    if (upper.valid()) upper.get();
}

} // namespace platform
