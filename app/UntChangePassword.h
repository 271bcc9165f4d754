#pragma once
// The password change dialog: the new password typed twice, sent to the server. Modeless; the
// workstation creates it once and shows the same instance again on later uses.
#include "app/UntNormalManage.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class TPublicFuctionObject;

class TFrmChangePassword : public TFrmNormalManage {
    Q_OBJECT
public:
    explicit TFrmChangePassword(TPublicFuctionObject& context, QWidget* parent = nullptr);
    // Clears the open flag: the context outlives the dialog.
    ~TFrmChangePassword() override;

    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* OneNewPassWord = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* TwoNewPassWord = nullptr;
    QToolButton* BtnSave = nullptr;
    QToolButton* BtnExit = nullptr;

    void FormShow();
    void FormClose();
    void BtnSaveClick() override;
    void BtnExitClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TPublicFuctionObject& context_;
};
