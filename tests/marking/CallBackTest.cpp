// Call-back against the demo server: a submitted paper comes back with its marks, recounted; the answers
// "none" and "error"; a failed request; the history panel of a question marked in several turns.
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"
#include "tests/marking/WorkstationTestFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

using platform::ImageView;

namespace {

QStringList ObjectTexts(const ImageView& view) {
    QStringList texts;
    for (int pos = 0; pos < view.ObjectCount(); ++pos) {
        const platform::VectorObject& o = *view.Object(view.ObjectHandle(pos));
        if (o.IsText())
            texts.append(QStringLiteral("%1,%2 %3").arg(o.rect.left()).arg(o.rect.top()).arg(o.text));
    }
    return texts;
}

QString Anchor(const TSubQuestion& point, const QString& score) {
    return QStringLiteral("%1,%2 %3").arg(point.ScoreX).arg(point.ScoreY).arg(score);
}

} // namespace

class CallBackTest : public WorkstationTest {
protected:
    // Opens the workstation on a permission, with no automatic load after a submission.
    TFrmMainWindow& OpenWorkstation(const QString& permissionId) {
        WriteConfig(QStringLiteral("PermissionId=") + permissionId +
                    QStringLiteral("\r\nAutoLoadPaper=0\r\n"));
        return Open();
    }

    // Hands the next paper out and submits it straight to the server, as an earlier session would have:
    // the anchor scores given, then a line, a box and an ellipse. Returns the student.
    QString SubmitPaper(const QStringList& scores) {
        EXPECT_TRUE(ctx.GetQuestion());
        const QString student = ctx.StudentId;
        QString tag;
        QString submarks;
        double mark = 0;
        for (int i = 0; i < scores.size(); ++i) {
            const TSubQuestion& point = ctx.SubQuestions[i];
            tag += QStringLiteral("0;%1;%2;%3!").arg(point.ScoreX).arg(point.ScoreY).arg(scores[i]);
            submarks += point.SubId + QStringLiteral("%3A") + scores[i] + QStringLiteral("%7C");
            mark += scores[i].toDouble();
        }
        const TSubQuestion& first = ctx.SubQuestions[0];
        const int x = first.FrameLeft + 10;
        const int y = first.FrameTop + 10;
        tag += QStringLiteral("1;%1;%2;80;1!3;%1;%2;40;30!4;%1;%2;20;20!").arg(x).arg(y);
        EXPECT_TRUE(ctx.SaveSymbol(submarks, tag, mark, QStringLiteral("0"), QString()));
        ctx.StudentId.clear();
        return student;
    }

    ImageView& view() { return *window->ViewImageEnVect; }
};

TEST_F(CallBackTest, CalledBackPaperComesBackWithItsMarksRecounted) {
    TFrmMainWindow& w = OpenWorkstation(QStringLiteral("SX2001"));
    const QString student = SubmitPaper({QStringLiteral("3"), QStringLiteral("4")});
    server.ClearRequestLog();

    // F3 from the first score edit: its release reaches the edit, which must not spoil the recalled score.
    ASSERT_FALSE(w.ScoreEdits.isEmpty());
    w.ScoreEdits[0]->setFocus();
    QTest::keyClick(w.ScoreEdits[0], Qt::Key_F3);

    const QStringList calls = Requests(QStringLiteral("/CallBack"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].contains(QStringLiteral("CallbackSerial=1&"))) << calls[0].toStdString();
    EXPECT_EQ(ctx.StudentId, student);
    EXPECT_TRUE(w.PaperLoaded);
    EXPECT_TRUE(w.ActSavePaper->isEnabled());
    EXPECT_TRUE(w.ActViewOri->isEnabled());
    EXPECT_FALSE(w.ActLoadPaper->isEnabled());
    EXPECT_GT(view().ImageHeight(), 0);
    EXPECT_EQ(ObjectTexts(view()), QStringList({Anchor(ctx.SubQuestions[0], QStringLiteral("3")),
                                                Anchor(ctx.SubQuestions[1], QStringLiteral("4"))}));
    EXPECT_EQ(view().ObjectCount(), 5);
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("7"));
    EXPECT_EQ(w.LabelLineCount->text(), QStringLiteral("1"));
    EXPECT_EQ(w.LabelBoxCount->text(), QStringLiteral("1"));
    EXPECT_EQ(w.LabelEllipseCount->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.LabelStatus->text().startsWith(QStringLiteral("提卷")))
        << w.LabelStatus->text().toStdString();
    EXPECT_EQ(view().Mode(), platform::InteractionMode::PutText);
    EXPECT_FALSE(w.DockPanelHist->isVisible()); // marked in one turn
    EXPECT_EQ(w.ScoreEdits[0]->text(), QStringLiteral("3"));
    EXPECT_EQ(w.ScoreEdits[1]->text(), QStringLiteral("4"));
    EXPECT_TRUE(w.updatesEnabled());
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(CallBackTest, SubmittedThroughTheWindowAndCalledBack) {
    TFrmMainWindow& w = OpenWorkstation(QStringLiteral("SX2001"));
    QTest::keyClick(&w, Qt::Key_F5);
    ASSERT_TRUE(w.PaperLoaded);
    const QString student = ctx.StudentId;
    w.ActSetFullMark->trigger();
    QTest::keyClick(&w, Qt::Key_F8);
    ASSERT_FALSE(w.PaperLoaded);
    ASSERT_EQ(server.Submissions().size(), 1u);

    w.ComboBoxCallBackNumber->setCurrentIndex(0);
    w.ActCallBack->trigger();
    EXPECT_EQ(ctx.StudentId, student);
    EXPECT_EQ(ObjectTexts(view()), QStringList({Anchor(ctx.SubQuestions[0], QStringLiteral("4")),
                                                Anchor(ctx.SubQuestions[1], QStringLiteral("6"))}));
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("10"));
    EXPECT_EQ(w.ScoreEdits[0]->text(), QStringLiteral("4"));
    EXPECT_EQ(w.ScoreEdits[1]->text(), QStringLiteral("6"));

    // Corrected and submitted once more.
    w.ActSetAllZero->trigger();
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_FALSE(w.PaperLoaded);
    ASSERT_EQ(server.Submissions().size(), 2u);
    EXPECT_EQ(server.Submissions().back().studentId, student);
    EXPECT_DOUBLE_EQ(server.Submissions().back().mark, 0);
}

