// Keys of the workstation: the keys every action gets, the rebinding file that moves them, and the key map
// window that lists them (F1).
#include "marking/KeyMap.h"

#include "marking/UntMainWindow.h"
#include "platform/core/Prompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace marking {

namespace {

// A rebinding file is a few dozen short lines; anything far larger is not one.
constexpr qint64 kMaxKeyFileBytes = 256 * 1024;
// The message names this many refused lines at most.
constexpr int kMaxToldProblems = 20;

// Builds the prefix that puts a 1-based file line number ahead of a problem text. ApplyKeyFile
// only uses it for problems whose line is above 0.
QString Line(int line) {
    return QStringLiteral("第%1行: ").arg(line);
}

// An action with no text is named by its tool tip instead. This way the key map and the written
// file still give it a readable caption.
QString Caption(const QAction& action) {
    return action.text().isEmpty() ? action.toolTip() : action.text();
}

// Keys in the file's text, or an empty sequence when a part of them is no key.
QKeySequence ParseKeys(const QString& text) {
    // Portable text reads "Ctrl+Shift+R" the same whatever the system language is. Each key of a
    // multi-key sequence is checked. An unknown key or a bare modifier in any position empties the
    // whole result, and ApplyKeyFile then refuses the line.
    const QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (keys.isEmpty()) return {};
    for (int k = 0; k < keys.count(); ++k) {
        switch (keys[k].key()) {
        case Qt::Key_unknown:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return {};
        default:
            break;
        }
    }
    return keys;
}

} // namespace

// The settings folder may not exist yet. WriteKeyFile creates it before writing, and ReadKeyFile
// treats a missing file as one that binds nothing.
QString KeyFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("Keys.ini"));
}

QList<QKeySequence> DefaultActionKeys(const QString& actionName) {
    // F5 load, F8 submit, F2 settings, F3 call-back, F4 exit and F11 mode come with their actions. The
    // quick scores sit beside them (F5 load, F6 all zero, F7 full mark, F8 submit); the view keys are the
    // usual Ctrl keys; the tools take Ctrl and a letter no line edit uses.
    struct Default {
        const char* name;
        QKeySequence::StandardKey standard;
        QKeySequence keys;
    };
    // An action name is matched against these entries by exact string comparison. A name not
    // listed gets an empty list, and SetUpKeys then leaves that action's keys as they are.
    static const Default defaults[] = {
        {"ActKeyMap", QKeySequence::UnknownKey, QKeySequence(Qt::Key_F1)},
        {"ActSetAllZero", QKeySequence::UnknownKey, QKeySequence(Qt::Key_F6)},
        {"ActSetFullMark", QKeySequence::UnknownKey, QKeySequence(Qt::Key_F7)},
        {"ActViewOri", QKeySequence::UnknownKey, QKeySequence(Qt::Key_F9)},
        {"ActChangePassword", QKeySequence::UnknownKey, QKeySequence(Qt::Key_F10)},
        {"ActStaticUser", QKeySequence::UnknownKey, QKeySequence(Qt::Key_F12)},
        {"ActSizeToLarge", QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"ActSizeToSmall", QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"ActSize100", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"ActSizeWidth", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"ActSizeHeight", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_2)},
        {"ActRotate", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"ActSymbolLine", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"ActSymbolX", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"ActPutEllipse", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"ActPutBox", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"ActPutText", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_T)},
    };
    for (const Default& d : defaults) {
        if (actionName != QLatin1String(d.name)) continue;
        // Where the platform has standard bindings for the zoom keys, all of them are used, and
        // there may be more than one sequence. The fixed Ctrl key is the fallback only when the
        // platform gives none.
        if (d.standard != QKeySequence::UnknownKey) {
            const QList<QKeySequence> standard = QKeySequence::keyBindings(d.standard);
            if (!standard.isEmpty()) return standard;
        }
        return {d.keys};
    }
    return {};
}

