// The workstation frame: tool bars, actions, dock panels, views, status panes, the local settings file,
// the window's lifecycle and its keys.
#include "marking/UntMainWindow.h"

#include "app/UntChangePassword.h"
#include "marking/LocalFolder.h"
#include "marking/Marks.h"
#include "marking/PaperJournal.h"
#include "marking/ToolIcons.h"
#include "marking/UntViewPaperConfig.h"
#include "marking/WorkstationWidgets.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Prompt.h"
#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"
#include "views/UntOriPaper.h"
#include "views/UntStaticUser.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using marking::ToolGlyph;
using marking::ToolIcon;

namespace {

// Section of Config.InI that FormCreate reads every setting from.
const QString kSection = QStringLiteral("ViewPaper");
// Permission id for when the settings file holds none. FormCreate sets it before reading the file
// and also passes it as the read's default.
const QString kNoPermission = QStringLiteral("000000000");
// Default for the zoom setting, which the file keeps under the key Vidio.
const QString kFitZoom = QStringLiteral("适应大小");
// Delphi's clSkyBlue.
const QColor kSkyBlue(166, 202, 240);
// Width given to the scoring panel when the docks are first placed and again each time they move
// to the other side.
constexpr int kGroupBarWidth = 150;
// Image pixels the paper moves per arrow or page key.
constexpr int kKeyScrollStep = 20;

// Holds the folder given to SetLocalFileFolder in a function-local static. Empty means
// LocalFileFolder derives the folder from the application directory.
QString& FolderOverride() {
    static QString folder;
    return folder;
}

// Sees every key press meant for a widget of the window before that widget does (the action short-cuts
// have already had their turn), as the marker's keys are the window's first.
class KeyPreview : public QObject {
public:
    // Parented to the window, so it is destroyed with it. It is installed on qApp, so every event
    // in the program passes through eventFilter, which keeps only key presses for this window.
    KeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> handler)
        : QObject(window), window_(window), handler_(std::move(handler)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Key presses for any other top-level window, such as a dialog or a secondary window, pass
        // untouched.
        if (widget->window() != window_) return false;
        // A key climbs from the focused control to its parents; preview it only on its first stop.
        QWidget* first = QApplication::focusWidget();
        // With a focused widget, only that widget's own delivery is previewed. With none, the key
        // goes to the window itself, so only that delivery is. When the handler returns true, the
        // event stops before the widget sees it.
        if (first ? first != widget : widget != window_) return false;
        return handler_(static_cast<QKeyEvent*>(event));
    }

private:
    QWidget* window_;
    std::function<bool(QKeyEvent*)> handler_;
};

QWidget* Gap(int width) {
    auto* gap = new QWidget;
    gap->setFixedWidth(width);
    return gap;
}

// Expanding empty widget that pushes the tool-bar items after it to the right end.
QWidget* Stretch() {
    auto* stretch = new QWidget;
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return stretch;
}

// A grid without headers (no fixed rows or columns), scroll bars or selection highlight.
QTableWidget* PlainGrid(const QString& name, QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return grid;
}

