// What reaches the server is what the marker sees: marks made with the mouse on a demo paper are written
// into the stored marks string, read back the way a call-back and the commentary viewer read it, and
// compared mark for mark; and the exact score upload of a submission, called back again.
#include "marking/Marks.h"
#include "marking/Submission.h"
#include "platform/core/Gbk.h"
#include "server/TextRules.h"
#include "tests/marking/MarksFixture.h"
#include "views/ViewTeachMarks.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <random>

using platform::InteractionMode;
using platform::ObjectKind;
using platform::VectorObject;
using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

namespace {

const QString kOnePointQuestion = QStringLiteral("SX0301"); // mouse mode, one point 0..5, full mark 5

// The characters of the seeded texts: every printable ASCII character (among them all that could cut a
// stored marks string or its history), line breaks and some Chinese.
const QString kTextCharacters = [] {
    QString s = QStringLiteral("\r\n好题步骤不全");
    for (char16_t c = 0x20; c <= 0x7e; ++c)
        s += QChar(c);
    return s;
}();

// A mark as a reader rebuilds it: its kind, the pixels it covers and what it reads. A score reads as
// its value in decimal text; a line's direction is not part of it (the stored record has no field for it).
QString Describe(const VectorObject& o, int textHeight, int widthPerByte) {
    switch (o.kind) {
    case ObjectKind::Line:
    case ObjectKind::Box:
    case ObjectKind::Ellipse: {
        static const char* const names[] = {"line", "box", "ellipse"};
        const QRect b = o.Box();
        return QStringLiteral("%1 %2,%3 %4x%5")
            .arg(QLatin1String(names[static_cast<int>(o.kind)]))
            .arg(b.left())
            .arg(b.top())
            .arg(b.width())
            .arg(b.height());
    }
    default:
        break;
    }
    const std::optional<double> value = marking::ScoreOfText(o.text);
    const QString reads = value ? DecimalText(*value) : o.text;
    // A text's box follows from what it reads: so many pixels per GBK byte, one text height high.
    const QString box = QStringLiteral("%1,%2 %3x%4")
                            .arg(o.rect.left())
                            .arg(o.rect.top())
                            .arg(widthPerByte * platform::GbkLength(reads))
                            .arg(textHeight);
    return (value ? QStringLiteral("score ") : QStringLiteral("text ")) + box + QStringLiteral(" '") + reads +
           QLatin1Char('\'');
}

// The marks of a view, one a line, in object order.
std::string Describe(const platform::ImageView& view, int textHeight, int widthPerByte) {
    QStringList marks;
    marking::ForEachObject(
        view, [&](int, const VectorObject& o) { marks.append(Describe(o, textHeight, widthPerByte)); });
    return marks.join(QLatin1Char('\n')).toStdString();
}

} // namespace

class MarksRoundTrip : public MarkingWindowTest {
protected:
    // Scrolls so that the image pixel is in view, as a marker would before working there.
    void ScrollTo(const QPoint& imagePixel) {
        view().SetViewXY(std::max(0, imagePixel.x() - 50), std::max(0, imagePixel.y() - 50));
    }
    // Arms the text tool with `text` and clicks where the text's first corner lands on `corner`.
    void PlaceText(const QString& text, const QPoint& corner) {
        context.SymbolText = text;
        view().SetMode(InteractionMode::PutText);
        const int width = marking::MarkWidth(marking::PlacedMarkText(text));
        const QPoint click = corner + QPoint(width / 2, marking::kPlacedTextRaise);
        ScrollTo(corner);
        ClickImage(click);
    }
    void Drag(QAction* tool, const QPoint& from, const QPoint& to) {
        tool->trigger();
        ScrollTo(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())));
        DragImage(from, to);
    }
    // The upload of the last submission, as the server decoded it.
    demo::Submission LastSubmission() const {
        const std::vector<demo::Submission> all = server.Submissions();
        return all.empty() ? demo::Submission{} : all.back();
    }
    // Types the scores into the edits, Enter between them but not after the last (which would submit).
    void TypeScoresOnly(const QStringList& scores) {
        edit(0)->setFocus();
        for (qsizetype i = 0; i < scores.size(); ++i) {
            if (i > 0) Key(Qt::Key_Return);
            Type(scores[i]);
        }
    }
    // The score records of the marks typed at the anchors, in question order.
    QString AnchorRecords(const QStringList& scores) const {
        QString records;
        for (int i = 0; i < scores.size(); ++i)
            records += QStringLiteral("0;%1;%2;%3!").arg(anchor(i).x()).arg(anchor(i).y()).arg(scores[i]);
        return records;
    }
    // F3 with the newest submission chosen.
    void CallBackNewest() {
        window->ComboBoxCallBackNumber->setCurrentIndex(0);
        window->ActCallBack->trigger();
        ASSERT_TRUE(window->PaperLoaded);
    }
};

