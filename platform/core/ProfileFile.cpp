#include "platform/core/ProfileFile.h"

#include "platform/core/Gbk.h"

#include <QFile>
#include <QSaveFile>

namespace platform {
namespace {

// One line of the file as read; `section` and `key` are set for section and key lines.
struct Line {
    QString text;
    QString section; // section line: its name
    QString key;     // key line: its key
    QString value;   // key line: its value as stored
    // The line's bytes as read (without its line end), written back as they were when the line is kept:
    // a write never alters lines it does not change, whatever bytes they hold. Null for a new line.
    QByteArray stored;
};

QList<Line> readLines(const QString& path) {
    QFile file(path);
    QList<Line> lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    // Line ends are split on the bytes (no GBK character holds a CR or LF byte), then each line is decoded.
    const QList<QByteArray> raw = file.readAll().split('\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray bytes = raw[i];
        if (bytes.endsWith('\r')) bytes.chop(1);
        if (i == raw.size() - 1 && bytes.isEmpty()) break; // after the final line break
        const QString t = FromGbk(bytes);
        Line line{t, {}, {}, {}, bytes.isNull() ? QByteArray("") : bytes};
        const QString trimmed = t.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            line.section = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            if (line.section.isEmpty()) line.section = QStringLiteral("[]"); // never matches a real name
        } else if (!trimmed.startsWith(QLatin1Char(';'))) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.key = t.left(eq).trimmed();
                line.value = t.mid(eq + 1);
            }
        }
        lines.append(line);
    }
    return lines;
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Position of the key line in the first section of that name, or -1. `sectionEnd` receives the
// position after the section's last non-blank line (-1 when the section is missing).
qsizetype find(const QList<Line>& lines, const QString& section, const QString& key,
               qsizetype* sectionEnd = nullptr) {
    qsizetype end = -1;
    bool inside = false, seen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (!l.section.isEmpty()) {
            if (inside) break;
            inside = !seen && same(l.section, section.trimmed());
            if (inside) {
                seen = true;
                end = i + 1;
            }
            continue;
        }
        if (!inside) continue;
        if (!l.text.trimmed().isEmpty()) end = i + 1;
        if (!l.key.isEmpty() && same(l.key, key.trimmed())) {
            if (sectionEnd) *sectionEnd = end;
            return i;
        }
    }
    if (sectionEnd) *sectionEnd = end;
    return -1;
}

QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Decimal with optional sign, or hexadecimal after "0x" / "$"; nothing else.
bool parseInteger(const QString& text, int* out) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    } else if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    }
    if (t.isEmpty() || t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-')) return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok) return false;
    const qlonglong signedValue = negative ? -v : v;
    if (signedValue < INT_MIN || signedValue > INT_MAX) return false;
    *out = static_cast<int>(signedValue);
    return true;
}

} // namespace

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

QString ProfileFile::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    const QList<Line> lines = readLines(path_);
    const qsizetype at = find(lines, section, key);
    return at < 0 ? defaultValue : unquoted(lines[at].value);
}

int ProfileFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    int value = 0;
    return parseInteger(ReadString(section, key, QString()), &value) ? value : defaultValue;
}

bool ProfileFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool ProfileFile::WriteString(const QString& section, const QString& key, const QString& value) {
    QList<Line> lines = readLines(path_);
    qsizetype sectionEnd = -1;
    const qsizetype at = find(lines, section, key, &sectionEnd);
    const QString entry = key.trimmed() + QLatin1Char('=') + value;
    if (at >= 0) {
        lines[at].text = entry;
        lines[at].stored = QByteArray();
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, Line{entry, {}, {}, {}, {}});
    } else {
        lines.append(Line{QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), {}, {}, {}, {}});
        lines.append(Line{entry, {}, {}, {}, {}});
    }
    QByteArray bytes;
    for (const Line& l : lines)
        bytes += (l.stored.isNull() ? ToGbk(l.text) : l.stored) + "\r\n";

    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

bool ProfileFile::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool ProfileFile::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace platform
