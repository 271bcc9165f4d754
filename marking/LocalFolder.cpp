#include "marking/LocalFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace marking {

QString UserSettingsFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tallyra"));
}

QString InstalledProgramFolder() {
    return QStringLiteral(TALLYRA_INSTALL_BINDIR);
}

QString LocalFileFolderFor(const QString& programFolder) {
    const QDir program(programFolder);
    if (QFileInfo::exists(program.filePath(QStringLiteral("Config.InI")))) return programFolder;
    // An installed program's folder is shared by every user of the machine: even where it can be written
    // (the administrator trying the program) a file left there would then be every user's, and unwritable
    // for them.
    const QFileInfo folder(programFolder);
    const bool installed =
        folder.canonicalFilePath() == QFileInfo(InstalledProgramFolder()).canonicalFilePath();
    if (folder.isDir() && folder.isWritable() && !installed) return programFolder;
    const QString user = UserSettingsFolder();
    // A folder that cannot be made shows when a file is written: that failure is told where it happens.
    QDir().mkpath(user);
    return user;
}

} // namespace marking
