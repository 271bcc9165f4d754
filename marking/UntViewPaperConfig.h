#pragma once
// The settings dialog: the permission to mark, the common scores offered as one-click buttons, the
// call-back buffer size and the local options. The workstation creates it for each use, ticks
// CheckBoxPanelLeft from PanelLeft, enables ComboBoxNewPermission only while no paper is in hand,
// shows it with exec() and frees it afterwards.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QSpinBox;
class QTableWidget;
class QToolButton;
class QWidget;
class TPublicFuctionObject;

namespace marking {
// Requests the question parameters of a permission. When the request fails the marker is told and the
// context keeps the parameters, and the permission, it held before.
bool LoadQuestionParams(TPublicFuctionObject& context, const QString& permissionId);
} // namespace marking

class TFrmViewPaperConfig : public QDialog {
    Q_OBJECT
public:
    // Fills the permission list and selects the permission in force (FormCreate); when the login did not
    // return it, the first one is selected and its parameters are requested at once. Parameters of the
    // permission in force that are not held (an earlier request failed) are requested again.
    explicit TFrmViewPaperConfig(TPublicFuctionObject& context, QWidget* parent = nullptr);
    ~TFrmViewPaperConfig() override;

    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBoxNewPermission = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* RzLabel1 = nullptr;
    QSpinBox* SpinEditBufferSize = nullptr;
    QCheckBox* CheckBoxPanelLeft = nullptr;
    QCheckBox* CheckBoxAutoLoadPaper = nullptr;
    QCheckBox* CheckBoxViewQuestionName = nullptr;
    QToolButton* BtnSave = nullptr;

    void FormCreate();
    void FormShow();
    // Loads the chosen permission's parameters; when that fails, the dialog goes back to the permission
    // in force.
    void ComboBoxNewPermissionChange();
    // Toggles a cell with a score between chosen (red) and not chosen.
    void GridClickCell(int column, int row);
    // Sends the chosen scores (the permission's own when the grid offers none) and the buffer size, then
    // takes over the options and closes. A failed save is reported and leaves the dialog open and the
    // settings unchanged.
    void BtnSaveClick();
    // Stores the chosen permission and the local options in "Config.InI"; runs on every close.
    void FormClose();
    void FormDestroy();

    // The buffer size and the grid of the current permission.
    void ShowPermissionSettings();
    // One cell per score from Floor(MinScore) to Ceil(FullMark) in steps of ScoreStep (at least 0.1),
    // in a grid as square as it gets; the scores of the permission's MarkConfig are red. Empty while
    // the current permission's parameters are not held.
    void FillGrid();
    // Whether the cell is chosen (red).
    bool CellChosen(int column, int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetCellColour(int column, int row, bool chosen);

    TPublicFuctionObject& context_;
};
