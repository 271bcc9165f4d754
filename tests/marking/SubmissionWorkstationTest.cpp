// Submission end to end: scores typed into the workstation on a paper of the demo server reach the server
// as the exact /SaveSymbol request; the exception classes, a failing upload that keeps everything, the
// clearing afterwards and the automatic load of the next paper.
#include "marking/Submission.h"
#include "platform/core/Gbk.h"
#include "server/TextRules.h"
#include "tests/marking/MarksFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <utility>

using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

namespace {

// How the HTTP layer puts a GBK text on the wire: bytes above 127 as %XX.
QString Wire(const QString& text) {
    // Only bytes above 127 are escaped, as two uppercase hex digits; ASCII bytes stay as they are.
    // For example, "题" gives the GBK bytes CC E2 and so "%CC%E2".
    QString out;
    for (const char ch : platform::ToGbk(text)) {
        const auto byte = static_cast<unsigned char>(ch);
        out += byte > 127 ? QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper()
                          : QString(QChar(byte));
    }
    return out;
}

} // namespace

// Reuses the marking-window fixture (the window, the demo server, the scripted prompt and the
// paper helpers) with no additions.
class SubmissionOnPaper : public MarkingWindowTest {};

// Clearing the request log after the paper loads leaves only the submission's requests to count.
TEST_F(SubmissionOnPaper, TypedScoresGoOutAsTheExactRequestAndTheWorkstationClears) {
    Open(kTwoPointQuestion);
    LoadPaper();
    const QString student = context.StudentId;
    server.ClearRequestLog();

    // Typing the scores leads to one confirmation prompt, a warning with OK and Cancel. The single
    // /SaveSymbol request shows the submission went ahead after it.
    TypeScores({QStringLiteral("3"), QStringLiteral("4.5")});
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].text, QStringLiteral("你确认提交你所提交的成绩吗??"));
    EXPECT_EQ(prompt.calls[0].buttons, platform::PromptButtons::OkCancel);
    EXPECT_EQ(prompt.calls[0].icon, platform::PromptIcon::Warning);

    const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(sent.size(), 1);
    // Each typed score becomes a kind-0 text record at the anchor of its point, point 1 first.
    const QString tag = QStringLiteral("0;%1;%2;3!0;%3;%4;4.5!")
                            .arg(anchor(0).x())
                            .arg(anchor(0).y())
                            .arg(anchor(1).x())
                            .arg(anchor(1).y());
    // The fields come in a fixed order. Mark is 3 + 4.5 = 7.5. Submarks is encoded, and
    // IsExceptional=0 with an empty Description is what exception item 0 gives
    // (ExceptionClassOf(0)).
    EXPECT_EQ(sent[0], QStringLiteral("GET /SaveSymbol?UserId=marker&PermissionId=SX2001&StudentId=") +
                           student + QStringLiteral("&Mark=7.5&Submarks=1%3A3%7C2%3A4.5%7C&Tag=") + tag +
                           QStringLiteral("&IsExceptional=0&Description=&OperMac=00155D0A1B2C HTTP/1.1"));
    const std::vector<demo::Submission> stored = server.Submissions();
    ASSERT_EQ(stored.size(), 1u);
    // The server stores the submarks decoded back to plain "1:3|2:4.5|".
    EXPECT_EQ(stored[0].submarks, QStringLiteral("1:3|2:4.5|"));
    EXPECT_EQ(stored[0].mark, 7.5);

    // No paper in hand: blank, disabled views, empty scores, the clearing time in the status bar.
    EXPECT_TRUE(context.StudentId.isEmpty());
    EXPECT_FALSE(window->PaperLoaded);
    EXPECT_EQ(view().ObjectCount(), 0);
    EXPECT_EQ(window->ViewImageEnVect1->ObjectCount(), 0);
    EXPECT_FALSE(view().isEnabled());
    // The top-left pixel equal to the background shows the view holds a blank image rather than
    // the paper.
    EXPECT_EQ(view().Image().pixelColor(0, 0), view().Background());
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("0.0"));
    EXPECT_TRUE(window->ActLoadPaper->isEnabled());
    EXPECT_FALSE(window->ActSavePaper->isEnabled());
    EXPECT_FALSE(window->ActViewOri->isEnabled());
    for (QLineEdit* e : window->ScoreEdits)
        EXPECT_TRUE(e->text().isEmpty());
    // Knowledge point i sits on grid row i + 2, and column 2 holds its score. After clearing, the
    // cell may be missing or empty.
    for (int i = 0; i < context.SubQuestions.size(); ++i) {
        const QTableWidgetItem* cell = window->SubQuestionGrid->item(i + 2, 2);
        EXPECT_TRUE(!cell || cell->text().isEmpty());
    }
    EXPECT_TRUE(
        window->LabelStatus->text().contains(QRegularExpression(QStringLiteral("^交卷操作耗时:\\d+毫秒$"))))
        << window->LabelStatus->text().toStdString();
    // Focus returns to the first score edit.
    EXPECT_EQ(window->ScoreEdits.first(), QApplication::focusWidget())
        << "the marker starts again at the top";
    // F8 without a paper sends nothing.
    window->ActSavePaper->trigger();
    window->ActSavePaperExecute();
    EXPECT_EQ(Requests(QStringLiteral("/SaveSymbol")).size(), 1);
}

