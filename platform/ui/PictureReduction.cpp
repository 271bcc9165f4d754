/*
 * Makes and keeps copies of a 24-bit picture halved by averaging 2 x 2 blocks. MakeReductions
 * allocates empty copies that HalveRows fills a band of rows at a time, and RedoReductions
 * refreshes only the rows a change reaches, level by level, each copy made from the one before it.
 * ReducedPicture builds missing copies on demand in a two-entry cache keyed by the picture's cache
 * key, and KeepReductions places copies made ahead into the same cache, so the two share that
 * static state.
 */
#include "platform/ui/PictureReduction.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <system_error>

namespace platform {

// Counts halvings while the halved height stays at least 256, stopping at four: height 2000 gives
// 1000 and 500, then 250 stops the loop, so 2; height 510 gives 255 at once, so 0.
int ReductionLevelsFor(int height) {
    int levels = 0;
    for (int h = (height + 1) / 2; h >= 256 && levels < 4; h = (h + 1) / 2)
        ++levels;
    return levels;
}

std::vector<QImage> MakeReductions(const QImage& picture, int levels) {
    std::vector<QImage> out;
    int w = picture.width(), h = picture.height();
    // A side already 1 pixel, or an allocation that fails (a null image), ends the loop, so the
    // result can hold fewer than `levels` copies.
    for (int n = 0; n < levels && w > 1 && h > 1; ++n) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        QImage level(w, h, QImage::Format_RGB888);
        if (level.isNull()) break;
        out.push_back(std::move(level));
    }
    return out;
}

void HalveRows(const uchar* source, qsizetype sourceStride, int sourceWidth, int sourceHeight, uchar* half,
               qsizetype halfStride, int first, int last) {
    // An odd width leaves one last column without a partner; it is handled after the pair loop.
    const int pairs = sourceWidth / 2;
    // Each output row: the two source rows summed first (a plain loop the vector unit takes whole), then
    // the column pairs of the sums.
    std::vector<std::uint16_t> sum(size_t(sourceWidth) * 3);
    for (int y = first; y < last; ++y) {
        const uchar* a = source + qsizetype(2 * y) * sourceStride;
        // On an odd height the last output row reads the last source row twice, so it averages
        // with itself: source height 5, y = 2 reads row 4 as both a and b.
        const uchar* b = source + qsizetype(std::min(2 * y + 1, sourceHeight - 1)) * sourceStride;
        std::uint16_t* s = sum.data();
        for (int i = 0; i < sourceWidth * 3; ++i)
            s[i] = std::uint16_t(a[i] + b[i]);
        uchar* out = half + qsizetype(y) * halfStride;
        for (int x = 0; x < pairs; ++x) {
            const std::uint16_t* p = s + 6 * x;
            // Adding 2 before the shift rounds the mean of four halves up: values 1, 2, 2, 2 sum
            // to 7, and (7 + 2) >> 2 gives 2.
            out[3 * x] = uchar((p[0] + p[3] + 2) >> 2);
            out[3 * x + 1] = uchar((p[1] + p[4] + 2) >> 2);
            out[3 * x + 2] = uchar((p[2] + p[5] + 2) >> 2);
        }
        // The lone last column holds two rows' sum, halved with rounding: rows 3 and 4 give (7 +
        // 1) >> 1 = 4.
        if (sourceWidth % 2)
            for (int k = 0; k < 3; ++k)
                out[pairs * 3 + k] = uchar((s[(sourceWidth - 1) * 3 + k] + 1) >> 1);
    }
}

QImage HalveRgb888(const QImage& source) {
    QImage half((source.width() + 1) / 2, (source.height() + 1) / 2, QImage::Format_RGB888);
    if (half.isNull()) return half;
    // The threads write through the raw rows: no QImage is touched by two threads.
    const uchar* from = source.constBits();
    uchar* bits = half.bits();
    const qsizetype fromStride = source.bytesPerLine(), stride = half.bytesPerLine();
    const int rows = half.height(), middle = rows / 2;
    const auto halve = [&](int first, int last) {
        HalveRows(from, fromStride, source.width(), source.height(), bits, stride, first, last);
    };
    std::future<void> top;
    // A second thread takes the top half only when the halved picture has at least 1 << 19 pixels,
    // for example 1024 by 512.
    if (qint64(half.width()) * rows >= (1 << 19)) {
        try {
            top = std::async(std::launch::async, halve, 0, middle);
        } catch (const std::system_error&) {
            // No thread to be had: this one does all the rows.
        }
    }
    // With no second thread `top` is invalid, so this call starts at row 0 and covers every row.
    halve(top.valid() ? middle : 0, rows);
    // Waits for the top half before the image is returned, and passes on any exception thrown
    // there.
    if (top.valid()) top.get();
    return half;
}

void HalvedRowsWithin(int first, int last, int height, int& halfFirst, int& halfLast) {
    // Rounding up drops a half row whose first source row lies before `first`: first = 3 gives 2,
    // the row from source rows 4 and 5.
    halfFirst = (std::max(first, 0) + 1) / 2;
    // The last row of an odd height is averaged with itself.
    halfLast = last >= height ? (height + 1) / 2 : std::max(last, 0) / 2;
    if (halfLast < halfFirst) halfLast = halfFirst;
}

void RedoReductions(const QImage& picture, std::vector<QImage>& levels, int first, int last) {
    const QImage* from = &picture;
    for (QImage& level : levels) {
        // Every row of the copy that averages a changed row.
        first = std::clamp(first, 0, from->height()) / 2;
        last = std::min((std::clamp(last, 0, from->height()) + 1) / 2, level.height());
        if (last <= first) return;
        HalveRows(from->constBits(), from->bytesPerLine(), from->width(), from->height(), level.bits(),
                  level.bytesPerLine(), first, last);
        from = &level;
    }
}

namespace {

struct Reductions {
    qint64 key = 0;
    std::vector<QImage> levels; // levels[n] is halved n + 1 times
};

// An entry counts as held only with copies; otherwise the two slots are taken in turn, emptied and
// given the new key, so at most two pictures keep copies.
Reductions& Slot(qint64 key) {
    static Reductions cache[2];
    static int next = 0;
    for (Reductions& r : cache)
        if (r.key == key && !r.levels.empty()) return r;
    Reductions& entry = cache[next];
    next = 1 - next;
    entry.key = key;
    entry.levels.clear();
    return entry;
}

} // namespace

const QImage& ReducedPicture(const QImage& picture, int halvings) {
    Reductions& entry = Slot(picture.cacheKey());
    // Only the missing levels are built, each from the last one held; a null halving (no memory)
    // stops the loop with fewer copies.
    while (int(entry.levels.size()) < halvings) {
        const QImage& from = entry.levels.empty() ? picture : entry.levels.back();
        entry.levels.push_back(HalveRgb888(from));
        if (entry.levels.back().isNull()) {
            entry.levels.pop_back();
            break;
        }
    }
    // A negative or zero `halvings`, or no copy built, returns the picture itself; otherwise the
    // deepest copy held up to the request.
    const size_t have = std::min(entry.levels.size(), size_t(std::max(halvings, 0)));
    return have == 0 ? picture : entry.levels[have - 1];
}

void KeepReductions(const QImage& picture, std::vector<QImage> levels) {
    if (picture.isNull() || levels.empty()) return;
    Reductions& entry = Slot(picture.cacheKey());
    // Handed copies replace the held ones only when there are more of them, so deeper copies
    // already made are not lost.
    if (entry.levels.size() < levels.size()) entry.levels = std::move(levels);
}

} // namespace platform
