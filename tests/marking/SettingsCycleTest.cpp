// The settings dialog opened from the workstation against the demo server: what the workstation shows after
// a save or a permission change, the permission locked while a paper is in hand, and question parameters
// that do not come (no paper is fetched or scored without them).
#include "marking/UntViewPaperConfig.h"
#include "platform/ui/ImageView.h"
#include "tests/marking/WorkstationTestFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace {

// A key pressed and released where the focus is, as on a real keyboard, with `window` active (the offscreen
// platform does not give the focus back to a window when a modal dialog over it closes).
void Press(QWidget& window, Qt::Key key) {
    if (QApplication::activeWindow() != &window) QApplication::setActiveWindow(&window);
    QWidget* target = QApplication::focusWidget();
    if (!target) target = &window;
    QTest::keyPress(target, key);
    target = QApplication::focusWidget();
    if (!target) target = &window;
    QTest::keyRelease(target, key);
}

void ClickCell(TFrmViewPaperConfig& d, const QString& score) {
    const QList<QTableWidgetItem*> found = d.Grid->findItems(score, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << score.toStdString();
    QTest::mouseClick(d.Grid->viewport(), Qt::LeftButton, {}, d.Grid->visualItemRect(found[0]).center());
}

QStringList CommonScoreButtons(TFrmMainWindow& w) {
    QStringList texts;
    for (int k = 0;; ++k) {
        auto* button =
            w.CommonScoreGrid->findChild<QPushButton*>(QStringLiteral("CommonScoreButton%1").arg(k));
        if (!button) return texts;
        texts.append(button->text());
    }
}

QStringList PointRows(TFrmMainWindow& w) {
    QStringList rows;
    for (int r = 2; r < w.SubQuestionGrid->rowCount(); ++r)
        rows.append(w.SubQuestionGrid->item(r, 0)->text() + QLatin1Char('/') +
                    w.SubQuestionGrid->item(r, 1)->text());
    return rows;
}

const QString kParamFailed = QStringLiteral("获取题组参数失败!");

} // namespace

class SettingsCycleTest : public WorkstationTest {
protected:
    QStringList PromptTexts() const {
        QStringList texts;
        for (const auto& call : prompt.calls)
            texts.append(call.text);
        return texts;
    }
};

