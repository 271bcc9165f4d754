// Stacking the cuts of a paper into one picture: the layout of the pieces, their decoding on two cores,
// and the knowledge points' boxes laid over them.
#include "marking/PaperDisplay.h"

#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegDecodeArea.h"
#include "platform/ui/JpegFeed.h"
#include "platform/ui/PaintAhead.h"
#include "platform/ui/PictureReduction.h"

#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <system_error>
#include <vector>

namespace marking {
namespace {

// Largest side of a stacked picture (the image view refuses larger ones too).
constexpr qint64 kMaxPictureSide = 1 << 20;

bool PictureSizeAllowed(qint64 width, qint64 height) {
    return width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= platform::kMaxDecodedPixels;
}

void FillWhite(uchar* line, int fromX, int toX) {
    if (toX > fromX) std::memset(line + qsizetype(fromX) * 3, 0xff, size_t(toX - fromX) * 3);
}

// Lays `colour` over the pixels of `box` (clipped to the picture) at opacity alpha / 255:
// p + (c - p) * a / 255, rounded.
void BlendBox(QImage& picture, const QRect& box, const QColor& colour, int alpha) {
    const QRect area = box & picture.rect();
    alpha = std::clamp(alpha, 0, 255);
    if (area.isEmpty() || alpha == 0) return;
    const int channel[3] = {colour.red(), colour.green(), colour.blue()};
    const bool grey = channel[0] == channel[1] && channel[1] == channel[2];
    // p (255 - a) + c a + 128 fits 16 bits, and so does x + (x >> 8): plain 16-bit lanes for the vector unit.
    const auto mix = [alpha](uchar p, std::uint16_t ca) {
        const std::uint16_t x = std::uint16_t(p * (255 - alpha) + ca);
        return uchar(std::uint16_t(x + (x >> 8)) >> 8);
    };
    const std::uint16_t ca[3] = {std::uint16_t(channel[0] * alpha + 128),
                                 std::uint16_t(channel[1] * alpha + 128),
                                 std::uint16_t(channel[2] * alpha + 128)};
    const int bytes = area.width() * 3;
    // The colour's terms byte by byte along a row, so that every row is one plain loop the vector unit takes.
    std::vector<std::uint16_t> terms;
    if (!grey) {
        terms.resize(size_t(bytes));
        for (int k = 0; k < bytes; ++k)
            terms[size_t(k)] = ca[k % 3];
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar* line = picture.scanLine(y) + qsizetype(area.left()) * 3;
        if (grey) {
            for (int k = 0; k < bytes; ++k)
                line[k] = mix(line[k], ca[0]);
        } else {
            const std::uint16_t* term = terms.data();
            for (int k = 0; k < bytes; ++k)
                line[k] = mix(line[k], term[k]);
        }
    }
}

// The fill, then the outline (inside the box, as wide as the pen), as the image view paints a box.
void LayBoxOver(QImage& rows, const platform::VectorObject& o, int dy) {
    const QRect box = o.Box().translated(0, -dy);
    if (o.brushStyle == platform::BrushStyle::Solid) BlendBox(rows, box, o.brushColor, o.transparency);
    if (o.penStyle != platform::PenStyle::Solid) return;
    const int pen = std::clamp(o.penWidth, 1, std::max(1, std::min(box.width(), box.height()) / 2));
    const int inner = std::max(box.height() - 2 * pen, 0);
    BlendBox(rows, QRect(box.left(), box.top(), box.width(), pen), o.penColor, o.transparency);
    BlendBox(rows, QRect(box.left(), box.bottom() - pen + 1, box.width(), pen), o.penColor, o.transparency);
    BlendBox(rows, QRect(box.left(), box.top() + pen, pen, inner), o.penColor, o.transparency);
    BlendBox(rows, QRect(box.right() - pen + 1, box.top() + pen, pen, inner), o.penColor, o.transparency);
}

// One piece's place in the stacked picture.
struct Placement {
    const CutPiece* piece;
    QSize size;
    int y;
    qint64 ms = 0;
    QRect area; // the part of the piece's area this placement decodes (all of it unless split)
};

// The pieces cut out of one page: they are decoded together, in one pass over the page's rows.
struct PageGroup {
    std::vector<Placement*> pieces;
    qint64 work = 0; // pixels to decode, to share the groups out between the cores
};

// The copies of the picture halved by averaging, filled as the rows of the picture are done; `done` tells
// which rows of each copy are made (each row is written by one thread only).
struct Reduction {
    const uchar* pictureBits = nullptr;
    qsizetype pictureStride = 0;
    int width = 0, height = 0;
    std::vector<QImage>* levels = nullptr;
    std::vector<uchar*> bits;
    std::vector<std::vector<char>> done;
    // Plans fed the rows of the copy each samples: 0 the picture, n the copy halved n times.
    std::vector<std::pair<platform::PaintAhead*, int>> aheads;

