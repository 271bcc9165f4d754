// Keys of the workstation against the demo server: every action has a key that leaves score entry alone,
// each key runs its action from a score edit, score entry keeps its keys, the key map (F1) lists every
// action as it is, and the rebinding file in the user's settings folder moves keys, refuses bad lines in
// one message and is written and read back alike.
#include "marking/KeyMap.h"
#include "marking/Marks.h"
#include "tests/marking/MarksFixture.h"
#include "tests/support/gui/DialogWatch.h"
#include "views/UntOriPaper.h"

#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

namespace {

// The keys the workstation gives its actions, the F-keys of marking among them (standard keys need the
// running application, so this is made on use).
std::vector<std::pair<const char*, QKeySequence>> DefaultKeys() {
    // The names are QAction object names. The list serves both as the expected defaults and as
    // what must survive any refused or unreadable rebinding file.
    return {
        {"ActKeyMap", QKeySequence(Qt::Key_F1)},
        {"ActViewPaperConfig", QKeySequence(Qt::Key_F2)},
        {"ActCallBack", QKeySequence(Qt::Key_F3)},
        {"ActExitSystem", QKeySequence(Qt::Key_F4)},
        {"ActLoadPaper", QKeySequence(Qt::Key_F5)},
        {"ActSetAllZero", QKeySequence(Qt::Key_F6)},
        {"ActSetFullMark", QKeySequence(Qt::Key_F7)},
        {"ActSavePaper", QKeySequence(Qt::Key_F8)},
        {"ActViewOri", QKeySequence(Qt::Key_F9)},
        {"ActChangePassword", QKeySequence(Qt::Key_F10)},
        {"ActChangeMode", QKeySequence(Qt::Key_F11)},
        {"ActStaticUser", QKeySequence(Qt::Key_F12)},
        {"ActSizeToLarge", QKeySequence(QKeySequence::ZoomIn)},
        {"ActSizeToSmall", QKeySequence(QKeySequence::ZoomOut)},
        {"ActSize100", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"ActSizeWidth", QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"ActSizeHeight", QKeySequence(Qt::CTRL | Qt::Key_2)},
        {"ActRotate", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"ActSymbolLine", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"ActSymbolX", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"ActPutEllipse", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"ActPutBox", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"ActPutText", QKeySequence(Qt::CTRL | Qt::Key_T)},
    };
}

// Each key of a sequence pressed where the focus is and released where the focus is then.
void PressKeys(const QKeySequence& keys) {
    // An empty sequence would press nothing and let a test pass silently.
    ASSERT_FALSE(keys.isEmpty());
    for (int k = 0; k < keys.count(); ++k) {
        // The focus widget is looked up again for each key, because an earlier key of the sequence
        // can move the focus.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // Taken before the press, since after it the focus may be gone and the fallback below
        // needs a window.
        QWidget* const window = target->window();
        QTest::keyPress(target, keys[k].key(), keys[k].keyboardModifiers());
        // A modal window opened and closed by the press leaves no focus on the offscreen platform, where a
        // desktop gives the window back its focus: the release then reaches that window.
        target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyRelease(target, keys[k].key(), keys[k].keyboardModifiers());
    }
}

// Cells without an item read as an empty string, so comparisons fail cleanly instead of
// dereferencing null.
QString Cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// The workstation with the user's settings folder in a temporary folder of its own.
class Keys : public MarkingWindowTest {
protected:
    void SetUp() override {
        MarkingWindowTest::SetUp();
        ASSERT_TRUE(settings.isValid());
        hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    }
    // The base teardown runs first, while the temporary settings path still applies. The variable
    // is unset rather than emptied when it was not set before.
    void TearDown() override {
        MarkingWindowTest::TearDown();
        if (hadConfigHome)
            qputenv("XDG_CONFIG_HOME", oldConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // The rebinding file the next window reads.
    void WriteKeyFile(const QByteArray& bytes) {
        // The assertion stops the test before anything is written outside the temporary folder.
        const QString path = marking::KeyFilePath();
        ASSERT_TRUE(path.startsWith(settings.path())) << path.toStdString();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed
    // lookup is recorded and null is returned.
    QAction* action(const char* name) {
        QAction* a = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // The workstation active again with the focus in score edit i (after another window took it).
    void FocusEdit(int i) {
        // Other windows such as the key map or a dialog may have taken activation, and the key
        // helpers send keys to whatever widget has the focus.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit(i)->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), edit(i));
    }

    // Null until the first F1 has created the key map.
    marking::TFrmKeyMap* KeyMap() { return window->findChild<marking::TFrmKeyMap*>(); }

    // The one score upload since the request log was cleared: the paper of `student` on the two-point
    // question with these scores at the anchors, exactly as the server received it.
    void ExpectOneSubmission(const QString& student, const QStringList& scores, const QString& total) {
        // Rebuilds the request line the server should log. For scores {"4","6"} the tag is
        // "0;x0;y0;4!0;x1;y1;6!" with the anchors' coordinates. The submarks are the
        // percent-encoded "1:4|2:6|", that is "1%3A4%7C2%3A6%7C". Scores are strings, so "4.5"
        // appears exactly as typed.
        const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
        ASSERT_EQ(sent.size(), 1);
        ASSERT_EQ(scores.size(), 2);
        const QString tag = QStringLiteral("0;%1;%2;%3!0;%4;%5;%6!")
                                .arg(anchor(0).x())
                                .arg(anchor(0).y())
                                .arg(scores[0])
                                .arg(anchor(1).x())
                                .arg(anchor(1).y())
                                .arg(scores[1]);
        const QString submarks = QStringLiteral("1%3A") + scores[0] + QStringLiteral("%7C2%3A") + scores[1] +
                                 QStringLiteral("%7C");
        EXPECT_EQ(sent[0], QStringLiteral("GET /SaveSymbol?UserId=marker&PermissionId=SX2001&StudentId=") +
                               student + QStringLiteral("&Mark=") + total + QStringLiteral("&Submarks=") +
                               submarks + QStringLiteral("&Tag=") + tag +
                               QStringLiteral("&IsExceptional=0&Description=&OperMac=00155D0A1B2C HTTP/1.1"));
    }

    QTemporaryDir settings;
    // Tells a variable that was unset apart from one set to an empty value.
    bool hadConfigHome = false;
    QByteArray oldConfigHome;
};

// ClashesWithScoreEntry refuses digits, point, minus, both Enter keys, editing and arrow keys,
// plain and shifted letters, Esc, Space, and the edit's Ctrl shortcuts and Ctrl navigation.
// F-keys, Alt keys, Ctrl+Shift and the Ctrl zoom, digit and R keys stay free. A two-key sequence
// is refused when its second key is a plain digit.
TEST(KeyBindings, KeysScoreEntryNeedsAreRefusedAndCtrlAltAndFKeysAreNot) {
    const std::pair<const char*, bool> cases[] = {
        {"5", true},
        {".", true},
        {"-", true},
        {"Return", true},
        {"Enter", true},
        {"Backspace", true},
        {"Left", true},
        {"Up", true},
        {"PgDown", true},
        {"Ctrl+Up", true},
        {"Shift+Down", true},
        {"Ctrl+Return", true},
        {"X", true},
        {"Shift+X", true},
        {"Esc", true},
        {"Space", true},
        {"Ctrl+A", true},
        {"Ctrl+Z", true},
        {"Ctrl+C", true},
        {"Ctrl+V", true},
        {"Ctrl+Left", true},
        {"Ctrl+Home", true},
        {"Ctrl+K, 5", true},
        {"F5", false},
        {"Shift+F6", false},
        {"Ctrl++", false},
        {"Ctrl+-", false},
        {"Ctrl+0", false},
        {"Ctrl+R", false},
        {"Alt+X", false},
        {"Ctrl+Shift+R", false},
        {"Ctrl+K, Ctrl+L", false},
    };
    for (const auto& [text, clashes] : cases)
        EXPECT_EQ(marking::ClashesWithScoreEntry(QKeySequence::fromString(QString::fromLatin1(text))),
                  clashes)
            << text;
}

// With no key file, opening tells nothing and every default from DefaultKeys applies.
TEST_F(Keys, EveryActionHasItsOwnKeyAndNoneTakesAKeyOfScoreEntry) {
    Open(kTwoPointQuestion);
    EXPECT_TRUE(prompt.calls.isEmpty()) << "no rebinding file, nothing to tell";
    for (const auto& [name, keys] : DefaultKeys())
        EXPECT_EQ(action(name)->shortcut(), keys) << name;

    const QList<QAction*> actions = marking::WindowActions(*window);
    // WindowActions may hold more than the listed defaults, but never fewer.
    ASSERT_GE(actions.size(), DefaultKeys().size());
    for (QAction* a : actions) {
        const std::string name = a->objectName().toStdString();
        ASSERT_FALSE(a->shortcut().isEmpty()) << name << " has no key";
        EXPECT_FALSE(marking::ClashesWithScoreEntry(a->shortcut())) << name;
        EXPECT_TRUE(window->actions().contains(a)) << name << ": its key works wherever the focus is";
        for (QAction* b : actions) {
            if (a == b) continue;
            // Every shortcut of the other action is compared, not only its first one, so a second
            // key cannot overlap either.
            for (const QKeySequence& keys : b->shortcuts())
                EXPECT_FALSE(marking::KeysOverlap(a->shortcut(), keys))
                    << name << " and " << b->objectName().toStdString();
        }
    }
}

// Each key is pressed with the focus in score edit 0, so the window's shortcuts must beat the
// edit's key handling.
TEST_F(Keys, EachKeyRunsItsActionWhileAScoreEditHasTheFocus) {
    Open(kTwoPointQuestion);
    LoadPaper();
    // The F-keys that load, submit, call back, switch the mode, open the settings or leave have tests of
    // their own; here the keys that came with the key map.
    const QStringList own = {QStringLiteral("ActLoadPaper"),  QStringLiteral("ActSavePaper"),
                             QStringLiteral("ActCallBack"),   QStringLiteral("ActChangeMode"),
                             QStringLiteral("ActExitSystem"), QStringLiteral("ActViewPaperConfig")};
    // Parent object for the dialog watcher. It outlives the loop, so the watcher stays alive until
    // F9 has been pressed.
    QObject watch;
    int pressed = 0;
    for (QAction* a : marking::WindowActions(*window)) {
        if (own.contains(a->objectName())) continue;
        FocusEdit(0);
        std::shared_ptr<bool> wholePaper;
        // Only F9 opens a TFrmOriPaper dialog. The flag returned for it is read after the press.
        if (a == window->ActViewOri) wholePaper = tallyra::test::AnswerNextDialog<TFrmOriPaper>(watch);
        QSignalSpy triggered(a, &QAction::triggered);
        SCOPED_TRACE(a->objectName().toStdString());
        PressKeys(a->shortcut());
        EXPECT_EQ(triggered.count(), 1) << a->objectName().toStdString();
        if (wholePaper) {
            EXPECT_TRUE(*wholePaper) << "F9 shows the whole paper";
        }
        // Closes the key map and any other window a key opened, so the next FocusEdit can get the
        // workstation active again.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible()) top->close();
        ++pressed;
    }
    // 23 default actions minus the 6 skipped ones leaves 17 keys pressed at least.
    EXPECT_GE(pressed, 17);
    // None of the pressed keys released the paper.
    EXPECT_TRUE(window->PaperLoaded);
}

TEST_F(Keys, ViewToolAndQuickScoreKeysDoTheirWorkAndF8SendsTheirScores) {
    Open(kTwoPointQuestion);
    LoadPaper();
    const QString student = context.StudentId;
    FocusEdit(0);

    // Zoom steps are relative: 100 × 1.1 = 110, then 110 × 0.9 = 99, not 100. Ctrl+0 sets exactly
    // 100.
    view().SetZoom(100);
    PressKeys(QKeySequence::ZoomIn);
    EXPECT_DOUBLE_EQ(view().Zoom(), 110);
    PressKeys(QKeySequence::ZoomOut);
    EXPECT_DOUBLE_EQ(view().Zoom(), 99);
    PressKeys(QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_DOUBLE_EQ(view().Zoom(), 100);
    // The fit keys zoom as the marker's click on their tool buttons does.
    for (const auto& [keys, button] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_1), "btnSizeWidth"},
                                       std::pair{QKeySequence(Qt::CTRL | Qt::Key_2), "btnSizeHeight"}}) {
        auto* tool = window->findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(tool, nullptr) << button;
        // The zoom is reset before the click and again before the key, so both start from 100 and
        // must land on the same value.
        view().SetZoom(100);
        QTest::mouseClick(tool, Qt::LeftButton);
        const double clicked = view().Zoom();
        EXPECT_NE(clicked, 100) << button;
        view().SetZoom(100);
        // The click can take the focus, so the edit gets it back before the key is pressed.
        FocusEdit(0);
        PressKeys(keys);
        EXPECT_DOUBLE_EQ(view().Zoom(), clicked) << button;
    }
    PressKeys(QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_TRUE(view().Turned());
    PressKeys(QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_FALSE(view().Turned());

    const std::pair<QKeySequence, platform::InteractionMode> tools[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_L), platform::InteractionMode::PutLine},
        {QKeySequence(Qt::CTRL | Qt::Key_E), platform::InteractionMode::PutEllipse},
        {QKeySequence(Qt::CTRL | Qt::Key_B), platform::InteractionMode::PutBox},
        {QKeySequence(Qt::CTRL | Qt::Key_D), platform::InteractionMode::PutText},
    };
    for (const auto& [keys, mode] : tools) {
        // The mode is reset before each key, so each check sees that key's change and not one left
        // by the key before it.
        view().SetMode(platform::InteractionMode::None);
        PressKeys(keys);
        EXPECT_EQ(view().Mode(), mode) << keys.toString().toStdString();
    }
    EXPECT_EQ(context.SymbolText, marking::kCrossText);
    EXPECT_EQ(QApplication::focusWidget(), edit(0)) << "the keys leave the focus in the score edit";
    EXPECT_TRUE(edit(0)->text().isEmpty()) << "and type nothing into it";

    // F7 fills both edits with their maxima. F6 then zeroes them, and F7 fills them again before
    // the upload.
    PressKeys(QKeySequence(Qt::Key_F7));
    EXPECT_EQ(edit(0)->text(), QStringLiteral("4"));
    EXPECT_EQ(edit(1)->text(), QStringLiteral("6"));
    PressKeys(QKeySequence(Qt::Key_F6));
    EXPECT_EQ(edit(1)->text(), QStringLiteral("0"));
    PressKeys(QKeySequence(Qt::Key_F7));
    // The log is cleared so ExpectOneSubmission sees only the F8 upload.
    server.ClearRequestLog();
    PressKeys(QKeySequence(Qt::Key_F8));
    ExpectOneSubmission(student, {QStringLiteral("4"), QStringLiteral("6")}, QStringLiteral("10"));
    // F8 sends without a confirmation, unlike Enter on the last edit.
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(Keys, ScoreEntryKeepsItsDigitsPointEnterBackspaceAndArrows) {
    Open(kTwoPointQuestion);
    LoadPaper();
    const QString student = context.StudentId;
    FocusEdit(0);
    // "4.5" with two backspaces leaves "4". Left, the dropped minus and Right leave the cursor
    // after the 4, which Backspace then removes before "3" is typed.
    Type(QStringLiteral("4.5"));
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(edit(0)->text(), QStringLiteral("4"));
    Key(Qt::Key_Left);
    Type(QStringLiteral("-")); // no negative scores: the minus is dropped, as ever
    Key(Qt::Key_Right);
    Key(Qt::Key_Backspace);
    Type(QStringLiteral("3"));
    // Ctrl+0 runs the zoom and leaves the edit's text and focus as they were.
    PressKeys(QKeySequence(Qt::CTRL | Qt::Key_0)); // a view key between two keys of a score
    EXPECT_EQ(edit(0)->text(), QStringLiteral("3"));
    Key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), edit(1));
    Type(QStringLiteral("2"));
    Key(Qt::Key_Up);
    ASSERT_EQ(QApplication::focusWidget(), edit(0));
    Key(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), edit(1));
    // The total of 7.5 is 3 + 4.5.
    Type(QStringLiteral("4.5")); // the focus selected the 2: typing replaces it
    EXPECT_EQ(edit(1)->text(), QStringLiteral("4.5"));
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("7.5"));

