#include "views/UntOriPaper.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegDecodeArea.h"
#include "server/UntPublic.h"
#include "views/ToolBarButton.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <future>
#include <system_error>

namespace {

constexpr int kToolbarHeight = 29;
constexpr int kPageListWidth = 38;
constexpr int kLoaderSide = 105;
// Without a known information region the head of the first page is covered, this share of its height: an
// answer sheet carries the student's name and number at its top.
constexpr int kHeadShare = 3;

QString PageItemText(int page, bool loaded) {
    return loaded ? QString::number(page) : QStringLiteral("%1 载入失败").arg(page);
}

// The region as the server gives it: corner, width and height; none when its far corner lies beyond an int.
QRect RegionRect(int x, int y, int width, int height) {
    const qint64 right = qint64(x) + width - 1;
    const qint64 bottom = qint64(y) + height - 1;
    if (right < INT_MIN || right > INT_MAX || bottom < INT_MIN || bottom > INT_MAX) return QRect();
    return QRect(x, y, width, height);
}

// Decodes a page turned by 180 degrees into the top left of `rows`.
bool DecodeTurned(const QByteArray& jpeg, QImage& rows) {
    QImage page;
    if (!platform::DecodeJpeg(jpeg, page)) return false;
    page.mirror(true, true);
    for (int row = 0; row < page.height() && row < rows.height(); ++row)
        std::memcpy(rows.scanLine(row), page.constScanLine(row),
                    size_t(std::min(page.width(), rows.width())) * 3);
    return true;
}

// Decodes a page of `size` into the top left of `rows`: the decoder writes straight into them. Should the
// decoder find another size than the header said, it makes a picture of its own: a failed page.
bool DecodeInPlace(const QByteArray& jpeg, QImage& rows, const QSize& size) {
    uchar* start = rows.bits();
    QImage page(start, size.width(), size.height(), rows.bytesPerLine(), QImage::Format_RGB888);
    return platform::DecodeJpeg(jpeg, page) && page.constBits() == start;
}

// A picture of this size in memory of its own, in huge pages where the system gives them: the stacked
// pages of a sheet are tens of megabytes, written once, and faulting them in page by page costs more than
// decoding a page.
QImage LargePicture(int width, int height) {
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    const size_t bytes = size_t(stride) * size_t(height);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return {};
    madvise(memory, bytes, MADV_HUGEPAGE);
    struct Mapping {
        void* memory;
        size_t bytes;
    };
    return QImage(
        static_cast<uchar*>(memory), width, height, stride, QImage::Format_RGB888,
        [](void* info) {
            auto* mapping = static_cast<Mapping*>(info);
            munmap(mapping->memory, mapping->bytes);
            delete mapping;
        },
        new Mapping{memory, bytes});
}

// Paints columns left .. right - 1 of every row white.
void Whiten(QImage& rows, int left, int right) {
    if (right <= left) return;
    for (int row = 0; row < rows.height(); ++row)
        std::memset(rows.scanLine(row) + qsizetype(left) * 3, 0xff, size_t(right - left) * 3);
}

} // namespace