bool ClashesWithScoreEntry(const QKeySequence& keys) {
    // What a line edit keeps for itself it takes before any short-cut: ask one.
    QLineEdit probe;
    for (int k = 0; k < keys.count(); ++k) {
        const Qt::Key key = keys[k].key();
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Backspace:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true; // the score edits and the paper use them whatever is held with them
        default:
            break;
        }
        const Qt::KeyboardModifiers held = keys[k].keyboardModifiers();
        const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
        // A key with neither Ctrl, Alt nor Meta, and not an F-key, types into the edits. Plain "A"
        // or Shift+A are refused here. F6 passes this test and goes on to the probe.
        if (!functionKey && !(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return true;
        // The event starts ignored, so an accepted state can only come from the line edit claiming
        // the key, as it does for select all or undo. One claimed key in the sequence refuses the
        // whole sequence.
        QKeyEvent override(QEvent::ShortcutOverride, key, held);
        override.ignore();
        QCoreApplication::sendEvent(&probe, &override);
        if (override.isAccepted()) return true;
    }
    return false;
}

bool KeysOverlap(const QKeySequence& a, const QKeySequence& b) {
    // An empty sequence never overlaps, so an action without keys never blocks a binding. Both
    // directions are tested, because either sequence may be the shorter prefix of the other.
    if (a.isEmpty() || b.isEmpty()) return false;
    return a.matches(b) != QKeySequence::NoMatch || b.matches(a) != QKeySequence::NoMatch;
}

QList<QAction*> WindowActions(const QWidget& window) {
    QList<QAction*> actions;
    const auto take = [&actions](QAction* action) {
        // Only objects named "Act..." count. An action that is both added to the window and a
        // child of it is listed once, at its place among the window's own actions.
        if (action->objectName().startsWith(QLatin1String("Act")) && !actions.contains(action))
            actions.append(action);
    };
    for (QAction* action : window.actions())
        take(action);
    for (QAction* action : window.findChildren<QAction*>())
        take(action);
    return actions;
}

QString ActionKeysText(const QAction& action) {
    QStringList texts;
    for (const QKeySequence& keys : action.shortcuts())
        if (!keys.isEmpty()) texts.append(keys.toString(QKeySequence::NativeText));
    return texts.isEmpty() ? QStringLiteral("无") : texts.join(QStringLiteral(" 或 "));
}

KeyFileContents ReadKeyFile(const QString& path) {
    KeyFileContents contents;
    QFile file(path);
    // A missing file is not an error: the contents come back empty and nothing is reported.
    if (!file.exists()) return contents;
    if (file.size() > kMaxKeyFileBytes) {
        contents.problems.append({0, QStringLiteral("文件太大,不是快捷键文件")});
        return contents;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        contents.problems.append({0, QStringLiteral("无法读取文件")});
        return contents;
    }
    // UTF-8 (with or without a byte order mark). The names and keys are ASCII, so a file saved in GBK reads
    // the same; only its comments would not, and those are not read.
    QString text = QString::fromUtf8(file.read(kMaxKeyFileBytes));
    // The byte order mark would otherwise become part of the first name and make that line's
    // action unknown.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // trimmed() below also drops the carriage return of Windows line ends. The index plus one
    // gives 1-based line numbers that match an editor's.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
            (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))))
            continue;
        // When there is no "=", indexOf gives -1. left(-1) then returns the whole line, so the
        // check equals <= 0 catches both a missing "=" and a line that starts with one.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = line.left(equals).trimmed();
        // Names are ASCII letters, digits and underscores only. For example, "ActRotate = Ctrl+R"
        // yields the name "ActRotate" and the keys "Ctrl+R". The keys are judged later, by
        // ApplyKeyFile.
        if (equals <= 0 || name.isEmpty() || !std::all_of(name.begin(), name.end(), [](QChar ch) {
                return (ch.isLetterOrNumber() && ch.unicode() < 128) || ch == QLatin1Char('_');
            })) {
            contents.problems.append({n + 1, QStringLiteral("应为“设置名=快捷键”")});
            continue;
        }
        contents.entries.append({n + 1, name, line.mid(equals + 1).trimmed()});
    }
    return contents;
}

