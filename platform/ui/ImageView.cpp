/*
 * ImageView is a scroll area that shows an RGB888 picture at a zoom percentage, optionally turned
 * by 180 degrees. Over the picture it paints a stack of vector objects, a selection rectangle and
 * the outline of a gesture in progress. Transform() rebuilds the mapping between view and picture
 * from the zoom, the scroll bar values, the viewport size and the turn; painting, hit testing and
 * mouse handling all rely on it. Every change to the picture passes through ImageReplaced, which
 * resets the scroll ranges and drops a paint-ahead buffer made for a different picture.
 * PlanPaintAhead predicts the viewport for a coming picture and returns a plan to be filled
 * elsewhere. AdoptPaintAhead accepts that plan once complete, and paintEvent uses it only while
 * its sampling and coverage still fit.
 */
#include "platform/ui/ImageView.h"

#include "platform/core/Http.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/ObjectShape.h"
#include "platform/ui/PaintAhead.h"
#include "platform/ui/PictureReduction.h"
#include "platform/ui/Resample.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

namespace platform {
namespace {

// A press that moves less than this (screen pixels) is a click, not a drag.
constexpr int kDragThreshold = 3;
// Each wheel notch zooms by this factor (and back by its inverse).
constexpr double kWheelZoomStep = 1.08;
// Below this distance (screen pixels) the pointer is on an object.
constexpr double kOnObjectDistance = 2;
// Largest side a pasted-into picture may grow to.
constexpr qint64 kMaxImageSide = 1 << 20;

// Rounds to int, bounded so that no zoom or scroll arithmetic can overflow the conversion.
int RoundToInt(double v) {
    // A value of 3e9 is first clamped to 1e9, so the conversion to int always fits.
    return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9)));
}

QImage ToRgb888(const QImage& image) {
    return image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
}

// The decoration pen: one screen pixel whatever the zoom, dashed so it shows on light and dark paper.
QPen DecorationPen(double scale, const QColor& colour = Qt::black) {
    // The width is in picture units because the painter's world transform scales by t.scale. At
    // scale 4 the pen is 0.25 wide, one pixel on screen.
    QPen pen(colour, 1.0 / scale, Qt::DashLine);
    pen.setCosmetic(false);
    return pen;
}

// The pixels between two corners, whichever way round.
QRect SpanOf(const QPoint& a, const QPoint& b) {
    // The corners are inclusive, so (5,2) and (3,7) give columns 3 to 5 and rows 2 to 7: a 3 x 6
    // rectangle.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// How often the picture is halved before it is sampled at `scale`: below half size, painting samples a copy
// reduced by averaging (to at least half size).
int HalvingsFor(double scale) {
    // At scale 0.2 the loop runs 0.2 to 0.4 to 0.8, so two halvings. The quarter-size copy is then
    // sampled at 0.8. At most 16 halvings are made.
    int halvings = 0;
    for (double shown = scale; shown < 0.5 && halvings < 16; shown *= 2)
        ++halvings;
    return halvings;
}

// The rectangle of a picture of `image` size, as shown, under a viewport of `view` size, widened to whole
// pixels so the edges of the view show whole (partly visible) pixels: only this part is painted.
QRect VisibleSource(const geometry::ViewTransform& t, QSize image, QSize view) {
    // The view's corners are mapped to picture coordinates as shown, then clamped to the picture.
    // Floor and ceiling widen them to whole pixels, so 10.4 to 60.2 becomes columns 10 to 60, 51
    // wide.
    const QPointF topLeft = t.ViewToShown(QPointF(0, 0));
    const QPointF bottomRight = t.ViewToShown(QPointF(view.width(), view.height()));
    const auto column = [&](double v) { return std::clamp(v, 0.0, double(image.width())); };
    const auto row = [&](double v) { return std::clamp(v, 0.0, double(image.height())); };
    const QPoint first(RoundToInt(std::floor(column(topLeft.x()))), RoundToInt(std::floor(row(topLeft.y()))));
    const QPoint end(RoundToInt(std::ceil(column(bottomRight.x()))),
                     RoundToInt(std::ceil(row(bottomRight.y()))));
    return QRect(first, QSize(end.x() - first.x(), end.y() - first.y()));
}

// Where that part lands in the view.
QRectF TargetOf(const geometry::ViewTransform& t, const QRect& source) {
    // source is in shown coordinates, so scaling and adding the offset place it in the view
    // whether the picture is turned or not.
    return QRectF(QPointF(source.topLeft()) * t.scale + t.offset, QSizeF(source.size()) * t.scale);
}

// The view pixels a picture of `image` size covers in a viewport of `view` size.
QRect CoveredBy(const geometry::ViewTransform& t, QSize image, QSize view) {
    const QRect source = VisibleSource(t, image, view);
    if (source.isEmpty()) return {};
    const QRectF target = TargetOf(t, source);
    // The target's edges are widened to whole view pixels, with right and bottom inclusive. A left
    // of 3.5 and right of 103.5 cover pixels 3 to 103, which are then cut to the viewport.
    return QRect(QPoint(int(std::floor(target.left())), int(std::floor(target.top()))),
                 QPoint(int(std::ceil(target.right())) - 1, int(std::ceil(target.bottom())) - 1)) &
           QRect(QPoint(0, 0), view);
}

} // namespace

