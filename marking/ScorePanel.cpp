// The scoring panel ("打分区"): the keyboard rows (one edit and label per knowledge point), the common-score
// buttons and the knowledge-point table of mouse mode, the switch between the two modes, and the choice of
// a common score.
#include "marking/ScorePanel.h"

#include "marking/Marks.h"
#include "marking/UntMainWindow.h"
#include "marking/WorkstationWidgets.h"
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace marking {

QStringList CommonScores(const QString& markConfig) {
    return SplitList(markConfig, QStringLiteral("|"));
}

GridShape CommonScoreGridShape(int scores, int gridWidth) {
    GridShape shape;
    shape.columns = 4;
    shape.rows = (std::max(scores, 0) + 3) / 4;
    shape.columnWidth = std::max(gridWidth / 4 - 2, 0);
    shape.rowHeight = shape.columnWidth; // square cells
    shape.height = shape.rows * shape.rowHeight + 4;
    return shape;
}

GridShape PointTableShape(int points, int gridWidth) {
    GridShape shape;
    shape.columns = 3;
    shape.rows = std::max(points, 0) + 2;
    shape.columnWidth = std::max(gridWidth / 3 - 2, 0);
    shape.rowHeight = kPointRowHeight;
    shape.height = shape.rows * shape.rowHeight + 4;
    return shape;
}

int ScoreEditTop(int groupHeight, int editHeight, int n, int i) {
    return groupHeight - (editHeight + 2) * (n - i) - 2;
}

int KeyboardGroupHeight(int n) {
    return n * 22 + 20;
}

QString ModeToggleCaption(int mode) {
    return mode == kKeyboardMode ? QStringLiteral("[F11]鼠标模式") : QStringLiteral("[F11]键盘模式");
}

} // namespace marking

namespace {

// Counts the rebuilds in progress; the one started by a rebuild's own resize is the last allowed.
class RebuildDepth {
public:
    explicit RebuildDepth(int& depth) : m_depth(depth) { ++m_depth; }
    ~RebuildDepth() { --m_depth; }
    RebuildDepth(const RebuildDepth&) = delete;
    RebuildDepth& operator=(const RebuildDepth&) = delete;

private:
    int& m_depth;
};

QTableWidgetItem* CentredItem(const QString& text) {
    auto* item = new QTableWidgetItem(text); // the grid owns its items
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Width the grids of the mouse group get: the panel's, less the group's own frame. The group may be
// hidden (keyboard mode) and then has no up-to-date width of its own.
int MouseGridWidth(const QGroupBox& group) {
    const QWidget* panel = group.parentWidget();
    const QMargins margins = group.contentsMargins();
    return std::max((panel ? panel->width() : group.width()) - margins.left() - margins.right(), 0);
}

} // namespace

// ---- Rebuild ----------------------------------------------------------------------------------------

void TFrmMainWindow::RebuildScorePanel() {
    const int p = context_.FindCurrentPermission();
    if (p < 0) {
        ActLoadPaper->setEnabled(false);
        return;
    }
    // The rebuild's own change of the panel's height may come back as a resize: that one rebuild lays the
    // rows out in the final height; a further one could only repeat it.
    if (ScorePanelRebuildDepth >= 2) return;
    RebuildDepth depth(ScorePanelRebuildDepth);
    PaintingSuspended suspended(this);
    const TMyPermissionRecord permission = context_.Permissions[p];

    LabelPermission->setText(permission.PermissionName);
    FillCallBackNumbers(permission.BufferSize);
    EnsurePageViews(context_.PageViewCount);

    // The edits are made anew, but the texts of the paper in hand stay: an edit emptied by a resize would
    // turn the typed or recalled score at its anchor into "?" with the next key release, and the marker
    // would lose it without noticing.
    QStringList texts;
    for (const QLineEdit* edit : ScoreEdits)
        texts.append(edit->text());
    qDeleteAll(ScoreEdits);
    qDeleteAll(ScoreLabels);
    ScoreEdits.clear();
    ScoreLabels.clear();
    const QList<TSubQuestion>& points = context_.SubQuestions;
    const int n = static_cast<int>(points.size());
    const int groupHeight = GroupBoxInputEdits->height();
    const int groupWidth = GroupBoxInputEdits->width();
    for (int i = 0; i < n; ++i) {
        const int top = marking::ScoreEditTop(groupHeight, marking::kScoreEditHeight, n, i);
        auto* edit = new QLineEdit(GroupBoxInputEdits);
        edit->setObjectName(QStringLiteral("ScoreEdit%1").arg(i));
        edit->setGeometry(groupWidth - 50, top, marking::kScoreEditWidth, marking::kScoreEditHeight);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, Qt::red);
        edit->setPalette(palette);
        edit->setToolTip(QString::number(i)); // the edit's knowledge point
        edit->installEventFilter(this);       // its keys go to the keyboard entry handlers
        edit->show();
        auto* label = new QLabel(points[i].SubName, GroupBoxInputEdits);
        label->setObjectName(QStringLiteral("ScoreLabel%1").arg(i));
        label->move(10, top + 2);
        label->show();
        ScoreEdits.append(edit);
        ScoreLabels.append(label);
    }
    if (PaperLoaded && texts.size() == n)
        for (int i = 0; i < n; ++i)
            ScoreEdits[i]->setText(texts[i]);

