// The workstation frame against the demo server: actions, tool bar, dock panels, the first show with and
// without "Config.InI", the call-back numbers, the side of the dock site, keys, leaving the program.
#include "app/UntChangePassword.h"
#include "marking/UntViewPaperConfig.h"
#include "platform/ui/ImageView.h"
#include "tests/marking/WorkstationTestFixture.h"
#include "views/UntOriPaper.h"
#include "views/UntStaticUser.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Collects every item text of the box in index order, so a whole list can be checked with one
// comparison; an empty box gives an empty list.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// Finds the action by its object name among the window's children and gives nullptr when no child
// carries that name, so callers that dereference the result at once depend on the name existing.
QAction* Action(TFrmMainWindow& w, const char* name) {
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

// Builds the window without showing it and checks each named action's caption, key and enabled
// state; saving and the whole-paper view start disabled because nothing has been loaded yet.
TEST_F(WorkstationTest, EveryActionHasItsCaptionShortcutAndStartingState) {
    struct Case {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        bool enabled;
    };
    // The zoom keys are the platform's standard ZoomIn and ZoomOut sequences, not fixed keys, so
    // they compare equal whatever keys the platform binds to them.
    const Case cases[] = {
        {"ActLoadPaper", "[F5]获取试题", QKeySequence(Qt::Key_F5), true},
        {"ActSavePaper", "[F8]提交分数", QKeySequence(Qt::Key_F8), false},
        {"ActViewPaperConfig", "评卷设置", QKeySequence(Qt::Key_F2), true},
        {"ActViewOri", "全卷显示", QKeySequence(Qt::Key_F9), false},
        {"ActCallBack", "[F3]回评试卷", QKeySequence(Qt::Key_F3), true},
        {"ActExitSystem", "退出系统", QKeySequence(Qt::Key_F4), true},
        {"ActChangeMode", "[F11]鼠标模式", QKeySequence(Qt::Key_F11), true},
        {"ActStaticUser", "用户统计", QKeySequence(Qt::Key_F12), true},
        {"ActChangePassword", "修改密码", QKeySequence(Qt::Key_F10), true},
        {"ActSizeToLarge", "将图片放大", QKeySequence(QKeySequence::ZoomIn), true},
        {"ActSizeToSmall", "将图片缩小", QKeySequence(QKeySequence::ZoomOut), true},
        {"ActSize100", "按原图显示", QKeySequence(Qt::CTRL | Qt::Key_0), true},
        {"ActSizeWidth", "按宽度显示", QKeySequence(Qt::CTRL | Qt::Key_1), true},
        {"ActSizeHeight", "按高度显示", QKeySequence(Qt::CTRL | Qt::Key_2), true},
        {"ActRotate", "旋转", QKeySequence(Qt::CTRL | Qt::Key_R), true},
        {"ActSymbolLine", "画线", QKeySequence(Qt::CTRL | Qt::Key_L), true},
        {"ActSymbolX", "打叉", QKeySequence(Qt::CTRL | Qt::Key_D), true},
        {"ActPutEllipse", "画圆", QKeySequence(Qt::CTRL | Qt::Key_E), true},
        {"ActPutBox", "画框", QKeySequence(Qt::CTRL | Qt::Key_B), true},
        {"ActPutText", "在试卷上批注", QKeySequence(Qt::CTRL | Qt::Key_T), true},
        {"ActSetAllZero", "全零", QKeySequence(Qt::Key_F6), true},
        {"ActSetFullMark", "满分", QKeySequence(Qt::Key_F7), true},
        {"ActKeyMap", "快捷键一览", QKeySequence(Qt::Key_F1), true},
    };
    // Read before the window is built, so the later check catches a constructor that renames the
    // application.
    const QString programName = QCoreApplication::applicationName();
    TFrmMainWindow w(ctx);
    for (const Case& c : cases) {
        QAction* action = Action(w, c.name);
        // ASSERT ends the test at the first missing action rather than dereferencing null, and the
        // streamed name tells which action was missing.
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(action->shortcut(), c.shortcut) << c.name;
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.name;
    }
    // The tooltip is compared whole, with its embedded newlines, so any rewording or line split
    // fails here.
    EXPECT_EQ(
        Action(w, "ActViewPaperConfig")->toolTip(),
        QStringLiteral("点此按钮可以更改当前评卷参数：\n1、可以更换到另外一道题或者本题的另外一个轮次。\n"
                       "2、可以设置是否提交一份试卷后自动获取下一份试卷\n(快捷键为F2)"));
    EXPECT_EQ(Action(w, "ActCallBack")->toolTip(), QStringLiteral("回评上一份试卷,快捷键F3"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ziro客户端"));
    // The program's name names the user's folders: the window leaves it as the program set it.
    EXPECT_EQ(QCoreApplication::applicationName(), programName);
    // Tested as a bit of the flags, since other window flags may be set too.
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
}

// The buttons show shorter texts than their actions, for example the load button reads "[F5]提卷"
// while its action reads "[F5]获取试题", and a change of enabled state must not overwrite them.
TEST_F(WorkstationTest, ToolButtonsKeepTheirOwnCaptionsAndHintsWhileTheActionChanges) {
    struct Case {
        const char* button;
        const char* text;
        const char* hint;
    };
    const Case cases[] = {
        {"btnExitSystem", "退出", "退出ziro客户端,快捷键F4"},
        {"btnStaticUser", "统计", "查看实时统计"},
        {"btnChangePassword", "修改密码", "修改用户登陆密码"},
        {"btnLoadPaper", "[F5]提卷", "获取一份新的试题,快捷键为F5"},
        {"btnSavePaper", "[F8]交卷", "将当前已经批阅完毕的试卷返回试卷库,快捷键为F8"},
        {"btnViewOri", "全卷显示", "查看原试卷"},
        {"btnCallBack", "[F3]回评试卷", "回评上一份试卷,快捷键F3"},
        {"btnSymbolLine", "画线", "在图上画线"},
    };
    // findChild works on a window that has never been shown, so no show is needed here.
    TFrmMainWindow w(ctx);
    // Enabling re-sends the action's texts to its buttons.
    w.ActSavePaper->setEnabled(true);
    // Both actions flip away from their starting states (save from off to on, load from on to
    // off), so both directions of change reach the buttons.
    w.ActLoadPaper->setEnabled(false);
    // Each button is found by its object name; ASSERT stops before a null button would be
    // dereferenced.
    for (const Case& c : cases) {
        auto* button = w.findChild<QToolButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text)) << c.button;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.hint)) << c.button;
    }
    // The buttons follow their actions' enabled state even though they keep their own texts.
    EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("btnSavePaper"))->isEnabled());
    EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("btnLoadPaper"))->isEnabled());
}

