#include "platform/ui/ImageView.h"

// Placeholder bodies so callers can build against the interface; the real view follows.
namespace platform {

struct ImageView::Gesture {};

ImageView::ImageView(QWidget* parent) : QAbstractScrollArea(parent) {}
ImageView::~ImageView() = default;
void ImageView::SetImage(const QImage& image) {
    m_image = image.convertToFormat(QImage::Format_RGB888);
}
void ImageView::ClearImage() {
    m_image = QImage();
}
void ImageView::BlankImage() {
    m_image.fill(m_background);
}
void ImageView::Update() {
    viewport()->update();
}
bool ImageView::LoadFromUrl(const QString&) {
    return false;
}
bool ImageView::LoadJpeg(const QByteArray&) {
    return false;
}
void ImageView::SetBackground(const QColor& colour) {
    m_background = colour;
}
void ImageView::SetZoomFilter(ZoomFilter filter) {
    m_zoomFilter = filter;
}
void ImageView::SetSmoothObjects(bool on) {
    m_smoothObjects = on;
}
void ImageView::SetScrollBarsVisible(bool) {}
void ImageView::SetZoom(double percent) {
    if (percent > 0 && percent != m_zoom) {
        m_zoom = percent;
        emit OnViewChange(kViewChangeZoom);
    }
}
void ImageView::Fit() {}
void ImageView::FitToWidth() {}
void ImageView::FitToHeight() {}
int ImageView::ViewX() const {
    return 0;
}
int ImageView::ViewY() const {
    return 0;
}
void ImageView::SetViewX(int) {}
void ImageView::SetViewY(int) {}
void ImageView::SetViewXY(int, int) {}
QPointF ImageView::ViewToImage(const QPointF& p) const {
    return p;
}
QPointF ImageView::ImageToView(const QPointF& p) const {
    return p;
}
void ImageView::Select(int x1, int y1, int x2, int y2) {
    m_hasSelection = true;
    m_selection = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).normalized();
}
void ImageView::ClearSelection() {
    m_hasSelection = false;
}
QImage ImageView::SelectedImage() const {
    return m_image.copy(Selection());
}
void ImageView::CopySelectionTo(ImageView& target) const {
    target.SetImage(SelectedImage());
}
void ImageView::PasteSelectionFrom(const ImageView& source, int x, int y) {
    PasteImage(source.SelectedImage(), x, y);
}
void ImageView::PasteImage(const QImage&, int, int) {}
void ImageView::FlattenObjects() {}
void ImageView::Rotate180() {}
void ImageView::SetMode(InteractionMode mode) {
    m_mode = mode;
}
int ImageView::AddObject(const VectorObject& object) {
    m_objects.push_back({m_nextHandle, object});
    return m_nextHandle++;
}
int ImageView::AddObject(ObjectKind kind, const QRect& rect, const QString& text) {
    VectorObject o = m_defaults;
    o.kind = kind;
    o.rect = rect;
    o.text = text;
    return AddObject(o);
}
bool ImageView::RemoveObject(int) {
    return false;
}
void ImageView::RemoveAllObjects() {
    m_objects.clear();
}
int ImageView::ObjectHandle(int position) const {
    return position >= 0 && position < ObjectCount() ? m_objects[static_cast<size_t>(position)].handle : -1;
}
int ImageView::ObjectPosition(int handle) const {
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].handle == handle) return static_cast<int>(i);
    return -1;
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
}
HitResult ImageView::HitTest(const QPoint&) const {
    return {};
}
void ImageView::paintEvent(QPaintEvent*) {}
void ImageView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
}
void ImageView::mousePressEvent(QMouseEvent*) {}
void ImageView::mouseMoveEvent(QMouseEvent*) {}
void ImageView::mouseReleaseEvent(QMouseEvent*) {}
void ImageView::mouseDoubleClickEvent(QMouseEvent*) {}
void ImageView::wheelEvent(QWheelEvent*) {}
void ImageView::scrollContentsBy(int, int) {}
void ImageView::ObjectsChanged() {
    viewport()->update();
}
void ImageView::ImageReplaced() {}
void ImageView::UpdateScrollBars() {}
void ImageView::ZoomAround(double, const QPointF&) {}
QPoint ImageView::ImagePixel(const QPointF& p) const {
    return p.toPoint();
}
void ImageView::FinishGesture(const QPointF&) {}
void ImageView::CancelGesture() {}

} // namespace platform