QFont BoldItalic(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

// Sets the background colour through the palette. autoFillBackground is needed because a child
// widget does not paint its Window colour without it.
void Paint(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// ---- Local files ------------------------------------------------------------------------------------

void TFrmMainWindow::SetLocalFileFolder(const QString& folder) {
    FolderOverride() = folder;
}

// Derived again on each call, so a folder set with SetLocalFileFolder applies to every later path.
// An empty override falls back to LocalFileFolderFor the application directory.
QString TFrmMainWindow::LocalFileFolder() {
    return FolderOverride().isEmpty() ? marking::LocalFileFolderFor(QCoreApplication::applicationDirPath())
                                      : FolderOverride();
}

QString TFrmMainWindow::ConfigFilePath() {
    return QDir(LocalFileFolder()).filePath(QStringLiteral("Config.InI"));
}

QString TFrmMainWindow::CommentFilePath() {
    return QDir(LocalFileFolder()).filePath(QStringLiteral("Comment.TXT"));
}

// Builds a new ProfileFile for the current path on each call, so it always follows LocalFileFolder
// as it is at the time of the call.
platform::ProfileFile TFrmMainWindow::ConfigFile() const {
    return platform::ProfileFile(ConfigFilePath());
}

// ---- Construction -----------------------------------------------------------------------------------

TFrmMainWindow::TFrmMainWindow(TPublicFuctionObject& context, QWidget* parent)
    : QMainWindow(parent), context_(context) {
    setObjectName(QStringLiteral("FrmMainWindow"));
    setWindowTitle(QStringLiteral("ziro客户端"));
    // Borderless, over the whole work area: the marker needs every pixel for the paper.
    setWindowFlag(Qt::FramelessWindowHint);
    // This size is used only when there is no primary screen; otherwise the screen's available
    // geometry replaces it.
    resize(865, 526);
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    Paint(this, Qt::white);
    setDockNestingEnabled(false);

    // These steps must run in this order. The tool bars and ConnectActions use the actions.
    // ConnectActions also uses the views, including the hidden one made with the status bar.
    // FormCreate fills the panels that CreateDocks made.
    CreateActions();
    CreateViews();
    CreateToolBars();
    CreateDocks();
    CreateStatusBar();
    ConnectActions();
    // Owned by the window through its QObject parent; FormKeyDown decides which key presses it
    // takes.
    new KeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
    CreateDisplayEnhancement(); // before the keys are set up, so the rebinding file reaches its actions
    SetUpKeys();

    // FormCreate reads the settings, adds the grids and places the docks. The journal is made
    // last, from the finished window.
    FormCreate();
    CreatePacePane();
    Journal = new marking::PaperJournal(*this);
}

// Runs FormDestroy while the window's members still exist, before QObject deletes the child
// widgets.
TFrmMainWindow::~TFrmMainWindow() {
    FormDestroy();
}

// One table row per action: the member pointer it fills, object name, caption, tooltip, short-cut,
// initial enabled state and glyph. ActSavePaper and ActViewOri start disabled. ActViewOriExecute
// reads ActSavePaper's enabled state as having a paper in hand.
void TFrmMainWindow::CreateActions() {
    struct ActionDef {
        QAction** action;
        const char* name;
        QString caption;
        QString hint;
        QKeySequence shortcut;
        bool enabled;
        ToolGlyph glyph;
    };
    const QString none;
    const ActionDef actionDefs[] = {
        {&ActLoadPaper, "ActLoadPaper", QStringLiteral("[F5]获取试题"),
         QStringLiteral("点此按钮可以获取一份新的试卷,快捷键为F5"), QKeySequence(Qt::Key_F5), true,
         ToolGlyph::Load},
        {&ActSavePaper, "ActSavePaper", QStringLiteral("[F8]提交分数"),
         QStringLiteral("点此按钮可以将当前已经批阅完毕的试卷返回试卷库,快捷键为F8"),
         QKeySequence(Qt::Key_F8), false, ToolGlyph::Submit},
        {&ActViewPaperConfig, "ActViewPaperConfig", QStringLiteral("评卷设置"),
         QStringLiteral("点此按钮可以更改当前评卷参数：\n1、可以更换到另外一道题或者本题的另外一个轮次。\n"
                        "2、可以设置是否提交一份试卷后自动获取下一份试卷\n(快捷键为F2)"),
         QKeySequence(Qt::Key_F2), true, ToolGlyph::Settings},
        {&ActViewOri,
         "ActViewOri",
         QStringLiteral("全卷显示"),
         QStringLiteral("点此按钮可以查看原试卷"),
         {},
         false,
         ToolGlyph::WholePaper},
        {&ActCallBack, "ActCallBack", QStringLiteral("[F3]回评试卷"),
         QStringLiteral("回评上一份试卷,快捷键F3"), QKeySequence(Qt::Key_F3), true, ToolGlyph::CallBack},
        {&ActExitSystem, "ActExitSystem", QStringLiteral("退出系统"),
         QStringLiteral("点此按钮可以退出ziro客户端,快捷键F4"), QKeySequence(Qt::Key_F4), true,
         ToolGlyph::Exit},
        {&ActChangeMode, "ActChangeMode", QStringLiteral("[F11]鼠标模式"), none, QKeySequence(Qt::Key_F11),
         true, ToolGlyph::Mode},
        {&ActStaticUser,
         "ActStaticUser",
         QStringLiteral("用户统计"),
         QStringLiteral("点此按钮可以查看实时统计"),
         {},
         true,
         ToolGlyph::Statistics},
        {&ActChangePassword,
         "ActChangePassword",
         QStringLiteral("修改密码"),
         QStringLiteral("点此按钮可以修改密码"),
         {},
         true,
         ToolGlyph::Password},
        {&ActSizeToLarge,
         "ActSizeToLarge",
         QStringLiteral("将图片放大"),
         QStringLiteral("将图片放大"),
         {},
         true,
         ToolGlyph::ZoomIn},
        {&ActSizeToSmall,
         "ActSizeToSmall",
         QStringLiteral("将图片缩小"),
         QStringLiteral("将图片缩小"),
         {},
         true,
         ToolGlyph::ZoomOut},
        {&ActSize100,
         "ActSize100",
         QStringLiteral("按原图显示"),
         QStringLiteral("按原图显示"),
         {},
         true,
         ToolGlyph::ActualSize},
        {&ActSizeWidth,
         "ActSizeWidth",
         QStringLiteral("按宽度显示"),
         QStringLiteral("按宽度显示"),
         {},
         true,
         ToolGlyph::FitWidth},
        {&ActSizeHeight,
         "ActSizeHeight",
         QStringLiteral("按高度显示"),
         QStringLiteral("按高度显示"),
         {},
         true,
         ToolGlyph::FitHeight},
        {&ActRotate, "ActRotate", QStringLiteral("旋转"), none, {}, true, ToolGlyph::Rotate},
        {&ActSymbolLine,
         "ActSymbolLine",
         QStringLiteral("画线"),
         QStringLiteral("在图上画线"),
         {},
         true,
         ToolGlyph::Line},
        {&ActSymbolX,
         "ActSymbolX",
         QStringLiteral("打叉"),
         QStringLiteral("在图上打叉"),
         {},
         true,
         ToolGlyph::Cross},
        {&ActPutEllipse,
         "ActPutEllipse",
         QStringLiteral("画圆"),
         QStringLiteral("在图上画圆"),
         {},
         true,
         ToolGlyph::Ellipse},
        {&ActPutBox,
         "ActPutBox",
         QStringLiteral("画框"),
         QStringLiteral("在图上画框"),
         {},
         true,
         ToolGlyph::Box},
        {&ActPutText,
         "ActPutText",
         QStringLiteral("在试卷上批注"),
         QStringLiteral("在试卷上批注"),
         {},
         true,
         ToolGlyph::Text},
        {&ActSetAllZero, "ActSetAllZero", QStringLiteral("全零"), none, {}, true, ToolGlyph::AllZero},
        {&ActSetFullMark, "ActSetFullMark", QStringLiteral("满分"), none, {}, true, ToolGlyph::FullMark},
    };
    // An empty hint or short-cut leaves the Qt default, and an action's tooltip defaults to its
    // text.
    for (const ActionDef& def : actionDefs) {
        auto* action = new QAction(ToolIcon(def.glyph), def.caption, this);
        action->setObjectName(QString::fromLatin1(def.name));
        if (!def.hint.isEmpty()) action->setToolTip(def.hint);
        if (!def.shortcut.isEmpty()) action->setShortcut(def.shortcut);
        action->setEnabled(def.enabled);
        addAction(action); // short-cuts work wherever the focus is in the window
        *def.action = action;
    }
}

// The paper view is the central widget, so the tool bars, docks and status bar take their space
// around it.
void TFrmMainWindow::CreateViews() {
    ViewImageEnVect = new platform::ImageView(this);
    ViewImageEnVect->setObjectName(QStringLiteral("ViewImageEnVect"));
    ViewImageEnVect->SetHttpClient(&context_.Http());
    ViewImageEnVect->SetBackground(Qt::white);
    ViewImageEnVect->setFrameShape(QFrame::NoFrame);
    ViewImageEnVect->viewport()->setCursor(Qt::PointingHandCursor);
    ViewImageEnVect->SetZoomFilter(platform::ZoomFilter::FastLinear);
    setCentralWidget(ViewImageEnVect);
}

void TFrmMainWindow::CreateToolBars() {
    // Top strip: the four window buttons and the product label.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(32);
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    RzToolbar1 = new QToolBar(Panel1);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setMovable(false);
    RzToolbar1->setIconSize(QSize(20, 20));
    // Wraps an action in a TActionButton with its own object name, caption and hint, shown as text
    // beside the icon. The button is returned so a caller can adjust it, as ActChangeMode's
    // minimum width below shows.
    auto addCaptioned = [](QToolBar* bar, QAction* action, const char* name, const QString& caption,
                           const QString& hint) {
        auto* button = new TActionButton(action, QString::fromLatin1(name), caption, hint);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(button);
        return button;
    };
    addCaptioned(RzToolbar1, ActExitSystem, "btnExitSystem", QStringLiteral("退出"),
                 QStringLiteral("退出ziro客户端,快捷键F4"));
    addCaptioned(RzToolbar1, ActViewPaperConfig, "btnViewPaperConfig", QStringLiteral("设置"), QString());
    addCaptioned(RzToolbar1, ActStaticUser, "btnStaticUser", QStringLiteral("统计"),
                 QStringLiteral("查看实时统计"));
    addCaptioned(RzToolbar1, ActChangePassword, "btnChangePassword", QStringLiteral("修改密码"),
                 QStringLiteral("修改用户登陆密码"));
    top->addWidget(RzToolbar1, 1);
    RzLabel1 = new QLabel(QStringLiteral("ziro考评系统 2013"), Panel1);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel1->setFixedWidth(195);
    RzLabel1->setAlignment(Qt::AlignCenter);
    RzLabel1->setFont(BoldItalic(QStringLiteral("楷体_GB2312"), 16));
    RzLabel1->setStyleSheet(QStringLiteral("color: black; background: rgb(202, 225, 250);"));
    top->addWidget(RzLabel1);
    // As the menu widget, this strip sits above every tool-bar area.
    setMenuWidget(Panel1);

    // Working tool bar.
    RzToolbar2 = new QToolBar(this);
    RzToolbar2->setObjectName(QStringLiteral("RzToolbar2"));
    RzToolbar2->setMovable(false);
    RzToolbar2->setFloatable(false);
    RzToolbar2->setIconSize(QSize(26, 26));
    RzToolbar2->setMinimumHeight(54);
    RzToolbar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Icon-only button with an empty caption; the hint is empty unless one is given.
    auto addIcon = [this](QAction* action, const char* name, const QString& hint = QString()) {
        auto* button = new TActionButton(action, QString::fromLatin1(name), QString(), hint);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        RzToolbar2->addWidget(button);
        return button;
    };
    addIcon(ActSizeToLarge, "btnSizeToLarge");
    addIcon(ActSizeToSmall, "btnSizeToSmall");
    addIcon(ActSize100, "btnSize100");
    addIcon(ActSizeWidth, "btnSizeWidth");
    addIcon(ActSizeHeight, "btnSizeHeight");
    addIcon(ActRotate, "btnRotate");
    addIcon(ActViewOri, "btnViewOri", QStringLiteral("查看原试卷"));
    addCaptioned(RzToolbar2, ActChangeMode, "btnChangeMode", QString(), QString())->setMinimumWidth(90);
    RzToolbar2->addSeparator();
    addCaptioned(RzToolbar2, ActLoadPaper, "btnLoadPaper", QStringLiteral("[F5]提卷"),
                 QStringLiteral("获取一份新的试题,快捷键为F5"));
    RzToolbar2->addWidget(Gap(16));
    // The item order matches ExceptionClassOf's indices: item 0 is no exception, and items 1 to 4
    // each name a class.
    ComboBoxException = new QComboBox(RzToolbar2);
    ComboBoxException->setObjectName(QStringLiteral("ComboBoxException"));
    ComboBoxException->addItems({QStringLiteral("无异常"), QStringLiteral("典型考卷"),
                                 QStringLiteral("答错位置"), QStringLiteral("切割问题"),
                                 QStringLiteral("其他情况")});
    ComboBoxException->setCurrentIndex(0);
    RzToolbar2->addWidget(ComboBoxException);
    addCaptioned(RzToolbar2, ActSavePaper, "btnSavePaper", QStringLiteral("[F8]交卷"),
                 QStringLiteral("将当前已经批阅完毕的试卷返回试卷库,快捷键为F8"));
    RzToolbar2->addSeparator();
    addIcon(ActSymbolLine, "btnSymbolLine");
    addIcon(ActSymbolX, "btnSymbolX");
    addIcon(ActPutEllipse, "btnPutEllipse");
    RzToolbar2->addSeparator();
    addIcon(ActPutBox, "btnPutBox");
    ComboBoxText = new QComboBox(RzToolbar2);
    ComboBoxText->setObjectName(QStringLiteral("ComboBoxText"));
    ComboBoxText->setEditable(true);
    ComboBoxText->setInsertPolicy(QComboBox::NoInsert); // the annotation tool decides what joins the list
    ComboBoxText->setMinimumWidth(120);
    RzToolbar2->addWidget(ComboBoxText);
    addIcon(ActPutText, "btnPutText");
    RzToolbar2->addSeparator();
    addCaptioned(RzToolbar2, ActSetAllZero, "btnSetAllZero", QString(), QString());
    addCaptioned(RzToolbar2, ActSetFullMark, "btnSetFullMark", QString(), QString());
    RzToolbar2->addWidget(Stretch());
    // Offers 1 to 10 here; FormShow calls FillCallBackNumbers with the permission's buffer size
    // once the question parameters load.
    ComboBoxCallBackNumber = new QComboBox(RzToolbar2);
    ComboBoxCallBackNumber->setObjectName(QStringLiteral("ComboBoxCallBackNumber"));
    ComboBoxCallBackNumber->setMinimumWidth(34);
    for (int i = 1; i <= 10; ++i)
        ComboBoxCallBackNumber->addItem(QString::number(i));
    RzToolbar2->addWidget(ComboBoxCallBackNumber);
    addCaptioned(RzToolbar2, ActCallBack, "btnCallBack", QString(), QString());
    addToolBar(Qt::TopToolBarArea, RzToolbar2);
}

void TFrmMainWindow::CreateDocks() {
    DockPanelFunction = new TDockPanel(QStringLiteral("DockPanelFunction"), QStringLiteral("打分区"), this);
    DockPanelHist = new TDockPanel(QStringLiteral("DockPanelHist"), QStringLiteral("评卷历史"), this);
    DockPanelview = new TDockPanel(QStringLiteral("DockPanelview"), QStringLiteral("缩略图"), this);
    DockPanelFunction->CloseQuery = [this](bool& canClose) { DockPanelFunctionCloseQuery(canClose); };
    DockPanelHist->CloseQuery = [this](bool& canClose) { DockPanelHistCloseQuery(canClose); };
    DockPanelview->CloseQuery = [this](bool& canClose) { DockPanelviewCloseQuery(canClose); };
    DockPanelFunction->ShowCaptionOnly(); // the scoring panel has no caption buttons

    // Scoring panel: the total on top, then the keyboard edits or the mouse grids.
    auto* function = new QWidget(DockPanelFunction);
    function->setObjectName(QStringLiteral("FunctionPanel"));
    Paint(function, kSkyBlue);
    auto* column = new QVBoxLayout(function);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Big red total score, starting at 0.0.
    ScorePanel = new QLabel(QStringLiteral("0.0"), function);
    ScorePanel->setObjectName(QStringLiteral("ScorePanel"));
    ScorePanel->setFixedHeight(49);
    ScorePanel->setAlignment(Qt::AlignCenter);
    ScorePanel->setFont(BoldItalic(QStringLiteral("宋体"), 32));
    ScorePanel->setStyleSheet(QStringLiteral("color: red;"));
    Paint(ScorePanel, kSkyBlue);
    column->addWidget(ScorePanel);
    GroupBoxInputEdits = new QGroupBox(function);
    GroupBoxInputEdits->setObjectName(QStringLiteral("GroupBoxInputEdits"));
    Paint(GroupBoxInputEdits, kSkyBlue);
    column->addWidget(GroupBoxInputEdits);
    GroupBoxMouse = new QGroupBox(function);
    GroupBoxMouse->setObjectName(QStringLiteral("GroupBoxMouse"));
    Paint(GroupBoxMouse, kSkyBlue);
    auto* mouseColumn = new QVBoxLayout(GroupBoxMouse);
    mouseColumn->setContentsMargins(0, 0, 0, 0);
    mouseColumn->setSpacing(0);
    column->addWidget(GroupBoxMouse);
    column->addStretch(1);
    DockPanelFunction->setWidget(function);
    DockPanelFunction->Resized = [this] { DockPanelFunctionResize(); };

    auto* hist = new QWidget(DockPanelHist);
    hist->setObjectName(QStringLiteral("HistPanel"));
    auto* histColumn = new QVBoxLayout(hist);
    histColumn->setContentsMargins(0, 0, 0, 0);
    DockPanelHist->setWidget(hist);

    // Thumbnail view with the panel's sky-blue background and no scroll bars.
    MyImageEnView = new platform::ImageView(DockPanelview);
    MyImageEnView->setObjectName(QStringLiteral("MyImageEnView"));
    MyImageEnView->SetHttpClient(&context_.Http());
    MyImageEnView->SetBackground(kSkyBlue);
    MyImageEnView->setFrameShape(QFrame::NoFrame);
    MyImageEnView->SetScrollBarsVisible(false);
    DockPanelview->setWidget(MyImageEnView);
    DockPanelview->Resized = [this] { DockPanelviewResize(); };
}

void TFrmMainWindow::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    bar->setFixedHeight(19);
    bar->setSizeGripEnabled(false);
    // A width of 0 gives a pane stretch factor 1, so it fills the rest of the bar; the others keep
    // a fixed width. Only RzUserStatus is made that way.
    auto pane = [bar](const char* name, int width) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(name));
        if (width > 0) label->setFixedWidth(width);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label, width > 0 ? 0 : 1);
        return label;
    };
    // A 16-pixel glyph placed just before the count pane it labels.
    auto icon = [bar](ToolGlyph glyph) {
        auto* label = new QLabel(bar);
        label->setPixmap(ToolIcon(glyph).pixmap(16, 16));
        bar->addWidget(label);
    };
    LabelTeacher = pane("LabelTeacher", 100);
    LabelPermission = pane("LabelPermission", 231);
    LabelStatus = pane("LabelStatus", 220);
    icon(ToolGlyph::Line);
    LabelLineCount = pane("LabelLineCount", 30);
    icon(ToolGlyph::Box);
    LabelBoxCount = pane("LabelBoxCount", 30);
    icon(ToolGlyph::Ellipse);
    LabelEllipseCount = pane("LabelEllipseCount", 52);
    RzUserStatus = pane("RzUserStatus", 0);

    // Hidden holders: nothing on screen depends on them.
    WorkPageControl = new QTabWidget(bar);
    WorkPageControl->setObjectName(QStringLiteral("WorkPageControl"));
    WorkPageControl->hide();
    // Hidden second view with no zoom filtering. ConnectActions sends its view changes to the same
    // handler as the main view.
    ViewImageEnVect1 = new platform::ImageView(bar);
    ViewImageEnVect1->setObjectName(QStringLiteral("ViewImageEnVect1"));
    ViewImageEnVect1->SetHttpClient(&context_.Http());
    ViewImageEnVect1->SetBackground(Qt::white);
    ViewImageEnVect1->setFrameShape(QFrame::NoFrame);
    ViewImageEnVect1->SetZoomFilter(platform::ZoomFilter::None);
    ViewImageEnVect1->hide();
}