TFrmOriPaper::TFrmOriPaper(TPublicFuctionObject& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), context_(context) {
    setObjectName(QStringLiteral("FrmOriPaper"));
    setWindowTitle(QStringLiteral("全图显示"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setFixedHeight(kToolbarHeight);
    Toolbar->setStyleSheet(
        QStringLiteral("QToolBar#Toolbar { border: none; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #ffffff, stop:1 #d4dbe7); }"));
    layout->addWidget(Toolbar);

    RzToolButton1 = views::AddToolBarButton(Toolbar, "RzToolButton1", "window-close",
                                            QStyle::SP_DialogCloseButton, QStringLiteral("关闭"));
    RzToolButton2 = views::AddToolBarButton(Toolbar, "RzToolButton2", "zoom-in", QStyle::SP_ArrowUp,
                                            QStringLiteral("放大"));
    RzToolButton3 = views::AddToolBarButton(Toolbar, "RzToolButton3", "zoom-out", QStyle::SP_ArrowDown,
                                            QStringLiteral("缩小"));
    ComboBoxPageNumber = new QComboBox(Toolbar);
    ComboBoxPageNumber->setObjectName(QStringLiteral("ComboBoxPageNumber"));
    ComboBoxPageNumber->setFixedWidth(kPageListWidth);
    Toolbar->addWidget(ComboBoxPageNumber);
    RzToolButton4 = views::AddToolBarButton(Toolbar, "RzToolButton4", "object-rotate-right",
                                            QStyle::SP_BrowserReload, QStringLiteral("旋转"));

    ViewImageEnVect = new platform::ImageView(this);
    ViewImageEnVect->setObjectName(QStringLiteral("ViewImageEnVect"));
    ViewImageEnVect->SetZoomFilter(platform::ZoomFilter::FastLinear);
    layout->addWidget(ViewImageEnVect, 1);

    ImageEnVect = new platform::ImageView(ViewImageEnVect);
    ImageEnVect->setObjectName(QStringLiteral("ImageEnVect"));
    ImageEnVect->setGeometry(0, 0, kLoaderSide, kLoaderSide);
    ImageEnVect->hide();
    ImageEnVect->SetHttpClient(&context_.Http());

    connect(RzToolButton1, &QToolButton::clicked, this, &TFrmOriPaper::RzToolButton1Click);
    connect(RzToolButton2, &QToolButton::clicked, this, &TFrmOriPaper::RzToolButton2Click);
    connect(RzToolButton3, &QToolButton::clicked, this, &TFrmOriPaper::RzToolButton3Click);
    connect(RzToolButton4, &QToolButton::clicked, this, &TFrmOriPaper::RzToolButton4Click);

    // The whole screen from the start, so the fit at show time measures the final view width.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) setGeometry(s->geometry());
    setWindowState(Qt::WindowMaximized);
}

TFrmOriPaper::~TFrmOriPaper() {
    context_.OriPaperOpen = false;
}

void TFrmOriPaper::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFrmOriPaper::FormShow() {
    ComboBoxPageNumber->clear();
    context_.OriPaperOpen = true;
    const bool regionKnown = ReadInfoRegion();
    ViewImageEnVect->SetWheelAction(platform::WheelAction::Zoom);
    BuildComposite(0, true);
    if (ComboBoxPageNumber->count() > 0) ComboBoxPageNumber->setCurrentIndex(0);
    HideInfoRegion(regionKnown);
    ViewImageEnVect->FitToWidth();
}

bool TFrmOriPaper::ReadInfoRegion() {
    const auto region = [this] {
        return QList<int>{context_.InfoStartX, context_.InfoStartY, context_.InfoEndX, context_.InfoEndY};
    };
    const bool sized = context_.InfoEndX > 0 && context_.InfoEndY > 0;
    // At the first request of the window, a region held from before counts as known.
    const bool wasKnown = regionRead_ ? regionKnown_ : sized;
    const QList<int> before = region();
    const bool answered = context_.GetInfoParam();
    const bool changed = region() != before;
    const bool nowSized = context_.InfoEndX > 0 && context_.InfoEndY > 0;
    // A new region from the server counts when it has a size. A failed answer keeps what was known, unless
    // it stored part of a new region: a mix of two regions is none.
    regionKnown_ = changed ? answered && nowSized : wasKnown && nowSized;
    regionRead_ = true;
    return regionKnown_;
}

void TFrmOriPaper::BuildComposite(int turned, bool fillPageList) {
    ViewImageEnVect->setUpdatesEnabled(false);
    ViewImageEnVect->ClearImage();
    const int count = std::clamp(context_.PaperPageCount, 0, TPublicFuctionObject::kMaxPageCount);
    turned_ = turned;
    // Every page is fetched first and only its header read, so the stacked picture is made once at its final
    // size and each page decoded straight into its place: growing it page by page would copy every earlier
    // page again for each further one.
    std::vector<QByteArray> jpegs(static_cast<size_t>(count));
    std::vector<QSize> sizes(static_cast<size_t>(count));
    std::vector<bool> loaded(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
        if (fillPageList) ComboBoxPageNumber->addItem(QString::number(n), n);
        const size_t k = size_t(n - 1);
        jpegs[k] = ImageEnVect->FetchUrl(context_.FullPaperImageUrl(n));
        sizes[k] = platform::JpegSize(jpegs[k]);
        loaded[k] = sizes[k].isValid();
    }
    QImage picture;
    // A page whose header reads but whose data does not decode fails like one that did not come: the
    // places are laid out again without it.
    while (!StackPages(jpegs, sizes, loaded, picture)) {
    }
    for (int n = 1; n <= count && n - 1 < ComboBoxPageNumber->count(); ++n)
        ComboBoxPageNumber->setItemText(n - 1, PageItemText(n, loaded[size_t(n - 1)]));
    if (!picture.isNull()) ViewImageEnVect->SetImage(picture);
    picture = QImage(); // the view holds the only reference
    ViewImageEnVect->setUpdatesEnabled(true);
    ViewImageEnVect->Update();
}

bool TFrmOriPaper::StackPages(const std::vector<QByteArray>& jpegs, const std::vector<QSize>& sizes,
                              std::vector<bool>& loaded, QImage& picture) {
    const int count = int(jpegs.size());
    pageRects_ = QList<QRect>(count);
    // The places: each page under the ones before it, a failed page as a white page of the size of the page
    // before it (or after it, for leading ones); a page that would make the picture larger than the view
    // accepts is not shown.
    qint64 width = 0, height = 0;
    const auto place = [&](int n, const QSize& size) {
        if (height > 0 && !platform::ImageView::PastedSizeAllowed(std::max<qint64>(width, size.width()),
                                                                  height + size.height()))
            return;
        pageRects_[n - 1] = QRect(0, int(height), size.width(), size.height());
        width = std::max<qint64>(width, size.width());
        height += size.height();
    };
    int waiting = 0; // failed pages before any page that loaded, sized by the first one that does
    QSize last;
    for (int n = 1; n <= count; ++n) {
        const bool ok = loaded[size_t(n - 1)];
        if (!ok && !last.isValid()) {
            ++waiting;
            continue;
        }
        const QSize size = ok ? sizes[size_t(n - 1)] : last;
        for (; waiting > 0; --waiting)
            place(n - waiting, size);
        place(n, size);
        last = size;
    }
    picture = QImage();
    if (height == 0) return true;
    picture = LargePicture(int(width), int(height));
    if (picture.isNull()) { // no memory for it: nothing is shown
        pageRects_ = QList<QRect>(count);
        return true;
    }
    // Two pages at a time, one on each core. Each page is written through an image of its own over its rows,
    // so no image object is shared between the threads.
    const qsizetype stride = picture.bytesPerLine();
    uchar* bits = picture.bits();
    std::vector<char> failed(static_cast<size_t>(count), 0);
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int k = next++; k < count; k = next++) {
            const QRect& r = pageRects_[k];
            if (!r.isValid()) continue;
            QImage rows(bits + qsizetype(r.top()) * stride, int(width), r.height(), stride,
                        QImage::Format_RGB888);
            const size_t i = size_t(k);
            bool decoded = true;
            if (!loaded[i])
                Whiten(rows, 0, r.width());
            else if (k + 1 == turned_)
                decoded = DecodeTurned(jpegs[i], rows);
            else
                decoded = DecodeInPlace(jpegs[i], rows, sizes[i]);
            failed[i] = !decoded;
            Whiten(rows, r.width(), int(width)); // right of a narrower page
        }
    };
    std::future<void> other;
    try {
        if (count > 1) other = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        // No thread to be had: this one does every page.
    }
    work();
    if (other.valid()) other.get();
    bool complete = true;
    for (size_t i = 0; i < failed.size(); ++i)
        if (failed[i]) {
            loaded[i] = false;
            complete = false;
        }
    return complete;
}