// Hundreds of seeded sets of marks, each made with the mouse, written, read back by the workstation's
// reader (as a call-back draws it) and by the commentary viewer's, and compared mark for mark.
TEST_F(MarksRoundTrip, SeededMarksReadBackMarkForMark) {
    Open(kTwoPointQuestion);
    LoadPaper();
    ActualSize();
    const QList<TSubQuestion>& points = context.SubQuestions;
    // One mark per cell, cells far enough apart that no press lands on an earlier mark.
    constexpr int kCellWidth = 560, kCellHeight = 250, kMargin = 20;
    QList<QRect> cells;
    for (const TSubQuestion& p : points)
        for (int y = p.FrameTop + kMargin; y + kCellHeight < p.FrameBottom; y += kCellHeight + kMargin)
            for (int x = p.FrameLeft + kMargin; x + kCellWidth < p.FrameRight; x += kCellWidth + kMargin)
                cells.append(QRect(x, y, kCellWidth, kCellHeight));
    ASSERT_GE(cells.size(), 8) << "the demo frames are too small for the cells";

    // The commentary viewer draws on a picture of the same size.
    platform::ImageView viewer;
    viewer.SetImage(view().Image());

    const QStringList scores = {QStringLiteral("3"),    QStringLiteral("0"),    QStringLiteral("-1"),
                                QStringLiteral("2.5"),  QStringLiteral("-0.5"), QStringLiteral("0.25"),
                                QStringLiteral("05"),   QStringLiteral("2.50"), QStringLiteral("-2"),
                                QStringLiteral(" 1e1"), QStringLiteral("+4")};
    constexpr int kCases = 300;
    for (int seed = 1; seed <= kCases; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(static_cast<unsigned>(seed));
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        view().RemoveAllObjects();
        QList<QRect> free = cells;
        std::shuffle(free.begin(), free.end(), random);
        const int marks = 1 + pick(static_cast<int>(std::min<qsizetype>(free.size(), 8)));
        for (int m = 0; m < marks; ++m) {
            const QRect cell = free[m];
            const QPoint corner = cell.topLeft() + QPoint(pick(40) + 1, pick(40) + 1);
            switch (pick(6)) {
            case 0:
                PlaceText(scores[pick(static_cast<int>(scores.size()))], corner);
                break;
            case 1:
                PlaceText(marking::kCrossText, corner);
                break;
            case 2: {
                // Up to 4 characters (at most 480 pixels wide), one of them Chinese so that it never reads
                // as a number.
                QString text = QStringLiteral("好");
                for (int n = pick(4); n > 0; --n)
                    text.insert(pick(static_cast<int>(text.size()) + 1),
                                kTextCharacters[pick(static_cast<int>(kTextCharacters.size()))]);
                PlaceText(text, corner);
                break;
            }
            default: {
                // A drag of at least 5 pixels in one of the four directions (or straight along an axis).
                QAction* tools[] = {window->ActSymbolLine, window->ActPutBox, window->ActPutEllipse};
                const QPoint centre = cell.center();
                const QPoint reach((pick(2) ? 1 : -1) * pick(200), (pick(2) ? 1 : -1) * (5 + pick(100)));
                Drag(tools[pick(3)], centre, centre + reach);
                break;
            }
            }
        }
        ASSERT_EQ(view().ObjectCount(), marks) << "every press made its mark";
        EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('\n').toStdString();

        const std::string seen = Describe(view(), marking::kMarkFontHeight, marking::kMarkFontHeight);
        const QString total = window->ScorePanel->text();
        const QString submarks = marking::BuildSubmarks(view(), points);
        const QString tag = marking::BuildTag(view());

        window->ShowTagMarks(tag);
        EXPECT_EQ(Describe(view(), marking::kMarkFontHeight, marking::kMarkFontHeight), seen)
            << tag.toStdString();
        EXPECT_EQ(window->ScorePanel->text(), total) << tag.toStdString();
        EXPECT_EQ(marking::BuildSubmarks(view(), points), submarks) << tag.toStdString();
        EXPECT_EQ(marking::BuildTag(view()), tag) << "written again, the same string";

        views::DrawTurnMarks(viewer, tag);
        EXPECT_EQ(Describe(viewer, views::kTurnMarkHeight, views::kTurnMarkHeight),
                  Describe(view(), views::kTurnMarkHeight, views::kTurnMarkHeight))
            << tag.toStdString();
        if (HasFailure()) break; // one failing seed tells enough
    }
}

