#pragma once
// The first paint of a picture that is still being made, done ahead of it: the view rows a zoomed-out view
// will show are resampled from the copy it samples (the picture or one of its halved copies) as that copy's
// rows are finished, on the threads that finish them. Those threads mostly wait for the network, so when
// the last rows arrive the picture's first paint only has to draw what is ready.
#include "platform/ui/Resample.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class PaintAhead {
public:
    // How the view samples the picture: from its copy halved `halvings` times (the picture itself for 0),
    // of `sourceSize`, drawn at scaleX by scaleY with its top-left corner at view point `offset`.
    struct Sampling {
        int halvings = 0;
        QSize sourceSize;
        double scaleX = 1, scaleY = 1;
        QPointF offset;
        friend bool operator==(const Sampling&, const Sampling&) = default;
    };
    // `covered`: the view pixels the picture covers. `reuse` lends its buffer when it has the right size.
    PaintAhead(const Sampling& sampling, const QRect& covered, QImage reuse = QImage());
    PaintAhead(const PaintAhead&) = delete;
    PaintAhead& operator=(const PaintAhead&) = delete;

    const Sampling& GetSampling() const { return m_sampling; }
    QRect Covered() const { return m_covered; }
    // The covered view pixels (32-bit RGB), whole once Complete() has run.
    const QImage& Pixels() const { return m_pixels; }
    QImage TakePixels() { return std::exchange(m_pixels, QImage()); }
    bool IsComplete() const { return m_complete; }
    // The copy the plan samples among a picture and its halved copies (levels[n] halved n + 1 times), or
    // null when that copy is missing or not of the size the plan was made for (its rows would not fit).
    const QImage* SourceAmong(const QImage& picture, const std::vector<QImage>& levels) const;

    // Rows first .. last - 1 of the source (24 bits a pixel at `bits`, `stride` bytes a row) are final:
    // makes every view row that samples only final rows and is not made yet. Any thread; the rows one
    // caller reports are not written by another while it runs.
    void SourceRowsDone(const uchar* bits, qsizetype stride, int first, int last);
    // The whole source is final: makes the rows still missing.
    void Complete(const uchar* bits, qsizetype stride);
    // Rows first .. last - 1 of the picture changed after it was complete, and its halved copies `levels`
    // were made anew over them: makes the view rows they reach anew.
    void RedoPictureRows(const QImage& picture, const std::vector<QImage>& levels, int first, int last);

private:
    // Rows first .. last - 1 of the complete source changed: makes the view rows that sample them anew.
    void Redo(const uchar* bits, qsizetype stride, int first, int last);
    void MakeRows(const uchar* bits, qsizetype stride, const std::vector<int>& rows);

    Sampling m_sampling;
    QRect m_covered;
    QImage m_pixels;
    uchar* m_bits = nullptr; // written through raw rows, so threads never share the QImage
    qsizetype m_stride = 0;
    std::vector<BilinearTap> m_rows, m_columns;
    ColumnSpan m_span;
    std::mutex m_mutex;
    std::vector<char> m_sourceReady, m_made;
    bool m_stale = false;
    bool m_complete = false;
};

} // namespace platform