void TFrmOriPaper::HideInfoRegion(bool regionKnown) {
    if (context_.MaskInfo != QStringLiteral("是")) return;
    if (cover_ >= 0) ViewImageEnVect->RemoveObject(cover_);
    cover_ = -1;
    // The server gives the region's width and height, not its far corner, in the upright composite.
    QRect region = RegionRect(context_.InfoStartX, context_.InfoStartY, context_.InfoEndX, context_.InfoEndY);
    qsizetype page = -1;
    for (qsizetype i = 0; regionKnown && page < 0 && i < pageRects_.size(); ++i)
        if (pageRects_[i].intersects(region)) page = i;
    if (page < 0) {
        // Not known, or on no page shown: the head of the first page shown.
        for (qsizetype i = 0; page < 0 && i < pageRects_.size(); ++i)
            if (pageRects_[i].isValid()) page = i;
        if (page >= 0) {
            const QRect& r = pageRects_[page];
            region = QRect(r.left(), r.top(), r.width(), (r.height() + kHeadShare - 1) / kHeadShare);
        }
    }
    if (page >= 0 && page + 1 == turned_) {
        // Turned with its page: its part on the page, mirrored about the page's centre.
        const QRect& r = pageRects_[page];
        region &= r;
        region.moveTo(r.left() + r.right() - region.right(), r.top() + r.bottom() - region.bottom());
    }

    platform::VectorObject box = ViewImageEnVect->NewObjectDefaults();
    box.kind = platform::ObjectKind::TextBox;
    box.rect = region;
    box.text.clear();
    box.brushColor = Qt::white;
    box.brushStyle = platform::BrushStyle::Solid;
    box.penStyle = platform::PenStyle::Solid;
    box.transparency = 255;
    box.editable = false;
    box.style = platform::StyleVisible;
    cover_ = ViewImageEnVect->AddObject(box);
}

void TFrmOriPaper::RzToolButton1Click() {
    close();
}

void TFrmOriPaper::RzToolButton2Click() {
    ViewImageEnVect->SetZoom(ViewImageEnVect->Zoom() * 1.1);
}

void TFrmOriPaper::RzToolButton3Click() {
    ViewImageEnVect->SetZoom(ViewImageEnVect->Zoom() * 0.9);
}

void TFrmOriPaper::RzToolButton4Click() {
    if (ComboBoxPageNumber->currentIndex() < 0) return;
    const bool regionKnown = ReadInfoRegion();
    ViewImageEnVect->SetWheelAction(platform::WheelAction::Zoom);
    BuildComposite(ComboBoxPageNumber->currentData().toInt(), false);
    HideInfoRegion(regionKnown);
    ViewImageEnVect->FitToWidth();
}
