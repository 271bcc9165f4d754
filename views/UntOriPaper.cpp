#include "views/UntOriPaper.h"

#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"
#include "views/ToolBarButton.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kToolbarHeight = 29;
constexpr int kPageListWidth = 38;
constexpr int kLoaderSide = 105;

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
    context_.GetInfoParam(); // on failure the previous region is used
    ViewImageEnVect->SetWheelAction(platform::WheelAction::Zoom);
    BuildComposite(0, true);
    if (ComboBoxPageNumber->count() > 0) ComboBoxPageNumber->setCurrentIndex(0);
    HideInfoRegion();
    ViewImageEnVect->FitToWidth();
}

void TFrmOriPaper::BuildComposite(int turned, bool fillPageList) {
    ViewImageEnVect->setUpdatesEnabled(false);
    for (int n = 1; n <= context_.PaperPageCount; ++n) {
        if (fillPageList) ComboBoxPageNumber->addItem(QString::number(n));
        // A page that cannot be fetched leaves the loader's previous picture, which then takes its place.
        ImageEnVect->LoadFromUrl(context_.FullPaperImageUrl(n));
        if (n == turned) {
            // Only this page goes into the stacked picture turned, so its pixels turn (not the view).
            ImageEnVect->Image().mirror(true, true);
            ImageEnVect->Update();
        }
        ImageEnVect->SelectAll();
        if (n == 1)
            ImageEnVect->CopySelectionTo(*ViewImageEnVect);
        else
            ViewImageEnVect->PasteSelectionFrom(*ImageEnVect, 0, ViewImageEnVect->ImageHeight());
    }
    ViewImageEnVect->setUpdatesEnabled(true);
    ViewImageEnVect->Update();
}

void TFrmOriPaper::HideInfoRegion() {
    if (context_.MaskInfo != QStringLiteral("是")) return;
    platform::VectorObject box = ViewImageEnVect->NewObjectDefaults();
    box.kind = platform::ObjectKind::TextBox;
    // The server gives the region's width and height, not its far corner.
    box.rect = QRect(context_.InfoStartX, context_.InfoStartY, context_.InfoEndX, context_.InfoEndY);
    box.text.clear();
    box.brushColor = Qt::white;
    box.brushStyle = platform::BrushStyle::Solid;
    box.penStyle = platform::PenStyle::Solid;
    box.transparency = 255;
    box.editable = false;
    box.style = platform::StyleVisible;
    ViewImageEnVect->AddObject(box);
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
    context_.GetInfoParam();
    ViewImageEnVect->SetWheelAction(platform::WheelAction::Zoom);
    BuildComposite(ComboBoxPageNumber->currentText().toInt(), false);
    HideInfoRegion();
    ViewImageEnVect->FitToWidth();
}
