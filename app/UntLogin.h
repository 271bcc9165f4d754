/*
 * Declares the login dialog; main and the click handlers read its public entries, and it writes to
 * the shared context on login.
 */
#pragma once
// The login dialog: server address, account, password and the system to enter.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TPublicFuctionObject;

class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLogin(TPublicFuctionObject& context, QWidget* parent = nullptr);

    QLineEdit* ServerIP = nullptr;
    QLineEdit* edtUserName = nullptr;
    QLineEdit* edtPassWord = nullptr;
    QComboBox* ComboBoxSystem = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnLoginClick();
    void btnCancelClick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPublicFuctionObject& context_;
    // Built once in the constructor and drawn by every paint event.
    QPixmap background_;
};