void TFrmMainWindow::FreezeStatusPanes() {
    // A label whose size may change asks its status bar to lay itself out again, and the status bar then
    // repaints every pane: on every paper (the load times) and every mark (the counts). The panes of a
    // fixed width keep the height the bar gave them, so a new text repaints only its own pane.
    for (QLabel* pane :
         {LabelTeacher, LabelPermission, LabelStatus, LabelLineCount, LabelBoxCount, LabelEllipseCount})
        if (pane && pane->height() > 0 && pane->height() <= statusBar()->height())
            pane->setFixedHeight(pane->height());
}

void TFrmMainWindow::ConnectActions() {
    // Pairs each action with its member handler. The init-capture handler = handler is used
    // because C++17 lambdas cannot capture a structured binding. Each lambda calls the
    // pointer-to-member on this.
    const std::pair<QAction*, void (TFrmMainWindow::*)()> handlers[] = {
        {ActLoadPaper, &TFrmMainWindow::ActLoadPaperExecute},
        {ActSavePaper, &TFrmMainWindow::ActSavePaperExecute},
        {ActViewPaperConfig, &TFrmMainWindow::ActViewPaperConfigExecute},
        {ActViewOri, &TFrmMainWindow::ActViewOriExecute},
        {ActCallBack, &TFrmMainWindow::ActCallBackExecute},
        {ActExitSystem, &TFrmMainWindow::ActExitSystemExecute},
        {ActChangeMode, &TFrmMainWindow::ActChangeModeExecute},
        {ActStaticUser, &TFrmMainWindow::ActStaticUserExecute},
        {ActChangePassword, &TFrmMainWindow::ActChangePasswordExecute},
        {ActSizeToLarge, &TFrmMainWindow::ActSizeToLargeExecute},
        {ActSizeToSmall, &TFrmMainWindow::ActSizeToSmallExecute},
        {ActSize100, &TFrmMainWindow::ActSize100Execute},
        {ActSizeWidth, &TFrmMainWindow::ActSizeWidthExecute},
        {ActSizeHeight, &TFrmMainWindow::ActSizeHeightExecute},
        {ActRotate, &TFrmMainWindow::ActRotateExecute},
        {ActSymbolLine, &TFrmMainWindow::ActSymbolLineExecute},
        {ActSymbolX, &TFrmMainWindow::ActSymbolXExecute},
        {ActPutEllipse, &TFrmMainWindow::ActPutEllipseExecute},
        {ActPutBox, &TFrmMainWindow::ActPutBoxExecute},
        {ActPutText, &TFrmMainWindow::ActPutTextExecute},
        {ActSetAllZero, &TFrmMainWindow::ActSetAllZeroExecute},
        {ActSetFullMark, &TFrmMainWindow::ActSetFullMarkExecute},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });

    // Both views report view changes to one handler, which is told which view changed. Mouse and
    // new-object events come from the main view only.
    connect(ViewImageEnVect, &platform::ImageView::OnViewChange, this,
            [this](int kind) { ViewImageEnVectViewChange(*ViewImageEnVect, kind); });
    connect(ViewImageEnVect1, &platform::ImageView::OnViewChange, this,
            [this](int kind) { ViewImageEnVectViewChange(*ViewImageEnVect1, kind); });
    connect(ViewImageEnVect, &platform::ImageView::OnMouseDown, this,
            &TFrmMainWindow::ViewImageEnVectMouseDown);
    connect(ViewImageEnVect, &platform::ImageView::OnMouseUp, this, &TFrmMainWindow::ViewImageEnVectMouseUp);
    connect(ViewImageEnVect, &platform::ImageView::OnNewObject, this,
            &TFrmMainWindow::ViewImageEnVectNewObject);
}

