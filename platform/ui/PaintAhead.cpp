/*
 * Builds a scaled RGB32 picture of the covered rectangle row by row as rows of an RGB888 source
 * become ready. The constructor works out one bilinear tap per view column and per view row.
 * SourceRowsDone marks source rows ready and makes each view row once both of its source rows are
 * in. Complete makes whatever is left, and Redo and RedoPictureRows remake rows after parts of the
 * source change. A mutex guards the ready and made flags, while the resampling itself runs outside
 * it.
 */
#include "platform/ui/PaintAhead.h"

#include <algorithm>

namespace platform {

PaintAhead::PaintAhead(const Sampling& sampling, const QRect& covered, QImage reuse)
    : m_sampling(sampling), m_covered(covered) {
    // The reused image is taken only if it matches exactly and shares its buffer with no other
    // QImage, so writing into it cannot change another picture.
    if (reuse.size() == covered.size() && reuse.format() == QImage::Format_RGB32 && reuse.isDetached())
        m_pixels = std::move(reuse);
    else if (!covered.isEmpty())
        m_pixels = QImage(covered.size(), QImage::Format_RGB32);
    if (m_pixels.isNull()) {
        m_covered = QRect(); // out of memory: nothing to make, nothing will match
        m_complete = true;
        return;
    }
    m_bits = m_pixels.bits();
    m_stride = m_pixels.bytesPerLine();
    const QSize source = sampling.sourceSize;
    m_columns = BilinearTaps(covered.width(), covered.left() - sampling.offset.x(), source.width(),
                             sampling.scaleX, false);
    m_rows = BilinearTaps(covered.height(), covered.top() - sampling.offset.y(), source.height(),
                          sampling.scaleY, false);
    m_span = SpanOfTaps(m_columns);
    // One ready flag per source row (a negative height gives none) and one made flag per view row.
    m_sourceReady.assign(size_t(std::max(source.height(), 0)), char(0));
    m_made.assign(m_rows.size(), char(0));
}

void PaintAhead::MakeRows(const uchar* bits, qsizetype stride, const std::vector<int>& rows) {
    if (rows.empty()) return;
    // Scratch for ResampleRow, 3 × m_span.end entries, reused for every row of this call.
    std::vector<quint16> blend(size_t(std::max(m_span.end, 0)) * 3);
    for (int y : rows) {
        const BilinearTap& r = m_rows[size_t(y)];
        ResampleRow(bits + r.first * stride, bits + r.second * stride, r.weight, m_columns, m_span,
                    blend.data(), reinterpret_cast<quint32*>(m_bits + y * m_stride));
    }
}

void PaintAhead::SourceRowsDone(const uchar* bits, qsizetype stride, int first, int last) {
    if (!m_bits) return;
    // Clip the finished range to the source's rows; an empty or out-of-range call does nothing.
    first = std::max(first, 0);
    last = std::min(last, int(m_sourceReady.size()));
    if (last <= first) return;
    std::vector<int> todo;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Rows finished a second time (a page that broke off is made white): what was made from them is
        // stale, and Complete() makes everything anew.
        if (std::any_of(m_sourceReady.begin() + first, m_sourceReady.begin() + last,
                        [](char c) { return c; }))
            m_stale = true;
        std::fill(m_sourceReady.begin() + first, m_sourceReady.begin() + last, char(1));
        if (m_stale) return;
        for (size_t y = 0; y < m_rows.size(); ++y) {
            const BilinearTap& r = m_rows[y];
            if (m_made[y] || !m_sourceReady[size_t(r.first)] || !m_sourceReady[size_t(r.second)]) continue;
            // Each view row is made once, by the call that finished the later of its two source rows.
            m_made[y] = 1;
            todo.push_back(int(y));
        }
    }
    // Resampling runs after the lock is released; the made flags set under it keep two calls from
    // making the same row.
    MakeRows(bits, stride, todo);
}

void PaintAhead::Complete(const uchar* bits, qsizetype stride) {
    if (!m_bits) return;
    std::vector<int> todo;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Every source row counts as ready here; if m_stale is set every view row is remade,
        // otherwise only those not yet made.
        std::fill(m_sourceReady.begin(), m_sourceReady.end(), char(1));
        for (size_t y = 0; y < m_rows.size(); ++y)
            if (!m_made[y] || m_stale) {
                m_made[y] = 1;
                todo.push_back(int(y));
            }
    }
    MakeRows(bits, stride, todo);
    m_complete = true;
}

void PaintAhead::Redo(const uchar* bits, qsizetype stride, int first, int last) {
    if (!m_bits || last <= first) return;
    std::vector<int> todo;
    for (size_t y = 0; y < m_rows.size(); ++y) {
        const BilinearTap& r = m_rows[y];
        // A view row is redone if either of its source rows lies in first .. last - 1. For
        // example, taps 9 and 10 with first 10 and last 12 give high 10 >= 10 and low 9 < 12, so
        // the row is redone.
        const int low = std::min(r.first, r.second), high = std::max(r.first, r.second);
        if (high >= first && low < last) todo.push_back(int(y));
    }
    MakeRows(bits, stride, todo);
}

const QImage* PaintAhead::SourceAmong(const QImage& picture, const std::vector<QImage>& levels) const {
    const int h = m_sampling.halvings;
    // halvings picks the source: 0 is the picture itself and h > 0 is levels[h - 1]; an
    // out-of-range h, or a wrong size or format, gives null and nothing is redone.
    if (h < 0 || h > int(levels.size())) return nullptr;
    const QImage& source = h == 0 ? picture : levels[size_t(h - 1)];
    if (source.size() != m_sampling.sourceSize || source.format() != QImage::Format_RGB888) return nullptr;
    return &source;
}

void PaintAhead::RedoPictureRows(const QImage& picture, const std::vector<QImage>& levels, int first,
                                 int last) {
    const QImage* source = SourceAmong(picture, levels);
    if (!source) return;
    // A halved row averages two rows of the copy above it, so a change reaches a row further each level.
    const int h = m_sampling.halvings;
    // Picture rows map to rows of level h by shifting right h times, widened by one row above and
    // two below. For example, h 2 with rows 10..20 gives 10 >> 2 = 2, minus 1 is 1, and 20 >> 2 =
    // 5, plus 2 is 7, so Redo covers level rows 1..6.
    const int from = (std::max(first, 0) >> h) - 1;
    const int to = (std::max(last, 0) >> h) + 2;
    Redo(source->constBits(), source->bytesPerLine(), from, to);
}

} // namespace platform
