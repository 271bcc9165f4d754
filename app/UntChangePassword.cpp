/*
 * Builds the password change form at fixed pixel positions on a white panel, centred on the
 * primary screen, and keeps the context's ChangePasswordOpen flag matching whether the form is
 * shown. Save checks the two entries locally, equal and non-empty, before asking the context to
 * change the password, and reports every outcome through the current Prompt.
 */
#include "app/UntChangePassword.h"

#include "platform/core/Prompt.h"
#include "server/UntPublic.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace {

// Client size in pixels, also used to centre the form: 256 by 99 gives an offset of (128, 49) from
// the work area's centre.
constexpr int kClientWidth = 256;
constexpr int kClientHeight = 99;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QPoint& pos) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(pos);
    // Only the label's position is given, so it is sized to its text.
    l->adjustSize();
    l->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
    return l;
}

QLineEdit* MakePasswordEdit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(geometry);
    e->setEchoMode(QLineEdit::Password);
    // Every character shows as "#".
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    return e;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                        QStyle::StandardPixmap glyph, const QPoint& pos) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    // The icon comes from the style the parent uses.
    b->setIcon(parent->style()->standardIcon(glyph));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // The buttons take no focus, so Tab moves only between the two entries.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(QRect(pos, QSize(61, 22)));
    return b;
}

} // namespace

TFrmChangePassword::TFrmChangePassword(TPublicFuctionObject& context, QWidget* parent)
    : TFrmNormalManage(parent), context_(context) {
    setObjectName(QStringLiteral("FrmChangePassword"));
    setWindowTitle(QStringLiteral("密码修改"));
    // A tool window with only a title and a close button; setFixedSize then stops resizing.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(228, 232, 241));
    setPalette(pal);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("用户新密码"), QPoint(29, 18));
    OneNewPassWord = MakePasswordEdit(Panel1, "OneNewPassWord", QRect(95, 13, 121, 20));
    Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("确认新密码"), QPoint(29, 44));
    TwoNewPassWord = MakePasswordEdit(Panel1, "TwoNewPassWord", QRect(95, 41, 121, 20));
    setTabOrder(OneNewPassWord, TwoNewPassWord);
    BtnSave = MakeButton(Panel1, "BtnSave", QStringLiteral("确认"), QStringLiteral("修改密码"),
                         QStyle::SP_DialogApplyButton, QPoint(29, 71));
    BtnExit = MakeButton(Panel1, "BtnExit", QStringLiteral("退出"), QStringLiteral("退出模块"),
                         QStyle::SP_DialogCloseButton, QPoint(155, 71));
    connect(BtnSave, &QToolButton::clicked, this, [this] { BtnSaveClick(); });
    connect(BtnExit, &QToolButton::clicked, this, [this] { BtnExitClick(); });

    // Centred on the work area rather than the whole screen; skipped when there is no primary
    // screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
}

TFrmChangePassword::~TFrmChangePassword() {
    // Clears the flag even when the form is deleted without a close event.
    context_.ChangePasswordOpen = false;
}

void TFrmChangePassword::FormShow() {
    context_.ChangePasswordOpen = true;
}

void TFrmChangePassword::FormClose() {
    context_.ChangePasswordOpen = false;
}

void TFrmChangePassword::BtnSaveClick() {
    platform::Prompt& prompt = platform::Prompt::Current();
    // The equality check comes first, so two different entries get the mismatch message even if
    // one is empty; only two empty entries reach the empty message.
    if (OneNewPassWord->text() != TwoNewPassWord->text()) {
        prompt.Show(QStringLiteral("第一次输入的新密码与第二次确认密码不一样，请重新输入!!"));
        return;
    }
    if (OneNewPassWord->text().isEmpty()) {
        prompt.Show(QStringLiteral("新密码不能为空,请重新输入!!"));
        return;
    }
    // The dialog stays open with both texts whatever the outcome.
    if (context_.ChangePassword(OneNewPassWord->text()))
        prompt.Show(QStringLiteral("密码修改成功!!"));
    else
        prompt.Show(QStringLiteral("密码修改失败!!"));
}

void TFrmChangePassword::BtnExitClick() {
    // Goes through close() so that closeEvent clears the open flag.
    close();
}

void TFrmChangePassword::showEvent(QShowEvent* event) {
    TFrmNormalManage::showEvent(event);
    // Runs after the base handler, so the flag is set once the form is shown.
    FormShow();
}

void TFrmChangePassword::closeEvent(QCloseEvent* event) {
    // Runs on every way of closing: the exit button, Escape from the base form and the title bar.
    FormClose();
    TFrmNormalManage::closeEvent(event);
}