// Every round loads a new paper and picks one exception class. The request count grows by one per
// round, so each paper is submitted once.
TEST_F(SubmissionOnPaper, EachExceptionClassSendsItsFlagAndDescription) {
    Open(kTwoPointQuestion);
    for (int item = 0; item < 5; ++item) {
        LoadPaper();
        window->ComboBoxException->setCurrentIndex(item);
        window->ActSetAllZero->trigger();
        window->ActSavePaper->trigger();
        const marking::ExceptionClass expected = marking::ExceptionClassOf(item);
        const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
        ASSERT_EQ(sent.size(), item + 1);
        // The description travels in its wire form, and the server stores it decoded to the plain
        // text.
        EXPECT_TRUE(sent.last().contains(QStringLiteral("&IsExceptional=") + expected.isExceptional +
                                         QStringLiteral("&Description=") + Wire(expected.description) +
                                         QStringLiteral("&OperMac=")))
            << sent.last().toStdString();
        EXPECT_EQ(server.Submissions().back().description, expected.description);
    }
}

// Only a 2xx answer means the server has the scores: an error or a redirect keeps everything for the next F8.
TEST_F(SubmissionOnPaper, AFailedUploadKeepsPaperAndMarksAndTheNextF8SendsThem) {
    // The full-mark action scores the points 4 and 6, total 10. The line drawn at actual size from
    // x 50 to x 250 covers 201 pixels, counting both ends.
    Open(kTwoPointQuestion);
    LoadPaper();
    const QString student = context.StudentId;
    window->ActSetFullMark->trigger();
    window->ActSymbolLine->trigger();
    ActualSize();
    DragImage(insideFrame(0, 50, 300), insideFrame(0, 250, 300));
    ASSERT_EQ(window->LineCount, 1);
    const int objects = view().ObjectCount();

    // A 500 error, two redirects and a 404 are each tried once. The last argument makes each fault
    // apply to the next request only.
    const QStringList faults = {QStringLiteral("500"), QStringLiteral("status:301"),
                                QStringLiteral("status:302"), QStringLiteral("status:404")};
    for (const QString& fault : faults) {
        SCOPED_TRACE(fault.toStdString());
        prompt.calls.clear();
        server.SetFault(QStringLiteral("/SaveSymbol"), fault, 1);
        Key(Qt::Key_F8);
        EXPECT_EQ(PromptTexts(), QStringList({QStringLiteral("交卷出错")}));
        // After each failure the paper, its marks, its score and the student stay. Save stays
        // enabled and Load stays disabled, and the server stores nothing.
        EXPECT_TRUE(window->PaperLoaded);
        EXPECT_EQ(context.StudentId, student);
        EXPECT_EQ(view().ObjectCount(), objects);
        EXPECT_GT(view().ImageHeight(), 0);
        EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("10"));
        EXPECT_TRUE(window->ActSavePaper->isEnabled());
        EXPECT_TRUE(window->ActViewOri->isEnabled());
        EXPECT_FALSE(window->ActLoadPaper->isEnabled());
        EXPECT_TRUE(server.Submissions().empty());
    }

    // The fault has been used up, so this F8 succeeds. All five requests must be identical.
    Key(Qt::Key_F8);
    const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(sent.size(), faults.size() + 1);
    for (const QString& line : sent)
        EXPECT_EQ(line, sent[0]) << "the same scores and marks go again";
    ASSERT_EQ(server.Submissions().size(), 1u);
    EXPECT_EQ(server.Submissions()[0].studentId, student);
    EXPECT_EQ(server.Submissions()[0].mark, 10);
    EXPECT_EQ(server.Submissions()[0].submarks, QStringLiteral("1:4|2:6|"));
    EXPECT_TRUE(server.Submissions()[0].tag.contains(QStringLiteral(";201;1!")))
        << "the line, 201 pixels long";
    EXPECT_FALSE(window->PaperLoaded);
}

