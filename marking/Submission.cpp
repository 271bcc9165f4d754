#include "marking/Submission.h"

#include "marking/Marks.h"
#include "marking/PaperJournal.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Gbk.h"
#include "platform/core/Prompt.h"
#include "server/TextRules.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <vector>

namespace marking {

using platform::ObjectKind;
using platform::VectorObject;

namespace {

// A blank picture of this size, format and colour, kept for the next blank of the same kind. Views blanked
// after every submission share these instead of each filling a picture of the paper's size: a fill of the
// whole paper on every submission costs milliseconds between two papers. Nothing is painted into a blanked
// picture; a view that did paint into it would get a copy of its own (pictures copy on write). A few kinds
// are kept, as the views blanked together differ in colour.
QImage SharedBlank(QSize size, QImage::Format format, const QColor& colour) {
    struct Kept {
        QImage picture;
        QColor colour;
    };
    static std::vector<Kept> kept; // the most recently used first
    constexpr size_t kKinds = 3;
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
        return k.picture.size() == size && k.picture.format() == format && k.colour == colour;
    });
    if (same != kept.end()) {
        std::rotate(kept.begin(), same, same + 1);
        return kept.front().picture;
    }
    if (kept.size() >= kKinds) kept.pop_back(); // the old picture goes before the new one is made
    QImage blank(size, format);
    if (blank.isNull()) return {};
    blank.fill(colour);
    kept.insert(kept.begin(), {blank, colour});
    return blank;
}

} // namespace

QImage BlankTogether(std::initializer_list<platform::ImageView*> views) {
    std::vector<QImage> old; // one of each picture the views showed
    for (platform::ImageView* view : views) {
        const QImage& picture = view->Image();
        if (picture.isNull()) {
            view->BlankImage(); // nothing to blank, but shown again as after a blank
            continue;
        }
        if (std::none_of(old.begin(), old.end(),
                         [&](const QImage& o) { return o.cacheKey() == picture.cacheKey(); }))
            old.push_back(picture);
        const QImage blank = SharedBlank(picture.size(), picture.format(), view->Background());
        if (blank.isNull())
            view->BlankImage(); // no memory for a kept blank: the view blanks its own
        else
            view->SetImage(blank);
    }
    for (QImage& picture : old)
        if (picture.isDetached()) return std::move(picture);
    return {};
}

namespace {

// The pixels a shape covers: the top-left corner (smallest x and y) and the size, whichever way it was
// drawn, so a reader that rebuilds it from that corner covers the same pixels. A line's direction has no
// field: a line rising to the right comes back falling to the right over the same box.
QString ShapeRecord(char code, const VectorObject& o) {
    const QRect box = o.Box();
    return QStringLiteral("%1;%2;%3;%4;%5!")
        .arg(QLatin1Char(code))
        .arg(box.left())
        .arg(box.top())
        .arg(box.width())
        .arg(box.height());
}

QString TextRecord(const VectorObject& o) {
    const QString t = TrimBlanks(o.text);
    if (t.isEmpty()) return {};
    const QString corner = QString::number(o.rect.left()) + ';' + QString::number(o.rect.top()) + ';';
    if (t == kCrossText) return "2;" + corner + kCrossText + '!';
    // The same reading of a score as the sums and the total, so the Tag never disagrees with the Mark:
    // every score that counts is kept, a negative one too.
    if (const std::optional<double> value = ScoreOfText(t)) return "0;" + corner + DecimalText(*value) + '!';
    return "2;" + corner + t + '!';
}

} // namespace

QString BuildTag(const platform::ImageView& view) {
    QString tag;
    ForEachObject(view, [&](int, const VectorObject& o) {
        switch (o.kind) {
        case ObjectKind::Line:
            tag += ShapeRecord('1', o);
            break;
        case ObjectKind::Box:
            tag += ShapeRecord('3', o);
            break;
        case ObjectKind::Ellipse:
            tag += ShapeRecord('4', o);
            break;
        default:
            if (IsTextObject(o)) tag += TextRecord(o);
            break;
        }
    });
    return tag;
}

QString BuildSubmarks(const platform::ImageView& view, const QList<TSubQuestion>& points) {
    QString submarks;
    for (int i = 0; i < points.size(); ++i)
        if (CountPointMarks(view, points, i) > 0)
            submarks += points[i].SubId + ':' + DecimalText(SumPointMarks(view, points, i)) + '|';
    return submarks;
}

QString EncodeSubmarks(const QString& submarks) {
    static const char hex[] = "0123456789ABCDEF";
    static const QByteArray kept = "!$'()*-._@";
    QString out;
    for (const char ch : platform::ToGbk(submarks)) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool alnum =
            (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        if (alnum || kept.contains(ch)) {
            out += QLatin1Char(ch);
        } else if (byte == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0x0F]);
        }
    }
    return out;
}

bool AllPointsMarked(const platform::ImageView& view, const QList<TSubQuestion>& points) {
    for (int i = 0; i < points.size(); ++i)
        if (CountPointMarks(view, points, i) <= 0) return false;
    return true;
}

QString OutOfRangePoints(const platform::ImageView& view, const QList<TSubQuestion>& points) {
    QStringList numbers;
    for (int i = 0; i < points.size(); ++i) {
        const double sum = SumPointMarks(view, points, i);
        if (sum > points[i].MaxScore || sum < points[i].MinScore) numbers.append(QString::number(i + 1));
    }
    return numbers.join(',');
}

