// The password dialog driven with real keys and clicks against a loopback marking server.
#include "app/UntChangePassword.h"
#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "server/UntPublic.h"
#include "tests/support/LoopbackServer.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using tallyra::test::LoopbackServer;

namespace {

// The four prompt texts are compared whole: one for two entries that differ, one for success, one
// for failure and one for an empty new password.
const QString kMismatch = QStringLiteral("第一次输入的新密码与第二次确认密码不一样，请重新输入!!");
const QString kSuccess = QStringLiteral("密码修改成功!!");
const QString kFailure = QStringLiteral("密码修改失败!!");
const QString kEmpty = QStringLiteral("新密码不能为空,请重新输入!!");

struct ChangePasswordFixture : ::testing::Test {
    LoopbackServer server;
    platform::HttpClient http{platform::HttpTimeouts{2000, 3000, 3000}};
    platform::XmlDocument xml;
    // Members are built in declaration order, so the HTTP client and XML document must come before
    // the context built on them, and the context before the dialog.
    TPublicFuctionObject context{http, xml};
    // Collects the prompts raised while it lives; every test reads them back from prompt.calls.
    platform::ScriptedPrompt prompt;
    TFrmChangePassword dialog{context};

    void SetUp() override {
        // Each test starts as user t01 with password old; every expected request target below is
        // built from these four values.
        context.BaseUrl = server.BaseUrl();
        context.UserId = QStringLiteral("t01");
        context.Password = QStringLiteral("old");
        context.OperMac = QStringLiteral("00155D0A1B2C");
        dialog.show();
    }
    void Change(const QString& first, const QString& second) {
        // Both fields are cleared first so the typed keys do not append to the text left by an
        // earlier change.
        dialog.OneNewPassWord->clear();
        dialog.TwoNewPassWord->clear();
        QTest::keyClicks(dialog.OneNewPassWord, first);
        QTest::keyClicks(dialog.TwoNewPassWord, second);
        // The click runs the whole check, the request and the prompt before returning, so the
        // assertions can follow at once.
        QTest::mouseClick(dialog.BtnSave, Qt::LeftButton);
    }
};

TEST_F(ChangePasswordFixture, OutcomesOfOneChange) {
    const struct {
        const char* what;
        QString first, second;
        LoopbackServer::Answer answer;
        QString message;
        QByteArray target; // empty: no request at all
        QString password;  // held afterwards
    } cases[] = {
        {"different texts", "abc", "abd", LoopbackServer::Text("成功"), kMismatch, {}, "old"},
        {"case matters", "Abc", "abc", LoopbackServer::Text("成功"), kMismatch, {}, "old"},
        {"accepted", "new1", "new1", LoopbackServer::Text(" \r\n成功\r\n "), kSuccess,
         "/ChangePassword?UserId=t01&OldPassword=old&NewPassword=new1&OperMac=00155D0A1B2C", "new1"},
        {"blank inside", "a b", "a b", LoopbackServer::Text("成功"), kSuccess,
         "/ChangePassword?UserId=t01&OldPassword=old&NewPassword=a%20b&OperMac=00155D0A1B2C", "a b"},
        {"both empty", "", "", LoopbackServer::Text("成功"), kEmpty, {}, "old"},
        {"refused", "new1", "new1", LoopbackServer::Text("失败"), kFailure,
         "/ChangePassword?UserId=t01&OldPassword=old&NewPassword=new1&OperMac=00155D0A1B2C", "old"},
        {"empty answer", "new1", "new1", LoopbackServer::Text(""), kFailure,
         "/ChangePassword?UserId=t01&OldPassword=old&NewPassword=new1&OperMac=00155D0A1B2C", "old"},
        {"server error", "new1", "new1", LoopbackServer::Status(500, "成功"), kFailure,
         "/ChangePassword?UserId=t01&OldPassword=old&NewPassword=new1&OperMac=00155D0A1B2C", "old"},
    };
    // Each case resets the password, the recorded targets, the canned answer and the prompts, so
    // no case depends on the one before; only the dialog is reused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        context.Password = QStringLiteral("old");
        server.ClearTargets();
        server.SetAnswer("/ChangePassword", c.answer);
        prompt.calls.clear();

        Change(c.first, c.second);

        // Exactly one prompt per save: a mismatch or empty input is rejected before any request,
        // and each server outcome, including a 500 whose body reads as success, is reported once.
        ASSERT_EQ(prompt.calls.size(), 1);
        EXPECT_EQ(prompt.calls[0].text, c.message);
        EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
        EXPECT_EQ(prompt.calls[0].buttons, platform::PromptButtons::Ok);
        // An empty target means nothing may be sent; otherwise the single target shows the query
        // encoding, such as a blank sent as %20.
        if (c.target.isEmpty())
            EXPECT_EQ(server.RequestCount(), 0);
        else
            EXPECT_EQ(server.Targets(), QList<QByteArray>{c.target});
        // context.Password changes only on an accepted change; a refusal, an empty answer or a
        // server error keeps old. The accepted case shows that blanks and line breaks around the
        // success word are ignored.
        EXPECT_EQ(context.Password, c.password);
        // Whatever the outcome, the dialog stays open with both texts.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.OneNewPassWord->text(), c.first);
        EXPECT_EQ(dialog.TwoNewPassWord->text(), c.second);
    }
}

TEST_F(ChangePasswordFixture, SecondChangeSendsTheFirstNewPasswordAsTheOldOne) {
    server.SetAnswer("/ChangePassword", LoopbackServer::Text("成功"));
    // The & and the blank must be sent as %26 and %20, or the & would split the query; the second
    // change must send this text as OldPassword.
    Change("p&1 x", "p&1 x");
    Change("p2", "p2");
    const QList<QByteArray> expected{
        "/ChangePassword?UserId=t01&OldPassword=old&NewPassword=p%261%20x&OperMac=00155D0A1B2C",
        "/ChangePassword?UserId=t01&OldPassword=p%261%20x&NewPassword=p2&OperMac=00155D0A1B2C"};
    // The second target's OldPassword is the first new password, so a success writes into
    // context.Password before the next request is built.
    EXPECT_EQ(server.Targets(), expected);
    EXPECT_EQ(context.Password, QStringLiteral("p2"));
    ASSERT_EQ(prompt.calls.size(), 2);
    EXPECT_EQ(prompt.calls[1].text, kSuccess);
}

TEST_F(ChangePasswordFixture, ModelessAndReusedAfterClosing) {
    // ChangePasswordOpen follows visibility: it is set while the dialog is shown and cleared by
    // the exit button and by Escape alike.
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码修改"));
    EXPECT_EQ(dialog.size(), QSize(256, 99));
    EXPECT_TRUE(context.ChangePasswordOpen);

    QTest::keyClicks(dialog.OneNewPassWord, "abc");
    // The field echoes one # per typed character, three for abc.
    EXPECT_EQ(dialog.OneNewPassWord->displayText(), QStringLiteral("###"));

    QTest::mouseClick(dialog.BtnExit, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(context.ChangePasswordOpen);

    // Showing the same dialog again sets the flag back, and the text typed before closing is still
    // there afterwards.
    dialog.show();
    EXPECT_TRUE(context.ChangePasswordOpen);
    QTest::keyClick(dialog.TwoNewPassWord, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(context.ChangePasswordOpen);
    EXPECT_EQ(dialog.OneNewPassWord->text(), QStringLiteral("abc"));
}

} // namespace