// Lines, boxes and ellipses dragged in every direction: the upload gives each the top-left corner and size
// of the pixels it covers, and the call-back draws each over those pixels (a line's direction has no field
// in the record, so a line rising to the right comes back falling to the right over the same box).
TEST_F(MarksRoundTrip, ShapesDraggedAnyWayAreUploadedAndCalledBackOverTheirBoxes) {
    Open(kTwoPointQuestion);
    LoadPaper();
    ActualSize();
    struct Case {
        QAction* tool;
        char code; // of the stored record
        const char* kind;
        QPoint from, to; // dragged, from the origin
        QRect box;       // the pixels covered, from the origin
    };
    const Case cases[] = {
        {window->ActSymbolLine, '1', "line", {0, 90}, {100, 0}, {0, 0, 101, 91}},          // "/" from below
        {window->ActSymbolLine, '1', "line", {100, 150}, {0, 210}, {0, 150, 101, 61}},     // "/" from above
        {window->ActSymbolLine, '1', "line", {300, 210}, {200, 150}, {200, 150, 101, 61}}, // "\" upwards
        {window->ActPutBox, '3', "box", {300, 80}, {200, 20}, {200, 20, 101, 61}},
        {window->ActPutBox, '3', "box", {420, 150}, {500, 200}, {420, 150, 81, 51}},
        {window->ActPutEllipse, '4', "ellipse", {500, 10}, {420, 70}, {420, 10, 81, 61}},
    };
    const QPoint origin = insideFrame(0, 100, 100);
    QString shapes;
    QStringList drawn;
    for (const Case& c : cases) {
        Drag(c.tool, origin + c.from, origin + c.to);
        const QRect box = c.box.translated(origin);
        shapes += QStringLiteral("%1;%2;%3;%4;%5!")
                      .arg(QLatin1Char(c.code))
                      .arg(box.left())
                      .arg(box.top())
                      .arg(box.width())
                      .arg(box.height());
        drawn.append(QStringLiteral("%1 %2,%3 %4x%5")
                         .arg(QLatin1String(c.kind))
                         .arg(box.left())
                         .arg(box.top())
                         .arg(box.width())
                         .arg(box.height()));
    }
    // The scores the question needs, typed as a marker does.
    TypeScoresOnly({QStringLiteral("3"), QStringLiteral("4")});
    Key(Qt::Key_F8);
    ASSERT_FALSE(window->PaperLoaded) << PromptTexts().join('\n').toStdString();

    const demo::Submission sent = LastSubmission();
    const QString scores = AnchorRecords({QStringLiteral("3"), QStringLiteral("4")});
    EXPECT_EQ(sent.tag.toStdString(), (shapes + scores).toStdString());
    EXPECT_DOUBLE_EQ(sent.mark, 7);
    EXPECT_EQ(sent.submarks, QStringLiteral("1:3|2:4|"));

    CallBackNewest();
    QStringList shown;
    marking::ForEachObject(view(), [&](int, const VectorObject& o) {
        if (!o.IsText()) shown.append(Describe(o, 0, 0));
    });
    EXPECT_EQ(shown.join('\n').toStdString(), drawn.join('\n').toStdString());
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("7"));
}

// A common score of -1 placed with the mouse lowers the Mark and the Submarks and is kept in the Tag, so
// the call-back shows the total that was stored.
TEST_F(MarksRoundTrip, ANegativeCommonScoreIsUploadedAndCalledBack) {
    ASSERT_TRUE(context.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")));
    context.PermissionId = kOnePointQuestion;
    context.SavePersonConfig(QStringLiteral("|-1|0|2.5|5|"), 5);
    Open(kOnePointQuestion);
    LoadPaper();
    ActualSize();
    ASSERT_NE(CommonScoreButton(QStringLiteral("-1")), nullptr);

    const QPoint five = insideFrame(0, 200, 100);
    const QPoint minusOne = insideFrame(0, 400, 100);
    QTest::mouseClick(CommonScoreButton(QStringLiteral("5")), Qt::LeftButton);
    ClickImage(five);
    QTest::mouseClick(CommonScoreButton(QStringLiteral("-1")), Qt::LeftButton);
    ClickImage(minusOne);
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("4"));
    Key(Qt::Key_F8);
    ASSERT_FALSE(window->PaperLoaded) << PromptTexts().join('\n').toStdString();

    const demo::Submission sent = LastSubmission();
    EXPECT_DOUBLE_EQ(sent.mark, 4);
    EXPECT_EQ(sent.submarks, QStringLiteral("1:4|"));
    EXPECT_EQ(sent.tag.toStdString(), QStringLiteral("0;%1;%2;5!0;%3;%4;-1!")
                                          .arg(five.x() - 30)
                                          .arg(five.y() - 16)
                                          .arg(minusOne.x() - 60)
                                          .arg(minusOne.y() - 16)
                                          .toStdString());
    const QStringList uploads = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0].contains(QStringLiteral("Mark=4&Submarks=1%3A4%7C&"))) << uploads[0].toStdString();

    CallBackNewest();
    EXPECT_EQ(window->ScorePanel->text().toStdString(), "4");
    EXPECT_EQ(marking::BuildTag(view()).toStdString(), sent.tag.toStdString());
}

