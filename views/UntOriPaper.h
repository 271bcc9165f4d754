#pragma once
// The full-paper window: every page of the student's answer sheet stacked into one tall picture, with the
// student-information region optionally covered in white.
#include <QDialog>

class QComboBox;
class QToolBar;
class QToolButton;
class TPublicFuctionObject;

namespace platform {
class ImageView;
}

class TFrmOriPaper : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOriPaper(TPublicFuctionObject& context, QWidget* parent = nullptr);
    // Clears the open flag (the workstation frees the window only while it is set).
    ~TFrmOriPaper() override;

    QToolBar* Toolbar = nullptr;
    QToolButton* RzToolButton1 = nullptr; // close
    QToolButton* RzToolButton2 = nullptr; // zoom in
    QToolButton* RzToolButton3 = nullptr; // zoom out
    QComboBox* ComboBoxPageNumber = nullptr;
    QToolButton* RzToolButton4 = nullptr; // rebuild with the chosen page turned
    platform::ImageView* ViewImageEnVect = nullptr;
    platform::ImageView* ImageEnVect = nullptr; // hidden loader: each page passes through it

    void FormShow();
    void RzToolButton1Click();
    void RzToolButton2Click();
    void RzToolButton3Click();
    void RzToolButton4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Fetches every page again and stacks them; `turned` (a page number, or 0 for none) is turned by 180°.
    void BuildComposite(int turned, bool fillPageList);
    void HideInfoRegion();

    TPublicFuctionObject& context_;
};