TEST_F(SettingsCycleTest, WorkstationFollowsASavedPermissionChange) {
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    ASSERT_EQ(w.ComboBoxCallBackNumber->count(), 7);
    ASSERT_EQ(PointRows(w), (QStringList{QStringLiteral("求通项/4"), QStringLiteral("求和/6")}));
    server.ClearRequestLog();

    const auto seen = WhenDialogOpens<TFrmViewPaperConfig>([&](TFrmViewPaperConfig& d) {
        EXPECT_TRUE(d.ComboBoxNewPermission->isEnabled());
        EXPECT_EQ(d.ComboBoxNewPermission->currentText(), QStringLiteral("数学 第20题 定制"));
        d.ComboBoxNewPermission->setFocus();
        Press(d, Qt::Key_Up); // "数学 第3题 填空": 0 to 5 in halves, common scores 0, 2.5 and 5
        EXPECT_EQ(d.ComboBoxNewPermission->currentText(), QStringLiteral("数学 第3题 填空"));
        EXPECT_EQ(d.SpinEditBufferSize->value(), 11); // the server keeps 5, below the box's range
        ClickCell(d, QStringLiteral("1"));
        ClickCell(d, QStringLiteral("5"));
        d.SpinEditBufferSize->setFocus();
        for (int i = 0; i < 4; ++i)
            Press(d, Qt::Key_Up);
        QTest::mouseClick(d.CheckBoxPanelLeft, Qt::LeftButton);
        QTest::mouseClick(d.BtnSave, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    QTest::keyClick(&w, Qt::Key_F2);
    ASSERT_TRUE(*seen);

    EXPECT_EQ(Requests(QStringLiteral("/SavePersonConfig")),
              QStringList{QStringLiteral("GET /SavePersonConfig?UserId=marker&PermissionId=SX0301&MarkConfig="
                                         "|0|1|2.5|&BufferSize=15&OperMac=00155D0A1B2C HTTP/1.1")});
    EXPECT_TRUE(PromptTexts().isEmpty());
    EXPECT_EQ(ctx.PermissionId, QStringLiteral("SX0301"));
    EXPECT_EQ(ConfigValue(QStringLiteral("PermissionId")), QStringLiteral("SX0301"));
    EXPECT_EQ(w.LabelPermission->text(), QStringLiteral("数学 第3题 填空"));
    EXPECT_EQ(w.ComboBoxCallBackNumber->count(), 14);
    EXPECT_EQ(CommonScoreButtons(w), (QStringList{"0", "1", "2.5"}));
    EXPECT_EQ(PointRows(w), QStringList{QStringLiteral("填空/5")});
    EXPECT_EQ(w.dockWidgetArea(w.DockPanelFunction), Qt::RightDockWidgetArea);
    EXPECT_EQ(w.dockWidgetArea(w.DockPanelview), Qt::RightDockWidgetArea);

    // The server kept them: a new login reads them back.
    ASSERT_TRUE(Login());
    const int p = ctx.FindCurrentPermission();
    ASSERT_GE(p, 0);
    EXPECT_EQ(ctx.Permissions[p].MarkConfig, QStringLiteral("|0|1|2.5|"));
    EXPECT_EQ(ctx.Permissions[p].BufferSize, 15);
}

TEST_F(SettingsCycleTest, PaperInHandLocksThePermission) {
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    Press(w, Qt::Key_F5);
    ASSERT_TRUE(w.PaperLoaded);
    const QString student = ctx.StudentId;
    // Another client in the same folder switches its own permission meanwhile.
    WriteConfig(QStringLiteral("PermissionId=SX0301\r\n"));
    server.ClearRequestLog();

    const auto seen = WhenDialogOpens<TFrmViewPaperConfig>([&](TFrmViewPaperConfig& d) {
        EXPECT_FALSE(d.ComboBoxNewPermission->isEnabled());
        EXPECT_EQ(d.ComboBoxNewPermission->currentText(), QStringLiteral("数学 第20题 定制"));
        EXPECT_EQ(ctx.PermissionId, QStringLiteral("SX2001"));
        // A disabled box takes neither keys nor clicks.
        QTest::keyClick(d.ComboBoxNewPermission, Qt::Key_Up);
        QTest::mouseClick(d.ComboBoxNewPermission, Qt::LeftButton);
        EXPECT_EQ(d.ComboBoxNewPermission->currentText(), QStringLiteral("数学 第20题 定制"));
    });
    QTest::keyClick(&w, Qt::Key_F2);
    ASSERT_TRUE(*seen);

    EXPECT_TRUE(server.RequestLog().isEmpty());
    EXPECT_EQ(ctx.PermissionId, QStringLiteral("SX2001"));
    EXPECT_EQ(ConfigValue(QStringLiteral("PermissionId")), QStringLiteral("SX2001"));
    EXPECT_EQ(ctx.StudentId, student);
    EXPECT_TRUE(w.PaperLoaded);
    EXPECT_TRUE(w.ActSavePaper->isEnabled());
    EXPECT_EQ(w.ScoreEdits.size(), 2);
    EXPECT_EQ(w.LabelPermission->text(), QStringLiteral("数学 第20题 定制"));
}

TEST_F(SettingsCycleTest, FailedPermissionChangeKeepsMarkingThePermissionInForce) {
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    server.SetFault(QStringLiteral("/GetParam"), QStringLiteral("500"));
    const auto seen = WhenDialogOpens<TFrmViewPaperConfig>([&](TFrmViewPaperConfig& d) {
        d.ComboBoxNewPermission->setFocus();
        Press(d, Qt::Key_Up);
        EXPECT_EQ(PromptTexts(), QStringList{kParamFailed});
        EXPECT_EQ(d.ComboBoxNewPermission->currentText(), QStringLiteral("数学 第20题 定制"));
    });
    QTest::keyClick(&w, Qt::Key_F2);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(PromptTexts(), QStringList{kParamFailed});
    EXPECT_EQ(ctx.PermissionId, QStringLiteral("SX2001"));
    EXPECT_EQ(ConfigValue(QStringLiteral("PermissionId")), QStringLiteral("SX2001"));
    EXPECT_EQ(w.LabelPermission->text(), QStringLiteral("数学 第20题 定制"));
    EXPECT_EQ(PointRows(w), (QStringList{QStringLiteral("求通项/4"), QStringLiteral("求和/6")}));

    // The next paper is the permission's own, cropped with its own cuts: no new parameters needed.
    server.ClearRequestLog();
    Press(w, Qt::Key_F5);
    ASSERT_TRUE(w.PaperLoaded);
    EXPECT_TRUE(Requests(QStringLiteral("/GetParam")).isEmpty());
    const QStringList fetched = Requests(QStringLiteral("/GetQuestion"));
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_TRUE(fetched[0].contains(QStringLiteral("PermissionId=SX2001&"))) << fetched[0].toStdString();
    EXPECT_EQ(ctx.Cuts.size(), 2);
    EXPECT_GT(w.ViewImageEnVect->ImageHeight(), 0);
}

TEST_F(SettingsCycleTest, NoPaperWithoutTheQuestionParameters) {
    server.SetFault(QStringLiteral("/GetParam"), QStringLiteral("500"));
    TFrmMainWindow& w = OpenOn(QStringLiteral("SX2001"));
    EXPECT_EQ(PromptTexts(), QStringList{kParamFailed}); // told once
    EXPECT_TRUE(w.ScoreEdits.isEmpty());

    // F5 asks for the parameters again and fetches nothing while they fail; F8 and F3 have nothing to do.
    server.ClearRequestLog();
    Press(w, Qt::Key_F5);
    Press(w, Qt::Key_F8);
    Press(w, Qt::Key_F3);
    EXPECT_EQ(PromptTexts(), (QStringList{kParamFailed, kParamFailed, kParamFailed}));
    EXPECT_EQ(Requests(QStringLiteral("/GetParam")).size(), 2);
    EXPECT_TRUE(Requests(QStringLiteral("/GetQuestion")).isEmpty());
    EXPECT_TRUE(Requests(QStringLiteral("/CallBack")).isEmpty());
    EXPECT_TRUE(Requests(QStringLiteral("/SaveSymbol")).isEmpty());
    EXPECT_TRUE(server.Submissions().empty());
    EXPECT_FALSE(w.PaperLoaded);
    EXPECT_FALSE(w.ActSavePaper->isEnabled());

    // Reopening the settings asks too, and tells once more.
    prompt.calls.clear();
    server.ClearRequestLog();
    auto seen = WhenDialogOpens<TFrmViewPaperConfig>([&](TFrmViewPaperConfig& d) {
        EXPECT_EQ(d.Grid->rowCount(), 0); // no scores to offer without the parameters
    });
    QTest::keyClick(&w, Qt::Key_F2);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(PromptTexts(), QStringList{kParamFailed});
    EXPECT_EQ(Requests(QStringLiteral("/GetParam")).size(), 1);
    EXPECT_TRUE(w.ScoreEdits.isEmpty());

    // Once the server answers, F5 brings the parameters, builds the panel and fetches the paper.
    server.ClearFaults();
    prompt.calls.clear();
    server.ClearRequestLog();
    Press(w, Qt::Key_F5);
    EXPECT_TRUE(PromptTexts().isEmpty());
    const QStringList log = server.RequestLog();
    ASSERT_GE(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("GET /GetParam?UserId=marker&PermissionId=SX2001&")));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("GET /GetQuestion?")));
    ASSERT_TRUE(w.PaperLoaded);
    EXPECT_EQ(w.ScoreEdits.size(), 2);
    EXPECT_EQ(w.ComboBoxCallBackNumber->count(), 7);
    EXPECT_GT(w.ViewImageEnVect->ImageHeight(), 0);
}

