#pragma once
// What changes while the server runs: passwords, personal settings, papers handed out,
// submissions and the call-back buffers. Safe to use from the server's worker threads.
#include "tools/demo-server/DataSet.h"

#include <QFile>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace demo {

struct Submission {
    QString userId;
    QString permissionId;
    QString studentId;
    double mark = 0;
    QString submarks; // decoded, as "1:3|2:2.5|"
    QString tag;
    QString isExceptional;
    QString description;
};

struct HandedOutPaper {
    QString permissionId;
    QString studentId;
    QString userId;
};

// A consistent copy of the marking work for statistics and the commentary answers.
struct MarkingSnapshot {
    std::vector<Submission> latest; // the last submission per user, permission and student, oldest first
    std::vector<HandedOutPaper> handedOut;
};

class MarkingState {
public:
    explicit MarkingState(const DataSet& data);

    // Back to the data set as it was at start (the store file is left as it is).
    void Reset();
    // Submissions are appended to this file; those already in it are taken in first.
    bool OpenStore(const QString& path, QString* error);

    bool CheckPassword(const QString& userId, const QString& password) const;
    bool ChangePassword(const QString& userId, const QString& oldPassword, const QString& newPassword);

    struct PersonConfig {
        QString markConfig;
        int bufferSize = 0;
    };
    PersonConfig Config(const QString& userId, const QString& permissionId) const;
    // Returns the buffer size kept (clamped to 1 .. 50).
    int SaveConfig(const QString& userId, const QString& permissionId, const QString& markConfig,
                   int bufferSize);

    // The next paper nobody has submitted or holds, or "none".
    QString HandOut(const QString& userId, const QString& permissionId);
    // False when the user, the permission or the student is unknown or not the user's.
    bool Submit(const Submission& submission);
    // Entry `serial` (1 = newest) of the user's call-back buffer for the permission.
    std::optional<Submission> CalledBack(const QString& userId, const QString& permissionId,
                                         int serial) const;
    // Forgets the user's call-back buffers and gives back the papers the user holds.
    void ResetBuffer(const QString& userId);

    std::vector<Submission> All() const;
    MarkingSnapshot Snapshot() const;

private:
    bool MayMark(const QString& userId, const QString& permissionId) const;
    bool Record(const Submission& s);

    const DataSet& data_;
    mutable std::mutex lock_;
    std::map<QString, QString> passwords_;
    std::map<QString, PersonConfig> configs_; // key: user + "/" + permission
    std::vector<HandedOutPaper> handedOut_;
    std::vector<Submission> submissions_;
    std::map<QString, std::deque<QString>> buffers_; // key: user + "/" + permission; newest first
    QFile store_;
};

// The marking turns of a paper: the earlier turns of the data set, then one per submission.
std::vector<Turn> TurnsOf(const DataSet& data, const MarkingSnapshot& snapshot, const QString& questionId,
                          const QString& studentId);

} // namespace demo