QStringList ApplyKeyFile(const QList<QAction*>& actions, const KeyFileContents& file) {
    // Problems from reading and from binding are joined in one list, so the marker gets a single
    // message.
    QList<KeyFileProblem> problems = file.problems;
    QHash<QString, QAction*> byName;
    for (QAction* action : actions)
        byName.insert(action->objectName(), action);

    struct Binding {
        int line;
        QAction* action;
        QKeySequence keys;
    };
    QList<Binding> bindings;
    // Holds the line that first bound each action. It is filled only after a line passes every
    // check, so a line refused for unreadable keys leaves the action free for a later line.
    QHash<QAction*, int> boundAt;
    for (const KeyFileEntry& entry : file.entries) {
        QAction* action = byName.value(entry.action);
        if (!action) {
            problems.append({entry.line, QStringLiteral("没有叫“%1”的操作").arg(entry.action)});
            continue;
        }
        if (boundAt.contains(action)) {
            problems.append({entry.line, QStringLiteral("“%1”已在第%2行设置过")
                                             .arg(entry.action, QString::number(boundAt.value(action)))});
            continue;
        }
        const QKeySequence keys = ParseKeys(entry.keys);
        if (keys.isEmpty()) {
            problems.append({entry.line, QStringLiteral("无法识别的快捷键“%1”").arg(entry.keys)});
            continue;
        }
        if (ClashesWithScoreEntry(keys)) {
            problems.append(
                {entry.line, QStringLiteral("快捷键“%1”留给打分输入(数字、小数点、回车、退格、方向键等)")
                                 .arg(entry.keys)});
            continue;
        }
        boundAt.insert(action, entry.line);
        bindings.append({entry.line, action, keys});
    }

    // Judged against the keys every action has once the file is applied, so that two actions can swap
    // their keys. The last binding that shares a key with another action goes back, until none does.
    for (;;) {
        // Rebuilt every round. Current shortcuts are overridden by the bindings still accepted, so
        // refusing a binding gives its action back its old keys for the next round. For example,
        // ActRotate=Ctrl+D together with ActSymbolX=Ctrl+R is a clean swap, while ActRotate=Ctrl+D
        // alone clashes with ActSymbolX's Ctrl+D.
        QHash<QAction*, QList<QKeySequence>> keysOf;
        for (QAction* action : actions)
            keysOf.insert(action, action->shortcuts());
        for (const Binding& b : bindings)
            keysOf.insert(b.action, {b.keys});
        qsizetype refused = -1;
        QAction* other = nullptr;
        // The scan starts from the binding latest in the file, so an earlier line wins over a
        // later one. Each round refuses at most one binding, and the loop ends once a whole round
        // finds no overlap.
        for (qsizetype i = bindings.size() - 1; i >= 0 && refused < 0; --i) {
            for (QAction* action : actions) {
                if (action == bindings[i].action) continue;
                for (const QKeySequence& keys : keysOf.value(action))
                    if (KeysOverlap(bindings[i].keys, keys)) other = action;
                if (other) {
                    refused = i;
                    break;
                }
            }
        }
        if (refused < 0) break;
        const Binding& b = bindings[refused];
        problems.append({b.line, QStringLiteral("快捷键“%1”已是“%2”的")
                                     .arg(b.keys.toString(QKeySequence::PortableText), Caption(*other))});
        bindings.removeAt(refused);
    }
    // setShortcut replaces every key the action had. An action with several standard keys keeps
    // only the file's one.
    for (const Binding& b : bindings)
        b.action->setShortcut(b.keys);

    std::stable_sort(problems.begin(), problems.end(),
                     [](const KeyFileProblem& a, const KeyFileProblem& b) { return a.line < b.line; });
    QStringList texts;
    for (const KeyFileProblem& problem : problems)
        texts.append(problem.line > 0 ? Line(problem.line) + problem.text : problem.text);
    return texts;
}

