#include "platform/core/ProfileFile.h"

namespace platform {

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}
QString ProfileFile::ReadString(const QString&, const QString&, const QString& d) const {
    return d;
}
int ProfileFile::ReadInteger(const QString&, const QString&, int d) const {
    return d;
}
bool ProfileFile::ReadBool(const QString&, const QString&, bool d) const {
    return d;
}
bool ProfileFile::WriteString(const QString&, const QString&, const QString&) {
    return false;
}
bool ProfileFile::WriteInteger(const QString&, const QString&, int) {
    return false;
}
bool ProfileFile::WriteBool(const QString&, const QString&, bool) {
    return false;
}

} // namespace platform