// A press in progress: a new object being drawn, or a picked object being dragged.
struct ImageView::Gesture {
    // kind tells creating from moving. mode keeps the interaction mode from the press. startView
    // feeds the drag threshold, and startPixel and currentPixel are picture pixels. originalRect
    // lets a move apply its whole offset from the press instead of adding up steps.
    enum class Kind { Create, Move } kind = Kind::Create;
    InteractionMode mode = InteractionMode::None;
    QPointF startView;
    QPoint startPixel;
    QPoint currentPixel;
    bool dragged = false;
    int handle = -1;
    QRect originalRect;
};

ImageView::ImageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // Without mouse tracking, Qt sends move events only while a button is down, so mouseMoveEvent
    // sees only gestures.
    viewport()->setMouseTracking(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::StrongFocus);
    // The paint event covers every pixel of the viewport itself: Qt need not fill it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

ImageView::~ImageView() = default;

// ---- Image ------------------------------------------------------------------------------------------------

void ImageView::SetImage(const QImage& image) {
    // Paste, row copying and the bilinear paint path all assume three bytes per pixel, so every
    // picture is converted on the way in.
    m_image = ToRgb888(image);
    ImageReplaced();
}

void ImageView::ClearImage() {
    m_image = QImage();
    ImageReplaced();
}

void ImageView::BlankImage() {
    // The picture keeps its size and takes the background colour, so zoom and scroll position stay
    // as they were.
    if (!m_image.isNull()) m_image.fill(m_background);
    ImageReplaced();
}

void ImageView::Update() {
    // Update serves callers who changed the picture through Image(), and may have changed its
    // format too.
    if (!m_image.isNull() && m_image.format() != QImage::Format_RGB888) m_image = ToRgb888(m_image);
    ImageReplaced();
}

void ImageView::ImageReplaced() {
    // A paint-ahead made for the same cacheKey survives, for example when the same picture is set
    // again. One made for another picture is dropped.
    if (m_ahead && m_aheadKey != m_image.cacheKey()) DropPaintAhead();
    // paintEvent compares against this size to notice a picture resized without passing through
    // here.
    m_knownImageSize = m_image.size();
    // A selection is kept across pictures but cut to the new bounds. It may end up empty and still
    // count as a selection.
    if (m_hasSelection) m_selection &= QRect(QPoint(0, 0), m_image.size());
    UpdateScrollBars();
    viewport()->update();
}

bool ImageView::LoadFromUrl(const QString& url) {
    const QByteArray bytes = FetchUrl(url);
    // A failed fetch gives no bytes, and LoadJpeg is then not called.
    return !bytes.isEmpty() && LoadJpeg(bytes); // on failure the caller goes on with the picture it had
}

QByteArray ImageView::FetchUrl(const QString& url) const {
    if (!m_http || !url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) return {};
    try {
        return m_http->GetImage(url);
    } catch (...) {
        return {};
    }
}

bool ImageView::LoadJpeg(const QByteArray& jpeg) {
    // The decode goes into a scratch image, so a failure leaves m_image untouched. After the swap,
    // the previous picture sits in m_decodeScratch.
    if (!DecodeJpeg(jpeg, m_decodeScratch)) return false;
    m_image.swap(m_decodeScratch);
    ImageReplaced();
    return true;
}

// ---- View settings ----------------------------------------------------------------------------------------

void ImageView::SetBackground(const QColor& colour) {
    m_background = colour;
    viewport()->update();
}

void ImageView::SetZoomFilter(ZoomFilter filter) {
    m_zoomFilter = filter;
    viewport()->update();
}

void ImageView::SetSmoothObjects(bool on) {
    m_smoothObjects = on;
    viewport()->update();
}

void ImageView::SetDisplayEnhancement(const DisplayEnhancement& enhancement) {
    // An unchanged setting returns before the repaint.
    if (enhancement == m_enhancement) return;
    m_enhancement = enhancement;
    viewport()->update();
}