// ---- Lifecycle --------------------------------------------------------------------------------------

void TFrmMainWindow::FormCreate() {
    // The program keeps the names it was given at start (app::SetProgramNames): renaming it here would
    // move the user's folders under the running program.
    PaperLoaded = false;

    // Set first so the value is defined before the file is read; the read then falls back to the
    // same default.
    context_.PermissionId = kNoPermission;
    const platform::ProfileFile config = ConfigFile();
    context_.PermissionId = config.ReadString(kSection, QStringLiteral("PermissionId"), kNoPermission);
    context_.AutoKeepButton = config.ReadBool(kSection, QStringLiteral("AutoKeepButton"), false);
    context_.AutoLoadPaper = config.ReadBool(kSection, QStringLiteral("AutoLoadPaper"), true);
    context_.ZoomSetting = config.ReadString(kSection, QStringLiteral("Vidio"), kFitZoom);
    context_.ViewQuestionName = config.ReadBool(kSection, QStringLiteral("ViewQuestionName"), false);
    context_.PanelLeft = config.ReadBool(kSection, QStringLiteral("PanelLeft"), true);

    // Both grids live in the mouse group box. Only the common-score grid reacts to clicks, through
    // GridClickCell.
    CommonScoreGrid = PlainGrid(QStringLiteral("CommonScoreGrid"), GroupBoxMouse);
    connect(CommonScoreGrid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { GridClickCell(row, column); });
    SubQuestionGrid = PlainGrid(QStringLiteral("SubQuestionGrid"), GroupBoxMouse);
    SubQuestionGrid->setEnabled(false);
    // Disabled only so that it takes no clicks: its scores are read all day and must not look greyed out.
    QPalette legible = SubQuestionGrid->palette();
    // Copies each Active colour into the Disabled group for these roles, so the disabled grid
    // paints exactly like an enabled one.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::Base,
                                           QPalette::Window, QPalette::Button, QPalette::ButtonText})
        legible.setColor(QPalette::Disabled, role, legible.color(QPalette::Active, role));
    SubQuestionGrid->setPalette(legible);
    GroupBoxMouse->layout()->addWidget(CommonScoreGrid);
    GroupBoxMouse->layout()->addWidget(SubQuestionGrid);
    // The cast holds because CreateDocks gave GroupBoxMouse a QVBoxLayout. The stretch keeps both
    // grids at the top of the box.
    static_cast<QVBoxLayout*>(GroupBoxMouse->layout())->addStretch(1);

    // History grid with two columns that share the width, and a vertical scroll bar when needed.
    StringGridHist = PlainGrid(QStringLiteral("StringGridHist"), DockPanelHist->widget());
    StringGridHist->setColumnCount(2);
    StringGridHist->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    StringGridHist->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DockPanelHist->widget()->layout()->addWidget(StringGridHist);
    // Row -1 arrives when the grid loses its current cell and is skipped. The handler takes the
    // column before the row.
    connect(StringGridHist, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        bool canSelect = true;
        if (row >= 0) StringGridHistSelectCell(column, row, canSelect);
    });

    ViewImageEnVect->SetWheelAction(platform::WheelAction::Scroll);
    MyImageEnView->SetWheelAction(platform::WheelAction::Scroll);

    // Both helper views start empty and are repainted.
    ViewImageEnVect1->ClearImage();
    MyImageEnView->ClearImage();
    ViewImageEnVect1->update();
    MyImageEnView->update();

    // Needs ComboBoxText, so it must come after CreateToolBars.
    LoadCommentPhrases();

    // Stacks all three panels on the left and records that side in pnlGroupBarArea_ for
    // ApplyGroupBarSide. The history panel starts hidden.
    addDockWidget(Qt::LeftDockWidgetArea, DockPanelFunction, Qt::Vertical);
    addDockWidget(Qt::LeftDockWidgetArea, DockPanelHist, Qt::Vertical);
    addDockWidget(Qt::LeftDockWidgetArea, DockPanelview, Qt::Vertical);
    pnlGroupBarArea_ = Qt::LeftDockWidgetArea;
    resizeDocks({DockPanelFunction}, {kGroupBarWidth}, Qt::Horizontal);
    DockPanelHist->hide();

    // The input mode always starts at 0; the settings file does not hold it.
    context_.InputMode = 0;
}

