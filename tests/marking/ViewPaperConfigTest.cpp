// The settings dialog driven with real clicks against a loopback marking server, with "Config.InI" in a
// temporary folder.
#include "marking/UntMainWindow.h"
#include "marking/UntViewPaperConfig.h"
#include "platform/core/Http.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "server/UntPublic.h"
#include "tests/support/LoopbackServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using tallyra::test::LoopbackServer;

// Readable failure output for grids and texts.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Every setting the dialog stores in the configuration file is read and written under this
// section.
const QString kSection = QStringLiteral("ViewPaper");
// Every save request target starts with this; the permission id and the rest of the query follow.
const QByteArray kSaveStart = "/SavePersonConfig?UserId=t01&PermissionId=";
// Every request target ends with this suffix, built from the OperMac set on the context in SetUp.
const QByteArray kMac = "&OperMac=00155D0A1B2C";

// Builds a /GetParam answer that carries only the given basic line, with the Cut, SubQuestion and
// Paper sections empty.
LoopbackServer::Answer ParamAnswer(const QString& basic) {
    return LoopbackServer::Xml("<A><Basic>" + basic +
                               "</Basic><Cut></Cut><SubQuestion></SubQuestion><Paper></Paper></A>");
}

// The grid row by row: each cell's text, "*" after a chosen (red) one, cells separated by ",".
QStringList Cells(const TFrmViewPaperConfig& d) {
    // Rows come out top to bottom. For example, scores 0 and 2 with 2 chosen in a two-by-two grid
    // give {"0,2*", ","}, where the second row holds two empty cells.
    QStringList rows;
    for (int row = 0; row < d.Grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < d.Grid->columnCount(); ++column) {
            // A missing item shows as "?", so a grid that lacks an item can be told apart from a
            // cell with empty text.
            const QTableWidgetItem* item = d.Grid->item(row, column);
            // CellChosen takes the column first, the reverse of item(row, column).
            cells << (item ? item->text() : QStringLiteral("?")) + (d.CellChosen(column, row) ? "*" : "");
        }
        rows << cells.join(',');
    }
    return rows;
}

// Each test gets a new temporary folder, loopback server and context. Dialogs take the context by
// reference, so whatever they write into it is visible to the test. Tests read prompt.calls for
// the text and title of each message raised.
struct ViewPaperConfigFixture : ::testing::Test {
    QTemporaryDir folder;
    LoopbackServer server;
    platform::HttpClient http{platform::HttpTimeouts{2000, 3000, 3000}};
    platform::XmlDocument xml;
    // Members are built in declaration order, so http and xml must stay above context, which is
    // built from them.
    TPublicFuctionObject context{http, xml};
    platform::ScriptedPrompt prompt;

    void SetUp() override {
        // An ASSERT in SetUp stops the test before any dialog could write outside the temporary
        // folder.
        ASSERT_TRUE(folder.isValid());
        // The dialog and Config() then share one Config.InI inside the temporary folder.
        TFrmMainWindow::SetLocalFileFolder(folder.path());
        context.BaseUrl = server.BaseUrl();
        context.UserId = QStringLiteral("t01");
        context.OperMac = QStringLiteral("00155D0A1B2C");
        // Permission 0101 has common scores 1 and 3 and buffer size 25; 0102 has no common scores
        // and size 5. The tests read these fields back as MarkConfig and BufferSize.
        context.Permissions = {{"0101", QStringLiteral("第1题 一评"), "|1|3|", 25},
                               {"0102", QStringLiteral("第2题 一评"), "", 5}};
        // The default range 0 to 10 in ones gives 11 scores, laid out in 3 columns by 4 rows with
        // the last cell blank.
        SetScores(0, 10, 1);
        context.AutoLoadPaper = true;
        context.PanelLeft = true;
    }
    // The folder path is static state, so it is cleared rather than left pointing at a folder that
    // QTemporaryDir deletes.
    void TearDown() override { TFrmMainWindow::SetLocalFileFolder(QString()); }