void ImageView::SetScrollBarsVisible(bool visible) {
    // Hidden bars are ScrollBarAlwaysOff, which FitWidthZoomFor and FitHeightZoomFor read to leave
    // out the bar's width or height.
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

// ---- Zoom and scrolling -----------------------------------------------------------------------------------

void ImageView::SetZoom(double percent) {
    // SetZoom keeps the middle of the viewport fixed.
    ZoomAround(percent, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void ImageView::ZoomAround(double percent, const QPointF& viewAnchor) {
    percent = geometry::ClampZoom(percent);
    // The zoom is clamped first. A result that is not positive, or that equals the current zoom,
    // does nothing and emits no signal.
    if (percent <= 0 || percent == m_zoom) return;
    // The point of the picture as shown under the anchor stays there.
    const QPointF shownAnchor = Transform().ViewToShown(viewAnchor);
    m_zoom = percent;
    // m_zooming keeps scrollContentsBy from emitting a scroll change while the bars move. The zoom
    // then emits a single signal.
    m_zooming = true;
    UpdateScrollBars();
    const double scale = m_zoom / 100.0;
    // With the anchor at view (100,50) over picture point (300,200), zooming to 200% sets the bars
    // to 600 - 100 = 500 and 400 - 50 = 350. Both are clamped to their new ranges.
    horizontalScrollBar()->setValue(RoundToInt(shownAnchor.x() * scale - viewAnchor.x()));
    verticalScrollBar()->setValue(RoundToInt(shownAnchor.y() * scale - viewAnchor.y()));
    m_zooming = false;
    viewport()->update();
    emit OnViewChange(kViewChangeZoom);
}

void ImageView::Fit() {
    SetZoom(FitZoomFor(m_image.size()));
}

double ImageView::FitZoomFor(QSize size) const {
    // maximumViewportSize is the viewport without scroll bars, so a fitted picture needs none.
    return geometry::FitZoom(size, maximumViewportSize());
}

void ImageView::FitToWidth() {
    SetZoom(FitWidthZoomFor(m_image.size()));
}

double ImageView::FitWidthZoomFor(QSize size) const {
    // The vertical bar's width is set aside whenever bars may show, because a picture fitted to
    // the width may still overflow in height.
    const int bar =
        verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    return geometry::FitWidthZoom(size, maximumViewportSize(), bar);
}

void ImageView::FitToHeight() {
    SetZoom(FitHeightZoomFor(m_image.size()));
}

double ImageView::FitHeightZoomFor(QSize size) const {
    const int bar = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                        ? 0
                        : horizontalScrollBar()->sizeHint().height();
    return geometry::FitHeightZoom(size, maximumViewportSize(), bar);
}

void ImageView::UpdateScrollBars() {
    // A 1000-pixel-wide picture at 150% is 1500 wide. In a 600-wide view the bar runs from 0 to
    // 900, and it stays at 0 when the picture fits.
    const QSize scaled = geometry::ScaledSize(m_image.size(), m_zoom);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, scaled.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, scaled.height() - view.height()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
}

int ImageView::ViewX() const {
    // The scroll value is in screen pixels; dividing by the scale gives a picture column. The 1e-9
    // keeps a quotient that should be whole but falls just below it from flooring one column
    // short.
    return RoundToInt(std::floor(horizontalScrollBar()->value() / (m_zoom / 100.0) + 1e-9));
}

int ImageView::ViewY() const {
    return RoundToInt(std::floor(verticalScrollBar()->value() / (m_zoom / 100.0) + 1e-9));
}

void ImageView::SetViewX(int x) {
    // The scroll bar clamps to its range, which is the image's extent less the view.
    horizontalScrollBar()->setValue(RoundToInt(std::max(0, x) * (m_zoom / 100.0)));
}

void ImageView::SetViewY(int y) {
    verticalScrollBar()->setValue(RoundToInt(std::max(0, y) * (m_zoom / 100.0)));
}

void ImageView::SetViewXY(int x, int y) {
    SetViewX(x);
    SetViewY(y);
}

geometry::ViewTransform ImageView::Transform() const {
    // The transform is built from the current state each time, so one held across a zoom, scroll,
    // resize or turn no longer fits.
    return geometry::MakeViewTransform(m_image.size(), m_zoom, viewport()->size(),
                                       {horizontalScrollBar()->value(), verticalScrollBar()->value()},
                                       m_turned);
}

QPointF ImageView::ViewToImage(const QPointF& viewPos) const {
    return Transform().ToImage(viewPos);
}

QPointF ImageView::ImageToView(const QPointF& imagePos) const {
    return Transform().ToView(imagePos);
}

QPoint ImageView::ImagePixel(const QPointF& viewPos) const {
    // The image pixel under the middle of the screen pixel at the pointer: a pointer position names a
    // screen pixel by its top-left corner, which in a turned view is the far corner of the image pixel.
    const auto middle = [](double v) { return std::floor(v) + 0.5; };
    // Unturned at scale 1, a pointer at x 10.0 samples 10.5 and names pixel 10.
    const QPointF p = ViewToImage(QPointF(middle(viewPos.x()), middle(viewPos.y())));
    const auto pixel = [](double v) { return RoundToInt(std::floor(v)); };
    return {pixel(p.x()), pixel(p.y())};
}

void ImageView::scrollContentsBy(int, int) {
    // dx and dy are ignored: the whole viewport is repainted.
    viewport()->update();
    if (!m_zooming) emit OnViewChange(kViewChangeScroll);
}

void ImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The viewport size changed, so the range of each bar, picture size less view, changes with
    // it.
    UpdateScrollBars();
}

// ---- Selection and pieces ---------------------------------------------------------------------------------

void ImageView::Select(int x1, int y1, int x2, int y2) {
    // Clipped in 64 bits: corners far outside the picture must not overflow.
    const qint64 left = std::max<qint64>(std::min(x1, x2), 0);
    const qint64 top = std::max<qint64>(std::min(y1, y2), 0);
    const qint64 right = std::min<qint64>(std::max(x1, x2), m_image.width());
    const qint64 bottom = std::min<qint64>(std::max(y1, y2), m_image.height());
    m_selection = right > left && bottom > top
                      ? QRect(int(left), int(top), int(right - left), int(bottom - top))
                      : QRect();
    // A selection clipped to nothing still counts as one. SelectedImage then gives a null image
    // rather than the whole picture.
    m_hasSelection = true;
    viewport()->update();
}

void ImageView::ClearSelection() {
    m_hasSelection = false;
    m_selection = QRect();
    viewport()->update();
}

QImage ImageView::SelectedImage() const {
    // With no selection the whole picture is the piece.
    if (!m_hasSelection) return m_image;
    if (m_selection.isEmpty()) return QImage();
    return m_image.copy(m_selection);
}

void ImageView::CopySelectionTo(ImageView& target) const {
    target.SetImage(SelectedImage());
}

bool ImageView::PasteSelectionFrom(const ImageView& source, int x, int y) {
    return PasteImage(source.SelectedImage(), x, y);
}

bool ImageView::PastedSizeAllowed(qint64 width, qint64 height) {
    // && evaluates the product only after both sides are at most 2^20, so it stays within 2^40 and
    // fits in 64 bits.
    return width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxDecodedPixels;
}

bool ImageView::PasteImage(const QImage& piece, int x, int y) {
    if (piece.isNull()) return true; // nothing to place
    QImage rgb = ToRgb888(piece);
    // Parts left of or above the picture are cut off: the picture grows only to the right and down.
    const int cutX = x < 0 ? static_cast<int>(std::min<qint64>(-qint64(x), rgb.width())) : 0;
    const int cutY = y < 0 ? static_cast<int>(std::min<qint64>(-qint64(y), rgb.height())) : 0;
    // A piece entirely left of or above the picture places nothing and still reports success.
    if (cutX >= rgb.width() || cutY >= rgb.height()) return true;
    if (cutX || cutY) rgb = rgb.copy(cutX, cutY, rgb.width() - cutX, rgb.height() - cutY);
    x = std::max(x, 0);
    y = std::max(y, 0);

    // The new size is the union of the old picture and the piece's far edge.
    const qint64 width = std::max<qint64>(m_image.width(), qint64(x) + rgb.width());
    const qint64 height = std::max<qint64>(m_image.height(), qint64(y) + rgb.height());
    if (!PastedSizeAllowed(width, height)) return false;
    if (width != m_image.width() || height != m_image.height()) {
        // The grown picture starts white. The old rows are copied one at a time because scan lines
        // can be padded, and the area neither of them covers stays white.
        QImage grown(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
        if (grown.isNull()) return false;
        grown.fill(Qt::white);
        for (int row = 0; row < m_image.height(); ++row)
            std::memcpy(grown.scanLine(row), m_image.constScanLine(row),
                        static_cast<size_t>(m_image.width()) * 3);
        m_image.swap(grown);
    }
    for (int row = 0; row < rgb.height(); ++row)
        std::memcpy(m_image.scanLine(y + row) + qsizetype(x) * 3, rgb.constScanLine(row),
                    static_cast<size_t>(rgb.width()) * 3);
    ImageReplaced();
    return true;
}

// ---- Whole-picture operations -----------------------------------------------------------------------------

void ImageView::FlattenObjects() {
    if (m_image.isNull() || m_objects.empty()) return;
    {
        // The painter lives in its own block so it finishes writing into m_image before the
        // repaint. Visible objects become pixels, while m_objects keeps them all.
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, m_smoothObjects);
        for (const Entry& e : m_objects)
            if (e.object.IsVisible()) PaintObject(painter, e.object);
    }
    viewport()->update();
}

void ImageView::SetTurned(bool turned) {
    if (turned == m_turned) return;
    // The part of the picture in view stays in view: the scroll position turns with the picture.
    const QSize scaled = geometry::ScaledSize(m_image.size(), m_zoom);
    const QSize view = viewport()->size();
    // Both positions are mirrored before the turn changes. With a scaled width of 1500, a view of
    // 600 and a value of 100, the new value is 800.
    const int x = scaled.width() - view.width() - horizontalScrollBar()->value();
    const int y = scaled.height() - view.height() - verticalScrollBar()->value();
    m_turned = turned;
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    viewport()->update();
}

// ---- Objects ----------------------------------------------------------------------------------------------

int ImageView::AddObject(const VectorObject& object) {
    // Handles come from a counter and are not reused by this view. Position in m_objects is the
    // paint order, and the last added is painted on top.
    const int handle = m_nextHandle++;
    m_objects.push_back({handle, object});
    ObjectsChanged();
    return handle;
}

int ImageView::AddObject(ObjectKind kind, const QRect& rect, const QString& text) {
    // A new object takes every other property from m_defaults.
    VectorObject object = m_defaults;
    object.kind = kind;
    object.rect = rect;
    object.text = text;
    return AddObject(object);
}

bool ImageView::RemoveObject(int handle) {
    const int pos = ObjectPosition(handle);
    if (pos < 0) return false;
    // A move gesture or pick on the removed object is cleared, so neither keeps naming a handle
    // that is gone.
    if (m_gesture && m_gesture->handle == handle) m_gesture.reset();
    if (m_pickedHandle == handle) m_pickedHandle = -1;
    m_objects.erase(m_objects.begin() + pos);
    ObjectsChanged();
    return true;
}

void ImageView::RemoveAllObjects() {
    // Only a move gesture is dropped; a new object still being drawn goes on.
    if (m_gesture && m_gesture->kind == Gesture::Kind::Move) m_gesture.reset();
    m_pickedHandle = -1;
    m_objects.clear();
    ObjectsChanged();
}

int ImageView::ObjectHandle(int position) const {
    // A position outside the stack gives -1.
    return position >= 0 && position < ObjectCount() ? m_objects[static_cast<size_t>(position)].handle : -1;
}

int ImageView::ObjectPosition(int handle) const {
    const auto it =
        std::find_if(m_objects.begin(), m_objects.end(), [&](const Entry& e) { return e.handle == handle; });
    return it == m_objects.end() ? -1 : static_cast<int>(it - m_objects.begin());
}

const VectorObject* ImageView::Object(int handle) const {
    const int pos = ObjectPosition(handle);
    return pos < 0 ? nullptr : &m_objects[static_cast<size_t>(pos)].object;
}

bool ImageView::SetObject(int handle, const VectorObject& object) {
    return EditObject(handle, [&](VectorObject& o) { o = object; });
}

void ImageView::UnselectObjects() {
    m_pickedHandle = -1;
    viewport()->update();
}

void ImageView::ObjectsChanged() {
    viewport()->update();
}

HitResult ImageView::HitTest(const QPoint& viewPos) const {
    return Nearest(viewPos, false);
}

HitResult ImageView::Nearest(const QPointF& viewPos, bool selectableOnly) const {
    const geometry::ViewTransform t = Transform();
    const QTransform toView = t.ImageToView();
    const QRectF view(QPointF(0, 0), QSizeF(viewport()->size()));
    HitResult best;
    // From the top of the stack down, so the object painted last wins a tie.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        // Invisible objects are never hit. In selection mode, objects that cannot be selected are
        // skipped too.
        if (!it->object.IsVisible() || (selectableOnly && !it->object.IsSelectable())) continue;
        const ObjectShape shape = ShapeOf(it->object);
        // The margin is half the pen width in view pixels plus one. An object whose widened box
        // misses the viewport gets no distance computed.
        const double margin = shape.halfPen * t.scale + 1;
        const QRectF bounds =
            toView.mapRect(shape.path.boundingRect()).adjusted(-margin, -margin, margin, margin);
        if (!bounds.intersects(view)) continue;
        const double distance = DistanceToShape(shape, toView, viewPos);
        // The comparison is strictly less, so on equal distances the object found first, which is
        // the topmost, stays. With no candidate, handle stays below 0.
        if (best.handle < 0 || distance < best.distance) best = {it->handle, distance};
    }
    return best;
}

// ---- Painting ---------------------------------------------------------------------------------------------

void ImageView::paintEvent(QPaintEvent* event) {
    // Someone may have changed the picture through Image() without calling Update().
    if (m_image.size() != m_knownImageSize) {
        m_knownImageSize = m_image.size();
        UpdateScrollBars();
    }
    QPainter painter(viewport());
    // The background, except where the picture is about to cover every pixel.
    bool filled = false;
    // fillBackground paints the repaint area except the given rectangle and records that it ran.
    // The fallback below then paints the background only when no branch did.
    const auto fillBackground = [&](const QRect& except) {
        filled = true;
        for (const QRect& r : QRegion(event->rect()).subtracted(QRegion(except)))
            painter.fillRect(r, m_background);
    };
    const geometry::ViewTransform t = Transform();

    if (!m_image.isNull()) {
        const QRect source = VisibleSource(t, m_image.size(), viewport()->size());
        if (!source.isEmpty()) {
            const QRectF target = TargetOf(t, source);
            // The picture as shown: the picture itself, or its display-only enhanced copy.
            const QImage& displayed = EnhancedPicture(m_image, m_enhancement);
            const bool smooth = m_zoomFilter == ZoomFilter::FastLinear;
            // At scale 1 with a whole-pixel offset, drawImage copies pixels one to one, so no
            // resampling path is needed.
            const bool exact = t.scale == 1 && t.offset == t.offset.toPoint();
            if (smooth && !exact && m_image.format() == QImage::Format_RGB888) {
                // The view pixels the picture covers, within what is being repainted.
                const QRect covered = CoveredBy(t, m_image.size(), viewport()->size()) & event->rect();
                fillBackground(covered);
                if (!covered.isEmpty()) {
                    const int halvings = HalvingsFor(t.scale);
                    // At scale 0.2 on a 4000-wide picture, two halvings give a copy about 1000
                    // wide. It is sampled at 0.2 * 4000 / 1000 = 0.8 screen pixels per copy pixel.
                    const QImage& from = halvings > 0 ? ReducedPicture(displayed, halvings) : displayed;
                    const PaintAhead::Sampling sampling{
                        halvings, from.size(), t.scale * double(m_image.width()) / double(from.width()),
                        t.scale * double(m_image.height()) / double(from.height()), t.offset};
                    // A paint-ahead is used only when it was made for this picture, unturned and
                    // unenhanced (displayed is m_image itself), with equal sampling, and covering
                    // the area. Otherwise it is dropped and the pixels are resampled now.
                    if (m_ahead &&
                        (m_aheadKey != m_image.cacheKey() || m_turned || &displayed != &m_image ||
                         !(m_ahead->GetSampling() == sampling) || !m_ahead->Covered().contains(covered)))
                        DropPaintAhead();
                    if (m_ahead) {
                        // The needed part is cut from the paint-ahead buffer, whose pixel 0 lies
                        // at the top-left of its own covered area.
                        painter.drawImage(covered.topLeft(), m_ahead->Pixels(),
                                          covered.translated(-m_ahead->Covered().topLeft()));
                    } else {
                        // The buffer is kept between paints and reallocated only when the covered
                        // size changes.
                        if (m_paintBuffer.size() != covered.size())
                            m_paintBuffer = QImage(covered.size(), QImage::Format_RGB32);
                        ResampleBilinear(from, sampling.scaleX, sampling.scaleY, t.offset, covered.topLeft(),
                                         m_turned, m_paintBuffer);
                        painter.drawImage(covered.topLeft(), m_paintBuffer);
                    }
                }
            } else if (!m_turned) {
                DropPaintAhead();
                fillBackground({});
                painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                painter.drawImage(target, displayed, source);
            } else {
                DropPaintAhead();
                // The whole area is filled first and the picture drawn over it.
                fillBackground({});
                // The part of the image under the view, turned (only that part is copied).
                const QRect imageSource(m_image.width() - source.right() - 1,
                                        m_image.height() - source.bottom() - 1, source.width(),
                                        source.height());
                painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                painter.drawImage(target, displayed.copy(imageSource).mirrored(true, true));
            }
        }
    }
    if (!filled) fillBackground({});

    const QTransform toView = t.ImageToView();
    // Objects are given in picture pixels; the world transform places them, turned or not.
    painter.setWorldTransform(toView);
    painter.setRenderHint(QPainter::Antialiasing, m_smoothObjects);
    for (const Entry& e : m_objects) {
        if (!e.object.IsVisible()) continue;
        if (m_turned && e.object.IsText()) {
            // A turned view keeps texts readable: the text's box takes its turned place, its letters stay
            // upright in it.
            const QRect box = e.object.Box();
            // In a turned view, the box's bottom-right corner maps to its top-left on screen. The
            // unturned transform below puts the box's own top-left there.
            const QPointF at = toView.map(QPointF(box.left() + box.width(), box.top() + box.height()));
            painter.setWorldTransform(QTransform(t.scale, 0, 0, t.scale, at.x() - box.left() * t.scale,
                                                 at.y() - box.top() * t.scale));
            PaintObject(painter, e.object);
            painter.setWorldTransform(toView);
            continue;
        }
        PaintObject(painter, e.object);
    }

    // Selection, pick and band outlines are drawn without antialiasing and without fill.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (m_hasSelection && !m_selection.isEmpty()) {
        painter.setPen(DecorationPen(t.scale));
        painter.drawRect(QRectF(m_selection));
    }
    if (const VectorObject* picked = Object(m_pickedHandle)) {
        painter.setPen(DecorationPen(t.scale, Qt::blue));
        painter.drawRect(ShapeOf(*picked).path.boundingRect());
    }
    if (m_gesture && m_gesture->kind == Gesture::Kind::Create && m_gesture->dragged) {
        painter.setPen(DecorationPen(t.scale));
        const QRect band = SpanOf(m_gesture->startPixel, m_gesture->currentPixel);
        const QRectF bandF(band.left(), band.top(), band.width(), band.height());
        // The line preview runs between pixel centres, hence the half-pixel shift.
        if (m_gesture->mode == InteractionMode::PutLine)
            painter.drawLine(QPointF(m_gesture->startPixel) + QPointF(0.5, 0.5),
                             QPointF(m_gesture->currentPixel) + QPointF(0.5, 0.5));
        else if (m_gesture->mode == InteractionMode::PutEllipse)
            painter.drawEllipse(bandF);
        else
            painter.drawRect(bandF);
    }
}

