#pragma once
// A Windows-style initialisation file ("[Section]" lines and "Key=Value" lines, GBK bytes).
// Sections and keys match case-insensitively; a missing file, section or key gives the default;
// the first write creates the file. The file is read again at every call, as another window
// may have written it in between.
#include <QString>

namespace platform {

class ProfileFile {
public:
    explicit ProfileFile(QString path);

    QString Path() const { return path_; }

    // The value with blanks around it removed and one pair of enclosing quotes taken off.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A value that is not an integer gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Stored as "1" / "0" and read as an integer: non-zero is true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Returns false when the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

private:
    QString path_;
};

} // namespace platform