// What changes on every paper and every mark (the status texts, the counts, a tool button's state) repaints
// that control alone: no other pane of the status bar, no new layout of the tool bar or the window.
TEST_F(WorkstationTest, ChangingAStatusTextOrAButtonStateRepaintsOnlyThatControl) {
    // Opening on a permission written to the file keeps the settings dialog from coming up.
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    w.resize(1200, 800); // room for every pane side by side
    QTest::qWait(50);    // the first show's layouts and paints
    // Counts paint and layout-request events per object name, with "/paint" or "/layout" appended;
    // returning false lets every event still reach its widget.
    struct Counter : QObject {
        QMap<QString, int> events;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint || event->type() == QEvent::LayoutRequest)
                ++events[watched->objectName() + (event->type() == QEvent::Paint ? "/paint" : "/layout")];
            return false;
        }
    } counter;
    // Filters are installed only after the first show has settled, so every count starts from
    // zero.
    for (QWidget* watched :
         std::initializer_list<QWidget*>{&w, w.RzToolbar2, w.statusBar(), w.LabelTeacher, w.LabelPermission,
                                         w.LabelStatus, w.LabelBoxCount})
        watched->installEventFilter(&counter);
    // Kept to prove that a longer status text does not push the neighbouring pane aside.
    const QRect teacher = w.LabelTeacher->geometry();

    // A long text is used on purpose: even this must not lay out the status bar again.
    w.LabelStatus->setText(QStringLiteral("提卷123456毫秒切割7890毫秒"));
    w.LabelBoxCount->setText(QStringLiteral("12"));
    // Disabling and then enabling again leaves the state as it was, but each call still sends a
    // change to the button.
    w.ActLoadPaper->setEnabled(false);
    w.ActLoadPaper->setEnabled(true);
    // Delivers the posted paints and layout requests before the counts are read; Qt merges
    // repeated update requests for one widget into a single paint.
    QApplication::processEvents();

    // One paint each: the single processEvents delivers at most one merged paint per changed
    // label.
    EXPECT_EQ(counter.events.value(QStringLiteral("LabelStatus/paint")), 1);
    EXPECT_EQ(counter.events.value(QStringLiteral("LabelBoxCount/paint")), 1);
    // value() gives 0 for a key never counted, so every quiet control must have seen no event of
    // that kind.
    for (const char* quiet : {"LabelTeacher/paint", "LabelPermission/paint", "FrmMainWindow/layout",
                              "RzToolbar2/layout", "RzStatusBar1/layout"})
        EXPECT_EQ(counter.events.value(QString::fromLatin1(quiet)), 0) << quiet;
    EXPECT_EQ(w.LabelTeacher->geometry(), teacher);
    // After the toggles the button still shows its own text, not the action's caption.
    EXPECT_EQ(w.findChild<QToolButton*>(QStringLiteral("btnLoadPaper"))->text(), QStringLiteral("[F5]提卷"));
}