// ---- Painting ahead ---------------------------------------------------------------------------------------

std::shared_ptr<PaintAhead> ImageView::PlanPaintAhead(QSize size, double percent, int levels) {
    // The buffer of the last plan serves the next one; the last plan itself is of no use any more.
    DropPaintAhead();
    // The spare buffer goes to the new plan; the view no longer holds it.
    QImage reuse = std::exchange(m_aheadSpare, QImage());
    // An invalid zoom plans for the current one instead.
    const double zoom = geometry::ClampZoom(percent) > 0 ? geometry::ClampZoom(percent) : m_zoom;
    // paintEvent uses a paint-ahead only with FastLinear and no enhancement, so no plan is made
    // otherwise, nor for a hidden view.
    if (size.isEmpty() || !isVisible() || m_zoomFilter != ZoomFilter::FastLinear || !m_enhancement.IsNone())
        return nullptr;
    // The viewport as it will be: a scroll bar takes room where the zoomed picture overflows, and the room
    // it takes may make the other one needed. Should the guess be wrong, the plan goes unused.
    const QSize scaled = geometry::ScaledSize(size, zoom);
    const QSize most = maximumViewportSize();
    const auto needed = [](Qt::ScrollBarPolicy policy, bool overflows) {
        return policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && overflows);
    };
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    // For a viewport of at most 800 x 600, a zoomed picture of 1000 x 590 and bars 16 thick: first
    // there is no vertical bar, then the horizontal bar is needed. The horizontal bar leaves 584
    // rows, so the vertical bar is needed after all, and the view is 784 x 584.
    bool vertical = needed(verticalScrollBarPolicy(), scaled.height() > most.height());
    bool horizontal =
        needed(horizontalScrollBarPolicy(), scaled.width() > most.width() - (vertical ? barWidth : 0));
    vertical = vertical || needed(verticalScrollBarPolicy(),
                                  scaled.height() > most.height() - (horizontal ? barHeight : 0));
    const QSize view(most.width() - (vertical ? barWidth : 0), most.height() - (horizontal ? barHeight : 0));
    if (view.isEmpty()) return nullptr;

    // The plan is for the picture as first shown: scrolled to the origin and not turned.
    const geometry::ViewTransform t = geometry::MakeViewTransform(size, zoom, view, {0, 0}, false);
    const int halvings = HalvingsFor(t.scale);
    const bool exact = t.scale == 1 && t.offset == t.offset.toPoint();
    // No plan is made when painting would copy pixels exactly, or when it needs more halvings than
    // levels allows.
    if (exact || halvings > levels) return nullptr;
    QSize source = size;
    // Each halving rounds up, so 1001 columns become 501, then 251.
    for (int n = 0; n < halvings; ++n)
        source = QSize((source.width() + 1) / 2, (source.height() + 1) / 2);
    const PaintAhead::Sampling sampling{halvings, source,
                                        t.scale * double(size.width()) / double(source.width()),
                                        t.scale * double(size.height()) / double(source.height()), t.offset};
    const QRect covered = CoveredBy(t, size, view);
    if (covered.isEmpty()) return nullptr;
    return std::make_shared<PaintAhead>(sampling, covered, std::move(reuse));
}

