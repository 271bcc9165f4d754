#pragma once
// Where the workstation's two local files, "Config.InI" and "Comment.TXT", live.
#include <QString>

namespace marking {

// The user's own folder for them: "tallyra" in the platform's settings folder (~/.config/tallyra on
// Linux, following XDG_CONFIG_HOME).
QString UserSettingsFolder();

// The folder the package installs the program to (set when the program is built).
QString InstalledProgramFolder();

// The folder for a program whose executable is in `programFolder`. The program's own folder when it holds a
// "Config.InI" (even one that cannot be written: it is read, and a failed write is told as ever) or when
// it can be written and is not the folder the program is installed to, so that a copy on a USB stick or a
// shared folder keeps its files beside it. Otherwise the user's settings folder, created when missing.
QString LocalFileFolderFor(const QString& programFolder);

} // namespace marking
