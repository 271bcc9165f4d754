#pragma once
// The vector image view: one 24-bit picture shown at a zoom, with vector objects (lines, boxes, ellipses,
// texts) drawn over it, a selection rectangle, interaction modes for making objects with the mouse, and
// mouse, new-object and view-change events. Every picture of the program lives in one of these.
//
// Coordinates: objects, selections and the image positions of events are image pixels, also while the view
// shows the picture turned (the turn is the view's, like its zoom). "View" positions (hit test, event
// positions) are pixels of viewport(), the area the picture is drawn in.
// The view knows nothing of what its objects mean.
#include "platform/ui/DisplayEnhancement.h"
#include "platform/ui/VectorObject.h"
#include "platform/ui/ViewGeometry.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <memory>
#include <vector>

class QLineEdit;

namespace platform {

class HttpClient;
class PaintAhead;

enum class InteractionMode { None, PutText, PutLine, PutBox, PutEllipse, SelectObjects };
enum class WheelAction { Scroll, Zoom };
// How the picture is resampled when it is zoomed.
enum class ZoomFilter { None, FastLinear };

// Kinds reported by OnViewChange.
inline constexpr int kViewChangeScroll = 0;
inline constexpr int kViewChangeZoom = 1;

// Result of a hit test: the nearest visible object in view, or handle -1 when there is none.
struct HitResult {
    int handle = -1;
    double distance = 0; // screen pixels from the pointer to the object's shape; below 2 means "on it"
};

class ImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    // ---- Image -------------------------------------------------------------------------------------
    // Direct access; after changing the image through it, call Update().
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    int ImageWidth() const { return m_image.width(); }
    int ImageHeight() const { return m_image.height(); }
    // Takes a copy of the picture as 24 bits per pixel.
    void SetImage(const QImage& image);
    // No picture at all (0 x 0).
    void ClearImage();
    // The picture filled with the background colour; it keeps its size.
    void BlankImage();
    // Re-reads the image after direct changes: scroll ranges, selection bounds, repaint.
    void Update();

    // Loading. The client is not owned; without one, a URL load fails.
    void SetHttpClient(HttpClient* client) { m_http = client; }
    HttpClient* GetHttpClient() const { return m_http; }
    // Synchronous download of an "http://" URL and JPEG decoding. On any failure the old image stays,
    // nothing is raised and false comes back.
    bool LoadFromUrl(const QString& url);
    // The download of LoadFromUrl alone: the bytes of an "http://" URL, empty on any failure.
    QByteArray FetchUrl(const QString& url) const;
    // Decodes JPEG bytes into the picture; on failure the old image stays and false comes back.
    bool LoadJpeg(const QByteArray& jpeg);

    // ---- View settings -----------------------------------------------------------------------------
    QColor Background() const { return m_background; }
    void SetBackground(const QColor& colour);
    ZoomFilter GetZoomFilter() const { return m_zoomFilter; }
    void SetZoomFilter(ZoomFilter filter);
    // Anti-aliased drawing of objects (on screen and when flattening).
    bool SmoothObjects() const { return m_smoothObjects; }
    void SetSmoothObjects(bool on);
    WheelAction GetWheelAction() const { return m_wheelAction; }
    void SetWheelAction(WheelAction action) { m_wheelAction = action; }
    void SetScrollBarsVisible(bool visible);
    // A tone change of what is painted (not of the picture, its copies or its objects); none by default.
    const DisplayEnhancement& GetDisplayEnhancement() const { return m_enhancement; }
    void SetDisplayEnhancement(const DisplayEnhancement& enhancement);
    // Defaults given to every new object (added by code or made with the mouse); kind and rect are replaced.
    VectorObject& NewObjectDefaults() { return m_defaults; }

