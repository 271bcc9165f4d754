// Call-back: one of the marker's recently submitted papers comes back from the server's buffer with the
// marks the marker gave it, to be corrected and submitted again. Also the history rows' selection.
#include "marking/Marks.h"
#include "marking/PaperDisplay.h"
#include "marking/PaperJournal.h"
#include "marking/UntMainWindow.h"
#include "marking/WorkstationWidgets.h"
#include "platform/core/Prompt.h"
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// More call-back numbers than this are no use in a drop-down list and a wild buffer size must not
// stall the window.
constexpr int kMostCallBackNumbers = 999;

} // namespace

int TFrmMainWindow::CallBackNumber() const {
    if (ComboBoxCallBackNumber->count() == 0) return 0;
    return ComboBoxCallBackNumber->currentIndex() + 1;
}

void TFrmMainWindow::FillCallBackNumbers(int bufferSize) {
    ComboBoxCallBackNumber->clear();
    const int last = std::min(bufferSize - 1, kMostCallBackNumbers);
    for (int n = 1; n <= last; ++n)
        ComboBoxCallBackNumber->addItem(QString::number(n));
    ComboBoxCallBackNumber->setCurrentIndex(ComboBoxCallBackNumber->count() > 0 ? 0 : -1);
}

void TFrmMainWindow::ActCallBackExecute() {
    if (!EnsureQuestionParams()) return;
    // The answer overwrites the paper fields of the context as it is read. Until it has named a paper, the
    // paper in hand (if any) is still the marker's: its student, history, marks and every action's state
    // stay, so that a submission goes out for the paper the marker sees.
    const QString student = context_.StudentId, turns = context_.AllTurnInfo, tag = context_.Tag,
                  mark = context_.Mark;
    const auto keepPaperInHand = [&] {
        context_.StudentId = student;
        context_.AllTurnInfo = turns;
        context_.Tag = tag;
        context_.Mark = mark;
        // A paper still in hand must be submitted first: fetching another one would assign the marker two.
        if (!PaperLoaded) ActLoadPaper->setEnabled(true);
    };
    if (!context_.CallBack(CallBackNumber())) {
        keepPaperInHand();
        return;
    }
    if (const QString message = marking::NoPaperMessage(context_.StudentId); !message.isEmpty()) {
        keepPaperInHand();
        platform::Prompt::Current().Ask(message, QStringLiteral("提示信息"));
        return;
    }

    context_.SymbolText.clear();
    ActLoadPaper->setEnabled(false);
    PaintingSuspended suspended(this); // for the whole call-back

    ViewImageEnVect->RemoveAllObjects();
    ViewImageEnVect->ClearImage();
    PaperLoaded = false;
    ScorePanel->setText(QStringLiteral("0.0"));
    ActSavePaper->setEnabled(false);
    ActViewOri->setEnabled(false);
    ViewImageEnVect->viewport()->update();
    ViewImageEnVect->setEnabled(false);
    for (platform::ImageView* page : PageViews) {
        if (!page) continue;
        try {
            page->BlankImage();
        } catch (...) {
            // One page view that cannot be blanked must not keep the others from it.
        }
    }
    LoadStatusText.clear(); // no picture, no status text

    context_.ResetImageSlots();
    ActSavePaper->setEnabled(true);
    ActViewOri->setEnabled(true);
    PaperLoaded = true;
    BuildPaperPicture();
    ApplyZoomSetting();
    ViewImageEnVect->viewport()->update();
    ViewImageEnVect->setEnabled(true);
    FillHistory();
    ShowTagMarks(context_.Tag);
    ShowRecalledScores();
    ViewImageEnVect->SetMode(platform::InteractionMode::PutText);
    DockPanelHist->setVisible(marking::HistoryInUse(context_.MarkType, context_.MarkTimes));
    LabelStatus->setText(LoadStatusText);
    Pace.CorrectionShown();
    Journal->PaperShown();
}

void TFrmMainWindow::ShowRecalledScores() {
    // In keyboard mode the edits show the recalled anchor scores: an edit left empty (or holding the
    // previous paper's text) would rewrite its anchor mark at the next key release.
    if (context_.InputMode != 0) return;
    const QList<TSubQuestion>& points = context_.SubQuestions;
    for (int i = 0; i < ScoreEdits.size() && i < points.size(); ++i) {
        if (!ScoreEdits[i]) continue;
        const int handle = FindAnchorMark(points[i].ScoreX, points[i].ScoreY);
        const platform::VectorObject* mark = handle >= 0 ? ViewImageEnVect->Object(handle) : nullptr;
        ScoreEdits[i]->setText(mark && marking::ScoreOfText(mark->text) ? mark->text.trimmed() : QString());
        if (ScoreEdits[i]->hasFocus()) ScoreEdits[i]->selectAll(); // typing replaces the recalled score
    }
}

void TFrmMainWindow::StringGridHistSelectCell(int ACol, int ARow, bool& CanSelect) {
    CanSelect = true;
    if (ARow < 0 || ARow >= HistList.size()) return;
    ShowTagMarks(HistList[ARow].Tag);
    ShowRecalledScores();
}