// Keeps the current list when the phrase file does not exist. Otherwise the file's phrases replace
// it, and phraseFileRewritable_ records whether the file may be written back.
void TFrmMainWindow::LoadCommentPhrases() {
    if (!QFile::exists(CommentFilePath())) return;
    const marking::PhraseFileContents contents = marking::ReadPhraseFile(CommentFilePath());
    phraseFileRewritable_ = contents.rewritable;
    ComboBoxText->clear();
    ComboBoxText->addItems(contents.phrases);
}

// Its work runs on the first show only. The pane heights that FreezeStatusPanes fixes exist only
// once the bar has been laid out, and TakeKeyFile and FormShow must not run again when the window
// is shown again.
void TFrmMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FreezeStatusPanes();
    TakeKeyFile();
    FormShow();
}

// Does nothing without a login. Without a current permission, it enables F5 and opens the settings
// dialog so that one can be chosen.
void TFrmMainWindow::FormShow() {
    if (!context_.LoggedIn) return;
    LabelTeacher->setText(context_.UserName);
    const int p = context_.FindCurrentPermission();
    if (p < 0) {
        ActLoadPaper->setEnabled(true);
        ActViewPaperConfigExecute();
        return;
    }
    // Works on a copy of the permission record.
    const TMyPermissionRecord permission = context_.Permissions[p];
    LabelPermission->setText(permission.PermissionName);
    // Without them the panel stays empty; F5 and the settings dialog ask for them again.
    if (marking::LoadQuestionParams(context_, context_.PermissionId)) {
        FillCallBackNumbers(permission.BufferSize);
        RebuildScorePanel();
    }
    // Runs whether or not the question parameters loaded.
    Journal->OfferLeftPapers();
}

