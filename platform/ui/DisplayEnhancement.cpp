/*
 * Implements the display-only tone change. MeasureStretchLevels builds a luminance histogram of
 * the picture, and MakeToneTable turns the settings and those levels into one 256-entry table.
 * ApplyToneTable maps every byte of an RGB888 copy through that table, splitting large pictures
 * between two threads. EnhancedPicture chains the three steps and keeps its results in a static
 * two-slot cache keyed by the picture's cacheKey and the setting. That cache is the only shared
 * state and has no locking.
 */
#include "platform/ui/DisplayEnhancement.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>

namespace platform {
namespace {

// Pixels measured at most for the stretch levels; a larger picture is measured on every few rows.
constexpr qint64 kMeasuredPixels = 1'000'000;
// Pictures from this many pixels on are passed through the table on two threads.
constexpr qint64 kTwoThreadPixels = 1 << 19;

QImage ToRgb888(const QImage& image) {
    return image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
}

void MapRows(const QImage& source, uchar* bits, qsizetype stride, const ToneTable& table, int first,
             int last) {
    // Each of the three bytes per pixel goes through the same table, so red, green and blue change
    // alike.
    const qsizetype bytes = qsizetype(source.width()) * 3;
    for (int y = first; y < last; ++y) {
        const uchar* in = source.constScanLine(y);
        // Rows are addressed through the output's stride, because scan lines may be padded past
        // width * 3 bytes.
        uchar* out = bits + y * stride;
        for (qsizetype i = 0; i < bytes; ++i)
            out[i] = table[in[i]];
    }
}

} // namespace

StretchLevels MeasureStretchLevels(const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage rgb = ToRgb888(picture);
    const int width = rgb.width(), height = rgb.height();
    // The step is the pixel count divided by a million, rounded up. A 4000 x 3000 picture gives
    // step 12, so 250 rows of 4000 pixels, one million in all, are measured.
    const int step =
        int(std::max<qint64>(1, (qint64(width) * height + kMeasuredPixels - 1) / kMeasuredPixels));
    std::array<qint64, 256> counts{};
    qint64 total = 0;
    for (int y = 0; y < height; y += step) {
        const uchar* p = rgb.constScanLine(y);
        for (int x = 0; x < width; ++x, p += 3)
            ++counts[size_t((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8)];
        total += width;
    }
    // For one million measured pixels, clip is 1000. low becomes the first level where more than
    // 1000 pixels have been seen from the dark end.
    const qint64 clip = qint64(std::floor(double(total) * kStretchClip));
    StretchLevels levels;
    qint64 seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += counts[size_t(v)];
        if (seen > clip) {
            levels.low = v;
            break;
        }
    }
    seen = 0;
    // The same count runs from the light end for high. Should neither loop break, the defaults 0
    // and 255 stay.
    for (int v = 255; v >= 0; --v) {
        seen += counts[size_t(v)];
        if (seen > clip) {
            levels.high = v;
            break;
        }
    }
    // An empty StretchLevels is {0, 255}, which MakeToneTable treats as no stretch at all.
    if (levels.high - levels.low < kMinStretchRange) return {};
    return levels;
}

ToneTable MakeToneTable(const DisplayEnhancement& enhancement, StretchLevels levels) {
    ToneTable table{};
    for (int v = 0; v < 256; ++v) {
        double x = v;
        if (enhancement.stretch && levels.high > levels.low)
            x = std::clamp((x - levels.low) * 255.0 / (levels.high - levels.low), 0.0, 255.0);
        // Continuing the example, 127.5 darkens to 255 * 0.5 * 0.5 = 63.75. That rounds to 64, and
        // inversion then gives 191.
        if (enhancement.darken) x = 255.0 * (x / 255.0) * (x / 255.0);
        long level = std::lround(x);
        if (enhancement.invert) level = 255 - level;
        table[size_t(v)] = uchar(std::clamp(level, 0L, 255L));
    }
    return table;
}

QImage ApplyToneTable(const QImage& picture, const ToneTable& table) {
    if (picture.isNull()) return {};
    const QImage source = ToRgb888(picture);
    QImage out(source.size(), QImage::Format_RGB888);
    // A failed allocation returns the null image, which EnhancedPicture answers by showing the
    // picture unchanged.
    if (out.isNull()) return out;
    // The threads write through the raw rows: no QImage is touched by two threads.
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int rows = out.height(), middle = rows / 2;
    std::future<void> top;
    // The threshold is 1 << 19 = 524288 pixels. Smaller pictures stay on the calling thread only.
    if (qint64(out.width()) * rows >= kTwoThreadPixels) {
        try {
            // The other thread maps the top half, rows 0 to middle, while this thread does the
            // rest.
            top = std::async(std::launch::async, [&] { MapRows(source, bits, stride, table, 0, middle); });
        } catch (const std::system_error&) {
            // No thread to be had: this one does all the rows.
        }
    }
    MapRows(source, bits, stride, table, top.valid() ? middle : 0, rows);
    // get() waits for the top half before out is returned, and passes on any exception thrown in
    // that thread.
    if (top.valid()) top.get();
    return out;
}

const QImage& EnhancedPicture(const QImage& picture, const DisplayEnhancement& enhancement) {
    if (enhancement.IsNone() || picture.isNull()) return picture;
    struct Entry {
        qint64 key = 0;
        DisplayEnhancement enhancement;
        QImage shown;
    };
    // The cache is static and unlocked, which is why only the user-interface thread may call this.
    static Entry cache[2];
    static int next = 0;
    for (Entry& e : cache)
        if (!e.shown.isNull() && e.key == picture.cacheKey() && e.enhancement == enhancement) return e.shown;
    Entry& entry = cache[next];
    // Misses fill the two slots in turn. A returned copy is refilled with other content at the
    // second miss after it was made.
    next = 1 - next;
    entry.key = picture.cacheKey();
    entry.enhancement = enhancement;
    const StretchLevels levels = enhancement.stretch ? MeasureStretchLevels(picture) : StretchLevels{};
    entry.shown = ApplyToneTable(picture, MakeToneTable(enhancement, levels));
    // Without memory for the copy the picture is shown as it is.
    return entry.shown.isNull() ? picture : entry.shown;
}

} // namespace platform