    // Makes the rows of every copy that rows first .. last - 1 of the picture fully determine.
    void RowsDone(int first, int last) {
        if (!levels) return;
        for (const auto& [ahead, level] : aheads)
            if (level == 0) ahead->SourceRowsDone(pictureBits, pictureStride, first, last);
        const uchar* from = pictureBits;
        qsizetype fromStride = pictureStride;
        int fromWidth = width, fromHeight = height;
        for (size_t n = 0; n < bits.size(); ++n) {
            const QImage& level = (*levels)[n];
            platform::HalvedRowsWithin(first, last, fromHeight, first, last);
            if (last <= first) return;
            platform::HalveRows(from, fromStride, fromWidth, fromHeight, bits[n], level.bytesPerLine(), first,
                                last);
            std::fill(done[n].begin() + first, done[n].begin() + last, char(1));
            for (const auto& [ahead, source] : aheads)
                if (source == int(n) + 1) ahead->SourceRowsDone(bits[n], level.bytesPerLine(), first, last);
            from = bits[n];
            fromStride = level.bytesPerLine();
            fromWidth = level.width();
            fromHeight = level.height();
        }
    }
    // The rows no thread could make alone (those averaging rows of two pieces done apart).
    void Finish() {
        if (!levels) return;
        const uchar* from = pictureBits;
        qsizetype fromStride = pictureStride;
        int fromWidth = width, fromHeight = height;
        for (size_t n = 0; n < bits.size(); ++n) {
            const QImage& level = (*levels)[n];
            for (int y = 0; y < level.height(); ++y)
                if (!done[n][size_t(y)])
                    platform::HalveRows(from, fromStride, fromWidth, fromHeight, bits[n],
                                        level.bytesPerLine(), y, y + 1);
            from = bits[n];
            fromStride = level.bytesPerLine();
            fromWidth = level.width();
            fromHeight = level.height();
        }
        for (const auto& [ahead, level] : aheads) {
            if (level == 0)
                ahead->Complete(pictureBits, pictureStride);
            else
                ahead->Complete(bits[size_t(level - 1)], (*levels)[size_t(level - 1)].bytesPerLine());
        }
    }
};

// Rows of the picture are halved in blocks of this many (a multiple of every level's span), so that the
// blocks a thread makes one after the other leave no row of a halved copy unmade between them.
constexpr int kReductionBlock = 64;

// Decodes one page's pieces into their rows of the picture (views onto them, so threads never share a
// QImage), fills the rest of those rows white, lays the boxes over them and makes their reduced rows. The
// rows are finished as the decoder hands them over, while they are still in the cache and, on a slow
// link, while the rest of the page is still on the way.
void PlaceGroup(PageGroup& group, uchar* pictureBits, qsizetype stride, int pictureWidth,
                const std::vector<platform::VectorObject>& boxes, Reduction& reduction) {
    QElapsedTimer clock;
    clock.start();
    const size_t count = group.pieces.size();
    std::vector<QImage> rows;
    rows.reserve(count);
    std::vector<platform::JpegAreaTarget> targets;
    for (Placement* p : group.pieces) {
        if (p->size.height() <= 0) {
            rows.emplace_back(); // keeps the rows in step with the pieces
            continue;
        }
        rows.emplace_back(pictureBits + qsizetype(p->y) * stride, pictureWidth, p->size.height(), stride,
                          QImage::Format_RGB888);
        if (!p->size.isEmpty()) targets.push_back({p->area, &rows.back(), QPoint(0, 0)});
    }
    // Each piece's rows finished so far, and the picture row its halved rows are made up to.
    std::vector<int> finished(count, 0), reducedTo(count, 0);
    for (size_t k = 0; k < count; ++k)
        reducedTo[k] = group.pieces[k]->y;
    // Finishes rows finished[k] .. upTo - 1 of piece k; `decodedWidth` columns hold the page's pixels.
    const auto finish = [&](size_t k, int upTo, int decodedWidth) {
        const Placement& p = *group.pieces[k];
        upTo = std::min(upTo, p.size.height());
        if (upTo <= finished[k]) return;
        const int from = finished[k];
        for (int y = from; y < upTo; ++y)
            FillWhite(rows[k].scanLine(y), decodedWidth, pictureWidth);
        QImage band(rows[k].scanLine(from), pictureWidth, upTo - from, stride, QImage::Format_RGB888);
        for (const platform::VectorObject& box : boxes)
            LayBoxOver(band, box, p.y + from);
        finished[k] = upTo;
        int end = p.y + upTo;
        if (upTo < p.size.height()) end -= end % kReductionBlock; // the rest comes with the next rows
        if (end > reducedTo[k]) {
            reduction.RowsDone(reducedTo[k], end);
            reducedTo[k] = end;
        }
    };
    const std::function<void(int)> rowsDone = [&](int pageRows) {
        for (size_t k = 0; k < count; ++k) {
            const Placement& p = *group.pieces[k];
            if (p.size.height() > 0) finish(k, pageRows - p.area.top(), p.size.width());
        }
    };
    const CutPiece& page = *group.pieces.front()->piece;
    bool decoded = false;
    if (!targets.empty()) {
        if (page.feed)
            decoded = platform::DecodeJpegAreas(*page.feed, targets, rowsDone);
        else
            decoded = !page.jpeg.isEmpty() && platform::DecodeJpegAreas(page.jpeg, targets, rowsDone);
    }
    for (size_t k = 0; k < count; ++k) {
        const Placement& p = *group.pieces[k];
        if (p.size.height() <= 0) continue;
        if (!decoded) {
            // Whatever was finished goes: the piece becomes white, boxes and halved rows anew.
            finished[k] = 0;
            reducedTo[k] = p.y;
        }
        finish(k, p.size.height(), decoded ? p.size.width() : 0);
    }
    for (Placement* p : group.pieces)
        p->ms = clock.elapsed();
}

// Moves the rows of `group` from page row `row` on into a group of their own (a piece across that row is
// cut in two): the new group's decoder skips the rows above it, so two threads share one page.
PageGroup SplitAt(PageGroup& group, int row, std::deque<Placement>& placements) {
    PageGroup lower;
    std::vector<Placement*> upper;
    for (Placement* p : group.pieces) {
        const int top = p->area.top(), bottom = p->area.top() + p->area.height();
        if (p->size.height() <= 0 || bottom <= row) {
            upper.push_back(p);
        } else if (top >= row) {
            lower.pieces.push_back(p);
        } else {
            const int above = row - top;
            Placement part = *p;
            part.area = QRect(p->area.left(), row, p->area.width(), bottom - row);
            part.size = QSize(p->size.width(), bottom - row);
            part.y = p->y + above;
            p->area.setHeight(above);
            p->size.setHeight(above);
            placements.push_back(part);
            upper.push_back(p);
            lower.pieces.push_back(&placements.back());
        }
    }
    const auto work = [](const std::vector<Placement*>& pieces) {
        qint64 w = 0;
        for (const Placement* p : pieces)
            w += qint64(p->size.width()) * std::max(p->size.height(), 0) + 1;
        return w;
    };
    group.pieces = std::move(upper);
    group.work = work(group.pieces);
    lower.work = work(lower.pieces);
    return lower;
}

// A page with more than half of all the rows to decode is split, so that both cores have about as much to
// do (a lone page in two halves). The lower part skips the rows above it, at about a fifth of their cost.
void SplitBigGroups(std::vector<PageGroup>& groups, std::deque<Placement>& placements) {
    qint64 total = 0;
    for (const PageGroup& g : groups)
        total += g.work;
    const size_t count = groups.size();
    for (size_t k = 0; k < count; ++k) {
        PageGroup& g = groups[k];
        const CutPiece& page = *g.pieces.front()->piece;
        if ((!page.feed && page.jpeg.isEmpty()) || 2 * g.work <= total + total / 8) continue;
        // Rows of the page this group decodes, and the row where the upper part has half of all the work.
        int first = INT_MAX, width = 1;
        for (const Placement* p : g.pieces)
            if (p->size.height() > 0) {
                first = std::min(first, p->area.top());
                width = std::max(width, p->area.width());
            }
        if (first == INT_MAX) continue;
        const qint64 keep = total / 2 + qint64(first) * width / 10;
        qint64 done = 0;
        int row = -1;
        std::vector<Placement*> byTop = g.pieces;
        std::sort(byTop.begin(), byTop.end(),
                  [](const Placement* a, const Placement* b) { return a->area.top() < b->area.top(); });
        for (const Placement* p : byTop) {
            const qint64 w = qint64(p->size.width()) * std::max(p->size.height(), 0);
            if (done + w >= keep && p->size.height() > 0) {
                row = p->area.top() + int((keep - done) / std::max(p->size.width(), 1));
                break;
            }
            done += w;
        }
        if (row <= first) continue;
        groups.push_back(SplitAt(groups[k], row, placements));
    }
}

} // namespace

bool IsBoxShaped(const platform::VectorObject& object) {
    return object.kind == platform::ObjectKind::Box || object.IsText();
}

int GrowForPiece(QImage& picture, const QSize& piece) {
    const int oldWidth = picture.isNull() ? 0 : picture.width();
    const int oldHeight = picture.isNull() ? 0 : picture.height();
    const qint64 width = std::max<qint64>(oldWidth, std::max(piece.width(), 0));
    const qint64 height = qint64(oldHeight) + std::max(piece.height(), 0);
    if (!PictureSizeAllowed(width, height)) return -1;
    if (width == oldWidth && height == oldHeight) return oldHeight;
    QImage grown(int(width), int(height), QImage::Format_RGB888);
    if (grown.isNull()) return -1;
    const auto white = [&grown](int y, int x, qint64 count) {
        if (count > 0) std::memset(grown.scanLine(y) + qsizetype(x) * 3, 0xff, size_t(count) * 3);
    };
    // Old rows keep their pixels and get white on the right; the piece's rows are left for the piece,
    // white only right of it.
    for (int y = 0; y < oldHeight; ++y) {
        std::memcpy(grown.scanLine(y), picture.constScanLine(y), size_t(oldWidth) * 3);
        white(y, oldWidth, width - oldWidth);
    }
    for (int y = oldHeight; y < height; ++y)
        white(y, piece.width(), width - piece.width());
    picture.swap(grown);
    return oldHeight;
}

qint64 StackPieces(QImage& picture, const std::vector<CutPiece>& pieces,
                   const std::vector<platform::VectorObject>& boxes, std::vector<QImage>* reductions,
                   const PaintPlanner& planAhead) {
    if (reductions) reductions->clear();
    std::deque<Placement> placements; // stays in place as split parts are added
    qint64 width = 0, height = 0;
    for (const CutPiece& piece : pieces) {
        const QSize size = piece.area.isValid() ? piece.area.size() : QSize(0, 0);
        placements.push_back({&piece, size, int(std::min<qint64>(height, kMaxPictureSide)), 0, piece.area});
        width = std::max<qint64>(width, size.width());
        height += size.height();
    }
    if (!PictureSizeAllowed(width, height)) {
        picture = QImage();
        return -1;
    }
    if (width == 0 || height == 0) {
        picture = QImage();
        return 0;
    }
    // The last paper's buffer serves again when nobody else holds it: no fresh memory to fault in.
    if (picture.size() != QSize(int(width), int(height)) || picture.format() != QImage::Format_RGB888 ||
        !picture.isDetached())
        picture = QImage(int(width), int(height), QImage::Format_RGB888);
    if (picture.isNull()) return -1; // out of memory
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    Reduction reduction;
    std::vector<std::shared_ptr<platform::PaintAhead>> aheads;
    reduction.pictureBits = bits;
    reduction.pictureStride = stride;
    reduction.width = int(width);
    reduction.height = int(height);
    if (reductions) {
        *reductions = platform::MakeReductions(picture, platform::ReductionLevelsFor(int(height)));
        reduction.levels = reductions;
        for (QImage& level : *reductions) {
            reduction.bits.push_back(level.bits());
            reduction.done.emplace_back(size_t(level.height()), char(0));
        }
        if (planAhead) aheads = planAhead(picture.size(), int(reductions->size()));
        // A plan reads the rows of the copy it names, so they must be the rows it was made for.
        for (const std::shared_ptr<platform::PaintAhead>& ahead : aheads)
            if (ahead && ahead->SourceAmong(picture, *reductions))
                reduction.aheads.emplace_back(ahead.get(), ahead->GetSampling().halvings);
    }

    // The pieces grouped by the page they come from (the page views hand out the same bytes for every
    // cut of a page); a piece without a page is a group of its own and becomes white.
    std::vector<PageGroup> groups;
    for (Placement& p : placements) {
        const CutPiece& piece = *p.piece;
        auto same = std::find_if(groups.begin(), groups.end(), [&](const PageGroup& g) {
            const CutPiece& first = *g.pieces.front()->piece;
            if (piece.feed) return first.feed == piece.feed;
            return !first.feed && !piece.jpeg.isEmpty() && first.jpeg.constData() == piece.jpeg.constData();
        });
        if (same == groups.end()) same = groups.insert(groups.end(), PageGroup{});
        same->pieces.push_back(&p);
        same->work += qint64(p.size.width()) * std::max(p.size.height(), 0) + 1;
    }
    SplitBigGroups(groups, placements);
    const auto place = [&](PageGroup* g) { PlaceGroup(*g, bits, stride, int(width), boxes, reduction); };
    std::vector<PageGroup*> lanes[2];
    std::vector<std::future<void>> others; // joined before anything they use goes
    const auto runElsewhere = [&](std::function<void()> work) {
        try {
            others.push_back(std::async(std::launch::async, std::move(work)));
        } catch (const std::system_error&) {
            work(); // no thread to be had: this one does it
        }
    };
    const bool streamed = std::any_of(pieces.begin(), pieces.end(), [](const CutPiece& p) { return p.feed; });
    if (streamed) {
        // Pages still arriving: each page on a thread of its own, decoding as its bytes come (the threads
        // mostly wait for the link); the last one on this thread.
        for (size_t k = 1; k < groups.size(); ++k)
            runElsewhere([&place, g = &groups[k]] { place(g); });
        place(&groups.front());
    } else {
        // Two lanes of about equal work, the bigger pages first; the second lane runs on another core.
        std::vector<PageGroup*> order;
        for (PageGroup& g : groups)
            order.push_back(&g);
        std::stable_sort(order.begin(), order.end(),
                         [](const PageGroup* a, const PageGroup* b) { return a->work > b->work; });
        qint64 load[2] = {0, 0};
        for (PageGroup* g : order) {
            const int lane = load[1] < load[0] ? 1 : 0;
            lanes[lane].push_back(g);
            load[lane] += g->work;
        }
        if (!lanes[1].empty())
            runElsewhere([&] {
                for (PageGroup* g : lanes[1])
                    place(g);
            });
        for (PageGroup* g : lanes[0])
            place(g);
    }
    for (std::future<void>& f : others)
        f.get();
    reduction.Finish();
    qint64 ms = 0;
    for (const Placement& p : placements)
        ms = std::max(ms, p.ms);
    return ms;
}

} // namespace marking