// The marker turns the paper, places a score on each knowledge point where it is seen, submits and calls
// the paper back: the scores count for the points they were placed on, the request carries the image
// coordinates of the places clicked, and the paper comes back with them on the same pixels of the same
// picture.
TEST_F(SubmissionOnPaper, ScoresPlacedOnTheTurnedPaperCountWhereTheyWereSeenAndComeBackThere) {
    Open(kTwoPointQuestion);
    LoadPaper();
    const QString student = context.StudentId;
    const QImage picture = view().Image();
    // Zoom 100 makes one view pixel one image pixel, so the grabbed 41 x 41 area can be compared
    // with a 41 x 41 crop of the picture.
    view().SetZoom(100);
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnRotate")), Qt::LeftButton);
    // A picture mirrored on both axes is the picture turned half a circle, which is how the
    // grabbed area is compared with it.
    ASSERT_TRUE(view().Turned());

    // The phrase typed into the annotation box and placed with the annotation tool, by a click on an
    // image pixel scrolled into the middle of the turned view.
    const auto place = [&](const QString& score, const QPoint& pixel) {
        QLineEdit* phrase = window->ComboBoxText->lineEdit();
        phrase->setFocus();
        phrase->selectAll();
        Type(score);
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnPutText")), Qt::LeftButton);
        // In the turned view, image x and y run from the far edges. The scroll offset is therefore
        // ImageWidth - x (and ImageHeight - y) less half the viewport, which brings the pixel near
        // the viewport's middle.
        view().SetViewXY(view().ImageWidth() - pixel.x() - view().viewport()->width() / 2,
                         view().ImageHeight() - pixel.y() - view().viewport()->height() / 2);
        ASSERT_TRUE(view().viewport()->rect().contains(ViewPixel(pixel)));
        // What the marker sees around the pointer is the picture turned about that pixel.
        const QRect around(ViewPixel(pixel) - QPoint(20, 20), QSize(41, 41));
        const QImage seen = view().viewport()->grab(around).toImage().convertToFormat(QImage::Format_RGB888);
        EXPECT_EQ(seen, picture.copy(QRect(pixel - QPoint(20, 20), QSize(41, 41))).mirrored(true, true));
        ClickImage(pixel);
    };
    const QPoint first = insideFrame(0, 200, 100);
    const QPoint second = insideFrame(1, 300, 120);
    place(QStringLiteral("3"), first);
    place(QStringLiteral("4"), second);
    EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('|').toStdString();
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("7"));
    EXPECT_EQ(window->SubQuestionGrid->item(2, 2)->text(), QStringLiteral("3"));
    EXPECT_EQ(window->SubQuestionGrid->item(3, 2)->text(), QStringLiteral("4"));

    // Each text is centred on its click and raised 16 pixels, in image pixels.
    const QPoint firstCorner = first - QPoint(30, 16), secondCorner = second - QPoint(30, 16);
    Key(Qt::Key_F8);
    const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("&Mark=7&Submarks=1%3A3%7C2%3A4%7C&")))
        << sent[0].toStdString();
    ASSERT_EQ(server.Submissions().size(), 1u);
    const demo::Submission stored = server.Submissions()[0];
    EXPECT_EQ(stored.studentId, student);
    EXPECT_EQ(stored.submarks, QStringLiteral("1:3|2:4|"));
    // Only the "x;y;score" ending of each record is checked, so the kind prefix may be anything.
    const QStringList records = stored.tag.split(QLatin1Char('!'), Qt::SkipEmptyParts);
    EXPECT_EQ(records.size(), 2) << stored.tag.toStdString();
    for (const auto& [corner, score] : {std::pair{firstCorner, QStringLiteral("3")}, {secondCorner, "4"}}) {
        const QString record = QStringLiteral("%1;%2;%3").arg(corner.x()).arg(corner.y()).arg(score);
        EXPECT_TRUE(
            std::any_of(records.begin(), records.end(), [&](const QString& r) { return r.endsWith(record); }))
            << record.toStdString() << " in " << stored.tag.toStdString();
    }
    ASSERT_FALSE(window->PaperLoaded);

    // F3 calls back the submitted paper. It opens unturned, with the same picture, its two marks
    // at the same corners and the same scores.
    Key(Qt::Key_F3);
    ASSERT_TRUE(window->PaperLoaded);
    EXPECT_EQ(context.StudentId, student);
    EXPECT_FALSE(view().Turned()) << "a paper opens as composed";
    EXPECT_EQ(view().Image(), picture);
    EXPECT_EQ(view().ObjectCount(), 2);
    EXPECT_EQ(TextObjectsAt(firstCorner), 1);
    EXPECT_EQ(TextObjectsAt(secondCorner), 1);
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("7"));
    EXPECT_EQ(window->SubQuestionGrid->item(2, 2)->text(), QStringLiteral("3"));
    EXPECT_EQ(window->SubQuestionGrid->item(3, 2)->text(), QStringLiteral("4"));
}

