#include "marking/UntMainWindow.h"

#include "server/UntPublic.h"

TFrmMainWindow::TFrmMainWindow(TPublicFuctionObject& context, QWidget* parent)
    : QMainWindow(parent), context_(context) {
    setObjectName(QStringLiteral("FrmMainWindow"));
    setWindowTitle(QStringLiteral("网上评卷系统"));
}