bool WriteKeyFile(const QString& path, const QList<QAction*>& actions) {
    QString text =
        QStringLiteral("# 评卷客户端的快捷键 (UTF-8)。每行“设置名=快捷键”,例如 ActRotate=Ctrl+R。\n"
                       "# 以 # 开头的行是说明。数字、小数点、回车、退格和方向键留给打分输入,\n"
                       "# 快捷键要带 Ctrl 或 Alt,或是 F1 到 F12。改动在下次启动评卷窗口时生效。\n"
                       "[Keys]\n");
    for (const QAction* action : actions) {
        text += QStringLiteral("\n# ") + Caption(*action).simplified() + QLatin1Char('\n');
        // Only the first key is written. An action that had several keys therefore keeps just that
        // one once the file is read back.
        const QKeySequence keys = action->shortcut();
        // An action without a key is still listed, commented out. ReadKeyFile skips the line, so
        // it binds nothing until the marker removes the "#".
        if (keys.isEmpty()) text += QStringLiteral("# ");
        text += action->objectName() + QLatin1Char('=') + keys.toString(QKeySequence::PortableText) +
                QLatin1Char('\n');
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.commit();
}

QString KeyFileProblemsMessage(const QString& path, const QStringList& problems) {
    // For example, 25 problems show 20 lines followed by "……另有5处".
    QStringList told = problems.mid(0, kMaxToldProblems);
    if (problems.size() > kMaxToldProblems)
        told.append(QStringLiteral("……另有%1处").arg(problems.size() - kMaxToldProblems));
    return QStringLiteral("快捷键文件 %1 中有以下问题,这些操作仍用原来的快捷键:\n")
               .arg(QDir::toNativeSeparators(path)) +
           told.join(QLatin1Char('\n'));
}

// ---- Key map window ---------------------------------------------------------------------------------

TFrmKeyMap::TFrmKeyMap(QWidget& workstation, const QString& keyFilePath, QWidget* parent)
    : QDialog(parent), workstation_(workstation), keyFilePath_(keyFilePath) {
    setObjectName(QStringLiteral("FrmKeyMap"));
    setWindowTitle(QStringLiteral("快捷键一览"));
    resize(540, 720);
    auto* layout = new QVBoxLayout(this);
    GridKeys = new QTableWidget(this);
    GridKeys->setObjectName(QStringLiteral("GridKeys"));
    GridKeys->setColumnCount(3);
    GridKeys->setHorizontalHeaderLabels(
        {QStringLiteral("操作"), QStringLiteral("快捷键"), QStringLiteral("设置名")});
    GridKeys->verticalHeader()->hide();
    // Rows are only a little taller than the text, so the whole list of actions fits with little
    // scrolling.
    GridKeys->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8); // every action at a glance
    GridKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridKeys->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridKeys->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GridKeys->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    GridKeys->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(GridKeys);
    LabelKeyFile = new QLabel(this);
    LabelKeyFile->setObjectName(QStringLiteral("LabelKeyFile"));
    LabelKeyFile->setWordWrap(true);
    LabelKeyFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelKeyFile->setText(QStringLiteral("更改快捷键:在文件 %1 中每行写“设置名=快捷键”(例如 "
                                         "ActRotate=Ctrl+R),下次启动评卷窗口时生效。")
                              .arg(QDir::toNativeSeparators(keyFilePath_)));
    layout->addWidget(LabelKeyFile);
    auto* buttons = new QHBoxLayout;
    BtnWriteKeyFile = new QPushButton(QStringLiteral("生成快捷键文件"), this);
    BtnWriteKeyFile->setObjectName(QStringLiteral("BtnWriteKeyFile"));
    // Enter in the dialog must not rewrite the key file by accident.
    BtnWriteKeyFile->setAutoDefault(false);
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    buttons->addWidget(BtnWriteKeyFile);
    buttons->addStretch(1);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    connect(BtnWriteKeyFile, &QPushButton::clicked, this, &TFrmKeyMap::BtnWriteKeyFileClick);
    // close() hides the dialog. ActKeyMapExecute keeps it and shows it again.
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
    Refresh();
}