    // ---- Zoom and scrolling ------------------------------------------------------------------------
    // Percent (100 = one image pixel per screen pixel). Values <= 0 (and non-numbers) are ignored.
    // A real change is reported by OnViewChange(kViewChangeZoom).
    double Zoom() const { return m_zoom; }
    void SetZoom(double percent);
    // Zoom so that the whole image, its width or its height fills the view; an empty image: no change.
    void Fit();
    // The zooms Fit(), FitToWidth() and FitToHeight() would give a picture of `size`.
    double FitZoomFor(QSize size) const;
    double FitWidthZoomFor(QSize size) const;
    double FitHeightZoomFor(QSize size) const;
    void FitToWidth();
    void FitToHeight();
    // Scroll position: the pixel of the picture as shown (turned or not) at the top-left corner of the view;
    // setting clamps to the picture. Without a turn these are image pixels.
    int ViewX() const;
    int ViewY() const;
    void SetViewX(int x);
    void SetViewY(int y);
    void SetViewXY(int x, int y);
    // The one conversion between view (viewport) and image coordinates.
    QPointF ViewToImage(const QPointF& viewPos) const;
    QPointF ImageToView(const QPointF& imagePos) const;

    // ---- Selection (image pixels) ------------------------------------------------------------------
    // Selects columns x1 .. x2 - 1 and rows y1 .. y2 - 1, corners in either order, clipped to the image:
    // (0, 0, width, height) selects the whole image.
    void Select(int x1, int y1, int x2, int y2);
    void SelectAll() { Select(0, 0, ImageWidth(), ImageHeight()); }
    void ClearSelection();
    bool HasSelection() const { return m_hasSelection; }
    QRect Selection() const { return m_hasSelection ? m_selection : QRect(); }
    // The selected area (the whole image when nothing is selected), 24 bits per pixel.
    QImage SelectedImage() const;
    // The target's image becomes the selected area.
    void CopySelectionTo(ImageView& target) const;
    // Copies the source's selected area into this image with its top-left corner at (x, y); the image grows
    // to hold it and grown area that the piece does not cover is white.
    // False (and no change) only when the result would exceed the largest picture the view accepts.
    bool PasteSelectionFrom(const ImageView& source, int x, int y);
    bool PasteImage(const QImage& piece, int x, int y);
    // Whether PasteImage may grow a picture to this size.
    static bool PastedSizeAllowed(qint64 width, qint64 height);

    // ---- Whole-picture operations ------------------------------------------------------------------
    // Paints the visible objects into the image; the objects stay.
    void FlattenObjects();
    // Turns the view by 180 degrees, or back: the picture, its objects and the selection are shown turned
    // together, while the image and every coordinate stay as they are. The mouse, hit test, scrolling and
    // fit follow the turn, so a click lands on the image point under the pointer.
    void Rotate180() { SetTurned(!m_turned); }
    bool Turned() const { return m_turned; }
    void SetTurned(bool turned);

    // ---- Interaction -------------------------------------------------------------------------------
    // Setting a mode ends the others (and any gesture in progress).
    InteractionMode Mode() const { return m_mode; }
    void SetMode(InteractionMode mode);

    // ---- Objects -----------------------------------------------------------------------------------
    // Adding returns a handle (>= 1, never reused; not a list position). -1 means "no object" everywhere.
    int AddObject(const VectorObject& object);
    // A new object from NewObjectDefaults() with this kind, first corner and size (and text).
    int AddObject(ObjectKind kind, const QRect& rect, const QString& text = QString());
    int AddText(const QRect& rect, const QString& text) { return AddObject(ObjectKind::Text, rect, text); }
    int AddLine(const QRect& rect) { return AddObject(ObjectKind::Line, rect); }
    int AddBox(const QRect& rect) { return AddObject(ObjectKind::Box, rect); }
    int AddEllipse(const QRect& rect) { return AddObject(ObjectKind::Ellipse, rect); }
    bool RemoveObject(int handle);
    void RemoveAllObjects();
    int ObjectCount() const { return static_cast<int>(m_objects.size()); }
    // Handle of the object at a list position (creation order), or -1.
    int ObjectHandle(int position) const;
    // Position of a handle in the list, or -1.
    int ObjectPosition(int handle) const;
    bool HasObject(int handle) const { return ObjectPosition(handle) >= 0; }
    // The object's record, or nullptr for an unknown handle. Valid until the object list changes.
    const VectorObject* Object(int handle) const;
    // Replaces every attribute at once; false for an unknown handle.
    bool SetObject(int handle, const VectorObject& object);
    // Changes some attributes and repaints: view.EditObject(h, [](VectorObject& o) { o.penColor = Qt::red;
    // });
    template <class F> bool EditObject(int handle, F&& change) {
        const int pos = ObjectPosition(handle);
        if (pos < 0) return false;
        change(m_objects[static_cast<size_t>(pos)].object);
        ObjectsChanged();
        return true;
    }
    // The object picked in select-objects mode, or -1.
    int SelectedObject() const { return m_pickedHandle; }
    void UnselectObjects();