// Returns true at once when the context already holds the current parameters. Otherwise it loads
// them for the current permission and rebuilds the score panel. It returns false when there is no
// current permission or the load fails.
bool TFrmMainWindow::EnsureQuestionParams() {
    if (context_.HoldsCurrentParams()) return true;
    if (context_.FindCurrentPermission() < 0) return false;
    if (!marking::LoadQuestionParams(context_, context_.PermissionId)) return false;
    RebuildScorePanel();
    return true;
}

// A failed reset of the call-back buffer is only reported; teardown goes on either way.
void TFrmMainWindow::FormDestroy() {
    HistList.clear();
    if (!context_.ResetBufferByUser())
        platform::Prompt::Current().Ask(QStringLiteral("清除可以回评的缓冲记录失败!"),
                                        QStringLiteral("提示信息"));

    // Deleted here and nulled, so later code finds no grid behind these pointers.
    delete CommonScoreGrid;
    delete SubQuestionGrid;
    delete StringGridHist;
    CommonScoreGrid = SubQuestionGrid = StringGridHist = nullptr;

    // A secondary window that fails while going away must not keep the program from ending.
    for (QPointer<QWidget>* window : {&staticUser_, &changePassword_}) {
        try {
            // Deleting a null pointer does nothing, so a window that was never opened is simply
            // skipped.
            delete window->data();
        } catch (...) {
        }
        *window = nullptr;
    }

    // Score edits and labels are deleted and their lists emptied; the context's lists are cleared
    // last.
    qDeleteAll(ScoreEdits);
    qDeleteAll(ScoreLabels);
    ScoreEdits.clear();
    ScoreLabels.clear();

    context_.Permissions.clear();
    context_.ImageSlots.clear();
    context_.Cuts.clear();
    context_.SubQuestions.clear();
}

