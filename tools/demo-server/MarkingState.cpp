/*
 * Keeps the marking state that changes while the server runs, all behind one mutex: passwords and
 * per-user settings seeded from the data set's accounts, papers handed out, every submission in
 * arrival order and a newest-first call-back buffer per user and permission. Each submission
 * passes through Record, used both by Submit and by OpenStore's replay of the store file, so a
 * restarted server rebuilds handouts and buffers the same way. Submit appends one escaped,
 * tab-separated line per submission and flushes it. Snapshot and TurnsOf turn the submission list
 * into per-paper marking histories.
 */
#include "tools/demo-server/MarkingState.h"

#include <algorithm>

namespace demo {

namespace {

// The maps key on user and permission joined by a slash; ResetBuffer matches on this
// user-plus-slash prefix.
QString Key(const QString& userId, const QString& permissionId) {
    return userId + '/' + permissionId;
}

// One submission per line of the store file, fields separated by tabs.
QString Escape(const QString& text) {
    // The backslash is escaped first, so the backslashes added for tab, newline and carriage
    // return are not doubled again; a tab becomes a backslash followed by t and can no longer
    // split a field.
    QString out = text;
    out.replace('\\', QStringLiteral("\\\\"))
        .replace('\t', QStringLiteral("\\t"))
        .replace('\n', QStringLiteral("\\n"));
    return out.replace('\r', QStringLiteral("\\r"));
}

// Reverses Escape in one pass: a backslash consumes the next character, turning t, n and r back
// into control characters and anything else, such as a second backslash, into itself; a lone
// backslash at the very end is kept.
QString Unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar c = text[++i];
        out += c == 't' ? QChar('\t') : c == 'n' ? QChar('\n') : c == 'r' ? QChar('\r') : c;
    }
    return out;
}

// The eight fields in the order OpenStore reads them back, with the mark as decimal text.
QByteArray StoreLine(const Submission& s) {
    const QStringList fields = {s.userId,   s.permissionId, s.studentId,     DecimalText(s.mark),
                                s.submarks, s.tag,          s.isExceptional, s.description};
    QStringList escaped;
    for (const auto& f : fields)
        escaped << Escape(f);
    return (escaped.join('\t') + '\n').toUtf8();
}

} // namespace

MarkingState::MarkingState(const DataSet& data) : data_(data) {
    Reset();
}

// Passwords and settings are rebuilt from the data set, and settings exist only for permissions
// the data set knows. Handouts, submissions and buffers are emptied, but the store file stays
// open, so later submissions keep appending to it.
void MarkingState::Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    passwords_.clear();
    configs_.clear();
    for (const auto& a : data_.accounts) {
        passwords_[a.userId] = a.password;
        for (const auto& id : a.permissionIds) {
            const Permission* p = data_.FindPermission(id);
            if (p) configs_[Key(a.userId, id)] = {p->markConfig, p->bufferSize};
        }
    }
    handedOut_.clear();
    submissions_.clear();
    buffers_.clear();
}

// Replays the existing lines through Record, then reopens the file for appending; a file that
// cannot be read just skips the replay. Lines without exactly eight fields, with a mark that is
// not a number, or refused by Record are dropped. Record takes no lock, so calling it while lock_
// is held here is allowed.
bool MarkingState::OpenStore(const QString& path, QString* error) {
    std::lock_guard<std::mutex> guard(lock_);
    store_.setFileName(path);
    if (store_.open(QIODevice::ReadOnly)) {
        while (!store_.atEnd()) {
            QString line = QString::fromUtf8(store_.readLine());
            // readLine keeps the line end; newlines inside fields were escaped, so only this one
            // is cut.
            if (line.endsWith('\n')) line.chop(1);
            const QStringList f = line.split('\t');
            if (f.size() != 8) continue;
            bool ok = false;
            Submission s{Unescape(f[0]), Unescape(f[1]), Unescape(f[2]), f[3].toDouble(&ok),
                         Unescape(f[4]), Unescape(f[5]), Unescape(f[6]), Unescape(f[7])};
            if (ok) Record(s);
        }
        store_.close();
    }
    // Failing to open for appending is the only error reported; the submissions already replayed
    // stay recorded even then.
    if (!store_.open(QIODevice::Append)) {
        if (error) *error = store_.errorString();
        return false;
    }
    return true;
}

bool MarkingState::CheckPassword(const QString& userId, const QString& password) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = passwords_.find(userId);
    return it != passwords_.end() && it->second == password;
}

bool MarkingState::ChangePassword(const QString& userId, const QString& oldPassword,
                                  const QString& newPassword) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = passwords_.find(userId);
    // An unknown user, a wrong old password or an empty new one leaves the password unchanged. The
    // change lives only in memory, and Reset restores the data set's password.
    if (it == passwords_.end() || it->second != oldPassword || newPassword.isEmpty()) return false;
    it->second = newPassword;
    return true;
}

MarkingState::PersonConfig MarkingState::Config(const QString& userId, const QString& permissionId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = configs_.find(Key(userId, permissionId));
    return it == configs_.end() ? PersonConfig{} : it->second;
}

// Clamps the size to 1 to 50 (0 becomes 1, 80 becomes 50) and drops the oldest buffer entries at
// once, so a smaller size applies without waiting for the next submission. Unlike Reset, this
// creates settings for any pair, even one the data set never listed.
int MarkingState::SaveConfig(const QString& userId, const QString& permissionId, const QString& markConfig,
                             int bufferSize) {
    std::lock_guard<std::mutex> guard(lock_);
    auto& c = configs_[Key(userId, permissionId)];
    c.markConfig = markConfig;
    c.bufferSize = std::clamp(bufferSize, 1, 50);
    auto& buffer = buffers_[Key(userId, permissionId)];
    while (static_cast<int>(buffer.size()) > c.bufferSize)
        buffer.pop_back();
    return c.bufferSize;
}

