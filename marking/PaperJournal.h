#pragma once
// The journal of the paper in hand: what a submission of it would send, kept on disk after every change to
// its marks, so that a crash, a kill or a power cut loses no mark. One small file per unsubmitted paper in
// the user's data folder, keyed by server address, account and permission; a file goes only when the server
// has accepted the paper. The next login with the same key tells the marker of every paper left behind and
// offers to submit it (the upload F8 would have made) or to draw its marks back when the paper comes again.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

class QEvent;
class TFrmMainWindow;

namespace platform {
class ImageView;
}

namespace marking {

struct JournalKey {
    QString server;     // the base URL the login built from the typed address
    QString account;    // the account logged in with
    QString permission; // the permission the paper was given for
    bool operator==(const JournalKey&) const = default;
};

// One unsubmitted paper.
struct JournalEntry {
    JournalKey key;
    QString studentId;
    // Every mark on the paper, in the Tag string's record format: drawn back by the Tag reader.
    QString marks;
    // The values F8 would send for those marks: the Tag string (after the frame rule), the Mark in general
    // decimal text, the Submarks string before URL encoding, and the exception class.
    QString tag;
    QString mark;
    QString submarks;
    int exceptionItem = 0;
    QString isExceptional;
    QString description;
    // Whether F8's checks pass, so that the paper can go as it is.
    bool complete = false;
    bool operator==(const JournalEntry&) const = default;
};

// The file text of an entry (UTF-8 JSON), and back. Anything that is not a sound entry of this format (not
// JSON, another format, a field missing or of the wrong kind, values that F8 could never have sent) reads as
// nothing.
QByteArray EncodeJournalEntry(const JournalEntry& entry);
std::optional<JournalEntry> DecodeJournalEntry(const QByteArray& bytes);

// The journal files in one folder.
class JournalStore {
public:
    // "journal" in the user's data folder (QStandardPaths::AppDataLocation), looked up at each use.
    static QString DefaultFolder();
    explicit JournalStore(QString folder = QString()) : folder_(std::move(folder)) {}

    QString Folder() const { return folder_.isEmpty() ? DefaultFolder() : folder_; }
    // Writes the entry atomically (temporary file, flushed to disk, renamed over the old one). False with
    // the reason when the folder or the file cannot be written.
    bool Write(const JournalEntry& entry, QString* error = nullptr);
    // Removes the entry of that paper; true when none is left.
    bool Remove(const JournalKey& key, const QString& studentId);
    std::optional<JournalEntry> Find(const JournalKey& key, const QString& studentId) const;

    struct Pending {
        QList<JournalEntry> entries; // in student order
        int damaged = 0;             // files named for the key that hold no sound entry of it
    };
    Pending PendingFor(const JournalKey& key) const;

private:
    QString FilePath(const JournalKey& key, const QString& studentId) const;
    QString folder_;
};

// The workstation's side: watches the window's input, writes the paper in hand's entry when its marks
// change, draws marks back when a paper of the journal comes again, and offers the papers left behind after
// a login.
class PaperJournal : public QObject {
public:
    explicit PaperJournal(TFrmMainWindow& window);
    ~PaperJournal() override;

    // The entry of the paper in hand as it stands now; nothing without a paper in hand.
    std::optional<JournalEntry> Capture() const;
    // Writes the paper in hand's entry when it differs from the last one written. A failed write is shown
    // once in the status bar; marking goes on.
    void WriteNow();
    // After a load or a call-back: a paper the journal holds gets its marks and exception class back;
    // otherwise the paper as shown is the starting point (nothing is written until it changes).
    void PaperShown();
    // After the server accepted a paper: its entry goes.
    void PaperAccepted(const QString& studentId);
    // With the permission known and no paper in hand, once per server, account and permission: tells the
    // marker of each paper left behind and submits it on the marker's word.
    void OfferLeftPapers();

    JournalStore& Store() { return store_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    JournalKey CurrentKey() const;
    // Runs WriteNow once the event that may have changed the marks has been handled.
    void NoteChange();
    bool SubmitLeftPaper(const JournalEntry& entry);
    void ShowStatus(const QString& text, const QString& detail = QString());

    TFrmMainWindow& window_;
    JournalStore store_;
    // Holds a copy of the marks without the texts the frame rule would take away, to read what F8 sends.
    mutable QPointer<platform::ImageView> scratch_;
    std::optional<JournalEntry> lastWritten_;
    bool changePending_ = false;
    bool writeFailureShown_ = false;
    QSet<QString> offered_;
};

} // namespace marking
