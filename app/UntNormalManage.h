#pragma once
// The plain base form of the small modeless windows (statistics, password change): fills the screen's
// work area, "宋体" 12 pixels, and a save button handler that simply closes the form.
#include <QDialog>

class TFrmNormalManage : public QDialog {
    Q_OBJECT
public:
    explicit TFrmNormalManage(QWidget* parent = nullptr);

    // Derived forms give the button a meaning of their own.
    virtual void BtnSaveClick();

protected:
    // Escape closes through close(), so the form's close handling runs on every way out.
    void keyPressEvent(QKeyEvent* event) override;
};
