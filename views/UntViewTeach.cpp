#include "views/UntViewTeach.h"

#include "server/UntPublic.h"

TFrmViewTech::TFrmViewTech(TPublicFuctionObject& context, QWidget* parent)
    : QMainWindow(parent), context_(context) {
    setObjectName(QStringLiteral("FrmViewTech"));
    setWindowTitle(QStringLiteral("网上阅卷点评系统"));
    resize(1024, 700);
}
