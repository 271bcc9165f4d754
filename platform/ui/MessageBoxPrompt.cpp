/*
 * Shows a modal QMessageBox and maps its result to a PromptAnswer. The icon enum picks the box's
 * icon, and the button set picks Ok alone or Ok with Cancel. Any way the box ends other than Ok
 * counts as Cancel.
 */
#include "platform/ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

PromptAnswer MessageBoxPrompt::Ask(const QString& text, const QString& title, PromptButtons buttons,
                                   PromptIcon icon) {
    // Parented to the active window so the box stays over it; with no active window the parent is
    // null and the box is top-level.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case PromptIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // The buttons read Chinese whether or not Qt's translation is installed.
    box.setStandardButtons(buttons == PromptButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                              : QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (buttons == PromptButtons::OkCancel) box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Ok);
    // A busy cursor left by a blocking request must not hide the box's buttons.
    const bool hadOverride = QGuiApplication::overrideCursor() != nullptr;
    if (hadOverride) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    // exec() blocks in a nested event loop until the box closes.
    const int r = box.exec();
    // Pops only the arrow cursor pushed above, so the caller's busy cursor is back once the box
    // closes.
    if (hadOverride) QGuiApplication::restoreOverrideCursor();
    return r == QMessageBox::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
}

} // namespace platform
