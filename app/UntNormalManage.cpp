/*
 * Base form for the small windows: it sets the font, then covers the primary screen's work area,
 * and closes on save or plain Escape.
 */
#include "app/UntNormalManage.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TFrmNormalManage::TFrmNormalManage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmNormalManage"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    resize(769, 524);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
}

void TFrmNormalManage::BtnSaveClick() {
    close();
}

void TFrmNormalManage::keyPressEvent(QKeyEvent* event) {
    // Only Escape with no modifier closes; every other key goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
