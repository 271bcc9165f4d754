#include "views/UntViewTeach.h"

#include "server/UntPublic.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TFrmViewTech::TFrmViewTech(TPublicFuctionObject& context, QWidget* parent)
    : QMainWindow(parent, Qt::FramelessWindowHint), context_(context) {
    setObjectName(QStringLiteral("FrmViewTech"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);

    auto* bar = addToolBar(QString());
    bar->setObjectName(QStringLiteral("RzToolbar1"));
    bar->setMovable(false);
    auto* exit = new QToolButton(bar);
    exit->setObjectName(QStringLiteral("RzToolButton20"));
    exit->setText(QStringLiteral("退出"));
    exit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit->setFixedWidth(52);
    bar->addWidget(exit);
    connect(exit, &QToolButton::clicked, this, &QWidget::close);

    auto* body = new QLabel(QStringLiteral("点评系统: %1").arg(context_.UserName), this);
    body->setAlignment(Qt::AlignCenter);
    body->setStyleSheet(QStringLiteral("background: white;"));
    setCentralWidget(body);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
}