// Checks the order of the working bar's controls and the starting state of its combo boxes and
// label.
TEST_F(WorkstationTest, WorkingToolBarHoldsItsControlsInOrder) {
    TFrmMainWindow w(ctx);
    QStringList names;
    // In the order the bar shows them.
    for (QAction* action : w.RzToolbar2->actions()) {
        // widgetForAction gives null for an action without a widget; the filter keeps only named
        // buttons and combo boxes, which drops separators and unnamed widgets.
        QWidget* widget = w.RzToolbar2->widgetForAction(action);
        if (widget && !widget->objectName().isEmpty() &&
            (qobject_cast<QToolButton*>(widget) || qobject_cast<QComboBox*>(widget)))
            names.append(widget->objectName());
    }
    // Qt's own overflow button is removed if it was collected, so the list does not depend on
    // whether the window is wide enough for the whole bar.
    names.removeAll(QStringLiteral("qt_toolbar_ext_button"));
    EXPECT_EQ(names,
              QStringList({"btnSizeToLarge",         "btnSizeToSmall", "btnSize100",        "btnSizeWidth",
                           "btnSizeHeight",          "btnRotate",      "btnDisplayEnhance", "btnViewOri",
                           "btnChangeMode",          "btnLoadPaper",   "ComboBoxException", "btnSavePaper",
                           "btnSymbolLine",          "btnSymbolX",     "btnPutEllipse",     "btnPutBox",
                           "ComboBoxText",           "btnPutText",     "btnSetAllZero",     "btnSetFullMark",
                           "ComboBoxCallBackNumber", "btnCallBack"}));
    // The exception reasons in their fixed order.
    EXPECT_EQ(Items(w.ComboBoxException),
              QStringList({"无异常", "典型考卷", "答错位置", "切割问题", "其他情况"}));
    // Starts on the first reason, "无异常".
    EXPECT_EQ(w.ComboBoxException->currentIndex(), 0);
    // Editable, so the marker can type a remark that is not in the list.
    EXPECT_TRUE(w.ComboBoxText->isEditable());
    EXPECT_EQ(w.RzLabel1->text(), QStringLiteral("ziro考评系统 2013"));
}

// Checks that both left-side docks can float and move but not close, whether docked or floating.
TEST_F(WorkstationTest, DockPanelsRefuseToCloseDockedOrFloating) {
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    for (TDockPanel* dock : {w.DockPanelFunction, w.DockPanelview}) {
        SCOPED_TRACE(dock->objectName().toStdString());
        // Only the closable feature is cleared; floating and moving stay allowed.
        EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetClosable);
        EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetFloatable);
        EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetMovable);
        // close() returns false when the panel ignores its close event, and the panel must stay
        // visible.
        EXPECT_FALSE(dock->close());
        EXPECT_TRUE(dock->isVisible());
        dock->setFloating(true);
        EXPECT_FALSE(dock->close());
        EXPECT_TRUE(dock->isVisible());
        // Docking again must put the panel back on the left, where it was.
        dock->setFloating(false);
        EXPECT_EQ(w.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    }
    // The history panel refuses to close as well, although it starts hidden.
    EXPECT_FALSE(w.DockPanelHist->close());
    EXPECT_EQ(w.DockPanelFunction->windowTitle(), QStringLiteral("打分区"));
    EXPECT_EQ(w.DockPanelHist->windowTitle(), QStringLiteral("评卷历史"));
    EXPECT_EQ(w.DockPanelview->windowTitle(), QStringLiteral("缩略图"));
    // Checked after the titles because the history panel is hidden on this first show.
    EXPECT_FALSE(w.DockPanelHist->isVisible()); // hidden until a paper is marked in several turns
}

