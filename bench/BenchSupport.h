#pragma once
// Small pieces the benchmark programs share: medians, the process's resident memory, and knowing when a
// widget has painted.
#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Kilobytes of a /proc/self/status line ("VmHWM:", "VmRSS:").
inline long StatusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key)) + 1).trimmed().split(' ').first().toLong();
    return -1;
}

// Starts a new peak: the kernel's high-water mark becomes the current resident size.
inline void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Records when a widget has painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Points the program's per-user folders (the crash journal, the key file) at a scratch folder removed at
// exit, so that a benchmark neither reads the user's own settings nor leaves journal entries behind.
inline void UseScratchUserFolders() {
    static QTemporaryDir scratch;
    if (!scratch.isValid()) return;
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("config"))));
}

} // namespace bench
