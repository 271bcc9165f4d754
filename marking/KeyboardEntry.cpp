// Keyboard score entry: one edit per knowledge point; every key release puts the edit's text as a score
// mark at the point's anchor, Enter and Down check the score and move on, Enter on the last edit submits
// after a confirmation. All-zero and full mark score every knowledge point at once.
#include "app/ErrorReport.h"
#include "marking/Marks.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Gbk.h"
#include "platform/core/Prompt.h"
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <exception>

namespace marking {

bool ScoreCharAllowed(QChar ch, bool paperLoaded) {
    if (!paperLoaded) return false;
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.') || ch == QChar(8);
}

QString TypedScoreProblem(const QString& text, double minScore, double maxScore) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point == 0) return QStringLiteral("输入的分数第一位不应该是.,请重新输入");
    if (point >= 0 && point == text.size() - 1)
        return QStringLiteral("输入的分数最后一位不应该是.,请重新输入");
    const double value = ReadDecimal(text);
    if (value < minScore || value > maxScore)
        return QStringLiteral("输入的分数不在指定") + DecimalText(minScore) + QStringLiteral("到") +
               DecimalText(maxScore) + QStringLiteral("得分区间内,请重新输入!!");
    return {};
}

} // namespace marking

namespace {

// Keys that make no character of their own even where the platform attaches a control code to them.
bool IsCharacterKey(const QKeyEvent* event) {
    if (event->text().isEmpty()) return false;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        return true;
    }
}

// Shift, Ctrl, Alt and the like: held for a short-cut or a capital, they type nothing.
bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

QPoint AnchorOf(const TSubQuestion& point) {
    return QPoint(point.ScoreX, point.ScoreY);
}

// Gives every knowledge point the same kind of quick score at its anchor: "0" or its full mark.
void SetQuickScores(TFrmMainWindow& window, bool fullMark) {
    if (!window.PaperLoaded) return;
    platform::ImageView& view = *window.ViewImageEnVect;
    const QList<TSubQuestion>& points = window.Context().SubQuestions;
    for (QLineEdit* edit : window.ScoreEdits)
        if (edit) edit->setText(QStringLiteral("0"));
    for (int j = 0; j < points.size(); ++j) {
        const QString score = fullMark ? DecimalText(points[j].MaxScore) : QStringLiteral("0");
        const int handle = window.FindAnchorMark(points[j].ScoreX, points[j].ScoreY);
        if (handle == -1) {
            const int width = fullMark ? marking::MarkWidth(score) : marking::kMarkFontHeight;
            marking::AddAnchorMark(view, marking::AnchorMarkKind::Quick, AnchorOf(points[j]), score, width);
        } else {
            view.EditObject(handle, [&](platform::VectorObject& o) {
                o.text = score;
                if (fullMark) o.rect.setWidth(marking::MarkWidth(score));
            });
        }
        if (j < window.ScoreEdits.size() && window.ScoreEdits[j]) window.ScoreEdits[j]->setText(score);
    }
    window.ShowTotal(window.RecountMarks());
}

} // namespace

int TFrmMainWindow::FindAnchorMark(int x, int y) {
    return marking::FindAnchorMark(*ViewImageEnVect, QPoint(x, y));
}

bool TFrmMainWindow::MyEditKeyPress(QLineEdit*, QKeyEvent* event) {
    if (!IsCharacterKey(event)) return false;
    for (const QChar ch : event->text())
        if (!marking::ScoreCharAllowed(ch, PaperLoaded)) return true;
    return false;
}

bool TFrmMainWindow::MyEditKeyDown(QLineEdit* edit, QKeyEvent* event) {
    const int key = event->key();
    const int a = ScoreEdits.indexOf(edit);
    if (a < 0) return false;
    if (key == Qt::Key_Up) {
        if (a > 0 && ScoreEdits[a - 1]) ScoreEdits[a - 1]->setFocus();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Down) return false;

    const QString text = edit->text();
    if (text.isEmpty()) return true;
    const QList<TSubQuestion>& points = Context().SubQuestions;
    if (a < points.size()) {
        QString problem;
        try {
            problem = marking::TypedScoreProblem(text, points[a].MinScore, points[a].MaxScore);
        } catch (const std::exception& e) {
            app::ReportError(QString::fromUtf8(e.what()));
            return true;
        }
        if (!problem.isEmpty()) {
            platform::Prompt::Current().Ask(problem);
            edit->selectAll(); // typing replaces the refused score
            return true;
        }
    }
    // The score stands at its anchor before the focus moves on or the marker confirms: the release of a
    // digit typed just before may still be on its way, and the confirmation shows the total that goes out.
    PutEditScore(a);
    if (a + 1 < ScoreEdits.size()) {
        if (ScoreEdits[a + 1]) ScoreEdits[a + 1]->setFocus();
        return true;
    }
    const platform::PromptAnswer answer = platform::Prompt::Current().Ask(
        QStringLiteral("你确认提交你所提交的成绩吗??"), QStringLiteral("提示信息"),
        platform::PromptButtons::OkCancel, platform::PromptIcon::Warning);
    // The release of this Enter belongs to no score: it may reach the edit of the next paper.
    ScoreKeyDownEdit = nullptr;
    if (answer != platform::PromptAnswer::Ok) return true;
    ActSavePaperExecute();
    // Whatever came of it, the marker starts again at the first score.
    if (ScorePanel) ScorePanel->setFocus();
    if (!ScoreEdits.isEmpty() && ScoreEdits.first()) ScoreEdits.first()->setFocus();
    return true;
}

void TFrmMainWindow::MyEditKeyUp(QLineEdit* edit, QKeyEvent* event) {
    // A modifier's release changes no score: the end of a short-cut chord (Ctrl+Shift+L in a score edit)
    // must not put an empty score mark on the paper ahead of marks made after it.
    if (event->isAutoRepeat() || IsModifierKey(event->key())) return;
    const int i = ScoreEdits.indexOf(edit);
    if (i >= 0) PutEditScore(i);
}

void TFrmMainWindow::PutEditScore(int i) {
    // Marks only go on a paper in hand: a mark made on the blank view would stay on the next paper.
    if (!PaperLoaded) return;
    const QList<TSubQuestion>& points = Context().SubQuestions;
    if (i < 0 || i >= points.size() || i >= ScoreEdits.size() || !ScoreEdits[i]) return;
    platform::ImageView& view = *ViewImageEnVect;
    const QString text = ScoreEdits[i]->text();
    const int handle = FindAnchorMark(points[i].ScoreX, points[i].ScoreY);
    if (handle == -1) {
        marking::AddAnchorMark(view, marking::AnchorMarkKind::Keyboard, AnchorOf(points[i]), text,
                               marking::MarkWidth(text));
    } else {
        view.EditObject(handle, [&](platform::VectorObject& o) {
            if (text.isEmpty()) {
                o.text = marking::kEmptiedScoreText;
            } else {
                o.text = text;
                o.rect.setWidth(marking::MarkWidth(text, o.fontHeight));
            }
        });
    }
    // The total shown is always the one a submission would send.
    ShowTotal(RecountMarks());
}

void TFrmMainWindow::ActSetAllZeroExecute() {
    SetQuickScores(*this, false);
}

void TFrmMainWindow::ActSetFullMarkExecute() {
    SetQuickScores(*this, true);
}
