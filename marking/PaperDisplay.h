#pragma once
// Pieces of the paper display that need no window: the hidden page view that keeps a downloaded page,
// the stacking of cuts into one picture, the status text of a load and the look of a knowledge point's
// frame.
#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class JpegFeed;
class PaintAhead;
} // namespace platform

namespace marking {

// The cut mode in which cuts are cropped out of page images (any other mode: each cut has an image).
inline const QString kAutomaticCutMode = QStringLiteral("自动");
// Background of a page view (never seen: the views are hidden).
inline const QColor kPageViewBackground(235, 242, 255);

// A hidden page view. It keeps the page it downloaded as the JPEG it came as and decodes only the rows
// and columns a cut needs, straight into the stacked picture: a cut costs a fraction of its page, and the
// several cuts of one page share one download.
class PageView : public platform::ImageView {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Downloads the page through the view's HTTP client. On failure (transport, HTTP status, data that is
    // not a decodable JPEG) the view holds no page afterwards, so a cut can never come from another page.
    bool LoadPage(const QString& url);
    // Takes a page downloaded elsewhere, as LoadPage would have kept it.
    bool SetPage(const QByteArray& jpeg);
    bool HasPage() const { return !m_pageSize.isEmpty(); }
    QSize PageSize() const { return m_pageSize; }
    void DropPage();
    // Decodes `area` of the page (clipped to it) into `into` at `at`.
    bool DecodeArea(const QRect& area, QImage& into, const QPoint& at) const;
    // The page as downloaded (shared, not copied).
    QByteArray Jpeg() const { return m_jpeg; }

private:
    QByteArray m_jpeg;
    QSize m_pageSize;
};

// Grows a stacked picture by a piece of `piece` size placed at (0, current height): the picture becomes
// as wide as its widest piece and grown area is white. Returns the row the piece starts at, or -1 when
// the picture would exceed the largest picture a view accepts (nothing changes then). The first piece
// (an empty picture) makes a picture of exactly the piece's size.
int GrowForPiece(QImage& picture, const QSize& piece);

// One cut ready to be placed: its page as downloaded (or still arriving: `feed`) and the cut's area there.
// Without a page the piece is a white strip of the area's size (the cut's own size), so what lies below it
// stays in place.
struct CutPiece {
    QByteArray jpeg;
    std::shared_ptr<platform::JpegFeed> feed;
    QRect area;
    qint64 fetchMs = 0;
};

// Stacks the pieces top to bottom, left-aligned, into `picture` (as wide as the widest piece, white where
// no piece lies), decoding only the rows and columns of each piece; the pieces of one page (the same JPEG
// bytes or feed) are decoded in one pass. Downloaded pages are shared out between this thread and one
// more, so two pages decode at once; pages still arriving each decode on a thread of their own as their
// bytes come. The fill and outline of each of `boxes` (box-shaped
// objects: boxes and texts) are laid over the rows while those are decoded anyway, looking as the image
// view paints them; texts are left to the caller. `picture` keeps its buffer when it has the right size
// already and nobody else holds it. With `reductions`, the copies of the picture halved by averaging that
// painting it small needs are made too, each page's rows by the thread that decoded them. Returns the
// milliseconds the last piece's page took, or -1 when the stacked picture would be larger than a view
// accepts (`picture` is then empty). With reductions and `planAhead`, the picture's size and the number of
// halved copies are handed to it once known; the plans it returns (null ones aside) are fed the rows of
// their copies as they are finished and are complete on return.
using PaintPlanner =
    std::function<std::vector<std::shared_ptr<platform::PaintAhead>>(QSize picture, int levels)>;
qint64 StackPieces(QImage& picture, const std::vector<CutPiece>& pieces,
                   const std::vector<platform::VectorObject>& boxes,
                   std::vector<QImage>* reductions = nullptr, const PaintPlanner& planAhead = {});
// Whether StackPieces can lay this object over the rows (a box or a text box shape).
bool IsBoxShaped(const platform::VectorObject& object);

// "提卷" + t1 + "毫秒" and "切割" + t2 + "毫秒".
QString FetchStatusText(qint64 fetchMs);
QString CropStatusText(qint64 cropMs);

// The frame object of a knowledge point, as painted into a multi-point picture: a translucent white box
// with the point's id and name in blue when `withName` is set.
platform::VectorObject FrameLabel(const platform::VectorObject& defaults, const TSubQuestion& point,
                                  bool withName);

// The cut's rectangle on its page: (CutLeft, CutTop) to (CutRight, CutBottom), either way round.
QRect CutArea(const TCutRecord& cut);

// The message for a paper or call-back answer that names no paper: "none" or an empty (blank) student
// means no paper is left, "error" a server-side error. Empty when the answer names a paper.
QString NoPaperMessage(const QString& studentId);

// Whether the history panel (and the last turn's marks) belongs to the question group's marking type.
bool HistoryInUse(const QString& markType, int markTimes);

} // namespace marking