    void SetScores(double minScore, double fullMark, double step) {
        context.MinScore = minScore;
        context.FullMark = fullMark;
        context.ScoreStep = step;
    }
    // A new ProfileFile is built on each call, so every read goes to the file as it is at that
    // moment.
    platform::ProfileFile Config() const { return platform::ProfileFile(TFrmMainWindow::ConfigFilePath()); }
    // Stands in for another client sharing the folder that saved its own choice.
    void SavePermission(const QString& id) { Config().WriteString(kSection, "PermissionId", id); }
    // The permission in force, with its parameters held (as after the workstation loaded them).
    void Use(const QString& id) {
        // Setting both ids makes the held parameters count as current, so opening needs no
        // /GetParam; GridForEachScoreRange relies on this for its zero request count.
        context.PermissionId = id;
        context.ParamPermissionId = id;
    }
    std::unique_ptr<TFrmViewPaperConfig> Open() {
        // Construction alone fills the controls; show() is what sets ViewPaperConfigOpen, as
        // OpenFlagFollowsTheDialog expects.
        auto d = std::make_unique<TFrmViewPaperConfig>(context);
        d->show();
        return d;
    }
    static void Click(TFrmViewPaperConfig& d, int column, int row) {
        // visualItemRect is in viewport coordinates, so the click goes through the grid's real
        // mouse handling. The item must exist; empty cells exist as items with empty text.
        const QRect cell = d.Grid->visualItemRect(d.Grid->item(row, column));
        QTest::mouseClick(d.Grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// Each case opens a new dialog on the shared context and compares the whole grid, including which
// cells are red.
TEST_F(ViewPaperConfigFixture, GridForEachScoreRange) {
    const struct {
        const char* what;
        double minScore, fullMark, step;
        // "" and whitespace choose every score, while "|" chooses none; saving relies on the same
        // difference to record that nothing is chosen.
        QString markConfig;
        // Examples traced: 0 to 0.5 step 0.05 gives 0, 0.1 … 1 (11 cells). 0.5 to 2.5 gives 0 to
        // 3. "1.0" and "02" match no cell text. With a step of 0.333333333333334, the fourth score
        // is still shown as exactly 1. A full mark below the lowest score gives no rows.
        QStringList cells;
    } cases[] = {
        {"0 to 10 in ones", 0, 10, 1, "|1|3|", {"0,1*,2", "3*,4,5", "6,7,8", "9,10,"}},
        {"0 to 3 in twos", 0, 3, 2, "|2|", {"0,2*", ","}},
        {"step 0 counts as 0.1",
         0,
         2,
         0,
         "|0.3|2|",
         {"0,0.1,0.2,0.3*,0.4", "0.5,0.6,0.7,0.8,0.9", "1,1.1,1.2,1.3,1.4", "1.5,1.6,1.7,1.8,1.9", "2*,,,,"}},
        {"step 0.05 counts as 0.1",
         0,
         1,
         0.05,
         "|0.5|",
         {"0,0.1,0.2", "0.3,0.4,0.5*", "0.6,0.7,0.8", "0.9,1,"}},
        {"no common scores: all chosen", 0, 3, 1, "", {"0*,1*", "2*,3*"}},
        {"blank common scores: all chosen", 0, 3, 1, " \t", {"0*,1*", "2*,3*"}},
        {"a single bar: none chosen", 0, 3, 1, "|", {"0,1", "2,3"}},
        {"scores widen to whole numbers", 0.5, 2.5, 1, "|1|", {"0,1*", "2,3"}},
        {"negative lowest score", -1, 1, 1, "|-1|", {"-1*,0", "1,"}},
        {"half steps", 0, 2, 0.5, "|1.5|", {"0,0.5", "1,1.5*", "2,"}},
        {"matching is by text", 0, 3, 1, "|1.0|02|", {"0,1", "2,3"}},
        {"a step with many decimals still shows the whole scores",
         0,
         3,
         0.333333333333333,
         "|0.333333333333333|1|3|",
         {"0,0.333333333333333*,0.666666666666666", "1*,1.33333333333333,1.66666666666666",
          "2,2.33333333333333,2.66666666666666", "3*,,"}},
        {"a step rounded up still reaches the full mark",
         0,
         1,
         0.333333333333334,
         "|1|",
         {"0,0.333333333333334", "0.666666666666668,1*"}},
        {"full mark below lowest score", 5, 3, 1, "", {}},
        {"one score", 4, 4, 1, "", {"4*"}},
    };
    // The previous dialog is destroyed at the end of each iteration, before the next one reads the
    // changed context.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before Open because the dialog reads the common scores when it is built.
        context.Permissions[0].MarkConfig = c.markConfig;
        SetScores(c.minScore, c.fullMark, c.step);
        Use("0101");
        auto d = Open();
        EXPECT_EQ(Cells(*d), c.cells);
    }
    // No case made a request, because Use marks the parameters as held.
    EXPECT_EQ(server.RequestCount(), 0); // the saved permission's parameters are already held
}

TEST_F(ViewPaperConfigFixture, CellSizesAndColours) {
    Use("0101");
    auto d = Open();
    ASSERT_EQ(d->Grid->columnCount(), 3);
    ASSERT_EQ(d->Grid->rowCount(), 4);
    // 174 / 3 = 58 pixels per column.
    EXPECT_EQ(d->Grid->columnWidth(0), (180 - 6) / 3);
    // 173 / 4 = 43 pixels per row.
    EXPECT_EQ(d->Grid->rowHeight(0), (180 - 7) / 4);
    const QColor white(255, 255, 255), blue(235, 242, 255), red(255, 0, 0);
    // Unchosen cells are expected in a checkerboard: white where row plus column is even, blue
    // where it is odd, and red overrides both for chosen cells.
    EXPECT_EQ(d->Grid->item(0, 0)->background().color(), white);
    EXPECT_EQ(d->Grid->item(0, 1)->background().color(), red); // "1" is a common score
    EXPECT_EQ(d->Grid->item(0, 2)->background().color(), white);
    EXPECT_EQ(d->Grid->item(1, 1)->background().color(), white);
    // Row 1, column 2 ("5"): 1 + 2 is odd, so blue.
    EXPECT_EQ(d->Grid->item(1, 2)->background().color(), blue);
    EXPECT_EQ(d->Grid->item(2, 1)->background().color(), blue);
}

// 0 to 10 in tenths gives 101 scores in 10 columns by 11 rows; the texts must not show accumulated
// floating error.
TEST_F(ViewPaperConfigFixture, RepeatedTenthsReachTheFullMarkExactly) {
    SetScores(0, 10, 0.1);
    Use("0101");
    auto d = Open();
    ASSERT_EQ(d->Grid->columnCount(), 10);
    ASSERT_EQ(d->Grid->rowCount(), 11);
    // Cell (3, 3) is index 33, expected as "3.3" rather than a long repeating decimal.
    EXPECT_EQ(d->Grid->item(3, 3)->text(), QStringLiteral("3.3"));
    EXPECT_EQ(d->Grid->item(10, 0)->text(), QStringLiteral("10"));
    // The last row holds only the full mark; the rest of its cells are blank.
    EXPECT_EQ(d->Grid->item(10, 1)->text(), QString());
}

// A huge range is expected to stop at 100 by 100 cells, and a NaN mark or infinite step at an
// empty grid, each without the dialog looping.
TEST_F(ViewPaperConfigFixture, NonsensicalRangesGiveAGridWithoutHanging) {
    Use("0101");
    const struct {
        const char* what;
        double minScore, fullMark, step;
        int columns, rows;
    } cases[] = {
        {"huge full mark", 0, 1e12, 1, 100, 100},
        {"not a number", 0, std::nan(""), 1, 0, 0},
        {"infinite step", 0, 10, HUGE_VAL, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetScores(c.minScore, c.fullMark, c.step);
        auto d = Open();
        EXPECT_EQ(d->Grid->columnCount(), c.columns);
        EXPECT_EQ(d->Grid->rowCount(), c.rows);
    }
}

TEST_F(ViewPaperConfigFixture, ClickTogglesOnlyCellsWithAScore) {
    Use("0101");
    SetScores(0, 3, 2);
    context.Permissions[0].MarkConfig = "|2|";
    auto d = Open();
    // Chooses 0, which starts unchosen.
    Click(*d, 0, 0);
    // Unchooses 2, which starts chosen.
    Click(*d, 1, 0);
    // The empty cell holds no score, so clicking it changes nothing.
    Click(*d, 0, 1); // empty
    EXPECT_EQ(Cells(*d), (QStringList{"0*,2", ","}));
    // The unchosen "2" at (0, 1) goes back to its odd-square blue, as does the empty cell at (1,
    // 0).
    EXPECT_EQ(d->Grid->item(0, 1)->background().color(), QColor(235, 242, 255));
    EXPECT_EQ(d->Grid->item(1, 0)->background().color(), QColor(235, 242, 255));
    Click(*d, 0, 0);
    EXPECT_EQ(Cells(*d), (QStringList{"0,2", ","}));
    EXPECT_EQ(d->Grid->item(0, 0)->background().color(), QColor(255, 255, 255));
}

// The permission in force wins over the file's value: the combo shows it, no request is made, and
// closing writes it back over the other client's choice.
TEST_F(ViewPaperConfigFixture, PermissionInForceIsSelectedWithoutARequest) {
    Use("0102");
    // Another client in the same folder chose another permission; this one keeps its own.
    SavePermission("0101");
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("功能设置"));
    EXPECT_EQ(d->ComboBoxNewPermission->count(), 2);
    EXPECT_EQ(d->ComboBoxNewPermission->itemText(1), QStringLiteral("第2题 一评"));
    // Index 1 is 0102, the second entry in context.Permissions.
    EXPECT_EQ(d->ComboBoxNewPermission->currentIndex(), 1);
    EXPECT_EQ(context.PermissionId, QStringLiteral("0102"));
    EXPECT_EQ(server.RequestCount(), 0);
    d->close();
    EXPECT_EQ(Config().ReadString(kSection, "PermissionId", ""), QStringLiteral("0102"));
}

// The spin box is expected to hold the permission's size kept within 11 to 30: 5 and 0 show as 11,
// and 40 shows as 30.
TEST_F(ViewPaperConfigFixture, BufferSizeBoxShowsThePermissionsSize) {
    const struct {
        int kept;
        int shown;
    } cases[] = {{25, 25}, {11, 11}, {30, 30}, {5, 11}, {0, 11}, {40, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        context.Permissions[0].BufferSize = c.kept;
        Use("0101");
        auto d = Open();
        EXPECT_EQ(d->SpinEditBufferSize->value(), c.shown);
    }
}

// A permission id missing from the list makes the dialog pick the first permission and fetch its
// parameters once, with no message.
TEST_F(ViewPaperConfigFixture, UnknownPermissionRequestsTheFirstOnesParameters) {
    const struct {
        const char* what;
        QString inForce;
    } cases[] = {{"none chosen yet", "000000000"}, {"permission the login did not return", "0999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Targets are cleared so each case checks only its own request.
        server.ClearTargets();
        server.SetAnswer("/GetParam", ParamAnswer("0,3,2,0,0,01,1,0"));
        // The first case has left the context on 0101, so Use resets it.
        Use(c.inForce);
        SetScores(0, 10, 1);

        auto d = Open();
        EXPECT_EQ(d->ComboBoxNewPermission->currentIndex(), 0);
        EXPECT_EQ(server.Targets(), QList<QByteArray>{"/GetParam?UserId=t01&PermissionId=0101" + kMac});
        EXPECT_EQ(context.PermissionId, QStringLiteral("0101"));
        // The answer's basic line yields scores 0 and 2; neither is chosen, because 0101's common
        // scores are 1 and 3.
        EXPECT_EQ(Cells(*d), (QStringList{"0,2", ","}));
        EXPECT_EQ(d->SpinEditBufferSize->value(), 25);
    }
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(ViewPaperConfigFixture, ParametersThatDidNotComeAreAskedForOnceOnEachOpening) {
    // No permission in force, and the first one's parameters fail: the choice stands without them.
    server.SetAnswer("/GetParam", LoopbackServer::Status(500));
    // Only PermissionId is set, leaving the parameter id unchanged, so the held parameters do not
    // count as current.
    context.PermissionId = "0999";
    {
        auto d = Open();
        ASSERT_EQ(prompt.calls.size(), 1);
        EXPECT_EQ(prompt.calls[0].text, QStringLiteral("获取题组参数失败!"));
        EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
        EXPECT_EQ(d->ComboBoxNewPermission->currentIndex(), 0);
        EXPECT_EQ(context.PermissionId, QStringLiteral("0101"));
        // The failed fetch leaves no current parameters, which is why the grid below is empty.
        EXPECT_FALSE(context.HoldsCurrentParams());
        EXPECT_EQ(Cells(*d), QStringList()); // no scores without the permission's parameters
        d->close();
    }
    // The first permission is stored on close even though its parameters never arrived.
    EXPECT_EQ(Config().ReadString(kSection, "PermissionId", ""), QStringLiteral("0101"));

    // The next opening asks again; a grid without scores saves the permission's common scores unchanged.
    server.ClearTargets();
    prompt.calls.clear();
    server.SetAnswer("/SavePersonConfig", LoopbackServer::Xml("<A><BufferSize>25</BufferSize></A>"));
    {
        auto d = Open();
        EXPECT_EQ(prompt.calls.size(), 1);
        // With an empty grid, saving sends the permission's stored "|1|3|" rather than an empty
        // choice.
        QTest::mouseClick(d->BtnSave, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
    }
    // Exactly one fetch on opening and one save: a failed fetch is not retried within the same
    // opening.
    EXPECT_EQ(server.Targets(),
              (QList<QByteArray>{"/GetParam?UserId=t01&PermissionId=0101" + kMac,
                                 kSaveStart + "0101&MarkConfig=|1|3|&BufferSize=25" + kMac}));

    // Once they come, the grid is there.
    server.SetAnswer("/GetParam", ParamAnswer("0,3,1,0,0,01,1,0"));
    prompt.calls.clear();
    auto d = Open();
    EXPECT_TRUE(prompt.calls.isEmpty());
    EXPECT_TRUE(context.HoldsCurrentParams());
    // 0 to 3 in ones, with 1 and 3 chosen from the stored common scores.
    EXPECT_EQ(Cells(*d), (QStringList{"0,1*", "2,3*"}));
}

TEST_F(ViewPaperConfigFixture, ChoosingAnotherPermissionLoadsItsParameters) {
    Use("0101");
    context.Permissions[1].BufferSize = 14;
    auto d = Open();
    EXPECT_EQ(d->SpinEditBufferSize->value(), 25);
    server.SetAnswer("/GetParam", ParamAnswer("0,3,1,0,0,01,1,0"));
    // Moving the combo down one entry fetches 0102's parameters at once, without saving.
    QTest::keyClick(d->ComboBoxNewPermission, Qt::Key_Down);
    EXPECT_EQ(server.Targets(), QList<QByteArray>{"/GetParam?UserId=t01&PermissionId=0102" + kMac});
    EXPECT_EQ(context.PermissionId, QStringLiteral("0102"));
    // 0102's MarkConfig is empty, so every score is chosen.
    EXPECT_EQ(Cells(*d), (QStringList{"0*,1*", "2*,3*"})); // 0102 has no common scores
    // The size comes from the newly chosen permission: 14 is within 11 to 30.
    EXPECT_EQ(d->SpinEditBufferSize->value(), 14);
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(ViewPaperConfigFixture, FailedPermissionChangeKeepsThePermissionInForce) {
    const struct {
        const char* what;
        LoopbackServer::Answer answer;
    } failures[] = {
        {"server error", LoopbackServer::Status(500)},
        // Cuts and knowledge points are read before the page view count fails the request.
        {"broken answer",
         LoopbackServer::Xml(
             "<A><Basic>0,20,5,0,0,01,1,0</Basic><Cut>1,1,0,0,8,8,1</Cut>"
             "<SubQuestion>9,x,0,1,1,1,1,1,1,1</SubQuestion><Paper>r,1,1,1,-1,a,b,c,d,e</Paper></A>")},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.what);
        prompt.calls.clear();
        Use("0101");
        SetScores(0, 3, 1);
        // One sub-question and no cuts, so anything taken over from the broken answer would show
        // in the checks below.
        context.SubQuestions = {TSubQuestion{"1", QStringLiteral("第一问"), 0, 3}};
        context.Cuts = {};
        auto d = Open();
        // Chooses 0, so a grid rebuilt from 0101's stored scores would differ from the expected
        // one.
        Click(*d, 0, 0); // the marker's choice before the change stays too

        server.SetAnswer("/GetParam", c.answer);
        QTest::keyClick(d->ComboBoxNewPermission, Qt::Key_Down);

        ASSERT_EQ(prompt.calls.size(), 1);
        EXPECT_EQ(prompt.calls[0].text, QStringLiteral("获取题组参数失败!"));
        // The combo goes back to the permission in force.
        EXPECT_EQ(d->ComboBoxNewPermission->currentIndex(), 0);
        EXPECT_EQ(context.PermissionId, QStringLiteral("0101"));
        EXPECT_TRUE(context.HoldsCurrentParams());
        // Values from the failed answer do not reach the context, even though parts of it were
        // read.
        EXPECT_EQ(context.FullMark, 3);
        EXPECT_TRUE(context.Cuts.isEmpty());
        ASSERT_EQ(context.SubQuestions.size(), 1);
        EXPECT_EQ(context.SubQuestions[0].SubName, QStringLiteral("第一问"));
        // The marker's click on 0 survives the failed change.
        EXPECT_EQ(Cells(*d), (QStringList{"0*,1*", "2,3*"}));
        EXPECT_EQ(d->SpinEditBufferSize->value(), 25);

        d->close();
        EXPECT_EQ(context.PermissionId, QStringLiteral("0101"));
        EXPECT_EQ(Config().ReadString(kSection, "PermissionId", ""), QStringLiteral("0101"));
    }
}

TEST_F(ViewPaperConfigFixture, SaveSendsChosenScoresInGridOrderAndCloses) {
    Use("0101");
    // Written as true first, so the "0" read later shows that the dialog rewrote it.
    Config().WriteBool(kSection, "AutoLoadPaper", true);
    context.ViewQuestionName = true;
    // The server answers with its own size of 20, which the context takes over after the save.
    server.SetAnswer("/SavePersonConfig", LoopbackServer::Xml("<A><BufferSize>20</BufferSize></A>"));
    TFrmViewPaperConfig d(context);
    EXPECT_EQ(d.SpinEditBufferSize->value(), 25);

    // Shown modally as the workstation does; the marker works in it and confirms.
    QTimer::singleShot(0, &d, [&] {
        EXPECT_TRUE(context.ViewPaperConfigOpen);
        EXPECT_TRUE(d.CheckBoxViewQuestionName->isChecked());
        Click(d, 0, 0); // 0 on
        Click(d, 1, 0); // 1 off
        // Row 1, column 2 of 0 to 10 in ones is 5.
        Click(d, 2, 1); // 5 on
        // Row 3, column 1 is 10.
        Click(d, 1, 3); // 10 on
        d.CheckBoxPanelLeft->setChecked(false);
        d.CheckBoxAutoLoadPaper->setChecked(false);
        d.CheckBoxViewQuestionName->setChecked(false);
        QTest::mouseClick(d.BtnSave, Qt::LeftButton);
    });
    d.exec();

    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(server.Targets(),
              QList<QByteArray>{kSaveStart + "0101&MarkConfig=|0|3|5|10|&BufferSize=25" + kMac});
    // On success the context takes the sent MarkConfig but the server's buffer size.
    EXPECT_EQ(context.Permissions[0].MarkConfig, QStringLiteral("|0|3|5|10|"));
    EXPECT_EQ(context.Permissions[0].BufferSize, 20);
    EXPECT_FALSE(context.PanelLeft);
    EXPECT_FALSE(context.ViewQuestionName);
    EXPECT_FALSE(context.AutoLoadPaper);
    EXPECT_EQ(Config().ReadString(kSection, "PermissionId", ""), QStringLiteral("0101"));
    EXPECT_EQ(Config().ReadString(kSection, "AutoLoadPaper", ""), QStringLiteral("0"));
    EXPECT_EQ(Config().ReadString(kSection, "PanelLeft", ""), QStringLiteral("0"));
    // The knowledge-point names stay in memory until the next zoom change writes them.
    EXPECT_EQ(Config().ReadString(kSection, "ViewQuestionName", "none"), QStringLiteral("none"));
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(ViewPaperConfigFixture, UnchoosingEveryScoreSendsASingleBar) {
    Use("0101");
    SetScores(0, 3, 1);
    // The server keeps a size of its own.
    server.SetAnswer("/SavePersonConfig", LoopbackServer::Xml("<A><BufferSize>12</BufferSize></A>"));
    {
        auto d = Open();
        // Unchooses 1 and then 3, the only two chosen scores.
        Click(*d, 1, 0);
        Click(*d, 1, 1);
        // 30 is the top of the spin box range, so it is sent unchanged.
        d->SpinEditBufferSize->setValue(30);
        QTest::mouseClick(d->BtnSave, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
    }
    EXPECT_EQ(server.Targets(), QList<QByteArray>{kSaveStart + "0101&MarkConfig=|&BufferSize=30" + kMac});
    // "|" records that nothing is chosen, unlike "", which would choose every score on the next
    // opening.
    EXPECT_EQ(context.Permissions[0].MarkConfig, QStringLiteral("|"));
    EXPECT_EQ(context.Permissions[0].BufferSize, 12);

    // The buffer box opens at the size the server keeps, and nothing is red.
    auto again = Open();
    EXPECT_EQ(again->SpinEditBufferSize->value(), 12);
    EXPECT_EQ(Cells(*again), (QStringList{"0,1", "2,3"}));
    again->SpinEditBufferSize->setValue(5);
    // Values are kept within 11 to 30 as they are set.
    EXPECT_EQ(again->SpinEditBufferSize->value(), 11);
    again->SpinEditBufferSize->setValue(31);
    EXPECT_EQ(again->SpinEditBufferSize->value(), 30);
}

TEST_F(ViewPaperConfigFixture, FailedSaveIsReportedAndChangesNothing) {
    const struct {
        const char* what;
        LoopbackServer::Answer answer;
        // Each failing answer must raise exactly one message, keep the dialog open and leave the
        // context untouched.
        QString message; // empty: the error's own text
    } cases[] = {
        {"transport error", LoopbackServer::Status(500), ""},
        {"plain text", LoopbackServer::Text(QStringLiteral("成功")), QStringLiteral("保存评卷设置失败!")},
        {"refusal", LoopbackServer::Xml(QStringLiteral("<Config><Result>失败</Result></Config>")),
         QStringLiteral("保存评卷设置失败!")},
        {"size not an integer", LoopbackServer::Xml("<A><BufferSize>12a</BufferSize></A>"),
         QStringLiteral("保存评卷设置失败!")},
        {"empty answer", LoopbackServer::Text(QString()), QStringLiteral("保存评卷设置失败!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.calls.clear();
        Use("0101");
        context.ViewQuestionName = false;
        server.SetAnswer("/SavePersonConfig", c.answer);
        auto d = Open();
        Click(*d, 0, 0);
        d->SpinEditBufferSize->setValue(20);
        d->CheckBoxPanelLeft->setChecked(false);
        d->CheckBoxViewQuestionName->setChecked(true);
        // The file is deleted just before Save, so its absence afterwards shows that a failed save
        // writes nothing.
        QFile::remove(TFrmMainWindow::ConfigFilePath());

        QTest::mouseClick(d->BtnSave, Qt::LeftButton);

        ASSERT_EQ(prompt.calls.size(), 1);
        // A transport error brings its own text, which is only checked to be non-empty.
        if (c.message.isEmpty())
            EXPECT_FALSE(prompt.calls[0].text.isEmpty());
        else
            EXPECT_EQ(prompt.calls[0].text, c.message);
        EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(context.PanelLeft);
        EXPECT_FALSE(context.ViewQuestionName);
        // MarkConfig and buffer size stay at their values from SetUp.
        EXPECT_EQ(context.Permissions[0].MarkConfig, QStringLiteral("|1|3|"));
        EXPECT_EQ(context.Permissions[0].BufferSize, 25);
        EXPECT_FALSE(QFile::exists(TFrmMainWindow::ConfigFilePath())); // nothing stored: not closed
        // The marker's choices are still there to try again.
        EXPECT_TRUE(d->CellChosen(0, 0));
        EXPECT_EQ(d->SpinEditBufferSize->value(), 20);
    }
}

TEST_F(ViewPaperConfigFixture, EmptyGridKeepsTheCommonScores) {
    Use("0101");
    // The full mark is below the lowest score, so the grid has no cells.
    SetScores(5, 3, 1); // no score from 5 up to 3
    server.SetAnswer("/SavePersonConfig", LoopbackServer::Xml("<A><BufferSize>25</BufferSize></A>"));
    auto d = Open();
    ASSERT_EQ(Cells(*d), QStringList());
    QTest::mouseClick(d->BtnSave, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    // With no cells to read, the stored common scores are sent back unchanged.
    EXPECT_EQ(server.Targets(), QList<QByteArray>{kSaveStart + "0101&MarkConfig=|1|3|&BufferSize=25" + kMac});
    EXPECT_EQ(context.Permissions[0].MarkConfig, QStringLiteral("|1|3|"));
}

TEST_F(ViewPaperConfigFixture, WhitePanelFillsTheResizedDialog) {
    Use("0101");
    auto d = Open();
    d->resize(420, 560);
    // Processes pending events so the resize has been applied before the geometry is checked.
    QTest::qWait(0);
    EXPECT_EQ(d->Panel1->geometry(), d->rect());
    // The grid keeps its fixed place and size, while only the panel follows the dialog's size.
    EXPECT_EQ(d->Grid->geometry(), QRect(36, 70, 180, 180)); // the controls keep their places
    const QImage shot = d->grab().toImage();
    // Pixels near the bottom-right and top-right corners lie outside every control, so they show
    // the panel's white.
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, 20), QColor(Qt::white));
}

TEST_F(ViewPaperConfigFixture, ClosingWithoutSaveStoresPermissionAndAutoLoadOnly) {
    Use("0101");
    Config().WriteString(kSection, "PanelLeft", "1");
    context.PanelLeft = true;
    // The fetch succeeds, so the move to 0102 takes effect before closing.
    server.SetAnswer("/GetParam", ParamAnswer("0,3,1,0,0,01,1,0"));
    context.ViewQuestionName = false;
    auto d = Open();
    QTest::keyClick(d->ComboBoxNewPermission, Qt::Key_Down);
    d->CheckBoxAutoLoadPaper->setChecked(false);
    d->CheckBoxPanelLeft->setChecked(false);
    d->CheckBoxViewQuestionName->setChecked(true);
    // Cleared so that the request count below covers only the close.
    server.ClearTargets();

    d->close(); // the title bar's close button

    // Closing without Save stores the permission and the auto-load option but not PanelLeft; it
    // makes no request, and the context keeps its PanelLeft and knowledge-point values.
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_EQ(context.PermissionId, QStringLiteral("0102"));
    EXPECT_EQ(Config().ReadString(kSection, "PermissionId", ""), QStringLiteral("0102"));
    EXPECT_EQ(Config().ReadString(kSection, "AutoLoadPaper", ""), QStringLiteral("0"));
    EXPECT_EQ(Config().ReadString(kSection, "PanelLeft", ""), QStringLiteral("1"));
    EXPECT_TRUE(context.PanelLeft);
    EXPECT_FALSE(context.ViewQuestionName);

    // Escape closes the same way.
    d->show();
    d->ComboBoxNewPermission->setCurrentIndex(0);
    // Escape closes through the same path, so the permission shown at that moment is written.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Config().ReadString(kSection, "PermissionId", ""), QStringLiteral("0101"));
}

// Building the dialog shows the context's options and does not overwrite them from the file.
TEST_F(ViewPaperConfigFixture, OptionsShownAreTheOnesInForce) {
    // The file says otherwise (it could not be written, or another client rewrote it): the settings in
    // force stay and are shown.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        Use("0101");
        Config().WriteBool(kSection, "AutoLoadPaper", !on);
        Config().WriteBool(kSection, "PanelLeft", !on);
        context.AutoLoadPaper = on;
        context.PanelLeft = on;
        TFrmViewPaperConfig d(context);
        EXPECT_EQ(context.AutoLoadPaper, on);
        EXPECT_EQ(context.PanelLeft, on);
        EXPECT_EQ(d.CheckBoxAutoLoadPaper->isChecked(), on);
        EXPECT_EQ(d.CheckBoxPanelLeft->isChecked(), on);
    }
}

// The flag is expected to be false after construction, true once shown, and false again after the
// close and destruction.
TEST_F(ViewPaperConfigFixture, OpenFlagFollowsTheDialog) {
    Use("0101");
    context.ViewQuestionName = true;
    {
        TFrmViewPaperConfig d(context);
        EXPECT_FALSE(context.ViewPaperConfigOpen);
        d.show();
        EXPECT_TRUE(context.ViewPaperConfigOpen);
        EXPECT_TRUE(d.CheckBoxViewQuestionName->isChecked());
        d.close();
    }
    EXPECT_FALSE(context.ViewPaperConfigOpen);
}

TEST_F(ViewPaperConfigFixture, UnwritableSettingsFileIsReportedAndTheDialogCloses) {
    Use("0101");
    auto d = Open();
    // The folder is switched after opening, so only the write on close fails.
    TFrmMainWindow::SetLocalFileFolder(QDir(folder.path()).filePath("missing/folder"));
    d->close();
    EXPECT_FALSE(d->isVisible());
    ASSERT_EQ(prompt.calls.size(), 1);
    // The message names the file that could not be written, and the dialog still closes.
    EXPECT_TRUE(prompt.calls[0].text.contains("Config.InI"));
    EXPECT_EQ(context.PermissionId, QStringLiteral("0101"));
}

// With an empty permission list, closing writes nothing: the earlier PermissionId stays,
// AutoLoadPaper is never created, and no request is made.
TEST_F(ViewPaperConfigFixture, WithoutPermissionsNothingIsStored) {
    context.Permissions.clear();
    SavePermission("0101");
    auto d = Open();
    EXPECT_EQ(d->ComboBoxNewPermission->count(), 0);
    d->close();
    EXPECT_EQ(Config().ReadString(kSection, "PermissionId", ""), QStringLiteral("0101"));
    EXPECT_EQ(Config().ReadString(kSection, "AutoLoadPaper", "none"), QStringLiteral("none"));
    EXPECT_EQ(server.RequestCount(), 0);
}

} // namespace