// Annotations holding the characters that separate records and fields, one a phrase of "Comment.TXT" and
// one typed, placed with the mouse: the marks show them full-width, the upload carries exactly those
// texts, and the call-back and the history row of the turn hold them again. The phrase of the file ends
// in a character of GBK's user-defined area, which goes out as the same two bytes.
TEST_F(MarksRoundTrip, AnnotationsWithSeparatorsArePlacedFullWidthAndCalledBackAsShown) {
    QFile phrases(dir.filePath(QStringLiteral("Comment.TXT")));
    ASSERT_TRUE(phrases.open(QIODevice::WriteOnly));
    phrases.write(platform::ToGbk(QStringLiteral("好!0;10;20;5")) + "\xAA\xA1\r\n");
    phrases.close();
    Open(kTwoPointQuestion);
    window->resize(2400, 1400); // room for the whole annotations at actual size
    LoadPaper();
    ActualSize();
    TypeScoresOnly({QStringLiteral("1"), QStringLiteral("2")});

    // The phrase from the file, as the phrase box shows it first.
    ASSERT_EQ(window->ComboBoxText->currentText(), QStringLiteral("好!0;10;20;5\uE000"));
    window->ActPutText->trigger();
    const QString fromFile = QStringLiteral("好！0；10；20；5\uE000");
    const QPoint first = insideFrame(0, 30, 200);
    ClickImage(first + QPoint(60 * platform::GbkLength(fromFile) / 2, 16));
    // Typed into the phrase box, then the annotation tool.
    window->ComboBoxText->setFocus();
    window->ComboBoxText->lineEdit()->clear();
    Type(QStringLiteral("A!0;1'$|&\""));
    ASSERT_EQ(window->ComboBoxText->currentText(), QStringLiteral("A!0;1'$|&\""));
    window->ActPutText->trigger();
    const QString typed = QStringLiteral("A！0；1＇＄｜＆＂");
    const QPoint second = insideFrame(0, 30, 300);
    ClickImage(second + QPoint(60 * platform::GbkLength(typed) / 2, 16));
    ASSERT_EQ(TextObjectsAt(first), 1);
    ASSERT_EQ(TextObjectsAt(second), 1);
    const int before = view().ObjectCount();
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("3")) << "no annotation reads as a score";

    Key(Qt::Key_F8);
    ASSERT_FALSE(window->PaperLoaded) << PromptTexts().join('\n').toStdString();
    const demo::Submission sent = LastSubmission();
    const QString records = QStringLiteral("2;%1;%2;").arg(first.x()).arg(first.y()) + fromFile +
                            QStringLiteral("!2;%1;%2;").arg(second.x()).arg(second.y()) + typed + '!';
    const QString scores = AnchorRecords({QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(sent.tag.toStdString(), (scores + records).toStdString());
    EXPECT_DOUBLE_EQ(sent.mark, 3);
    EXPECT_EQ(sent.submarks, QStringLiteral("1:1|2:2|"));
    const QStringList uploads = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0].contains(QStringLiteral("%A3%BB5%AA%A1!"))) << uploads[0].toStdString();

    CallBackNewest();
    EXPECT_EQ(view().ObjectCount(), before);
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("3"));
    for (const auto& [corner, text] : {std::pair{first, fromFile}, std::pair{second, typed}}) {
        const VectorObject* back = nullptr;
        marking::ForEachObject(view(), [&](int, const VectorObject& o) {
            if (o.rect.topLeft() == corner) back = &o;
        });
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->text.toStdString(), text.toStdString());
        EXPECT_EQ(back->rect.size(), QSize(60 * platform::GbkLength(text), 60));
    }
    ASSERT_FALSE(window->HistList.isEmpty());
    EXPECT_EQ(window->HistList.back().Tag.toStdString(), sent.tag.toStdString());
}