TEST_F(SettingsCycleTest, FirstStartWithoutParametersTellsOnceAndFetchesNothing) {
    // No "Config.InI": the settings dialog opens at once on the first permission, whose parameters fail.
    server.SetFault(QStringLiteral("/GetParam"), QStringLiteral("500"));
    const auto seen = WhenDialogOpens<TFrmViewPaperConfig>([&](TFrmViewPaperConfig& d) {
        EXPECT_EQ(d.ComboBoxNewPermission->currentIndex(), 0);
        EXPECT_EQ(d.Grid->rowCount(), 0);
    });
    TFrmMainWindow& w = Open();
    ASSERT_TRUE(*seen);
    EXPECT_EQ(PromptTexts(), QStringList{kParamFailed});
    EXPECT_EQ(ctx.PermissionId, QStringLiteral("SX1702"));
    EXPECT_EQ(ConfigValue(QStringLiteral("PermissionId")), QStringLiteral("SX1702"));
    EXPECT_EQ(w.LabelPermission->text(), QStringLiteral("数学 第17题 二评"));

    server.ClearRequestLog();
    Press(w, Qt::Key_F5);
    EXPECT_EQ(PromptTexts(), (QStringList{kParamFailed, kParamFailed}));
    EXPECT_EQ(Requests(QStringLiteral("/GetParam")).size(), 1);
    EXPECT_TRUE(Requests(QStringLiteral("/GetQuestion")).isEmpty());
    EXPECT_FALSE(w.PaperLoaded);

    server.ClearFaults();
    Press(w, Qt::Key_F5);
    ASSERT_TRUE(w.PaperLoaded);
    EXPECT_EQ(w.ScoreEdits.size(), 3);
    EXPECT_EQ(Requests(QStringLiteral("/GetQuestion")).size(), 1);
}