// An answer that names no paper ("none": nothing at that number, "error", or no student at all) leaves the
// paper in hand with its marks and every action as it was; F5 stays off and the next F8 submits that paper.
TEST_F(CallBackTest, AnswerWithoutAPaperKeepsThePaperInHand) {
    struct Case {
        const char* name;
        const char* fault; // nullptr: the real answer
        const char* message;
    };
    const Case cases[] = {
        {"none", nullptr, "没有试卷可再提供了!!"},
        {"error", "error", "提卷错误，请稍后再试!!"},
        {"no student", "empty-id", "没有试卷可再提供了!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ResetState();
        server.ClearRequestLog();
        TFrmMainWindow& w = OpenWorkstation(QStringLiteral("SX2001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        ASSERT_TRUE(w.PaperLoaded);
        const QString student = ctx.StudentId;
        const QImage picture = view().Image();
        QTest::mouseClick(w.findChild<QWidget*>(QStringLiteral("btnSetFullMark")), Qt::LeftButton);
        const QStringList marks = ObjectTexts(view());
        ASSERT_EQ(marks.size(), 2);
        ASSERT_EQ(w.ScorePanel->text(), QStringLiteral("10"));
        prompt.calls.clear();

        if (c.fault) server.SetFault(QStringLiteral("/CallBack"), QString::fromLatin1(c.fault), 1);
        w.ComboBoxCallBackNumber->setCurrentIndex(3); // the buffer is empty
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);

        ASSERT_EQ(prompt.calls.size(), 1);
        EXPECT_EQ(prompt.calls[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
        EXPECT_TRUE(w.PaperLoaded);
        EXPECT_EQ(ctx.StudentId, student);
        EXPECT_FALSE(w.ActLoadPaper->isEnabled());
        EXPECT_TRUE(w.ActSavePaper->isEnabled());
        EXPECT_TRUE(w.ActViewOri->isEnabled());
        EXPECT_TRUE(view().isEnabled());
        EXPECT_EQ(view().Image(), picture);
        EXPECT_EQ(ObjectTexts(view()), marks);
        EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("10"));
        EXPECT_TRUE(w.updatesEnabled());

        // F5 fetches nothing while the paper is in hand; F8 submits that paper with its marks.
        const int fetches = Requests(QStringLiteral("/GetQuestion")).size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        EXPECT_EQ(Requests(QStringLiteral("/GetQuestion")).size(), fetches);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].contains(QStringLiteral("&StudentId=") + student + QStringLiteral("&Mark=10&")))
            << sent[0].toStdString();
        ASSERT_EQ(server.Submissions().size(), 1u);
        EXPECT_EQ(server.Submissions()[0].studentId, student);
        EXPECT_EQ(server.Submissions()[0].submarks, QStringLiteral("1:4|2:6|"));
        window.reset();
    }
}

// Without a paper in hand the message is shown and loading stays open.
TEST_F(CallBackTest, AnswerWithoutAPaperAndNoPaperInHand) {
    TFrmMainWindow& w = OpenWorkstation(QStringLiteral("SX2001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls.value(0).text, QStringLiteral("没有试卷可再提供了!!"));
    EXPECT_FALSE(w.PaperLoaded);
    EXPECT_TRUE(w.ActLoadPaper->isEnabled());
    EXPECT_FALSE(w.ActSavePaper->isEnabled());
    EXPECT_EQ(view().ObjectCount(), 0);
}

// A request that does not go through changes nothing; loading is offered again only when no paper is in
// hand, since a second paper would otherwise be fetched while the first is still assigned.
TEST_F(CallBackTest, FailedRequestKeepsThePaperInHand) {
    struct Case {
        const char* name;
        bool paper;
        const char* fault;
    };
    const Case cases[] = {
        {"paper in hand, HTTP 500", true, "500"},
        {"paper in hand, empty answer", true, "empty"},
        {"paper in hand, redirect", true, "status:302"},
        {"no paper, redirect", false, "status:301"},
        {"no paper, HTTP 500", false, "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ResetState();
        TFrmMainWindow& w = OpenWorkstation(QStringLiteral("SX2001"));
        if (c.paper) {
            QTest::keyClick(&w, Qt::Key_F5);
            ASSERT_TRUE(w.PaperLoaded);
            view().AddBox(QRect(10, 10, 20, 20));
        } else {
            w.ActLoadPaper->setEnabled(false); // as after a settings dialog without permission
        }
        const QString student = ctx.StudentId;
        const int height = view().ImageHeight();
        server.SetFault(QStringLiteral("/CallBack"), QString::fromLatin1(c.fault), 1);
        QTest::keyClick(&w, Qt::Key_F3);

        EXPECT_EQ(w.PaperLoaded, c.paper);
        EXPECT_EQ(w.ActLoadPaper->isEnabled(), !c.paper);
        EXPECT_EQ(w.ActSavePaper->isEnabled(), c.paper);
        if (c.paper) {
            EXPECT_EQ(ctx.StudentId, student);
        }
        EXPECT_EQ(view().ImageHeight(), height);
        EXPECT_EQ(view().ObjectCount(), c.paper ? 1 : 0);
        EXPECT_TRUE(prompt.calls.isEmpty());
        window.reset();
    }
}

TEST_F(CallBackTest, CallBackNumberIsTheChosenPlace) {
    TFrmMainWindow& w = OpenWorkstation(QStringLiteral("SX2001"));
    const QString older = SubmitPaper({QStringLiteral("1"), QStringLiteral("2")});
    const QString newer = SubmitPaper({QStringLiteral("2"), QStringLiteral("3")});
    struct Case {
        int item;
        QString student;
        const char* total;
    };
    const Case cases[] = {{1, older, "3"}, {0, newer, "5"}};
    for (const Case& c : cases) {
        w.ComboBoxCallBackNumber->setCurrentIndex(c.item);
        EXPECT_EQ(w.CallBackNumber(), c.item + 1);
        w.ActCallBack->trigger();
        EXPECT_EQ(ctx.StudentId, c.student);
        EXPECT_EQ(w.ScorePanel->text(), QString::fromLatin1(c.total));
    }
}

TEST_F(CallBackTest, HistoryPanelShowsTheTurnsAndTheirMarks) {
    TFrmMainWindow& w = OpenWorkstation(QStringLiteral("SX1702"));
    SubmitPaper({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    w.ActCallBack->trigger();

    ASSERT_TRUE(w.PaperLoaded);
    EXPECT_TRUE(w.DockPanelHist->isVisible());
    ASSERT_GE(w.HistList.size(), 2);
    EXPECT_EQ(w.StringGridHist->rowCount(), w.HistList.size());
    EXPECT_EQ(w.StringGridHist->item(0, 0)->text(), w.HistList[0].First);
    // The paper's own marks, not those of a history row.
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("6"));

    // Selecting a turn replaces the marks by that turn's.
    w.StringGridHist->setCurrentCell(0, 0);
    EXPECT_EQ(view().ObjectCount(), SplitList(w.HistList[0].Tag, QStringLiteral("!")).size());
    EXPECT_NE(w.ScorePanel->text(), QStringLiteral("6"));
    EXPECT_TRUE(w.PaperLoaded);
}
