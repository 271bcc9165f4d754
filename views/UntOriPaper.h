#pragma once
// The full-paper window: every page of the student's answer sheet stacked into one tall picture, with the
// student-information region optionally covered in white.
#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

#include <vector>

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
    // Asks for the information region again; false when the region is not known from it.
    bool ReadInfoRegion();
    // Fetches every page again and stacks them; `turned` (a page number, or 0 for none) is turned by 180°.
    // A page that cannot be fetched is a white page of the size of the page before it (or after it, for
    // leading ones) and says so in the page list.
    void BuildComposite(int turned, bool fillPageList);
    // Lays out the pages and decodes them into `picture`; false (with that page marked as not loaded) when a
    // page did not decode and the layout must be made again.
    bool StackPages(const std::vector<QByteArray>& jpegs, const std::vector<QSize>& sizes,
                    std::vector<bool>& loaded, QImage& picture);
    // The one white cover over the information region, on the page it lies on, turned with that page.
    void HideInfoRegion(bool regionKnown);

    TPublicFuctionObject& context_;
    QList<QRect> pageRects_;   // where each page of the last build lies in the composite
    int turned_ = 0;           // the page turned in the last build, 0 for none
    int cover_ = -1;           // handle of the cover, -1 for none
    bool regionRead_ = false;  // the region was asked for in this window
    bool regionKnown_ = false; // and is known from what the server said
};