// The first show reads "Config.InI": a permission the login returned is used at once; any other (or none)
// opens the settings dialog, which stores the permission chosen there.
TEST_F(WorkstationTest, FirstShowFollowsConfigFile) {
    // One first show per case: the file text (or none), whether the settings dialog came up, the
    // permission that results, the number of call-back entries and the side the docks take.
    struct Case {
        const char* name;
        const char* config; // nullptr: no file
        bool dialog;
        const char* permission;
        int callBackNumbers;
        Qt::DockWidgetArea side;
    };
    // With a dialog the permission ends as SX1702 and is written back to the file; "not an
    // integer" shows that lower-case "permissionid" is still read, while "PANELLEFT=left" is no
    // integer and leaves the docks on the default left side, where "PanelLeft=0" in the case
    // before moves them right.
    const Case cases[] = {
        {"no file", nullptr, true, "SX1702", 9, Qt::LeftDockWidgetArea},
        {"known permission", "PermissionId=SX2001\r\n", false, "SX2001", 7, Qt::LeftDockWidgetArea},
        {"unknown permission", "PermissionId=SX9999\r\n", true, "SX1702", 9, Qt::LeftDockWidgetArea},
        {"docks on the right", "PermissionId=SX0301\r\nPanelLeft=0\r\n", false, "SX0301", 4,
         Qt::RightDockWidgetArea},
        {"not an integer", "permissionid=SX0301\r\nPANELLEFT=left\r\nAutoKeepButton=1\r\n", false, "SX0301",
         4, Qt::LeftDockWidgetArea},
    };
    // Each case removes the file first, so a value written by an earlier case or by the dialog
    // cannot leak into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(TFrmMainWindow::ConfigFilePath());
        if (c.config) WriteConfig(QString::fromUtf8(c.config));
        // Cleared so the "/GetParam" check below sees only this open's requests.
        server.ClearRequestLog();
        // Armed before Open because the dialog runs modally inside the window's first show.
        const auto dialogSeen = WhenDialogOpens<TFrmViewPaperConfig>();
        TFrmMainWindow& w = Open();

        EXPECT_EQ(*dialogSeen, c.dialog);
        EXPECT_EQ(ctx.PermissionId, QString::fromLatin1(c.permission));
        // With a dialog the file must hold the permission chosen there; without one the file still
        // holds what it was read from, which equals the context.
        EXPECT_EQ(ConfigValue(QStringLiteral("PermissionId")),
                  c.dialog ? QString::fromLatin1(c.permission) : ctx.PermissionId);
        EXPECT_EQ(w.LabelTeacher->text(), QStringLiteral("张老师"));
        EXPECT_EQ(w.LabelPermission->text(), data().FindPermission(ctx.PermissionId)->permissionName);
        // The number of entries depends on the permission (9, 7 or 4 here); the first entry is
        // selected and reads as call-back number 1.
        EXPECT_EQ(w.ComboBoxCallBackNumber->count(), c.callBackNumbers);
        EXPECT_EQ(w.ComboBoxCallBackNumber->currentIndex(), 0);
        EXPECT_EQ(w.CallBackNumber(), 1);
        EXPECT_EQ(w.dockWidgetArea(w.DockPanelFunction), c.side);
        EXPECT_EQ(w.dockWidgetArea(w.DockPanelview), c.side);
        EXPECT_TRUE(w.ActLoadPaper->isEnabled());
        EXPECT_FALSE(Requests(QStringLiteral("/GetParam")).isEmpty());
        // The window is destroyed before the next case, so the next Open builds a new one that
        // reads the file again.
        window.reset();
    }
}

TEST_F(WorkstationTest, SettingsWithoutPermissionsLeaveLoadingDisabled) {
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    // Cleared after the first show, so only the F2 path meets the empty list.
    ctx.Permissions.clear(); // as after a login that returned none
    const auto dialogSeen = WhenDialogOpens<TFrmViewPaperConfig>();
    // The window was made active by Open, so F2 reaches its shortcut and opens the settings
    // dialog.
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_TRUE(*dialogSeen);
    // With no permission to choose there is nothing to load from, so loading stays off.
    EXPECT_FALSE(w.ActLoadPaper->isEnabled());
}

