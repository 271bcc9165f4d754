#pragma once
// Keys of the workstation: a key for every action (the F-keys of marking, and keys with Ctrl or F-keys for
// the rest, so that score entry keeps every key it types with), the key map window (F1), built from the
// window's own actions, and the marker's rebinding file "Keys.ini" in the user's settings folder.
#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace marking {

// "Keys.ini" in the program's folder of the user's settings (QStandardPaths::AppConfigLocation).
QString KeyFilePath();

// The keys the workstation gives an action by its name, standard keys where Qt has them; empty for an
// action it gives none here (the F-keys of marking come with their actions).
QList<QKeySequence> DefaultActionKeys(const QString& actionName);

// True when `keys` would take a key that score entry or the paper's scrolling needs: a key without Ctrl,
// Alt or Meta other than an F-key (it types into the score edits and the annotation box), Enter,
// Backspace, Tab, the arrows and page keys with any modifier, and every key a line edit keeps for itself
// (select all, undo, word moves, ...).
bool ClashesWithScoreEntry(const QKeySequence& keys);

// True when one sequence is the other or begins it: pressing it would run both or neither.
bool KeysOverlap(const QKeySequence& a, const QKeySequence& b);

// The window's actions (every QAction named "Act..."), those added to the window in their order first.
QList<QAction*> WindowActions(const QWidget& window);

// The text of an action's keys as the key map shows it ("无" without any).
QString ActionKeysText(const QAction& action);

// One "name=keys" line of the rebinding file.
struct KeyFileEntry {
    int line = 0;
    QString action;
    QString keys;
};

// What is wrong with one line of the file (line 0: with the whole file).
struct KeyFileProblem {
    int line = 0;
    QString text;
};

struct KeyFileContents {
    QList<KeyFileEntry> entries;
    QList<KeyFileProblem> problems; // lines that are no binding, a file that cannot be read
};

// Reads the rebinding file: "name=keys" per line, "#" and ";" start a comment line, "[...]" lines are
// ignored. A missing file is no problem and binds nothing.
KeyFileContents ReadKeyFile(const QString& path);

// Binds each entry's keys to its action (keys in Qt's portable text, e.g. "Ctrl+Shift+R"). An unknown
// action, keys that cannot be read, keys score entry needs and keys another action keeps (after every
// binding of the file, so two actions may swap keys) are refused: that action keeps its keys. Returns one
// text per refused line.
QStringList ApplyKeyFile(const QList<QAction*>& actions, const KeyFileContents& file);

// Writes every action's first key as a binding (an action without a key as a comment), each under a
// comment with its caption. False when the file cannot be written.
bool WriteKeyFile(const QString& path, const QList<QAction*>& actions);

// The one message that tells the marker what the rebinding file got wrong.
QString KeyFileProblemsMessage(const QString& path, const QStringList& problems);

// The key map: every action of the workstation with its key and the name the rebinding file uses.
class TFrmKeyMap : public QDialog {
    Q_OBJECT
public:
    TFrmKeyMap(QWidget& workstation, const QString& keyFilePath, QWidget* parent = nullptr);

    // Lists the workstation's actions as they are now.
    void Refresh();
    // Writes the current keys to the rebinding file, after asking when the file exists already.
    void BtnWriteKeyFileClick();

    QTableWidget* GridKeys = nullptr;
    QLabel* LabelKeyFile = nullptr;
    QPushButton* BtnWriteKeyFile = nullptr;
    QPushButton* BtnClose = nullptr;

private:
    QWidget& workstation_;
    QString keyFilePath_;
};

} // namespace marking