    BuildScoreGrids(permission.MarkConfig);
    ApplyInputMode(context_.InputMode);
}

void TFrmMainWindow::DockPanelFunctionResize() {
    RebuildScorePanel();
}

// ---- Grids ------------------------------------------------------------------------------------------

void TFrmMainWindow::BuildScoreGrids(const QString& markConfig) {
    const int gridWidth = MouseGridWidth(*GroupBoxMouse);

    // Common scores: square buttons, four to a row. Removing the rows frees the old buttons.
    const QStringList scores = marking::CommonScores(markConfig);
    const marking::GridShape common =
        marking::CommonScoreGridShape(static_cast<int>(scores.size()), gridWidth);
    CommonScoreGrid->setRowCount(0);
    CommonScoreGrid->setColumnCount(common.columns);
    CommonScoreGrid->setRowCount(common.rows);
    for (int c = 0; c < common.columns; ++c)
        CommonScoreGrid->setColumnWidth(c, common.columnWidth);
    for (int r = 0; r < common.rows; ++r)
        CommonScoreGrid->setRowHeight(r, common.rowHeight);
    CommonScoreGrid->setFixedHeight(common.height);
    for (int r = 0; r < common.rows; ++r)
        for (int c = 0; c < common.columns; ++c) {
            const int k = r * common.columns + c;
            QTableWidgetItem* item = CentredItem(k < scores.size() ? scores[k] : QString());
            item->setBackground(marking::kScoreCellColour);
            CommonScoreGrid->setItem(r, c, item);
            if (k >= scores.size()) continue;
            auto* cell = new QWidget;
            auto* layout = new QHBoxLayout(cell);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* button = new QPushButton(scores[k], cell);
            button->setObjectName(QStringLiteral("CommonScoreButton%1").arg(k));
            button->setFixedSize(std::max(common.columnWidth - 5, 0), std::max(common.rowHeight - 5, 0));
            button->setFocusPolicy(Qt::NoFocus); // the keyboard stays with the paper
            layout->addWidget(button, 0, Qt::AlignCenter);
            connect(button, &QPushButton::clicked, this, [this, r, c] { GridClickCell(r, c); });
            CommonScoreGrid->setCellWidget(r, c, cell);
        }

    // Knowledge points with their full marks; column "得分" is the recount's.
    const QList<TSubQuestion>& points = context_.SubQuestions;
    const marking::GridShape table = marking::PointTableShape(static_cast<int>(points.size()), gridWidth);
    SubQuestionGrid->clearSpans();
    SubQuestionGrid->setRowCount(0);
    SubQuestionGrid->setColumnCount(table.columns);
    SubQuestionGrid->setRowCount(table.rows);
    for (int c = 0; c < table.columns; ++c)
        SubQuestionGrid->setColumnWidth(c, table.columnWidth);
    for (int r = 0; r < table.rows; ++r)
        SubQuestionGrid->setRowHeight(r, table.rowHeight);
    SubQuestionGrid->setFixedHeight(table.height);
    SubQuestionGrid->setSpan(0, 0, 1, table.columns);
    SubQuestionGrid->setItem(0, 0, CentredItem(context_.QuestionTitle));
    const QString heads[] = {QStringLiteral("题号"), QStringLiteral("满分"), QStringLiteral("得分")};
    for (int c = 0; c < 3; ++c)
        SubQuestionGrid->setItem(1, c, CentredItem(heads[c]));
    const QList<double> sums =
        PaperLoaded ? marking::TallyMarks(*ViewImageEnVect, points).pointSums : QList<double>();
    for (int i = 0; i < points.size(); ++i) {
        SubQuestionGrid->setItem(i + 2, 0, CentredItem(points[i].SubName));
        SubQuestionGrid->setItem(i + 2, 1, CentredItem(DecimalText(points[i].MaxScore)));
        SubQuestionGrid->setItem(i + 2, 2, CentredItem(i < sums.size() ? DecimalText(sums[i]) : QString()));
    }

    // The group's own frame comes on top, so that the last row of the table is not cut off.
    const QMargins frame = GroupBoxMouse->contentsMargins();
    GroupBoxMouse->setFixedHeight(common.height + table.height + frame.top() + frame.bottom());
}