void TFrmKeyMap::Refresh() {
    const QList<QAction*> actions = WindowActions(workstation_);
    // Clearing the rows first drops the old items. The table owns the new ones.
    GridKeys->setRowCount(0);
    GridKeys->setRowCount(static_cast<int>(actions.size()));
    for (int row = 0; row < actions.size(); ++row) {
        const QAction& action = *actions[row];
        GridKeys->setItem(row, 0, new QTableWidgetItem(Caption(action).simplified()));
        GridKeys->setItem(row, 1, new QTableWidgetItem(ActionKeysText(action)));
        GridKeys->setItem(row, 2, new QTableWidgetItem(action.objectName()));
    }
}

void TFrmKeyMap::BtnWriteKeyFileClick() {
    platform::Prompt& prompt = platform::Prompt::Current();
    // Asks only when a file is already there. Cancel leaves it untouched.
    if (QFile::exists(keyFilePath_) &&
        prompt.Ask(QStringLiteral("快捷键文件 %1 已经存在,用现在的快捷键重写它吗?")
                       .arg(QDir::toNativeSeparators(keyFilePath_)),
                   QStringLiteral("提示信息"),
                   platform::PromptButtons::OkCancel) != platform::PromptAnswer::Ok)
        return;
    // The keys written are the window's keys now, including any bindings the file already made.
    if (WriteKeyFile(keyFilePath_, WindowActions(workstation_)))
        prompt.Ask(QStringLiteral("已写入快捷键文件 %1").arg(QDir::toNativeSeparators(keyFilePath_)));
    else
        prompt.Ask(QStringLiteral("无法写入快捷键文件 %1").arg(QDir::toNativeSeparators(keyFilePath_)));
}

} // namespace marking

// ---- Workstation hooks ------------------------------------------------------------------------------

void TFrmMainWindow::SetUpKeys() {
    // Created before the defaults are applied, so WindowActions finds it and gives it F1 from the
    // table.
    ActKeyMap = new QAction(QStringLiteral("快捷键一览"), this);
    ActKeyMap->setObjectName(QStringLiteral("ActKeyMap"));
    ActKeyMap->setToolTip(QStringLiteral("查看每个操作的快捷键,快捷键F1"));
    addAction(ActKeyMap);
    connect(ActKeyMap, &QAction::triggered, this, &TFrmMainWindow::ActKeyMapExecute);
    // Actions missing from the default table keep whatever keys they already had.
    for (QAction* action : marking::WindowActions(*this)) {
        const QList<QKeySequence> keys = marking::DefaultActionKeys(action->objectName());
        if (!keys.isEmpty()) action->setShortcuts(keys);
    }
}

void TFrmMainWindow::TakeKeyFile() {
    const QList<QAction*> actions = marking::WindowActions(*this);
    // A short-cut works wherever the focus is in the window, also for an action that sits in a menu.
    for (QAction* action : actions)
        if (!this->actions().contains(action)) addAction(action);
    // Remembered so that the key map dialog names the same file whose bindings were applied.
    KeyFileInUse = marking::KeyFilePath();
    // Bindings are judged against the keys the actions hold at this moment. A missing or clean
    // file leaves the problem list empty, and no message appears.
    const QStringList problems = marking::ApplyKeyFile(actions, marking::ReadKeyFile(KeyFileInUse));
    if (!problems.isEmpty())
        platform::Prompt::Current().Ask(marking::KeyFileProblemsMessage(KeyFileInUse, problems));
}

void TFrmMainWindow::ActKeyMapExecute() {
    // keyMap_ may be empty or may have lost its dialog. In both cases a new non-modal dialog is
    // made and remembered.
    auto* keyMap = qobject_cast<marking::TFrmKeyMap*>(keyMap_.data());
    if (!keyMap) {
        keyMap = new marking::TFrmKeyMap(*this, KeyFileInUse, this);
        keyMap->setModal(false);
        keyMap_ = keyMap;
    }
    // Refreshed on every opening, so the list shows the keys as they are now.
    keyMap->Refresh();
    keyMap->show();
    keyMap->raise();
    keyMap->activateWindow();
}
