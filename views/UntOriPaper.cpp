#include "views/UntOriPaper.h"

#include "platform/ui/ImageView.h"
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

#include <algorithm>
#include <climits>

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

// What stands for a page that could not be fetched.
QImage WhitePage(const QSize& size) {
    QImage page(size, QImage::Format_RGB888);
    page.fill(Qt::white);
    return page;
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
    pageRects_ = QList<QRect>(count);
    turned_ = turned;
    const auto place = [this](int n, const QImage& page) {
        const int top = ViewImageEnVect->ImageHeight();
        if (top == 0)
            ViewImageEnVect->SetImage(page);
        else if (!ViewImageEnVect->PasteImage(page, 0, top))
            return; // beyond the largest picture: the page is not shown
        pageRects_[n - 1] = QRect(0, top, page.width(), page.height());
    };
    int waiting = 0; // failed pages before any page that loaded, sized by the first one that does
    QSize last;
    for (int n = 1; n <= count; ++n) {
        if (fillPageList) ComboBoxPageNumber->addItem(QString::number(n), n);
        const bool loaded = ImageEnVect->LoadFromUrl(context_.FullPaperImageUrl(n));
        if (n - 1 < ComboBoxPageNumber->count())
            ComboBoxPageNumber->setItemText(n - 1, PageItemText(n, loaded));
        if (!loaded && !last.isValid()) {
            ++waiting;
            continue;
        }
        QImage page = loaded ? ImageEnVect->Image() : WhitePage(last);
        for (; waiting > 0; --waiting)
            place(n - waiting, WhitePage(page.size()));
        // Only this page goes into the stacked picture turned, so its own pixels turn (not the view).
        if (n == turned) page = page.mirrored(true, true);
        place(n, page);
        last = page.size();
    }
    ViewImageEnVect->setUpdatesEnabled(true);
    ViewImageEnVect->Update();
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
