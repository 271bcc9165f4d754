/*
 * Builds the login dialog at fixed pixel positions over a background painted once into a pixmap.
 * On login it stores the server address in the shared context and asks the context to validate the
 * user for the chosen system. Success marks the context as logged in and accepts the dialog; on
 * failure the dialog stays open and the fault is explained through the current Prompt.
 */
#include "app/UntLogin.h"

#include "platform/core/Prompt.h"
#include "server/UntPublic.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// Fixed client size: MakeBackground draws at exactly this size, and the constructor centres the
// dialog with it, giving an offset of (200, 124) for 400 by 248.
constexpr int kClientWidth = 400;
constexpr int kClientHeight = 248;

// The dialog's own background: a calm blue band with a stylised answer sheet on the left.
QPixmap MakeBackground() {
    QPixmap pm(kClientWidth, kClientHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kClientHeight);
    sky.setColorAt(0, QColor(214, 228, 245));
    sky.setColorAt(1, QColor(246, 248, 252));
    p.fillRect(pm.rect(), sky);
    // A dark band 56 pixels high across the top; the title is centred vertically in the same 56
    // pixels.
    p.fillRect(QRect(0, 0, kClientWidth, 56), QColor(0, 60, 116));
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(18, 0, kClientWidth - 36, 56), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Tallyra 网上评卷"));
    // A sheet of paper with lines and a red tick.
    QRectF sheet(30, 76, 110, 140);
    p.setPen(QPen(QColor(160, 170, 190), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(190, 200, 215), 1));
    // Ruled lines every 14 pixels starting at y 96 while below 206: 96, 110, ..., 194, eight lines
    // inside the sheet, which spans y 76 to 216.
    for (int y = 96; y < 206; y += 14)
        p.drawLine(QPointF(40, y), QPointF(130, y));
    QPainterPath tick;
    tick.moveTo(62, 150);
    tick.lineTo(80, 170);
    tick.lineTo(118, 118);
    p.setPen(QPen(QColor(220, 30, 30), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return pm;
}

QPushButton* MakeCaption(QWidget* parent, const QString& text, const QRect& geometry) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    // Disabled, flat and unfocusable, so each caption acts as a label that takes no clicks and is
    // skipped by Tab.
    b->setEnabled(false);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { color: blue; background: transparent; border: none; }"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(geometry);
    return e;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        QStyle::StandardPixmap glyph, const QPoint& pos) {
    auto* b = new QPushButton(parent->style()->standardIcon(glyph), caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(QRect(pos, QSize(82, 25)));
    // The :default rule gives the default button, the login one, a thicker border.
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(244,244,240); border: 1px solid rgb(0,60,116); }"
                       "QPushButton:hover { background: rgb(255,255,255); }"
                       "QPushButton:default { border: 2px solid rgb(0,60,116); }"));
    return b;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint leaves no close button, so the dialog is left
// through the cancel button or Escape, which QDialog turns into reject.
TFrmLogin::TFrmLogin(TPublicFuctionObject& context, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      context_(context), background_(MakeBackground()) {
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("请登录"));
    setFixedSize(kClientWidth, kClientHeight);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);

    MakeCaption(this, QStringLiteral("服务器IP"), QRect(173, 79, 60, 20))
        ->setObjectName(QStringLiteral("Label3"));
    ServerIP = MakeEdit(this, "ServerIP", QRect(236, 79, 111, 20));
    ServerIP->setMaxLength(20);
    MakeCaption(this, QStringLiteral("用户帐号"), QRect(173, 102, 60, 20))
        ->setObjectName(QStringLiteral("Label1"));
    edtUserName = MakeEdit(this, "edtUserName", QRect(236, 102, 111, 20));
    edtUserName->setMaxLength(20);
    MakeCaption(this, QStringLiteral("用户密码"), QRect(173, 127, 60, 20))
        ->setObjectName(QStringLiteral("Label2"));
    edtPassWord = MakeEdit(this, "edtPassWord", QRect(236, 127, 111, 20));
    edtPassWord->setEchoMode(QLineEdit::Password);
    // Every character of the password shows as "#".
    edtPassWord->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    MakeCaption(this, QStringLiteral("登陆系统"), QRect(173, 152, 60, 20))
        ->setObjectName(QStringLiteral("Label4"));
    ComboBoxSystem = new QComboBox(this);
    ComboBoxSystem->setObjectName(QStringLiteral("ComboBoxSystem"));
    ComboBoxSystem->setGeometry(236, 152, 111, 20);
    // Index 0 gives type "P" at login, which main opens in the main window; any other index gives
    // "D".
    ComboBoxSystem->addItems({QStringLiteral("评卷系统"), QStringLiteral("点评系统")});
    ComboBoxSystem->setCurrentIndex(0);

    btnLogin =
        MakeButton(this, "btnLogin", QStringLiteral("&L.登录"), QStyle::SP_DialogOkButton, QPoint(165, 180));
    // As the default button, login is triggered by Enter in any entry; cancel is not auto-default,
    // so focusing it does not take Enter away.
    btnLogin->setDefault(true);
    btnLogin->setAutoDefault(true);
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("&C.退出"), QStyle::SP_DialogCloseButton,
                           QPoint(273, 180));
    btnCancel->setAutoDefault(false);

    // Tab order: button 0, then address, account, password, system, cancel.
    setTabOrder(btnLogin, ServerIP);
    setTabOrder(ServerIP, edtUserName);
    setTabOrder(edtUserName, edtPassWord);
    setTabOrder(edtPassWord, ComboBoxSystem);
    setTabOrder(ComboBoxSystem, btnCancel);

    connect(btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    // Centred on the primary screen's work area; skipped when there is no primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
}

void TFrmLogin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Scales the pixmap into the client rect, which with the fixed size is one to one.
    p.drawPixmap(rect(), background_);
}

void TFrmLogin::btnLoginClick() {
    context_.BaseUrl = QStringLiteral("http://") + ServerIP->text();
    if (context_.LoggedIn) return;
    const bool marking = ComboBoxSystem->currentIndex() == 0;
    const QString type = marking ? QStringLiteral("P") : QStringLiteral("D");
    if (context_.ValidateUser(edtUserName->text(), edtPassWord->text(), type)) {
        context_.LoggedIn = true;
        // Only type "D" keeps the bare address in ServerAddress.
        if (!marking) context_.ServerAddress = ServerIP->text();
        context_.SystemType = type;
        accept();
        return;
    }
    // LoginFault separates a failed connection and an unreadable answer from a refusal; each of
    // these two faults gets its own message naming the address.
    switch (context_.LoginFault) {
    case TPublicFuctionObject::TLoginFault::Unreachable:
        platform::Prompt::Current().Ask(
            QStringLiteral("无法连接服务器 %1,请检查服务器IP和网络后再试").arg(ServerIP->text()));
        return;
    case TPublicFuctionObject::TLoginFault::UnreadableAnswer:
        platform::Prompt::Current().Ask(
            QStringLiteral("服务器 %1 的应答无法识别,请检查服务器IP").arg(ServerIP->text()));
        return;
    case TPublicFuctionObject::TLoginFault::None:
        break;
    }
    // On a refusal, the server's description is shown only if it holds more than white space;
    // otherwise the click ends without a message.
    if (!context_.Descrip.trimmed().isEmpty()) platform::Prompt::Current().Ask(context_.Descrip);
}

void TFrmLogin::btnCancelClick() {
    // Ends exec() in main and leaves LoggedIn as it is.
    reject();
}