// ---- Window actions ---------------------------------------------------------------------------------

void TFrmMainWindow::ActExitSystemExecute() {
    close();
}

void TFrmMainWindow::ActViewPaperConfigExecute() {
    {
        // Scoped so that the modal dialog is destroyed before the score panel is rebuilt from
        // whatever it changed.
        TFrmViewPaperConfig dialog(context_, this);
        // Another permission only while no paper is in hand: the paper belongs to the current one.
        dialog.ComboBoxNewPermission->setEnabled(ActLoadPaper->isEnabled());
        dialog.CheckBoxPanelLeft->setChecked(context_.PanelLeft);
        dialog.exec();
    }
    RebuildScorePanel();
    Journal->OfferLeftPapers(); // the permission may be a new one
}

namespace {

// A secondary window made on first use, owned by the workstation, shown modelessly; later uses show the
// same window again.
template <class Window>
void ShowOwnedWindow(QPointer<QWidget>& holder, TPublicFuctionObject& context, QWidget* owner) {
    // A QPointer becomes null when its window is deleted, so a window destroyed elsewhere is made
    // anew on next use. The owner becomes its parent.
    if (!holder) {
        auto* window = new Window(context, owner);
        window->setModal(false);
        holder = window;
    }
    holder->show();
    holder->raise();
    holder->activateWindow();
}

} // namespace

void TFrmMainWindow::ActStaticUserExecute() {
    ShowOwnedWindow<TFrmStaticUser>(staticUser_, context_, this);
}

