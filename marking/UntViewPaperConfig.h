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

class TFrmViewPaperConfig : public QDialog {
    Q_OBJECT
public:
    // Fills the permission list and selects the saved permission (FormCreate); with a saved permission
    // the login did not return, the first one is selected and its parameters are requested at once.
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
    void ComboBoxNewPermissionChange();
    // Toggles a cell with a score between chosen (red) and not chosen.
    void GridClickCell(int column, int row);
    // Sends the chosen scores and the buffer size, then closes. A transport error is reported and
    // leaves the dialog open.
    void BtnSaveClick();
    // Stores the chosen permission and the local options in "Config.InI"; runs on every close.
    void FormClose();
    void FormDestroy();

    // One cell per score from Floor(MinScore) to Ceil(FullMark) in steps of ScoreStep (at least 0.1),
    // in a grid as square as it gets; the scores of the permission's MarkConfig are red.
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