void ImageView::DropPaintAhead() {
    // Its buffer stays for the next plan: a paper's load then writes into memory the view already has.
    if (m_ahead && m_ahead.use_count() == 1) m_aheadSpare = m_ahead->TakePixels();
    m_ahead.reset();
}

void ImageView::AdoptPaintAhead(std::shared_ptr<PaintAhead> ahead) {
    // An unfinished plan, or a view without a picture, adopts nothing. The key stamps the current
    // picture, so any later picture drops the plan.
    m_ahead = ahead && ahead->IsComplete() && !m_image.isNull() ? std::move(ahead) : nullptr;
    m_aheadKey = m_image.cacheKey();
}

// ---- Interaction ------------------------------------------------------------------------------------------

void ImageView::SetMode(InteractionMode mode) {
    CancelGesture();
    // A pick survives only when the view stays in selection mode.
    if (mode != InteractionMode::SelectObjects) m_pickedHandle = -1;
    m_mode = mode;
    viewport()->update();
}

void ImageView::CancelGesture() {
    if (m_editor) {
        // The editor is deleted later because this may run from inside one of its own signals.
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    m_gesture.reset();
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    const QPointF viewPos = event->position();
    const QPointer<ImageView> alive(this);
    // A slot connected to OnMouseDown may destroy the view; the QPointer tells whether this object
    // still exists. Only the left button goes on to a gesture.
    emit OnMouseDown(event->button(), event->modifiers(), viewPos.toPoint(), ImagePixel(viewPos));
    if (!alive || event->button() != Qt::LeftButton) return;

    m_gesture.reset();
    switch (m_mode) {
    case InteractionMode::PutText:
    case InteractionMode::PutLine:
    case InteractionMode::PutBox:
    case InteractionMode::PutEllipse:
        m_gesture = std::make_unique<Gesture>();
        m_gesture->mode = m_mode;
        break;
    case InteractionMode::SelectObjects: {
        // Only selectable objects can be picked; the nearest one under the pointer wins.
        const HitResult hit = Nearest(viewPos, true);
        // An object counts as picked only within 2 screen pixels. A click elsewhere clears the
        // pick.
        const int picked = hit.handle >= 0 && hit.distance < kOnObjectDistance ? hit.handle : -1;
        m_pickedHandle = picked;
        // An object that is picked but not movable gets no gesture, so dragging does nothing to
        // it.
        if (const VectorObject* o = Object(picked); o && o->IsMovable()) {
            m_gesture = std::make_unique<Gesture>();
            m_gesture->kind = Gesture::Kind::Move;
            m_gesture->handle = picked;
            m_gesture->originalRect = o->rect;
        }
        viewport()->update();
        break;
    }
    case InteractionMode::None:
        break;
    }
    if (m_gesture) {
        m_gesture->startView = viewPos;
        m_gesture->startPixel = m_gesture->currentPixel = ImagePixel(viewPos);
    }
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_gesture) return;
    const QPointF viewPos = event->position();
    m_gesture->currentPixel = ImagePixel(viewPos);
    if ((viewPos - m_gesture->startView).manhattanLength() >= kDragThreshold) m_gesture->dragged = true;
    if (m_gesture->kind == Gesture::Kind::Move && m_gesture->dragged) {
        const QPoint delta = m_gesture->currentPixel - m_gesture->startPixel;
        // The offset is measured from the press and applied to originalRect, so a move ends where
        // the pointer is without adding up steps.
        const QRect moved = m_gesture->originalRect.translated(delta);
        EditObject(m_gesture->handle, [&](VectorObject& o) { o.rect = moved; });
    }
    viewport()->update();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF viewPos = event->position();
    const QPointer<ImageView> alive(this);
    // FinishGesture may emit OnNewObject, whose slots can destroy the view; OnMouseUp is sent only
    // if it survives.
    if (event->button() == Qt::LeftButton && m_gesture) FinishGesture(viewPos);
    if (!alive) return;
    emit OnMouseUp(event->button(), event->modifiers(), viewPos.toPoint(), ImagePixel(viewPos));
}