// Between cases the marks are removed and the prompt log cleared, while the same paper stays
// loaded.
TEST_F(SubmissionOnPaper, ChecksStopTheSubmissionWithTheirMessagesAndKeepEverything) {
    Open(kTwoPointQuestion);
    LoadPaper();
    struct Case {
        QStringList anchorTexts; // the anchor marks of points 1 and 2 (empty: none)
        QString message;
    };
    // "?" counts as no score. The values 5 and 7 lie above the 4 and 6 that the full-mark action
    // gives those points, so both points are named.
    const Case cases[] = {
        {{QStringLiteral("3"), QString()}, QStringLiteral("每道题必须打分!!")},
        {{QStringLiteral("3"), QStringLiteral("?")}, QStringLiteral("每道题必须打分!!")},
        {{QStringLiteral("5"), QStringLiteral("7")},
         QStringLiteral("第1,2知识点打分不满足其知识点的上下限制!")},
    };
    for (const Case& c : cases) {
        view().RemoveAllObjects();
        prompt.calls.clear();
        for (int i = 0; i < 2; ++i)
            if (!c.anchorTexts[i].isEmpty())
                view().AddText(QRect(anchor(i), QSize(60, 60)), c.anchorTexts[i]);
        window->ActSavePaper->trigger();
        EXPECT_EQ(PromptTexts(), QStringList({c.message}));
        EXPECT_TRUE(window->PaperLoaded);
        // The marks placed stay on the view: one mark when one anchor text was left empty,
        // otherwise two.
        EXPECT_EQ(view().ObjectCount(), c.anchorTexts.count(QString()) == 1 ? 1 : 2);
    }
    // None of the rejected attempts reaches the server.
    EXPECT_TRUE(Requests(QStringLiteral("/SaveSymbol")).isEmpty());
}

