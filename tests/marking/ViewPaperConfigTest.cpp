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

const QString kSection = QStringLiteral("ViewPaper");
const QByteArray kSaveStart = "/SavePersonConfig?UserId=t01&PermissionId=";
const QByteArray kMac = "&OperMac=00155D0A1B2C";

LoopbackServer::Answer ParamAnswer(const QString& basic) {
    return LoopbackServer::Xml("<A><Basic>" + basic +
                               "</Basic><Cut></Cut><SubQuestion></SubQuestion><Paper></Paper></A>");
}

// The grid row by row: each cell's text, "*" after a chosen (red) one, cells separated by ",".
QStringList Cells(const TFrmViewPaperConfig& d) {
    QStringList rows;
    for (int row = 0; row < d.Grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < d.Grid->columnCount(); ++column) {
            const QTableWidgetItem* item = d.Grid->item(row, column);
            cells << (item ? item->text() : QStringLiteral("?")) + (d.CellChosen(column, row) ? "*" : "");
        }
        rows << cells.join(',');
    }
    return rows;
}

struct ViewPaperConfigFixture : ::testing::Test {
    QTemporaryDir folder;
    LoopbackServer server;
    platform::HttpClient http{platform::HttpTimeouts{2000, 3000, 3000}};
    platform::XmlDocument xml;
    TPublicFuctionObject context{http, xml};
    platform::ScriptedPrompt prompt;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        TFrmMainWindow::SetLocalFileFolder(folder.path());
        context.BaseUrl = server.BaseUrl();
        context.UserId = QStringLiteral("t01");
        context.OperMac = QStringLiteral("00155D0A1B2C");
        context.Permissions = {{"0101", QStringLiteral("第1题 一评"), "|1|3|", 10},
                               {"0102", QStringLiteral("第2题 一评"), "", 5}};
        SetScores(0, 10, 1);
    }
    void TearDown() override { TFrmMainWindow::SetLocalFileFolder(QString()); }

    void SetScores(double minScore, double fullMark, double step) {
        context.MinScore = minScore;
        context.FullMark = fullMark;
        context.ScoreStep = step;
    }
    platform::ProfileFile Config() const { return platform::ProfileFile(TFrmMainWindow::ConfigFilePath()); }
    void SavePermission(const QString& id) { Config().WriteString(kSection, "PermissionId", id); }
    std::unique_ptr<TFrmViewPaperConfig> Open() {
        auto d = std::make_unique<TFrmViewPaperConfig>(context);
        d->show();
        return d;
    }
    static void Click(TFrmViewPaperConfig& d, int column, int row) {
        const QRect cell = d.Grid->visualItemRect(d.Grid->item(row, column));
        QTest::mouseClick(d.Grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_F(ViewPaperConfigFixture, GridForEachScoreRange) {
    const struct {
        const char* what;
        double minScore, fullMark, step;
        QString markConfig;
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
        {"full mark below lowest score", 5, 3, 1, "", {}},
        {"one score", 4, 4, 1, "", {"4*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        context.Permissions[0].MarkConfig = c.markConfig;
        SetScores(c.minScore, c.fullMark, c.step);
        SavePermission("0101");
        auto d = Open();
        EXPECT_EQ(Cells(*d), c.cells);
    }
    EXPECT_EQ(server.RequestCount(), 0); // the saved permission's parameters are already held
}

TEST_F(ViewPaperConfigFixture, CellSizesAndColours) {
    SavePermission("0101");
    auto d = Open();
    ASSERT_EQ(d->Grid->columnCount(), 3);
    ASSERT_EQ(d->Grid->rowCount(), 4);
    EXPECT_EQ(d->Grid->columnWidth(0), (180 - 6) / 3);
    EXPECT_EQ(d->Grid->rowHeight(0), (180 - 7) / 4);
    const QColor white(255, 255, 255), blue(235, 242, 255), red(255, 0, 0);
    EXPECT_EQ(d->Grid->item(0, 0)->background().color(), white);
    EXPECT_EQ(d->Grid->item(0, 1)->background().color(), red); // "1" is a common score
    EXPECT_EQ(d->Grid->item(0, 2)->background().color(), white);
    EXPECT_EQ(d->Grid->item(1, 1)->background().color(), white);
    EXPECT_EQ(d->Grid->item(1, 2)->background().color(), blue);
    EXPECT_EQ(d->Grid->item(2, 1)->background().color(), blue);
}

TEST_F(ViewPaperConfigFixture, RepeatedTenthsReachTheFullMarkExactly) {
    SetScores(0, 10, 0.1);
    SavePermission("0101");
    auto d = Open();
    ASSERT_EQ(d->Grid->columnCount(), 10);
    ASSERT_EQ(d->Grid->rowCount(), 11);
    EXPECT_EQ(d->Grid->item(3, 3)->text(), QStringLiteral("3.3"));
    EXPECT_EQ(d->Grid->item(10, 0)->text(), QStringLiteral("10"));
    EXPECT_EQ(d->Grid->item(10, 1)->text(), QString());
}

TEST_F(ViewPaperConfigFixture, NonsensicalRangesGiveAGridWithoutHanging) {
    SavePermission("0101");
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
    SavePermission("0101");
    SetScores(0, 3, 2);
    context.Permissions[0].MarkConfig = "|2|";
    auto d = Open();
    Click(*d, 0, 0);
    Click(*d, 1, 0);
    Click(*d, 0, 1); // empty
    EXPECT_EQ(Cells(*d), (QStringList{"0*,2", ","}));
    EXPECT_EQ(d->Grid->item(0, 1)->background().color(), QColor(235, 242, 255));
    EXPECT_EQ(d->Grid->item(1, 0)->background().color(), QColor(235, 242, 255));
    Click(*d, 0, 0);
    EXPECT_EQ(Cells(*d), (QStringList{"0,2", ","}));
    EXPECT_EQ(d->Grid->item(0, 0)->background().color(), QColor(255, 255, 255));
}

TEST_F(ViewPaperConfigFixture, SavedPermissionIsSelectedWithoutARequest) {
    SavePermission("0102");
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("功能设置"));
    EXPECT_EQ(d->ComboBoxNewPermission->count(), 2);
    EXPECT_EQ(d->ComboBoxNewPermission->itemText(1), QStringLiteral("第2题 一评"));
    EXPECT_EQ(d->ComboBoxNewPermission->currentIndex(), 1);
    EXPECT_EQ(context.PermissionId, QStringLiteral("0102"));
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(ViewPaperConfigFixture, UnknownSavedPermissionRequestsTheFirstOnesParameters) {
    const struct {
        const char* what;
        QString saved; // empty: no "Config.InI" at all
    } cases[] = {{"no settings file", ""}, {"permission the login did not return", "0999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(TFrmMainWindow::ConfigFilePath());
        if (!c.saved.isEmpty()) SavePermission(c.saved);
        server.ClearTargets();
        server.SetAnswer("/GetParam", ParamAnswer("0,3,2,0,0,01,1,0"));
        context.PermissionId = "0102";
        SetScores(0, 10, 1);

        auto d = Open();
        EXPECT_EQ(d->ComboBoxNewPermission->currentIndex(), 0);
        EXPECT_EQ(server.Targets(), QList<QByteArray>{"/GetParam?UserId=t01&PermissionId=0101" + kMac});
        EXPECT_EQ(context.PermissionId, QStringLiteral("0101"));
        EXPECT_EQ(Cells(*d), (QStringList{"0,2", ","}));
    }
}

TEST_F(ViewPaperConfigFixture, ChoosingAnotherPermissionLoadsItsParameters) {
    SavePermission("0101");
    auto d = Open();
    server.SetAnswer("/GetParam", ParamAnswer("0,3,1,0,0,01,1,0"));
    QTest::keyClick(d->ComboBoxNewPermission, Qt::Key_Down);
    EXPECT_EQ(server.Targets(), QList<QByteArray>{"/GetParam?UserId=t01&PermissionId=0102" + kMac});
    EXPECT_EQ(context.PermissionId, QStringLiteral("0102"));
    EXPECT_EQ(Cells(*d), (QStringList{"0*,1*", "2*,3*"})); // 0102 has no common scores

    // A failed request shows nothing; the grid shows the parameters held then.
    server.SetAnswer("/GetParam", LoopbackServer::Status(500));
    QTest::keyClick(d->ComboBoxNewPermission, Qt::Key_Up);
    EXPECT_EQ(context.PermissionId, QStringLiteral("0101"));
    EXPECT_EQ(Cells(*d), (QStringList{"0,1*", "2,3*"}));
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(ViewPaperConfigFixture, SaveSendsChosenScoresInGridOrderAndCloses) {
    SavePermission("0101");
    Config().WriteBool(kSection, "AutoLoadPaper", true);
    context.ViewQuestionName = true;
    server.SetAnswer("/SavePersonConfig", LoopbackServer::Xml("<A><BufferSize>20</BufferSize></A>"));
    TFrmViewPaperConfig d(context);
    EXPECT_EQ(d.SpinEditBufferSize->value(), 11);

    // Shown modally as the workstation does; the marker works in it and confirms.
    QTimer::singleShot(0, &d, [&] {
        EXPECT_TRUE(context.ViewPaperConfigOpen);
        EXPECT_TRUE(d.CheckBoxViewQuestionName->isChecked());
        Click(d, 0, 0); // 0 on
        Click(d, 1, 0); // 1 off
        Click(d, 2, 1); // 5 on
        Click(d, 1, 3); // 10 on
        d.CheckBoxPanelLeft->setChecked(false);
        d.CheckBoxAutoLoadPaper->setChecked(false);
        d.CheckBoxViewQuestionName->setChecked(false);
        QTest::mouseClick(d.BtnSave, Qt::LeftButton);
    });
    d.exec();

    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(server.Targets(),
              QList<QByteArray>{kSaveStart + "0101&MarkConfig=|0|3|5|10|&BufferSize=11" + kMac});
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
    SavePermission("0101");
    SetScores(0, 3, 1);
    server.SetAnswer("/SavePersonConfig", LoopbackServer::Xml("<A><BufferSize>11</BufferSize></A>"));
    {
        auto d = Open();
        Click(*d, 1, 0);
        Click(*d, 1, 1);
        d->SpinEditBufferSize->setValue(30);
        QTest::mouseClick(d->BtnSave, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
    }
    EXPECT_EQ(server.Targets(), QList<QByteArray>{kSaveStart + "0101&MarkConfig=|&BufferSize=30" + kMac});
    EXPECT_EQ(context.Permissions[0].MarkConfig, QStringLiteral("|"));

    // The buffer box starts at 11 again, whatever the permission keeps, and nothing is red.
    auto again = Open();
    EXPECT_EQ(again->SpinEditBufferSize->value(), 11);
    EXPECT_EQ(Cells(*again), (QStringList{"0,1", "2,3"}));
    again->SpinEditBufferSize->setValue(5);
    EXPECT_EQ(again->SpinEditBufferSize->value(), 11);
    again->SpinEditBufferSize->setValue(31);
    EXPECT_EQ(again->SpinEditBufferSize->value(), 30);
}

TEST_F(ViewPaperConfigFixture, TransportErrorOnSaveIsReportedAndTheDialogStaysOpen) {
    SavePermission("0101");
    server.SetAnswer("/SavePersonConfig", LoopbackServer::Status(500));
    auto d = Open();
    d->CheckBoxPanelLeft->setChecked(false);
    QFile::remove(TFrmMainWindow::ConfigFilePath());

    QTest::mouseClick(d->BtnSave, Qt::LeftButton);

    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_FALSE(prompt.calls[0].text.isEmpty());
    EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(context.PanelLeft); // already taken over before the request
    EXPECT_EQ(context.Permissions[0].MarkConfig, QStringLiteral("|1|3|"));
    EXPECT_FALSE(QFile::exists(TFrmMainWindow::ConfigFilePath())); // nothing stored: not closed
}

TEST_F(ViewPaperConfigFixture, ClosingWithoutSaveStoresPermissionAndAutoLoadOnly) {
    SavePermission("0101");
    Config().WriteString(kSection, "PanelLeft", "1");
    server.SetAnswer("/GetParam", ParamAnswer("0,3,1,0,0,01,1,0"));
    context.ViewQuestionName = false;
    auto d = Open();
    QTest::keyClick(d->ComboBoxNewPermission, Qt::Key_Down);
    d->CheckBoxAutoLoadPaper->setChecked(false);
    d->CheckBoxPanelLeft->setChecked(false);
    d->CheckBoxViewQuestionName->setChecked(true);
    server.ClearTargets();

    d->close(); // the title bar's close button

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
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Config().ReadString(kSection, "PermissionId", ""), QStringLiteral("0101"));
}

TEST_F(ViewPaperConfigFixture, OptionsReadFromTheSettingsFile) {
    const struct {
        const char* what;
        QString autoLoad, panelLeft; // empty: key missing
        bool autoLoadRead, panelLeftRead;
    } cases[] = {
        {"defaults", "", "", true, true},
        {"both off", "0", "0", false, false},
        {"any non-zero is on", "7", "-1", true, true},
        {"not an integer gives the default", "yes", "no", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(TFrmMainWindow::ConfigFilePath());
        SavePermission("0101");
        if (!c.autoLoad.isEmpty()) Config().WriteString(kSection, "AutoLoadPaper", c.autoLoad);
        if (!c.panelLeft.isEmpty()) Config().WriteString(kSection, "PanelLeft", c.panelLeft);
        context.AutoLoadPaper = !c.autoLoadRead;
        context.PanelLeft = !c.panelLeftRead;
        TFrmViewPaperConfig d(context);
        EXPECT_EQ(context.AutoLoadPaper, c.autoLoadRead);
        EXPECT_EQ(context.PanelLeft, c.panelLeftRead);
        EXPECT_EQ(d.CheckBoxAutoLoadPaper->isChecked(), c.autoLoadRead);
    }
}

TEST_F(ViewPaperConfigFixture, OpenFlagFollowsTheDialog) {
    SavePermission("0101");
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
    SavePermission("0101");
    auto d = Open();
    TFrmMainWindow::SetLocalFileFolder(QDir(folder.path()).filePath("missing/folder"));
    d->close();
    EXPECT_FALSE(d->isVisible());
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_TRUE(prompt.calls[0].text.contains("Config.InI"));
    EXPECT_EQ(context.PermissionId, QStringLiteral("0101"));
}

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
