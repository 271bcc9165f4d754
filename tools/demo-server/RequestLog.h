#pragma once
// Every request line as received, in memory and optionally in a file (one per line, flushed).
#include <QByteArray>
#include <QFile>
#include <QList>

#include <mutex>

namespace demo {

class RequestLog {
public:
    bool Open(const QString& path, QString* error);
    void Append(const QByteArray& line);
    QList<QByteArray> Lines() const;
    void Clear();

private:
    mutable std::mutex lock_;
    QList<QByteArray> lines_;
    QFile file_;
};

} // namespace demo
