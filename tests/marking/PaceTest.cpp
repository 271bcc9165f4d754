// The pace pane: papers submitted since login, the median time from a paper shown to its accepted
// submission and papers per hour, on a clock the test sets, while the marker works with real keys against
// the demo server; a refused upload keeps the clock running, a called-back paper adds nothing, and nothing
// of it is sent.
#include "tests/marking/MarksFixture.h"

#include <QRegularExpression>
#include <QUrlQuery>

using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

class PaceOnPaper : public MarkingWindowTest {
protected:
    void SetUp() override {
        MarkingWindowTest::SetUp();
        TFrmMainWindow::SetPaceClock([this] { return now; });
    }
    void TearDown() override {
        MarkingWindowTest::TearDown();
        TFrmMainWindow::SetPaceClock({});
    }
    QString Pane() const { return window->LabelPace->text(); }
    void Seconds(int s) { now += qint64(s) * 1000; }

    qint64 now = 5'000'000;
};

TEST_F(PaceOnPaper, FiguresRunFromPaperShownToAcceptedSubmission) {
    const qint64 login = now;
    Open(kTwoPointQuestion);
    EXPECT_EQ(Pane(), QStringLiteral("已交0份 中位-秒/份 每小时-份"));

    Seconds(10);
    LoadPaper(); // shown at 10 s
    Seconds(30);
    TypeScores({QStringLiteral("3"), QStringLiteral("4.5")}); // accepted at 40 s
    EXPECT_EQ(Pane(), QStringLiteral("已交1份 中位30秒/份 每小时90份"));

    Seconds(5);
    LoadPaper(); // 45 s
    Seconds(50);
    TypeScores({QStringLiteral("1"), QStringLiteral("2")}); // 95 s: 50 s
    EXPECT_EQ(Pane(), QStringLiteral("已交2份 中位40秒/份 每小时75.8份"));

    // A refused upload: the paper stays and its time runs on until the server takes it.
    Seconds(5);
    LoadPaper(); // 100 s
    server.SetFault(QStringLiteral("/SaveSymbol"), QStringLiteral("500"), 1);
    Seconds(10);
    TypeScores({QStringLiteral("0"), QStringLiteral("6")});
    EXPECT_TRUE(window->PaperLoaded);
    EXPECT_TRUE(PromptTexts().contains(QStringLiteral("交卷出错")));
    EXPECT_EQ(Pane(), QStringLiteral("已交2份 中位40秒/份 每小时75.8份"));
    Seconds(20);
    Key(Qt::Key_F8); // 130 s: 30 s
    EXPECT_FALSE(window->PaperLoaded);
    EXPECT_EQ(Pane(), QStringLiteral("已交3份 中位30秒/份 每小时83.1份"));

    // A called-back paper is a correction of one already counted.
    Seconds(10);
    window->ActCallBack->trigger();
    ASSERT_TRUE(window->PaperLoaded);
    Seconds(10);
    Key(Qt::Key_F8); // 150 s
    EXPECT_FALSE(window->PaperLoaded);
    EXPECT_EQ(server.Submissions().size(), 4u);
    EXPECT_EQ(Pane(), QStringLiteral("已交3份 中位30秒/份 每小时72份"));

    // Time alone lowers the rate, the next time the pane is shown.
    now = login + 3'600'000;
    window->ShowPace();
    EXPECT_EQ(Pane(), QStringLiteral("已交3份 中位30秒/份 每小时3份"));

    // Nothing of it is sent: only the requests of the marking itself went out, and every upload carries
    // exactly its own parameters.
    QStringList paths;
    for (const QString& line : server.RequestLog()) {
        const QString path = line.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('?'), 0, 0);
        if (!paths.contains(path)) paths.append(path);
    }
    paths.sort();
    EXPECT_EQ(paths, QStringList({QStringLiteral("/CallBack"), QStringLiteral("/GetImageFile"),
                                  QStringLiteral("/GetParam"), QStringLiteral("/GetQuestion"),
                                  QStringLiteral("/SaveSymbol"), QStringLiteral("/ValidateUser")}));
    for (const QString& line : Requests(QStringLiteral("/SaveSymbol"))) {
        QStringList names;
        const QString query = line.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('?'), 1);
        for (const QString& pair : query.split(QLatin1Char('&')))
            names.append(pair.section(QLatin1Char('='), 0, 0));
        EXPECT_EQ(names, QStringList({"UserId", "PermissionId", "StudentId", "Mark", "Submarks", "Tag",
                                      "IsExceptional", "Description", "OperMac"}));
    }
}