    // Nearest visible object that lies at least partly in view, measured from a view position.
    HitResult HitTest(const QPoint& viewPos) const;

    // ---- Painting ahead ----------------------------------------------------------------------------
    // Plans the first paint of a picture of `size` that is being made for this view, as it will be shown:
    // at `percent` zoom, scrolled to its top-left corner, not turned, sampled from the copies halved up to
    // `levels` times that come with it (KeepReductions). Null when that paint would not resample such a
    // copy (the zoom, filter, display tone change or copies do not allow it), and while the view is not
    // visible (it would not paint). Whoever makes the picture
    // feeds the plan its rows (PaintAhead), then hands it back with AdoptPaintAhead.
    std::shared_ptr<PaintAhead> PlanPaintAhead(QSize size, double percent, int levels);
    // A complete plan for the picture the view holds now: paints draw its pixels instead of resampling for
    // as long as the picture and the view stay as planned; any other paint drops it.
    void AdoptPaintAhead(std::shared_ptr<PaintAhead> ahead);
    bool HasPaintAhead() const { return m_ahead != nullptr; }

signals:
    // Before the view acts on the press, so a handler may change the mode for this very press.
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint viewPos,
                     QPoint imagePos);
    // After the view has finished with the release.
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint viewPos, QPoint imagePos);
    // After the user made an object with the mouse in a put mode.
    void OnNewObject(int handle);
    // kViewChangeScroll or kViewChangeZoom.
    void OnViewChange(int kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Entry {
        int handle;
        VectorObject object;
    };
    struct Gesture;

    geometry::ViewTransform Transform() const;
    // Nearest visible object at least partly in view (only selectable ones when asked).
    HitResult Nearest(const QPointF& viewPos, bool selectableOnly) const;
    void ObjectsChanged();
    void ImageReplaced();
    void UpdateScrollBars();
    void ZoomAround(double percent, const QPointF& viewAnchor);
    QPoint ImagePixel(const QPointF& viewPos) const;
    void FinishGesture(const QPointF& viewPos);
    void CancelGesture();
    void DropPaintAhead();

    QImage m_image;
    QImage m_decodeScratch;              // decoding target, swapped with m_image so buffers are reused
    QImage m_paintBuffer;                // the scaled visible part of the picture, reused from paint to paint
    std::shared_ptr<PaintAhead> m_ahead; // the adopted plan, for the picture of cache key m_aheadKey
    qint64 m_aheadKey = 0;
    QImage m_aheadSpare; // the last plan's pixels, for the next plan to fill
    QSize m_knownImageSize;
    HttpClient* m_http = nullptr;
    QColor m_background = Qt::white;
    ZoomFilter m_zoomFilter = ZoomFilter::FastLinear;
    bool m_smoothObjects = false;
    WheelAction m_wheelAction = WheelAction::Scroll;
    DisplayEnhancement m_enhancement;
    double m_zoom = 100;
    bool m_turned = false;
    bool m_zooming = false; // suppresses scroll reports while a zoom moves the scroll bars

    bool m_hasSelection = false;
    QRect m_selection;

    InteractionMode m_mode = InteractionMode::None;
    std::unique_ptr<Gesture> m_gesture;
    int m_pickedHandle = -1;
    QLineEdit* m_editor = nullptr; // in-place text editor, a child of the viewport while open

    VectorObject m_defaults;
    std::vector<Entry> m_objects;
    int m_nextHandle = 1;
};

} // namespace platform
