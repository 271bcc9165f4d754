// The workstation's side of the marks: the drawing tools, the mouse on the main view, the recount with
// its display in the scoring panel and the status panes, and the annotation phrase list.
#include "app/ErrorReport.h"
#include "marking/Marks.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Prompt.h"
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

#include <exception>

using platform::InteractionMode;

namespace {

// After any change of the marks: the total and the three counters.
void ShowRecount(TFrmMainWindow& window) {
    window.ShowTotal(window.RecountMarks());
    window.ShowCounters();
}

} // namespace

void marking::SetScoreCell(QTableWidget* grid, int point, const QString& text) {
    // Rows 0 and 1 hold the title and the column heads; column 2 the current scores.
    const int row = point + 2;
    const int column = 2;
    if (!grid || point < 0 || row >= grid->rowCount() || column >= grid->columnCount()) return;
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem; // the grid owns its items
        item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

double TFrmMainWindow::RecountMarks() {
    const marking::MarkTally tally =
        marking::RecountMarks(*ViewImageEnVect, Context().SubQuestions, platform::Prompt::Current());
    LineCount = tally.lines;
    BoxCount = tally.boxes;
    EllipseCount = tally.ellipses;
    // The edits are not touched: they show the anchor scores (a sum there would become one more mark).
    for (int i = 0; i < tally.pointSums.size(); ++i)
        marking::SetScoreCell(SubQuestionGrid, i, DecimalText(tally.pointSums[i]));
    return tally.total;
}

double TFrmMainWindow::SumPointMarks(int i) {
    return marking::SumPointMarks(*ViewImageEnVect, Context().SubQuestions, i);
}

int TFrmMainWindow::CountPointMarks(int i) {
    return marking::CountPointMarks(*ViewImageEnVect, Context().SubQuestions, i);
}

void TFrmMainWindow::ShowTotal(double total) {
    if (ScorePanel) ScorePanel->setText(DecimalText(total));
}

void TFrmMainWindow::ShowCounters() {
    if (LabelLineCount) LabelLineCount->setText(QString::number(LineCount));
    if (LabelBoxCount) LabelBoxCount->setText(QString::number(BoxCount));
    if (LabelEllipseCount) LabelEllipseCount->setText(QString::number(EllipseCount));
}

void TFrmMainWindow::ViewImageEnVectNewObject(int hobj) {
    platform::ImageView& view = *ViewImageEnVect;
    switch (view.Mode()) {
    case InteractionMode::PutText: {
        const QString text = marking::PlacedMarkText(Context().SymbolText);
        if (text.isEmpty()) {
            // Nothing to show and nothing the stored marks could keep: no mark.
            view.RemoveObject(hobj);
            break;
        }
        view.EditObject(hobj, [&](platform::VectorObject& o) {
            marking::ApplyPlacedTextLook(o, text, marking::FirstCorner(o));
        });
        break;
    }
    case InteractionMode::PutLine:
    case InteractionMode::PutBox:
    case InteractionMode::PutEllipse:
        view.EditObject(hobj, [](platform::VectorObject& o) { marking::ApplyDrawnShapeLook(o); });
        break;
    default:
        break;
    }
    // The frame rule applies at once to a new text.
    ShowRecount(*this);
}

void TFrmMainWindow::ViewImageEnVectMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint viewPos,
                                              QPoint) {
    if (!PaperLoaded) return;
    platform::ImageView& view = *ViewImageEnVect;
    const bool textTool = view.Mode() == InteractionMode::PutText;
    if (button == Qt::RightButton) {
        if (!textTool) return;
        // No distance limit: a right press anywhere takes away the nearest mark.
        const int handle = marking::ObjectToRemoveAt(view, viewPos);
        if (handle >= 0) view.RemoveObject(handle);
        ShowRecount(*this);
    } else if (button == Qt::LeftButton) {
        // A press on a mark must not put a new text on top of it; marks are not selectable, so the
        // selection mode picks and moves nothing.
        if (textTool && marking::PressIsOnObject(view, viewPos)) view.SetMode(InteractionMode::SelectObjects);
        ShowRecount(*this);
    }
}

void TFrmMainWindow::ViewImageEnVectMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint, QPoint) {
    platform::ImageView& view = *ViewImageEnVect;
    if (button == Qt::LeftButton && view.Mode() == InteractionMode::SelectObjects &&
        !Context().SymbolText.isEmpty())
        view.SetMode(InteractionMode::PutText);
}

void TFrmMainWindow::ActSymbolXExecute() {
    if (!PaperLoaded) return;
    ViewImageEnVect->SetMode(InteractionMode::PutText);
    Context().SymbolText = marking::kCrossText;
}

void TFrmMainWindow::ActSymbolLineExecute() {
    if (PaperLoaded) ViewImageEnVect->SetMode(InteractionMode::PutLine);
}

void TFrmMainWindow::ActPutBoxExecute() {
    if (PaperLoaded) ViewImageEnVect->SetMode(InteractionMode::PutBox);
}

void TFrmMainWindow::ActPutEllipseExecute() {
    if (PaperLoaded) ViewImageEnVect->SetMode(InteractionMode::PutEllipse);
}

void TFrmMainWindow::ActPutTextExecute() {
    // The phrase list learns a new phrase also while no paper is in hand.
    const QString phrase = ComboBoxText->currentText();
    QStringList phrases;
    for (int k = 0; k < ComboBoxText->count(); ++k)
        phrases.append(ComboBoxText->itemText(k));
    if (!marking::PhraseListContains(phrases, phrase)) {
        ComboBoxText->addItem(phrase);
        ComboBoxText->setEditText(phrase);
        phrases.append(phrase);
        try {
            if (phraseFileRewritable_)
                marking::WritePhraseFile(CommentFilePath(), phrases);
            else
                marking::AppendPhrase(CommentFilePath(), phrase);
        } catch (const std::exception& e) {
            // The phrase stays in the list for this run.
            app::ReportError(QString::fromUtf8(e.what()));
        }
    }
    if (!PaperLoaded) return;
    ViewImageEnVect->SetMode(InteractionMode::PutText);
    Context().SymbolText = phrase;
}