// A window that is built but never shown leaves every setting at its default, because the file is
// only read on the first show.
TEST_F(WorkstationTest, ConfigDefaultsApplyWithoutFile) {
    TFrmMainWindow w(ctx);
    EXPECT_EQ(ctx.PermissionId, QStringLiteral("000000000"));
    EXPECT_EQ(ctx.ZoomSetting, QStringLiteral("适应大小"));
    EXPECT_TRUE(ctx.AutoLoadPaper);
    EXPECT_TRUE(ctx.PanelLeft);
    EXPECT_FALSE(ctx.ViewQuestionName);
    EXPECT_FALSE(ctx.AutoKeepButton);
    EXPECT_EQ(ctx.InputMode, 0);
    EXPECT_FALSE(w.PaperLoaded);
    // Reading defaults writes nothing; only a later write creates the file.
    EXPECT_FALSE(QFile::exists(TFrmMainWindow::ConfigFilePath())); // only a write creates it
}

TEST_F(WorkstationTest, BufferSizeOneGivesNoCallBackNumber) {
    ASSERT_TRUE(Login());
    ctx.PermissionId = QStringLiteral("SX2001");
    // Saved on the server before the window opens, so the first show reads the buffer size of one.
    ctx.SavePersonConfig(QString(), 1);
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    // With room for a single paper nothing can be called back: the box is empty and the number
    // reads 0, where index 0 of a filled box reads 1.
    EXPECT_EQ(w.ComboBoxCallBackNumber->count(), 0);
    EXPECT_EQ(w.CallBackNumber(), 0);
    server.ClearRequestLog();
    // F3 still asks the server, with the number 0.
    QTest::keyClick(&w, Qt::Key_F3);
    const QStringList calls = Requests(QStringLiteral("/CallBack"));
    ASSERT_EQ(calls.size(), 1);
    // The trailing "&" makes the check exact: it accepts "CallbackSerial=0&" but not
    // "CallbackSerial=05&".
    EXPECT_TRUE(calls[0].contains(QStringLiteral("CallbackSerial=0&"))) << calls[0].toStdString();
}

// The fixture writes the file as GBK; each line becomes one item, whether it ends in CRLF or LF,
// and an empty line becomes an empty item.
TEST_F(WorkstationTest, CommentFileFillsTheAnnotationBox) {
    WriteLocalFile(QStringLiteral("Comment.TXT"), QStringLiteral("步骤完整\r\n\r\n计算错误\n书写潦草"));
    TFrmMainWindow w(ctx);
    // "\r\n\r\n" after the first line gives the empty second item.
    EXPECT_EQ(Items(w.ComboBoxText), QStringList({"步骤完整", "", "计算错误", "书写潦草"}));
}

// F4 closes the window; its destruction asks the server to forget the papers kept for call-back, and says
// so when the server does not.
TEST_F(WorkstationTest, ExitResetsTheCallBackBuffer) {
    // One round per server fault on the reset request (none, "error", "500"), with whether the
    // failure message must appear.
    struct Case {
        const char* fault; // nullptr: none
        bool message;
    };
    const Case cases[] = {{nullptr, false}, {"error", true}, {"500", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : "none");
        // Faults and prompts are cleared each round so the previous case cannot carry over.
        server.ClearFaults();
        if (c.fault) server.SetFault(QStringLiteral("/ResetBufferByUser"), QString::fromLatin1(c.fault));
        prompt.calls.clear();
        TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
        // Cleared after the open, so only the requests sent while leaving are counted.
        server.ClearRequestLog();
        // F4 only hides the window; the reset request goes out when the window is destroyed, which
        // is why window.reset() comes before the count.
        QTest::keyClick(&w, Qt::Key_F4);
        EXPECT_FALSE(w.isVisible());
        window.reset();
        const QStringList resets = Requests(QStringLiteral("/ResetBufferByUser"));
        ASSERT_EQ(resets.size(), 1);
        // The user id is the one the fixture's login used.
        EXPECT_TRUE(resets[0].contains(QStringLiteral("UserId=marker"))) << resets[0].toStdString();
        // Only the last prompt is checked, so an earlier prompt does not hide or fake the failure
        // message.
        const bool said = !prompt.calls.isEmpty() &&
                          prompt.calls.last().text == QStringLiteral("清除可以回评的缓冲记录失败!");
        EXPECT_EQ(said, c.message);
        // Destroying the window empties the context's permissions, whether or not the reset
        // succeeded.
        EXPECT_TRUE(ctx.Permissions.isEmpty());
    }
}