void ImageView::FinishGesture(const QPointF& viewPos) {
    // The gesture is moved out first, so m_gesture is empty on every return below.
    std::unique_ptr<Gesture> g = std::move(m_gesture);
    g->currentPixel = ImagePixel(viewPos);
    if ((viewPos - g->startView).manhattanLength() >= kDragThreshold) g->dragged = true;
    viewport()->update();
    if (g->kind == Gesture::Kind::Move) return;

    VectorObject object = m_defaults;
    const QPoint a = g->startPixel;
    const QPoint b = g->currentPixel;
    switch (g->mode) {
    case InteractionMode::PutText:
        object.kind = ObjectKind::Text;
        object.text.clear();
        // A click puts a text box with its first corner at the click; a drag gives the box its size.
        object.rect =
            g->dragged ? QRect(a, b).normalized()
                       : QRect(a, QSize(std::max(1, object.fontHeight) * 4, std::max(1, object.fontHeight)));
        break;
    case InteractionMode::PutLine:
        // A click is no line. Lines are kept left to right so that the width is never negative.
        if (!g->dragged) return;
        object.kind = ObjectKind::Line;
        // A press at (10,5) dragged to (3,8) stores QRect((3,8),(10,5)). The width stays positive,
        // and the height may be negative, which keeps which end is higher.
        object.rect = (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y())) ? QRect(b, a) : QRect(a, b);
        break;
    case InteractionMode::PutBox:
    case InteractionMode::PutEllipse:
        if (!g->dragged) return;
        object.kind = g->mode == InteractionMode::PutBox ? ObjectKind::Box : ObjectKind::Ellipse;
        object.rect = SpanOf(a, b);
        break;
    default:
        return;
    }
    const int handle = AddObject(object);
    emit OnNewObject(handle);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    const VectorObject* picked = Object(m_pickedHandle);
    // In-place editing needs selection mode and a picked, editable text object.
    if (m_mode != InteractionMode::SelectObjects || !picked || !picked->IsText() || !picked->editable) {
        // Outside in-place editing a double click is just a second press.
        mousePressEvent(event);
        return;
    }
    m_gesture.reset();
    const int handle = m_pickedHandle;
    const QRect r = picked->Box();
    const QRectF area = Transform().ImageToView().mapRect(QRectF(r));
    m_editor = new QLineEdit(picked->text, viewport());
    m_editor->setObjectName(QStringLiteral("ImageViewTextEditor"));
    // The editor covers the text box in the view, and is at least 60 pixels wide and as tall as
    // the editor's own size hint.
    QRect box = area.toAlignedRect();
    box.setWidth(std::max(box.width(), 60));
    box.setHeight(std::max(box.height(), m_editor->sizeHint().height()));
    m_editor->setGeometry(box);
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus();
    QLineEdit* editor = m_editor;
    // The slot acts only while this editor is still the current one, so a cancelled or replaced
    // editor writes nothing. The text goes to the handle captured here, even if the pick has
    // changed since.
    connect(editor, &QLineEdit::editingFinished, this, [this, editor, handle] {
        if (m_editor != editor) return;
        const QString text = editor->text();
        m_editor = nullptr;
        editor->deleteLater();
        EditObject(handle, [&](VectorObject& o) { o.text = text; });
    });
}

void ImageView::wheelEvent(QWheelEvent* event) {
    if (m_wheelAction == WheelAction::Scroll) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Qt reports 120 units per wheel notch. Two notches up zoom from 100% to 100 * 1.08 * 1.08 =
    // 116.64%, and notches down divide by the same factor.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    // The zoom keeps the point under the pointer in place.
    ZoomAround(m_zoom * std::pow(kWheelZoomStep, notches), event->position());
    event->accept();
}

} // namespace platform