void TFrmMainWindow::ActChangePasswordExecute() {
    ShowOwnedWindow<TFrmChangePassword>(changePassword_, context_, this);
}

void TFrmMainWindow::ActViewOriExecute() {
    if (!ActSavePaper->isEnabled()) return; // only with a paper in hand
    // exec blocks until the original-paper window closes, and the unique_ptr then deletes it.
    const std::unique_ptr<TFrmOriPaper> window = std::make_unique<TFrmOriPaper>(context_, this);
    window->exec();
}

// All three close queries refuse, so the user cannot close any of the panels.
void TFrmMainWindow::DockPanelFunctionCloseQuery(bool& CanClose) {
    CanClose = false;
}

void TFrmMainWindow::DockPanelHistCloseQuery(bool& CanClose) {
    CanClose = false;
}

void TFrmMainWindow::DockPanelviewCloseQuery(bool& CanClose) {
    CanClose = false;
}

// Compares the side that context_.PanelLeft asks for with the recorded side, and moves nothing
// when they agree. For example, PanelLeft false with the panels on the left gives the right side.
void TFrmMainWindow::ApplyGroupBarSide() {
    Qt::DockWidgetArea wanted = pnlGroupBarArea_;
    if (context_.PanelLeft && pnlGroupBarArea_ == Qt::RightDockWidgetArea) wanted = Qt::LeftDockWidgetArea;
    if (!context_.PanelLeft && pnlGroupBarArea_ == Qt::LeftDockWidgetArea) wanted = Qt::RightDockWidgetArea;
    if (wanted == pnlGroupBarArea_) return;
    pnlGroupBarArea_ = wanted;
    // Re-adding moves each docked panel (in its order) to the other side; floating panels stay where they
    // are.
    for (TDockPanel* dock : {DockPanelFunction, DockPanelHist, DockPanelview}) {
        if (dock->isFloating()) continue;
        // Visibility is saved and restored around each move, so the hidden history panel stays
        // hidden on the new side.
        const bool visible = !dock->isHidden();
        addDockWidget(wanted, dock, Qt::Vertical);
        dock->setVisible(visible);
    }
    // The scoring panel's width is applied again on the new side.
    resizeDocks({DockPanelFunction}, {kGroupBarWidth}, Qt::Horizontal);
}

// ---- Keys -------------------------------------------------------------------------------------------

bool TFrmMainWindow::FormKeyDown(QKeyEvent* event) {
    // Reached through KeyPreview before the focused control, so F2 without modifiers opens the
    // settings wherever the focus is.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        ActViewPaperConfigExecute();
        return true;
    }
    // The paper moves with the arrow and page keys, except where those keys have a job of their own:
    // the score edits, the annotation box and the lists.
    QWidget* focus = QApplication::focusWidget();
    // Line edits, combo boxes and item views use the arrow keys, but only item views use the page
    // keys, so the page keys still move the paper from a score edit.
    const bool focusUsesArrows =
        focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus) ||
                  qobject_cast<QAbstractItemView*>(focus));
    const bool focusUsesPages = focus && qobject_cast<QAbstractItemView*>(focus);
    platform::ImageView& view = *ViewImageEnVect;
    // False lets the key go on to the focused widget; true stops it there.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (event->key() == Qt::Key_Up ? focusUsesArrows : focusUsesPages) return false;
        // A page key moves the same 20 pixels as an arrow. Up stops at 0: ViewY 12 gives 0, not
        // -8.
        view.SetViewY(std::max(0, view.ViewY() - kKeyScrollStep));
        return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (event->key() == Qt::Key_Down ? focusUsesArrows : focusUsesPages) return false;
        // Down stops one step short of the image height. For example, ImageHeight 1000 and ViewY
        // 975 give min(980, 995) = 980.
        view.SetViewY(std::min(view.ImageHeight() - kKeyScrollStep, view.ViewY() + kKeyScrollStep));
        return true;
    case Qt::Key_Left:
        if (focusUsesArrows) return false;
        view.SetViewX(std::max(0, view.ViewX() - kKeyScrollStep));
        return true;
    case Qt::Key_Right:
        if (focusUsesArrows) return false;
        view.SetViewX(std::min(view.ImageWidth() - kKeyScrollStep, view.ViewX() + kKeyScrollStep));
        return true;
    default:
        return false;
    }
}

// Handles only key presses, key releases and focus-in on line edits held in ScoreEdits; every
// other event goes to QMainWindow's filter.
bool TFrmMainWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    const bool focusIn = event->type() == QEvent::FocusIn;
    if (!press && !focusIn && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || !ScoreEdits.contains(edit)) return QMainWindow::eventFilter(watched, event);
    if (focusIn) {
        // A score already there (recalled, or typed before) is replaced by typing, not appended to.
        edit->selectAll();
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (press) {
        // Records the edit and key of each press so that only the matching release reaches
        // MyEditKeyUp. A release whose press was not seen on this edit is ignored.
        ScoreKeyDownEdit = edit;
        ScoreKeyDownKey = key->key();
        // The key is taken when either handler takes it; by short-circuit, MyEditKeyPress runs
        // only when MyEditKeyDown did not take it.
        return MyEditKeyDown(edit, key) || MyEditKeyPress(edit, key);
    }
    if (edit == ScoreKeyDownEdit && key->key() == ScoreKeyDownKey) MyEditKeyUp(edit, key);
    return false;
}