// Checks how keys scroll a focused view on a 4000 by 4000 paper at zoom 100.
TEST_F(WorkstationTest, ArrowAndPageKeysMoveThePaper) {
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    platform::ImageView& view = *w.ViewImageEnVect;
    // A paper larger than any window leaves room to scroll in every direction.
    QImage paper(4000, 4000, QImage::Format_RGB888);
    paper.fill(Qt::white);
    view.SetImage(paper);
    view.SetZoom(100);
    view.SetViewXY(100, 100);
    view.setFocus();
    struct Case {
        Qt::Key key;
        QPoint after;
    };
    // Each key moves 20 pixels, the page keys too: from (100, 100) Down gives (100, 120) and
    // PageDown then (100, 140); the last Left, from (100, 100), gives (80, 100).
    const Case cases[] = {
        {Qt::Key_Down, {100, 120}},   {Qt::Key_PageDown, {100, 140}}, {Qt::Key_Up, {100, 120}},
        {Qt::Key_PageUp, {100, 100}}, {Qt::Key_Right, {120, 100}},    {Qt::Key_Left, {100, 100}},
        {Qt::Key_Left, {80, 100}},
    };
    for (const Case& c : cases) {
        QTest::keyClick(&view, c.key);
        EXPECT_EQ(QPoint(view.ViewX(), view.ViewY()), c.after) << c.key;
    }
    // At the origin Up and Left stop at 0 rather than going negative.
    view.SetViewXY(0, 0);
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(QPoint(view.ViewX(), view.ViewY()), QPoint(0, 0));
    // In the annotation box the arrows move the cursor, not the paper.
    w.ComboBoxText->setFocus();
    QTest::keyClick(w.ComboBoxText, Qt::Key_Down);
    EXPECT_EQ(view.ViewY(), 0);
}

// The statistics and password windows are made on first use, shown modelessly, shown again as the same
// window, and freed with the workstation.
TEST_F(WorkstationTest, SecondaryWindowsAreMadeOnceAndFreedWithTheWorkstation) {
    // One round per secondary window: the action that opens it, how to find it as a child of the
    // workstation, and the context flag that says it is open.
    struct Case {
        const char* action;
        std::function<QWidget*(TFrmMainWindow&)> find;
        std::function<bool()> open;
    };
    const Case cases[] = {
        {"ActStaticUser", [](TFrmMainWindow& w) { return w.findChild<TFrmStaticUser*>(); },
         [this] { return ctx.StaticUserOpen; }},
        {"ActChangePassword", [](TFrmMainWindow& w) { return w.findChild<TFrmChangePassword*>(); },
         [this] { return ctx.ChangePasswordOpen; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
        // Nothing exists before the first trigger, because the window is made on first use.
        EXPECT_EQ(c.find(w), nullptr);
        Action(w, c.action)->trigger();
        // QPointer turns null when its widget is deleted, which lets the test see the window freed
        // after the workstation goes.
        const QPointer<QWidget> first = c.find(w);
        ASSERT_FALSE(first.isNull());
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(first->isModal());
        EXPECT_TRUE(c.open());
        // Closing only hides the window, so the second trigger finds the same object and shows it
        // again.
        first->close();
        Action(w, c.action)->trigger();
        EXPECT_EQ(c.find(w), first.data());
        EXPECT_TRUE(first->isVisible());
        // Destroying the workstation deletes its child windows and clears their open flags.
        window.reset();
        EXPECT_TRUE(first.isNull());
        EXPECT_FALSE(c.open());
    }
}

TEST_F(WorkstationTest, WholePaperOpensOnlyWithAPaperInHand) {
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    auto seen = WhenDialogOpens<TFrmOriPaper>();
    // Called directly because the disabled action would not trigger; this shows the handler itself
    // refuses without a paper.
    w.ActViewOriExecute(); // the action itself is disabled without a paper
    // Gives a dialog that might open later time to appear before the flag is read.
    QTest::qWait(20);
    EXPECT_FALSE(*seen);

    // F5 loads a paper from the demo server, which enables the whole-paper view.
    QTest::keyClick(&w, Qt::Key_F5);
    ASSERT_TRUE(w.ActViewOri->isEnabled());
    // The answer runs inside the dialog's exec(), so it checks the open flag while the dialog is
    // up.
    seen = WhenDialogOpens<TFrmOriPaper>([this](TFrmOriPaper&) { EXPECT_TRUE(ctx.OriPaperOpen); });
    w.ActViewOri->trigger();
    EXPECT_TRUE(*seen);
    // The dialog is deleted once it closes, so no child of this type is left.
    EXPECT_EQ(w.findChild<TFrmOriPaper*>(), nullptr); // freed after each use
    EXPECT_FALSE(ctx.OriPaperOpen);
}
