/*
 * Keeps every appended line in memory and, once Open has succeeded, also writes it to the file
 * with a flush per line. One mutex guards the list and the file, so appends from several threads
 * and copies taken by Lines do not interleave. Clear empties only the memory copy.
 */
#include "tools/demo-server/RequestLog.h"

namespace demo {

bool RequestLog::Open(const QString& path, QString* error) {
    std::lock_guard<std::mutex> guard(lock_);
    file_.setFileName(path);
    // Append mode keeps the lines already in the file from earlier runs.
    if (file_.open(QIODevice::WriteOnly | QIODevice::Append)) return true;
    if (error) *error = file_.errorString();
    return false;
}

void RequestLog::Append(const QByteArray& line) {
    std::lock_guard<std::mutex> guard(lock_);
    lines_ << line;
    if (file_.isOpen()) {
        file_.write(line + '\n');
        file_.flush();
    }
}

QList<QByteArray> RequestLog::Lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
}

void RequestLog::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
}

} // namespace demo