TEST_F(SubmissionOnPaper, AnnotationsReachTheServerIntactWhateverTheyHold) {
    Open(kTwoPointQuestion);
    LoadPaper();
    // Zeroing adds the two score marks, so the annotation becomes the third object on the view.
    window->ActSetAllZero->trigger();
    // Characters that would cut the query or be read back as escapes or blanks; the "&", which would also
    // cut the stored history, is placed full-width.
    window->ComboBoxText->setEditText(QStringLiteral("A#1 & b+c%20好"));
    window->ActPutText->trigger();
    ClickImage(insideFrame(1, 600, 100)); // the text is 900 pixels wide, centred here
    ASSERT_EQ(view().ObjectCount(), 3) << PromptTexts().join('|').toStdString();
    window->ActSavePaper->trigger();
    ASSERT_EQ(server.Submissions().size(), 1u);
    // The server stores the annotation unchanged except for the "&", which arrives as the
    // full-width "＆".
    EXPECT_TRUE(server.Submissions()[0].tag.endsWith(QStringLiteral(";A#1 ＆ b+c%20好!")))
        << server.Submissions()[0].tag.toStdString();
    const QString request = Requests(QStringLiteral("/SaveSymbol"))[0];
    // In the request's Tag, "#" becomes %23, a space %20, "+" %2B and the "%" of "%20" becomes
    // %25, so none of them cuts the query or decodes to a blank.
    EXPECT_TRUE(request.contains(QStringLiteral("A%231%20")) &&
                request.contains(QStringLiteral("%20b%2Bc%2520")))
        << request.toStdString();
}

TEST_F(SubmissionOnPaper, WithAutoLoadTheNextPaperComesAtOnce) {
    // With automatic loading on, the window fetches the next paper as soon as a submission goes
    // through.
    Open(kTwoPointQuestion, /*autoLoadPaper=*/true);
    LoadPaper();
    const QString first = context.StudentId;
    window->ActSetAllZero->trigger();
    window->ActSavePaper->trigger();
    EXPECT_TRUE(window->PaperLoaded);
    EXPECT_FALSE(context.StudentId.isEmpty());
    // A different, non-empty student proves a new paper came in, not the submitted one kept.
    EXPECT_NE(context.StudentId, first);
    EXPECT_EQ(view().ObjectCount(), 0) << "the new paper starts without marks";
    EXPECT_TRUE(window->ActSavePaper->isEnabled());
}

// Three rounds of loading and submitting follow. Each new paper must reuse the pixel buffer of the
// one before, and must differ from a white page and from the previous student's paper.
TEST_F(SubmissionOnPaper, EachSubmissionBlanksEveryViewAtThePapersSizeAndTheNextPaperShowsItsOwnPicture) {
    Open(kTwoPointQuestion);
    QImage before;
    const uchar* submittedBuffer = nullptr;
    for (int round = 0; round < 3; ++round) {
        LoadPaper();
        // The next paper is composed into the buffer the submitted one was shown from.
        if (round > 0) {
            EXPECT_EQ(view().Image().constBits(), submittedBuffer) << "round " << round;
        }
        // The buffer address is kept to check the next paper's reuse. A copy of the image is kept
        // for the comparisons, because the buffer itself is reused.
        submittedBuffer = view().Image().constBits();
        const QImage composed = view().Image().copy();
        ASSERT_FALSE(composed.isNull());
        QImage white(composed.size(), composed.format());
        white.fill(Qt::white);
        EXPECT_NE(composed, white) << "round " << round << ": the paper shows its answers";
        EXPECT_EQ(window->MyImageEnView->Image(), composed) << "round " << round;
        if (round > 0) {
            EXPECT_NE(composed, before) << "round " << round << ": another student's paper";
        }
        before = composed;

        TypeScores({QStringLiteral("3"), QStringLiteral("4.5")});
        ASSERT_EQ(server.Submissions().size(), size_t(round + 1));
        // After submission each of the three views must hold a blank image of the paper's size in
        // its own format, filled with its background. None may still point at the submitted
        // buffer.
        for (platform::ImageView* v : {&view(), window->ViewImageEnVect1, window->MyImageEnView}) {
            QImage blank(composed.size(), v->Image().format());
            blank.fill(v->Background());
            EXPECT_EQ(v->Image(), blank) << "round " << round << ": " << v->objectName().toStdString();
            EXPECT_NE(v->Image().constBits(), submittedBuffer) << "a blank view never shows that buffer";
        }
    }
}
