// The commentary viewer's window: tool bar with the four selection boxes, the student list, the display
// view; zoom, exit and close.
#include "views/UntViewTeach.h"

#include "platform/ui/ImageView.h"
#include "views/ToolBarButton.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fixed heights and widths in pixels; kPanelWidth is the student list's starting share of the
// splitter.
constexpr int kToolbarHeight = 29;
constexpr int kPanelWidth = 105;
constexpr int kExitButtonWidth = 52;
constexpr int kSpacerWidth = 8;

// An 8-pixel empty gap between groups of toolbar items.
QWidget* Spacer(QToolBar* bar) {
    auto* spacer = new QWidget(bar);
    spacer->setFixedWidth(kSpacerWidth);
    return spacer;
}

// A drop-down list without typing, of a fixed width, after its caption.
QComboBox* PickList(QToolBar* bar, const QString& caption, const char* name, int width) {
    // The caption label goes in before its box, so each box sits right after its label.
    bar->addWidget(new QLabel(caption, bar));
    auto* box = new QComboBox(bar);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(false);
    box->setFixedWidth(width);
    bar->addWidget(box);
    return box;
}

// The rows of a selection, each once (a row is selected as a whole, one index per column).
QList<int> RowsOf(const QItemSelection& selection) {
    QList<int> rows;
    for (const QModelIndex& index : selection.indexes())
        if (!rows.contains(index.row())) rows.append(index.row());
    // Sorted so the rows are handled from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

TFrmViewTech::TFrmViewTech(TPublicFuctionObject& context, QWidget* parent)
    : QMainWindow(parent, Qt::FramelessWindowHint), context_(context) {
    setObjectName(QStringLiteral("FrmViewTech"));
    // The font is set on the window, so every child widget inherits it.
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    BuildLayout();
    // The screen's work area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
}

TFrmViewTech::~TFrmViewTech() = default;

void TFrmViewTech::BuildLayout() {
    RzToolbar1 = addToolBar(QString());
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setMovable(false);
    RzToolbar1->setFixedHeight(kToolbarHeight);
    RzToolbar1->setIconSize(QSize(16, 16));

    RzToolButton20 = new QToolButton(RzToolbar1);
    RzToolButton20->setObjectName(QStringLiteral("RzToolButton20"));
    RzToolButton20->setText(QStringLiteral("退出"));
    RzToolButton20->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RzToolButton20->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    RzToolButton20->setFixedWidth(kExitButtonWidth);
    RzToolButton20->setAutoRaise(true);
    RzToolbar1->addWidget(RzToolButton20);
    RzToolbar1->addWidget(Spacer(RzToolbar1));
    ComboBoxSubject = PickList(RzToolbar1, QStringLiteral("科目:"), "ComboBoxSubject", 109);
    ComboBoxClass = PickList(RzToolbar1, QStringLiteral("班级:"), "ComboBoxClass", 108);
    ComboBoxQuestionId = PickList(RzToolbar1, QStringLiteral("题组:"), "ComboBoxQuestionId", 138);
    ComboBoxTurn = PickList(RzToolbar1, QStringLiteral("轮次"), "ComboBoxTurn", 72);
    RzToolbar1->addWidget(Spacer(RzToolbar1));
    RzToolButton1 = views::AddToolBarButton(RzToolbar1, "RzToolButton1", "zoom-in", QStyle::SP_ArrowUp,
                                            QStringLiteral("放大"));
    RzToolButton2 = views::AddToolBarButton(RzToolbar1, "RzToolButton2", "zoom-out", QStyle::SP_ArrowDown,
                                            QStringLiteral("缩小"));
    // Button 3 has the same icon, caption and effect as button 2; its handler forwards to button
    // 2's.
    RzToolButton3 = views::AddToolBarButton(RzToolbar1, "RzToolButton3", "zoom-out", QStyle::SP_ArrowDown,
                                            QStringLiteral("缩小"));

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // With collapsing off, neither the list nor the display can be dragged down to nothing.
    Splitter->setChildrenCollapsible(false);
    setCentralWidget(Splitter);

    Panel1 = new QWidget(Splitter);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    // Both Window and Base are white, so the panel and the list behind its rows are white.
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    Panel1->setPalette(white);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    ListView = new QTreeWidget(Panel1);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(kColumnCount);
    ListView->setHeaderLabels(
        {QString(), QStringLiteral("姓名"), QStringLiteral("分数"), QStringLiteral("标记")});
    ListView->setHeaderHidden(true);
    ListView->setRootIsDecorated(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setFrameShape(QFrame::NoFrame);
    ListView->header()->setStretchLastSection(false);
    // A minimum section size of 0 lets the id column stay 1 pixel wide: the id remains the item's
    // text but cannot be seen.
    ListView->header()->setMinimumSectionSize(0);
    ListView->header()->setSectionResizeMode(kIdColumn, QHeaderView::Fixed);
    ListView->setColumnWidth(kIdColumn, 1);
    ListView->header()->setSectionResizeMode(kNameColumn, QHeaderView::ResizeToContents);
    ListView->header()->setSectionResizeMode(kScoreColumn, QHeaderView::ResizeToContents);
    // The turns column stays hidden; only the display reads it.
    ListView->setColumnHidden(kTurnsColumn, true);
    panelLayout->addWidget(ListView, 1);

    // Never shown to the user: it is only the parent of the hidden work views and their sheets.
    WorkPageControl = new QTabWidget(Panel1);
    WorkPageControl->setObjectName(QStringLiteral("WorkPageControl"));
    WorkPageControl->setFixedHeight(2);
    WorkPageControl->setEnabled(false);
    WorkPageControl->hide();
    panelLayout->addWidget(WorkPageControl);

    ImageEnVect = new platform::ImageView(Splitter);
    ImageEnVect->setObjectName(QStringLiteral("ImageEnVect"));
    ImageEnVect->SetBackground(Qt::white);
    ImageEnVect->setFrameShape(QFrame::NoFrame);
    ImageEnVect->viewport()->setCursor(Qt::PointingHandCursor);
    ImageEnVect->SetWheelAction(platform::WheelAction::Zoom);

    Splitter->addWidget(Panel1);
    Splitter->addWidget(ImageEnVect);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    // width() is still the construction width here, because the geometry is set after BuildLayout.
    // At 640 the sizes would be 105 and 535; the max keeps the display's share at least 1. Stretch
    // factors 0 and 1 give any later extra width to the display.
    Splitter->setSizes({kPanelWidth, std::max(1, width() - kPanelWidth)});

    connect(RzToolButton20, &QToolButton::clicked, this, &TFrmViewTech::RzToolButton20Click);
    connect(RzToolButton1, &QToolButton::clicked, this, &TFrmViewTech::RzToolButton1Click);
    connect(RzToolButton2, &QToolButton::clicked, this, &TFrmViewTech::RzToolButton2Click);
    connect(RzToolButton3, &QToolButton::clicked, this, &TFrmViewTech::RzToolButton3Click);
    // The boxes act when the user picks an item, not when the program fills them.
    connect(ComboBoxSubject, &QComboBox::activated, this, &TFrmViewTech::ComboBoxSubjectChange);
    connect(ComboBoxClass, &QComboBox::activated, this, &TFrmViewTech::ComboBoxClassChange);
    connect(ComboBoxQuestionId, &QComboBox::activated, this, &TFrmViewTech::ComboBoxQuestionIdChange);
    connect(ComboBoxTurn, &QComboBox::activated, this, &TFrmViewTech::ComboBoxTurnClick);
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                for (const int row : RowsOf(deselected))
                    ListViewSelectItem(ListView->topLevelItem(row), false);
                for (const int row : RowsOf(selected))
                    ListViewSelectItem(ListView->topLevelItem(row), true);
            });
}

void TFrmViewTech::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFrmViewTech::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    // The close goes ahead only while FormCloseQuery leaves the flag true, which the code shown
    // always does.
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TFrmViewTech::FormCloseQuery(bool& CanClose) {
    // Clearing the selection sends only deselections, which fetch nothing.
    ListView->clearSelection();
    CanClose = true;
}

void TFrmViewTech::RzToolButton1Click() {
    // Zoom is multiplicative: 100 becomes 110, and zooming out then gives 99, not 100, so one step
    // in and one out do not cancel exactly.
    ImageEnVect->SetZoom(ImageEnVect->Zoom() * 1.1);
}

void TFrmViewTech::RzToolButton2Click() {
    ImageEnVect->SetZoom(ImageEnVect->Zoom() * 0.9);
}

void TFrmViewTech::RzToolButton3Click() {
    RzToolButton2Click();
}

void TFrmViewTech::RzToolButton20Click() {
    // Goes through closeEvent, so FormCloseQuery still runs.
    close();
}