// ---- Input mode -------------------------------------------------------------------------------------

void TFrmMainWindow::ApplyInputMode(int mode) {
    if (mode == marking::kKeyboardMode || mode == marking::kMouseMode)
        ActChangeMode->setText(marking::ModeToggleCaption(mode));
    if (mode == marking::kKeyboardMode) {
        GroupBoxMouse->hide();
        GroupBoxInputEdits->show();
        GroupBoxInputEdits->setFixedHeight(marking::KeyboardGroupHeight(static_cast<int>(ScoreEdits.size())));
        DockPanelFunction->setFixedHeight(GroupBoxInputEdits->height() + ScorePanel->height() +
                                          marking::kPanelAllowance);
        if (!ScoreEdits.isEmpty()) ScoreEdits.first()->setFocus();
    } else if (mode == marking::kMouseMode) {
        GroupBoxInputEdits->hide();
        GroupBoxMouse->show();
        DockPanelFunction->setFixedHeight(GroupBoxMouse->height() + ScorePanel->height() +
                                          marking::kPanelAllowance);
    }
    ApplyGroupBarSide();
}

void TFrmMainWindow::ActChangeModeExecute() {
    const int p = context_.FindCurrentPermission();
    context_.InputMode =
        context_.InputMode == marking::kKeyboardMode ? marking::kMouseMode : marking::kKeyboardMode;
    ActChangeMode->setText(marking::ModeToggleCaption(context_.InputMode));
    context_.SymbolText.clear();
    // Back to the top of the dock site, docked, as at start-up.
    DockPanelFunction->setFloating(false);
    addDockWidget(GroupBarArea(), DockPanelFunction, Qt::Vertical);
    for (TDockPanel* dock : {DockPanelHist, DockPanelview}) {
        if (dock->isFloating() || dockWidgetArea(dock) != GroupBarArea()) continue;
        const bool visible = !dock->isHidden();
        addDockWidget(GroupBarArea(), dock, Qt::Vertical);
        dock->setVisible(visible);
    }
    // The marks stay exactly as they are; the edits show the scores standing at the anchors.
    ShowRecalledScores();
    if (p >= 0) {
        BuildScoreGrids(context_.Permissions[p].MarkConfig);
        ApplyInputMode(context_.InputMode);
    }
}

// ---- Mouse mode -------------------------------------------------------------------------------------

void TFrmMainWindow::GridClickCell(int ARow, int ACol) {
    for (int r = 0; r < CommonScoreGrid->rowCount(); ++r)
        for (int c = 0; c < CommonScoreGrid->columnCount(); ++c)
            if (QTableWidgetItem* item = CommonScoreGrid->item(r, c))
                item->setBackground(marking::kScoreCellColour);
    QTableWidgetItem* clicked = CommonScoreGrid->item(ARow, ACol);
    if (!clicked || clicked->text().isEmpty()) return;
    clicked->setBackground(marking::kChosenScoreCellColour);
    if (!PaperLoaded) return;
    context_.SymbolText = clicked->text();
    ViewImageEnVect->SetMode(platform::InteractionMode::PutText);
}