// Takes no lock, because every caller already holds lock_; reviewer-only accounts may log in but
// never mark.
bool MarkingState::MayMark(const QString& userId, const QString& permissionId) const {
    const Account* a = data_.FindAccount(userId);
    return a && !a->reviewerOnly && a->permissionIds.contains(permissionId);
}

QString MarkingState::HandOut(const QString& userId, const QString& permissionId) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!MayMark(userId, permissionId)) return QStringLiteral("error");
    // Students are scanned in data-set order, and the first with neither a submission nor a
    // handout for this permission, by any user, is given out. Two markers never get the same
    // paper, and a marker asking twice gets a second paper while the first stays held until it is
    // submitted or ResetBuffer frees it.
    for (const auto& student : data_.students) {
        const auto taken = [&](const auto& list) {
            return std::any_of(list.begin(), list.end(), [&](const auto& x) {
                return x.permissionId == permissionId && x.studentId == student.id;
            });
        };
        if (taken(submissions_) || taken(handedOut_)) continue;
        handedOut_.push_back({permissionId, student.id, userId});
        return student.id;
    }
    return QStringLiteral("none");
}

// Only a submission Record accepts is written, and the flush after each line keeps every finished
// line in the file.
bool MarkingState::Submit(const Submission& submission) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!Record(submission)) return false;
    if (store_.isOpen()) {
        store_.write(StoreLine(submission));
        store_.flush();
    }
    return true;
}

// Repeated submissions for the same paper are all kept, and the handout for that permission and
// student is cleared whoever held it.
bool MarkingState::Record(const Submission& s) {
    if (!MayMark(s.userId, s.permissionId) || !data_.FindStudent(s.studentId)) return false;
    submissions_.push_back(s);
    std::erase_if(handedOut_, [&](const HandedOutPaper& h) {
        return h.permissionId == s.permissionId && h.studentId == s.studentId;
    });
    // A paper marked again moves to the front of the buffer instead of taking a second place.
    const QString key = Key(s.userId, s.permissionId);
    auto& buffer = buffers_[key];
    std::erase(buffer, s.studentId);
    buffer.push_front(s.studentId);
    const auto config = configs_.find(key);
    // Without settings for the pair the buffer keeps one paper, and a size of 0 also counts as 1.
    // For example, size 3 with buffer B, C, D and a new submission for A gives A, B, C.
    const int size = config == configs_.end() ? 1 : std::max(1, config->second.bufferSize);
    while (static_cast<int>(buffer.size()) > size)
        buffer.pop_back();
    return true;
}

// The buffer names the student; the submission returned is this user's latest for that paper,
// found by searching from the end.
std::optional<Submission> MarkingState::CalledBack(const QString& userId, const QString& permissionId,
                                                   int serial) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = buffers_.find(Key(userId, permissionId));
    if (it == buffers_.end() || serial < 1 || serial > static_cast<int>(it->second.size()))
        return std::nullopt;
    const QString& studentId = it->second[static_cast<size_t>(serial - 1)];
    for (auto s = submissions_.rbegin(); s != submissions_.rend(); ++s)
        if (s->userId == userId && s->permissionId == permissionId && s->studentId == studentId) return *s;
    return std::nullopt;
}

// Keys match on the user plus a slash, so clearing user "a" leaves the buffers of user "ab".
// Submissions stay, so papers already marked are not handed out again.
void MarkingState::ResetBuffer(const QString& userId) {
    std::lock_guard<std::mutex> guard(lock_);
    std::erase_if(buffers_, [&](const auto& entry) { return entry.first.startsWith(userId + '/'); });
    std::erase_if(handedOut_, [&](const HandedOutPaper& h) { return h.userId == userId; });
}

std::vector<Submission> MarkingState::All() const {
    std::lock_guard<std::mutex> guard(lock_);
    return submissions_;
}

// Walks the submissions oldest first, removing any earlier entry for the same user, permission and
// student before appending, so latest holds one entry per triple, ordered by its most recent
// submission.
MarkingSnapshot MarkingState::Snapshot() const {
    std::lock_guard<std::mutex> guard(lock_);
    MarkingSnapshot snap;
    snap.handedOut = handedOut_;
    for (const auto& s : submissions_) {
        std::erase_if(snap.latest, [&](const Submission& x) {
            return x.userId == s.userId && x.permissionId == s.permissionId && x.studentId == s.studentId;
        });
        snap.latest.push_back(s);
    }
    return snap;
}

// A submission counts when its permission belongs to the question, so every permission on one
// question adds turns. A user missing from the data set is shown by id.
std::vector<Turn> TurnsOf(const DataSet& data, const MarkingSnapshot& snapshot, const QString& questionId,
                          const QString& studentId) {
    std::vector<Turn> turns = data.EarlierTurns(questionId, studentId);
    for (const auto& s : snapshot.latest) {
        const Permission* p = data.FindPermission(s.permissionId);
        if (!p || p->questionId != questionId || s.studentId != studentId) continue;
        const Account* a = data.FindAccount(s.userId);
        turns.push_back({a ? a->name : s.userId, DecimalText(s.mark), s.tag});
    }
    return turns;
}

} // namespace demo