ExceptionClass ExceptionClassOf(int item) {
    switch (item) {
    case 1:
        return {QStringLiteral("0"), QStringLiteral("典型考卷")};
    case 2:
        return {QStringLiteral("1"), QStringLiteral("答错位置")};
    case 3:
        return {QStringLiteral("1"), QStringLiteral("切割问题")};
    case 4:
        return {QStringLiteral("1"), QStringLiteral("其他情况")};
    default:
        return {QStringLiteral("0"), QString()};
    }
}

bool PassesSubmissionChecks(const platform::ImageView& view, const QList<TSubQuestion>& points,
                            double fullMark, const std::function<double()>& recount,
                            platform::Prompt& prompt) {
    if (!AllPointsMarked(view, points)) {
        prompt.Ask(QStringLiteral("每道题必须打分!!"));
        return false;
    }
    try {
        const QString outside = OutOfRangePoints(view, points);
        if (!outside.isEmpty()) {
            prompt.Ask(QStringLiteral("第") + outside +
                       QStringLiteral("知识点打分不满足其知识点的上下限制!"));
            return false;
        }
    } catch (const std::exception&) {
        prompt.Ask(QStringLiteral("判断本题知识点打分出错"));
    }
    try {
        if (recount() > fullMark) {
            prompt.Ask(QStringLiteral("本题分数上限为") + DecimalText(fullMark));
            return false;
        }
    } catch (const std::exception&) {
        prompt.Ask(QStringLiteral("判断本题分数上限出错"));
    }
    try {
        if (platform::GbkLength(BuildTag(view)) > kMaxTagLength) {
            prompt.Ask(QStringLiteral("您的标记大于系统所能承受的最大数,请删除一些无用的标记!!"));
            return false;
        }
    } catch (const std::exception&) {
        prompt.Ask(QStringLiteral("判断本题分数上限出错"));
    }
    return true;
}

} // namespace marking

// ---- The workstation's submission ----------------------------------------------------------------------

bool TFrmMainWindow::AllPointsMarked() {
    return marking::AllPointsMarked(*ViewImageEnVect, Context().SubQuestions);
}

QString TFrmMainWindow::OutOfRangePoints() {
    return marking::OutOfRangePoints(*ViewImageEnVect, Context().SubQuestions);
}

QString TFrmMainWindow::BuildTag() {
    return marking::BuildTag(*ViewImageEnVect);
}

QString TFrmMainWindow::BuildSubmarks() {
    return marking::BuildSubmarks(*ViewImageEnVect, Context().SubQuestions);
}

void TFrmMainWindow::ActSavePaperExecute() {
    // Only a paper in hand can be handed back (F8 and the last score edit both lead here).
    if (!ActSavePaper->isEnabled()) return;
    TPublicFuctionObject& context = Context();
    platform::Prompt& prompt = platform::Prompt::Current();
    const auto recount = [this] {
        // The frame rule may take stray texts away here; the shown total follows.
        const double total = RecountMarks();
        ShowTotal(total);
        ShowCounters();
        return total;
    };
    if (!marking::PassesSubmissionChecks(*ViewImageEnVect, context.SubQuestions, context.FullMark, recount,
                                         prompt))
        return;

    const marking::ExceptionClass exception = marking::ExceptionClassOf(ComboBoxException->currentIndex());
    const double mark = RecountMarks();
    const QString tag = BuildTag();
    const QString submarks = marking::EncodeSubmarks(BuildSubmarks());
    if (!context.SaveSymbol(submarks, tag, mark, exception.isExceptional, exception.description)) {
        // The paper and every mark stay: the marker can submit again.
        ActLoadPaper->setEnabled(false);
        ActSavePaper->setEnabled(true);
        ActViewOri->setEnabled(true);
        return;
    }

    Pace.Submitted(PaceNow());
    ShowPace();
    Journal->PaperAccepted(context.StudentId);
    context.StudentId.clear();
    QElapsedTimer clearing;
    clearing.start();
    ViewImageEnVect1->RemoveAllObjects();
    ViewImageEnVect->RemoveAllObjects();
    SparePicture = QImage(); // no older buffer stays beside the one about to be kept
    SparePicture = marking::BlankTogether({ViewImageEnVect1, ViewImageEnVect, MyImageEnView});
    MyImageEnView->RemoveAllObjects();
    MyImageEnView->viewport()->update();

    PaperLoaded = false;
    ScorePanel->setText(QStringLiteral("0.0"));
    ActLoadPaper->setEnabled(true);
    ActSavePaper->setEnabled(false);
    ActViewOri->setEnabled(false);
    ViewImageEnVect->viewport()->update();
    ViewImageEnVect->setEnabled(false); // no mouse input until the next paper

    for (platform::ImageView* page : PageViews)
        if (page) page->BlankImage();
    for (int i = 0; i < context.SubQuestions.size(); ++i) {
        marking::SetScoreCell(SubQuestionGrid, i, QString());
        if (i < ScoreEdits.size() && ScoreEdits[i]) ScoreEdits[i]->clear();
    }
    LabelStatus->setText(QStringLiteral("交卷操作耗时:") + QString::number(clearing.elapsed()) +
                         QStringLiteral("毫秒"));

    if (context.AutoLoadPaper) {
        try {
            ActLoadPaperExecute();
        } catch (const std::exception&) {
            prompt.Ask(QStringLiteral("自动提卷出错"));
        }
    }
}