    server.ClearRequestLog();
    PressKeys(QKeySequence(Qt::Key_F8));
    ExpectOneSubmission(student, {QStringLiteral("3"), QStringLiteral("4.5")}, QStringLiteral("7.5"));
    EXPECT_TRUE(prompt.calls.isEmpty());
}

// Each row follows WindowActions order, with the action's text, its key in native text and its
// object name in the three columns.
TEST_F(Keys, F1ListsEveryActionWithItsKeyAlsoOneAddedLater) {
    Open(kTwoPointQuestion);
    FocusEdit(0);
    PressKeys(QKeySequence(Qt::Key_F1));
    marking::TFrmKeyMap* map = KeyMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->windowTitle(), QStringLiteral("快捷键一览"));
    const QTableWidget* grid = map->GridKeys;
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("操作"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("快捷键"));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("设置名"));
    // The label shows the file path with native separators, the same form the problem prompt uses.
    EXPECT_TRUE(map->LabelKeyFile->text().contains(QDir::toNativeSeparators(marking::KeyFilePath())));

    const QList<QAction*> actions = marking::WindowActions(*window);
    ASSERT_EQ(grid->rowCount(), actions.size());
    QHash<QString, int> rowOf;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QAction* a = actions[row];
        EXPECT_EQ(Cell(grid, row, 0), a->text());
        EXPECT_EQ(Cell(grid, row, 1), a->shortcut().toString(QKeySequence::NativeText));
        EXPECT_EQ(Cell(grid, row, 2), a->objectName());
        rowOf.insert(a->objectName(), row);
    }
    for (const auto& [name, keys] : DefaultKeys())
        EXPECT_TRUE(rowOf.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(Cell(grid, rowOf.value(QStringLiteral("ActLoadPaper")), 0), QStringLiteral("[F5]获取试题"));
    EXPECT_EQ(Cell(grid, rowOf.value(QStringLiteral("ActLoadPaper")), 1), QStringLiteral("F5"));
    EXPECT_EQ(Cell(grid, rowOf.value(QStringLiteral("ActSizeToLarge")), 0), QStringLiteral("将图片放大"));
    EXPECT_EQ(Cell(grid, rowOf.value(QStringLiteral("ActSizeToLarge")), 1), QStringLiteral("Ctrl++"));
    EXPECT_EQ(Cell(grid, rowOf.value(QStringLiteral("ActKeyMap")), 0), QStringLiteral("快捷键一览"));

    // An action another part of the window adds later, in a tool bar's menu, shows up at the next F1.
    map->close();
    // Parented to the tool bar without a shortcut of the window's own. The grid is built again at
    // each F1 from the actions there at that moment, and the new one comes last.
    auto* extra = new QAction(QStringLiteral("增强显示"), window->RzToolbar2);
    extra->setObjectName(QStringLiteral("ActExtraForTest"));
    extra->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    FocusEdit(0);
    PressKeys(QKeySequence(Qt::Key_F1));
    // The same key map object is shown again, so map and grid stay valid across the two presses.
    ASSERT_TRUE(map->isVisible());
    ASSERT_EQ(grid->rowCount(), actions.size() + 1);
    EXPECT_EQ(Cell(grid, grid->rowCount() - 1, 0), QStringLiteral("增强显示"));
    EXPECT_EQ(Cell(grid, grid->rowCount() - 1, 1), QStringLiteral("Ctrl+K"));
    EXPECT_EQ(Cell(grid, grid->rowCount() - 1, 2), QStringLiteral("ActExtraForTest"));
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(Keys, TheRebindingFileMovesKeysAndTellsWhatItRefusedOnce) {
    WriteKeyFile(
        "\xEF\xBB\xBF# \xE6\x88\x91\xE7\x9A\x84\xE5\xBF\xAB\xE6\x8D\xB7\xE9\x94\xAE\r\n" // # 我的快捷键
        "[Keys]\r\n"
        "ActRotate = Ctrl+Shift+R\r\n"
        "ActSetAllZero=F7\r\n"
        "ActSetFullMark=F6\r\n"
        "ActNoSuchThing=Ctrl+K\r\n"
        "ActPutBox=Ctrl+Foo\r\n"
        "ActPutEllipse=5\r\n"
        "ActSymbolLine=Ctrl+A\r\n"
        "ActSymbolX=Left\r\n"
        "ActSize100=F5\r\n"
        "ActRotate=Ctrl+J\r\n"
        "Ctrl+K\r\n"
        "ActSizeWidth=Ctrl+K\r\n"
        "ActSizeHeight=ctrl+k\r\n"
        "\r\n"
        "; the end\r\n");
    Open(kTwoPointQuestion);
    // All refusals come in a single prompt with only an OK button. Each refused action keeps its
    // default key, as the table below shows.
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
    EXPECT_EQ(prompt.calls[0].buttons, platform::PromptButtons::Ok);
    EXPECT_EQ(prompt.calls[0].text,
              QStringLiteral("快捷键文件 %1 中有以下问题,这些操作仍用原来的快捷键:\n")
                      .arg(QDir::toNativeSeparators(marking::KeyFilePath())) +
                  QStringLiteral("第6行: 没有叫“ActNoSuchThing”的操作\n"
                                 "第7行: 无法识别的快捷键“Ctrl+Foo”\n"
                                 "第8行: 快捷键“5”留给打分输入(数字、小数点、回车、退格、方向键等)\n"
                                 "第9行: 快捷键“Ctrl+A”留给打分输入(数字、小数点、回车、退格、方向键等)\n"
                                 "第10行: 快捷键“Left”留给打分输入(数字、小数点、回车、退格、方向键等)\n"
                                 "第11行: 快捷键“F5”已是“[F5]获取试题”的\n"
                                 "第12行: “ActRotate”已在第3行设置过\n"
                                 "第13行: 应为“设置名=快捷键”\n"
                                 "第15行: 快捷键“Ctrl+K”已是“按宽度显示”的"));

    const std::pair<const char*, QKeySequence> bound[] = {
        {"ActRotate", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
        {"ActSetAllZero", QKeySequence(Qt::Key_F7)},
        {"ActSetFullMark", QKeySequence(Qt::Key_F6)},
        {"ActPutBox", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"ActPutEllipse", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"ActSymbolLine", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"ActSymbolX", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"ActSize100", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"ActSizeWidth", QKeySequence(Qt::CTRL | Qt::Key_K)},
        {"ActSizeHeight", QKeySequence(Qt::CTRL | Qt::Key_2)},
        {"ActLoadPaper", QKeySequence(Qt::Key_F5)},
    };
    // shortcuts() must hold exactly one sequence, so a rebound action does not keep its old key as
    // a second binding.
    for (const auto& [name, keys] : bound)
        EXPECT_EQ(action(name)->shortcuts(), QList<QKeySequence>{keys}) << name;

    // The moved keys work, the keys they left do nothing, F5 still loads.
    FocusEdit(0);
    PressKeys(QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(window->PaperLoaded);
    FocusEdit(0);
    PressKeys(QKeySequence(Qt::Key_F6));
    EXPECT_EQ(edit(1)->text(), QStringLiteral("6")) << "F6 is full mark now";
    PressKeys(QKeySequence(Qt::Key_F7));
    EXPECT_EQ(edit(1)->text(), QStringLiteral("0")) << "F7 all zero";
    // Ctrl+R was moved away, so it no longer turns the view; only Ctrl+Shift+R does.
    PressKeys(QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_FALSE(view().Turned());
    PressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    EXPECT_TRUE(view().Turned());
    PressKeys(QKeySequence(Qt::Key_F1));
    ASSERT_NE(KeyMap(), nullptr);
    // The new key appears exactly once in the key map, on ActRotate's row.
    EXPECT_TRUE(KeyMap()->GridKeys->findItems(QStringLiteral("Ctrl+Shift+R"), Qt::MatchExactly).size() == 1);

    // Told once: showing the window again tells nothing more.
    KeyMap()->close();
    // Showing the window again does not read the file or prompt again.
    window->hide();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(prompt.calls.size(), 1);
}

TEST_F(Keys, AnActionMadeAfterTheWindowTakesItsKeyFromTheFileAndWorksFromItsMenu) {
    WriteKeyFile("ActLateForTest=Ctrl+Shift+K\n");
    // The config file in the fixture's folder gives the permission id used for the login below.
    QFile config(dir.filePath(QStringLiteral("Config.InI")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[ViewPaper]\r\nPermissionId=SX2001\r\n");
    config.close();
    ASSERT_TRUE(context.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")));
    window = std::make_unique<TFrmMainWindow>(context);
    // Made by another part of the window once the window is built, and held only by a menu.
    auto* late = new QAction(QStringLiteral("后来的操作"), window.get());
    late->setObjectName(QStringLiteral("ActLateForTest"));
    late->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    auto* menu = new QMenu(window.get());
    menu->addAction(late);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(prompt.calls.isEmpty());
    EXPECT_EQ(late->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));

    FocusEdit(0);
    QSignalSpy triggered(late, &QAction::triggered);
    // Ctrl+K, the key the code set, no longer triggers it. The file's Ctrl+Shift+K does, even
    // though the action is held only by a menu that is never opened.
    PressKeys(QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(triggered.count(), 0);
    PressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(Keys, AFileThatIsNoKeyFileChangesNoKeyAndIsToldInOneMessage) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString told;
    };
    // The too-large case is 300 KiB. The binary case needs its explicit length of 13 because it
    // holds a NUL byte. Its three lines, the last of them "=F6" with no action name, are each
    // refused as not being "name=key".
    const Case cases[] = {
        {"too large", QByteArray(300 * 1024, 'A'), QStringLiteral("文件太大,不是快捷键文件")},
        {"binary", QByteArray("\x00\xff\xfe=\x01\n\xc3(\n=F6\n", 13),
         QStringLiteral(
             "第1行: 应为“设置名=快捷键”\n第2行: 应为“设置名=快捷键”\n第3行: 应为“设置名=快捷键”")},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteKeyFile(c.bytes);
        prompt.calls.clear();
        Open(kTwoPointQuestion);
        // An empty file is read as holding no bindings, and no prompt is shown.
        if (c.told.isEmpty()) {
            EXPECT_TRUE(prompt.calls.isEmpty());
        } else {
            ASSERT_EQ(prompt.calls.size(), 1);
            // Only the tail is compared; the head names the file path and ends in a colon and a
            // newline.
            EXPECT_TRUE(prompt.calls[0].text.endsWith(QStringLiteral(":\n") + c.told))
                << prompt.calls[0].text.toStdString();
        }
        for (const auto& [name, keys] : DefaultKeys())
            EXPECT_EQ(action(name)->shortcut(), keys) << name;
        // Dropped so that the next Open builds a new window that reads the file again.
        window.reset();
    }

    // A folder where the file should be: it cannot be read.
    QFile::remove(marking::KeyFilePath());
    ASSERT_TRUE(QDir().mkpath(marking::KeyFilePath()));
    prompt.calls.clear();
    Open(kTwoPointQuestion);
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_TRUE(prompt.calls[0].text.endsWith(QStringLiteral(":\n无法读取文件")));
    // An unreadable file leaves ActRotate on its default Ctrl+R.
    EXPECT_EQ(action("ActRotate")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
}

TEST_F(Keys, TheWrittenKeyFileReadsBackAsTheKeysOfEveryAction) {
    WriteKeyFile("ActRotate=Ctrl+Shift+R\nActSetAllZero=F7\nActSetFullMark=F6\n");
    Open(kTwoPointQuestion);
    ASSERT_TRUE(prompt.calls.isEmpty());
    // The path the window actually read, which the write button writes back to.
    const QString path = window->KeyFileInUse;
    FocusEdit(0);
    PressKeys(QKeySequence(Qt::Key_F1));
    marking::TFrmKeyMap* map = KeyMap();
    ASSERT_NE(map, nullptr);

    // The file is there: the marker is asked first, and Cancel leaves it as it was.
    prompt.answers = {platform::PromptAnswer::Cancel};
    // The file already exists, so writing asks first with OK and Cancel.
    QTest::mouseClick(map->BtnWriteKeyFile, Qt::LeftButton);
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].buttons, platform::PromptButtons::OkCancel);
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), QByteArray("ActRotate=Ctrl+Shift+R\nActSetAllZero=F7\nActSetFullMark=F6\n"));

    prompt.answers = {platform::PromptAnswer::Ok};
    QTest::mouseClick(map->BtnWriteKeyFile, Qt::LeftButton);
    // Three prompts in all: the cancelled question, the confirmed one, and the one saying the file
    // was written.
    ASSERT_EQ(prompt.calls.size(), 3);
    EXPECT_EQ(prompt.calls[2].text, QStringLiteral("已写入快捷键文件 ") + QDir::toNativeSeparators(path));

    // Read back the way the workstation reads it: one binding per action, its key, nothing refused.
    const QList<QAction*> actions = marking::WindowActions(*window);
    // Read with the same reader the workstation uses. Entries follow WindowActions order, one per
    // action, and each key string parses back to the action's current shortcut.
    const marking::KeyFileContents read = marking::ReadKeyFile(path);
    EXPECT_TRUE(read.problems.isEmpty());
    ASSERT_EQ(read.entries.size(), actions.size());
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(read.entries[i].action, actions[i]->objectName());
        EXPECT_EQ(QKeySequence::fromString(read.entries[i].keys), actions[i]->shortcut())
            << read.entries[i].action.toStdString();
    }
    QHash<QString, QKeySequence> keysBefore;
    for (QAction* a : actions)
        keysBefore.insert(a->objectName(), a->shortcut());

    // The next workstation takes every key from it as it was.
    window.reset();
    prompt.calls.clear();
    // A fresh window reads the written file without any refusal, standard zoom keys included, and
    // ends up with the same key for every action.
    Open(kTwoPointQuestion);
    EXPECT_TRUE(prompt.calls.isEmpty());
    for (QAction* a : marking::WindowActions(*window))
        EXPECT_EQ(a->shortcut(), keysBefore.value(a->objectName())) << a->objectName().toStdString();
    EXPECT_EQ(action("ActRotate")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
}
