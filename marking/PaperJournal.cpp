/*
 * Keeps a journal on this machine of marks not yet submitted, one JSON file per paper, so they
 * survive a crash or a closed window. DecodeJournalEntry accepts only entries that F8 itself could
 * have sent, and JournalStore names each file after hashes of the marker's key and the student id.
 * Writes reach the disk before the rename that replaces the old file. PaperJournal watches key and
 * mouse releases in the main window and changes of the exception box, then captures the marks once
 * per event-loop turn and writes them when they differ from the last write. PaperShown restores a
 * left entry, PaperAccepted deletes it, and OfferLeftPapers offers the left entries once per key
 * after login.
 */
#include "marking/PaperJournal.h"

#include "marking/Marks.h"
#include "marking/PaperDisplay.h"
#include "marking/Submission.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Gbk.h"
#include "platform/core/Prompt.h"
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <exception>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace marking {

namespace {

// DecodeJournalEntry requires exactly this format string and version, so changing either makes
// every existing file read as damaged.
const QString kFormat = QStringLiteral("tallyra-paper-journal");
constexpr int kVersion = 1;
const QString kSuffix = QStringLiteral(".json");
// An entry is a few hundred bytes; a file far larger is none of ours and is not read whole.
constexpr qint64 kLargestFile = 1 << 20;
// Items of the exception-class box.
constexpr int kExceptionItems = 5;

// Takes the first 16 hex digits (64 bits) of SHA-256 over the UTF-8 text, so any server, account
// or student text becomes a file-name-safe part of fixed length.
QString Hash16(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// The newline separators keep ("a", "bc") and ("ab", "c") apart, as long as no part itself holds a
// newline.
QString KeyHash(const JournalKey& key) {
    return Hash16(key.server + QLatin1Char('\n') + key.account + QLatin1Char('\n') + key.permission);
}

// A blank id after trimming, or an answer NoPaperMessage recognises as "no paper" or "error", is
// not a paper.
bool NamesAPaper(const QString& studentId) {
    return !TrimBlanks(studentId).isEmpty() && NoPaperMessage(studentId).isEmpty();
}

std::optional<QString> StringField(const QJsonObject& o, const char* name) {
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// Reads at most one byte past the limit, so a larger file is rejected without being read whole;
// for example, a 2 MiB file yields 1 MiB + 1 bytes and then nullopt.
std::optional<QByteArray> ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.read(kLargestFile + 1);
    if (bytes.size() > kLargestFile) return std::nullopt;
    return bytes;
}

// A negative handle fails the write. On platforms other than Unix it reports success without
// syncing.
bool SyncFile(int handle) {
#ifdef Q_OS_UNIX
    return handle >= 0 && ::fsync(handle) == 0;
#else
    Q_UNUSED(handle);
    return true;
#endif
}

// A rename is only durable once the folder that holds it reaches the disk too.
void SyncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    // This is best effort: if the folder cannot be opened, the sync is silently skipped.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

// ---- File text -----------------------------------------------------------------------------------------

QByteArray EncodeJournalEntry(const JournalEntry& e) {
    // Every field written here is one that DecodeJournalEntry requires, so the two functions must
    // change together or every entry becomes unreadable.
    QJsonObject o;
    o.insert(QStringLiteral("format"), kFormat);
    o.insert(QStringLiteral("version"), kVersion);
    o.insert(QStringLiteral("server"), e.key.server);
    o.insert(QStringLiteral("account"), e.key.account);
    o.insert(QStringLiteral("permission"), e.key.permission);
    o.insert(QStringLiteral("studentId"), e.studentId);
    o.insert(QStringLiteral("marks"), e.marks);
    o.insert(QStringLiteral("tag"), e.tag);
    o.insert(QStringLiteral("mark"), e.mark);
    o.insert(QStringLiteral("submarks"), e.submarks);
    o.insert(QStringLiteral("exceptionItem"), e.exceptionItem);
    o.insert(QStringLiteral("isExceptional"), e.isExceptional);
    o.insert(QStringLiteral("description"), e.description);
    o.insert(QStringLiteral("complete"), e.complete);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<JournalEntry> DecodeJournalEntry(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    if (StringField(o, "format") != kFormat || o.value(QStringLiteral("version")) != QJsonValue(kVersion))
        return std::nullopt;

    JournalEntry e;
    // Each of these fields must be present as a JSON string; one missing or mistyped field rejects
    // the whole entry.
    const std::pair<QString*, const char*> strings[] = {
        {&e.key.server, "server"},
        {&e.key.account, "account"},
        {&e.key.permission, "permission"},
        {&e.studentId, "studentId"},
        {&e.marks, "marks"},
        {&e.tag, "tag"},
        {&e.mark, "mark"},
        {&e.submarks, "submarks"},
        {&e.isExceptional, "isExceptional"},
        {&e.description, "description"},
    };
    for (const auto& [field, name] : strings) {
        const std::optional<QString> value = StringField(o, name);
        if (!value) return std::nullopt;
        *field = *value;
    }
    const QJsonValue item = o.value(QStringLiteral("exceptionItem"));
    const QJsonValue complete = o.value(QStringLiteral("complete"));
    // JSON numbers arrive as doubles, so the item must be a whole number from 0 to kExceptionItems
    // - 1: 2.0 passes, while 2.5, -1 and 5 fail.
    if (!item.isDouble() || !complete.isBool()) return std::nullopt;
    const double itemValue = item.toDouble();
    if (itemValue != static_cast<int>(itemValue) || itemValue < 0 || itemValue >= kExceptionItems)
        return std::nullopt;
    e.exceptionItem = static_cast<int>(itemValue);
    e.complete = complete.toBool();

    // Only what F8 could have sent: a paper, its key, an exception class of the box, a Mark that reads
    // back to the same text, a Tag the server can keep.
    if (e.key.server.isEmpty() || e.key.account.isEmpty() || e.key.permission.isEmpty()) return std::nullopt;
    if (!NamesAPaper(e.studentId)) return std::nullopt;
    // The stored flag and description must match what the box item maps to, so an edited file
    // cannot claim some other exception text.
    const ExceptionClass exception = ExceptionClassOf(e.exceptionItem);
    if (exception.isExceptional != e.isExceptional || exception.description != e.description)
        return std::nullopt;
    try {
        // The mark text must read back to itself exactly; text that ReadDecimal throws on, or that
        // prints differently, rejects the entry.
        if (DecimalText(ReadDecimal(e.mark)) != e.mark) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Only complete entries can be submitted, so only they must keep the tag within the server's
    // GBK length.
    if (e.complete && platform::GbkLength(e.tag) > kMaxTagLength) return std::nullopt;
    return e;
}

// ---- Files ---------------------------------------------------------------------------------------------

QString JournalStore::DefaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("journal"));
}

// Builds "<key hash>-<student hash>.json" inside the folder; the file pattern in PendingFor relies
// on this shape.
QString JournalStore::FilePath(const JournalKey& key, const QString& studentId) const {
    return QDir(Folder()).filePath(KeyHash(key) + QLatin1Char('-') + Hash16(studentId) + kSuffix);
}

bool JournalStore::Write(const JournalEntry& entry, QString* error) {
    const QString folder = Folder();
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("无法建立文件夹 ") + folder;
        return false;
    }
    // QSaveFile writes to a temporary file, and commit() renames it over the target; on failure
    // the old entry stays untouched.
    QSaveFile file(FilePath(entry.key, entry.studentId));
    const QByteArray bytes = EncodeJournalEntry(entry);
    // The temporary file reaches the disk before it is renamed over the old one: after a power cut either
    // the old entry or the new one is there, whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !SyncFile(file.handle()) || !file.commit()) {
        if (error) *error = file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    SyncFolder(folder);
    return true;
}

// A file that does not exist counts as removed. After a real removal the folder is synced, so the
// deletion is durable too.
bool JournalStore::Remove(const JournalKey& key, const QString& studentId) {
    const QString path = FilePath(key, studentId);
    if (!QFile::exists(path)) return true;
    if (!QFile::remove(path)) return false;
    SyncFolder(Folder());
    return true;
}

std::optional<JournalEntry> JournalStore::Find(const JournalKey& key, const QString& studentId) const {
    const std::optional<QByteArray> bytes = ReadSmallFile(FilePath(key, studentId));
    if (!bytes) return std::nullopt;
    std::optional<JournalEntry> entry = DecodeJournalEntry(*bytes);
    // A file whose contents name another key or student, because it was copied or hashes collided,
    // is treated as absent.
    if (!entry || entry->key != key || entry->studentId != studentId) return std::nullopt;
    return entry;
}

JournalStore::Pending JournalStore::PendingFor(const JournalKey& key) const {
    Pending pending;
    const QDir folder(Folder());
    // Lists only the files of this key's hash. Entries of other accounts or servers are neither
    // read nor counted.
    const QStringList names = folder.entryList({KeyHash(key) + QStringLiteral("-*") + kSuffix}, QDir::Files);
    for (const QString& name : names) {
        const std::optional<QByteArray> bytes = ReadSmallFile(folder.filePath(name));
        const std::optional<JournalEntry> entry = bytes ? DecodeJournalEntry(*bytes) : std::nullopt;
        // Damaged counts unreadable, oversized and invalid files alike.
        if (!entry) {
            ++pending.damaged;
            continue;
        }
        // A sound entry of another key (a file copied or renamed) is not this marker's paper.
        if (entry->key != key || name != QFileInfo(FilePath(key, entry->studentId)).fileName()) continue;
        pending.entries.append(*entry);
    }
    // Sorting by student id makes the offers come in a stable order.
    std::sort(pending.entries.begin(), pending.entries.end(),
              [](const JournalEntry& a, const JournalEntry& b) { return a.studentId < b.studentId; });
    return pending;
}

// ---- The workstation's journal -------------------------------------------------------------------------

PaperJournal::PaperJournal(TFrmMainWindow& window) : QObject(&window), window_(window) {
    // Watching the whole application catches releases in every child widget; the destructor
    // removes the filter again.
    qApp->installEventFilter(this);
    // A change of the exception class also triggers a write. PaperShown blocks this signal while
    // it restores the box.
    connect(window_.ComboBoxException, &QComboBox::currentIndexChanged, this, [this] { NoteChange(); });
}

PaperJournal::~PaperJournal() {
    qApp->removeEventFilter(this);
}

JournalKey PaperJournal::CurrentKey() const {
    const TPublicFuctionObject& context = window_.Context();
    return JournalKey{context.BaseUrl, context.UserId, context.PermissionId};
}

bool PaperJournal::eventFilter(QObject* watched, QEvent* event) {
    // Every change of the marks comes from a key or a click of the marker in this window.
    const QEvent::Type type = event->type();
    // Only releases in widgets whose top-level window is the main window count. Returning false
    // lets every event go on as usual.
    if ((type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_)
        NoteChange();
    return false;
}

void PaperJournal::NoteChange() {
    // Many events in one turn lead to one write. The zero timer runs after the current events are
    // handled, so the capture sees the marks they changed.
    if (changePending_) return;
    changePending_ = true;
    QTimer::singleShot(0, this, [this] {
        changePending_ = false;
        WriteNow();
    });
}

std::optional<JournalEntry> PaperJournal::Capture() const {
    TPublicFuctionObject& context = window_.Context();
    // Nothing is captured without a loaded paper, an enabled save action and a student id that
    // names a paper.
    if (!window_.PaperLoaded || !window_.ActSavePaper->isEnabled() || !NamesAPaper(context.StudentId))
        return std::nullopt;
    const platform::ImageView& view = *window_.ViewImageEnVect;
    const QList<TSubQuestion>& points = context.SubQuestions;

    JournalEntry e;
    e.key = CurrentKey();
    e.studentId = context.StudentId;
    // marks comes from the full view, texts outside the frames included, for redrawing; tag below
    // comes from the filtered copy that F8 would send.
    e.marks = BuildTag(view);

    // What F8 sends is read after its frame rule has taken away every text outside the frames.
    platform::ImageView* scratch = scratch_;
    // The hidden scratch view is made once, parented to the window, and emptied after each
    // capture.
    if (!scratch) {
        scratch = new platform::ImageView(&window_);
        scratch->setObjectName(QStringLiteral("JournalScratchView"));
        scratch->hide();
        scratch_ = scratch;
    }
    scratch->RemoveAllObjects();
    ForEachObject(view, [&](int, const platform::VectorObject& o) {
        // Keeps every non-text object, and each text whose first corner lies inside some knowledge
        // point's frame.
        if (!IsTextObject(o) || InsideAnyFrame(points, FirstCorner(o))) scratch->AddObject(o);
    });
    const MarkTally tally = TallyMarks(*scratch, points);
    e.tag = BuildTag(*scratch);
    e.mark = DecimalText(tally.total);
    e.submarks = BuildSubmarks(*scratch, points);
    // An index of -1 (no selection) becomes item 0.
    e.exceptionItem = std::clamp(window_.ComboBoxException->currentIndex(), 0, kExceptionItems - 1);
    const ExceptionClass exception = ExceptionClassOf(e.exceptionItem);
    e.isExceptional = exception.isExceptional;
    e.description = exception.description;
    // An entry is complete only when every point is marked, none is out of range, the total does
    // not exceed the full mark and the tag fits the server's limit.
    e.complete = AllPointsMarked(*scratch, points) && OutOfRangePoints(*scratch, points).isEmpty() &&
                 tally.total <= context.FullMark && platform::GbkLength(e.tag) <= kMaxTagLength;
    scratch->RemoveAllObjects();
    return e;
}

void PaperJournal::WriteNow() {
    const std::optional<JournalEntry> entry = Capture();
    // An unchanged capture is not written again, so repeated clicks cost no disk writes.
    if (!entry || entry == lastWritten_) return;
    QString error;
    if (store_.Write(*entry, &error)) {
        lastWritten_ = entry;
        writeFailureShown_ = false;
        return;
    }
    // Marking goes on without it; the marker hears of it once, and every later change tries again.
    if (writeFailureShown_) return;
    writeFailureShown_ = true;
    ShowStatus(QStringLiteral("评分无法记入本机日志,评卷不受影响"), error);
}

void PaperJournal::PaperShown() {
    // Reset first, so a fresh paper's capture is never mistaken for an earlier write.
    lastWritten_.reset();
    const std::optional<JournalEntry> shown = Capture();
    if (!shown) return;
    const std::optional<JournalEntry> left = store_.Find(shown->key, shown->studentId);
    if (!left) {
        lastWritten_ = shown; // nothing to keep until the marker changes something
        return;
    }
    {
        // Stops the restored index from triggering NoteChange before the marks are drawn.
        const QSignalBlocker quiet(window_.ComboBoxException);
        window_.ComboBoxException->setCurrentIndex(left->exceptionItem);
    }
    try {
        window_.ShowTagMarks(left->marks);
    } catch (const std::exception&) {
        // A record the reader cannot take ends the drawing; what was drawn stays, the file too.
    }
    window_.ShowRecalledScores();
    // WriteNow then writes only if the redrawn paper captures differently from the stored entry.
    lastWritten_ = left;
    WriteNow(); // the frame rule of the drawing may have changed what F8 would send
    ShowStatus(QStringLiteral("已恢复上次未提交的评分"));
}

void PaperJournal::PaperAccepted(const QString& studentId) {
    // The result of the removal is ignored. Resetting lastWritten_ makes the next paper's first
    // capture count as new.
    store_.Remove(CurrentKey(), studentId);
    lastWritten_.reset();
}

void PaperJournal::OfferLeftPapers() {
    const TPublicFuctionObject& context = window_.Context();
    // Offers are made only after login, before a paper is loaded, and when the current permission
    // is found.
    if (!context.LoggedIn || window_.PaperLoaded || context.FindCurrentPermission() < 0) return;
    const JournalKey key = CurrentKey();
    const QString keyText = key.server + QLatin1Char('\n') + key.account + QLatin1Char('\n') + key.permission;
    // Each key is offered once for the life of this object, even when the marker cancels.
    if (offered_.contains(keyText)) return;
    offered_.insert(keyText);

    const JournalStore::Pending pending = store_.PendingFor(key);
    if (pending.damaged > 0)
        ShowStatus(QStringLiteral("本机有%1份评分记录已损坏,无法恢复").arg(pending.damaged), store_.Folder());
    platform::Prompt& prompt = platform::Prompt::Current();
    for (const JournalEntry& entry : pending.entries) {
        const QString left =
            QStringLiteral("上次有一份试卷没有提交:考号 %1,总分 %2。\n").arg(entry.studentId, entry.mark);
        // An incomplete entry is only reported; it waits to be restored when its paper appears
        // again.
        if (!entry.complete) {
            prompt.Ask(left + QStringLiteral("它的评分还不完整,不能提交;这份试卷再次出现时(提卷或回评),"
                                             "它的评分将恢复到卷面上。"));
            continue;
        }
        const platform::PromptAnswer answer =
            prompt.Ask(left + QStringLiteral("点“确定”现在提交这份试卷的分数(与[F8]交卷相同);点“取消”"
                                             "则在这份试卷再次出现时(提卷或回评)把它的评分恢复到卷面上。"),
                       QStringLiteral("提示信息"), platform::PromptButtons::OkCancel);
        // Cancel keeps the file, so PaperShown restores the marks when that paper comes back.
        if (answer == platform::PromptAnswer::Ok) SubmitLeftPaper(entry);
    }
}

bool PaperJournal::SubmitLeftPaper(const JournalEntry& entry) {
    TPublicFuctionObject& context = window_.Context();
    double mark = 0;
    try {
        // A mark that cannot be read ends here, before anything is uploaded.
        mark = ReadDecimal(entry.mark);
    } catch (const std::exception&) {
        return false;
    }
    // The upload F8 makes, for the paper of the entry.
    const QString inHand = context.StudentId;
    // SaveSymbol is given the entry's paper through context.StudentId, and the paper in hand is
    // put back right after, whatever the outcome.
    context.StudentId = entry.studentId;
    const bool accepted = context.SaveSymbol(EncodeSubmarks(entry.submarks), entry.tag, mark,
                                             entry.isExceptional, entry.description);
    context.StudentId = inHand;
    if (!accepted) return false; // "交卷出错" was shown; the entry stays for the next login
    store_.Remove(entry.key, entry.studentId);
    ShowStatus(QStringLiteral("考号 %1 的分数已提交").arg(entry.studentId));
    return true;
}

void PaperJournal::ShowStatus(const QString& text, const QString& detail) {
    // Without a status label, messages are dropped.
    if (!window_.LabelStatus) return;
    window_.LabelStatus->setText(text);
    window_.LabelStatus->setToolTip(detail);
}

} // namespace marking
