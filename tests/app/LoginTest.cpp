// The login dialog driven with real keys and clicks against a loopback marking server.
#include "app/UntLogin.h"
#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "server/UntPublic.h"
#include "tests/support/LoopbackServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using tallyra::test::LoopbackServer;

namespace {

// A successful login answer: the account name, an empty Descrip, Login T and two permissions, the
// second with an empty MarkConfig.
const QString kTwoPermissions =
    QStringLiteral("<Answer Name=\"张老师\" Descrip=\"\" Login=\"T\">"
                   "<P><PermissionId>0101</PermissionId><PermissionName>第1题</PermissionName>"
                   "<MarkConfig>|0|1|2|</MarkConfig><BufferSize>10</BufferSize></P>"
                   "<P><PermissionId>0102</PermissionId><PermissionName>第2题</PermissionName>"
                   "<MarkConfig></MarkConfig><BufferSize>5</BufferSize></P></Answer>");

struct LoginFixture : ::testing::Test {
    LoopbackServer server;
    platform::HttpClient http{platform::HttpTimeouts{2000, 3000, 3000}};
    platform::XmlDocument xml;
    TPublicFuctionObject context{http, xml};
    platform::ScriptedPrompt prompt;
    // Declared after the context it is built on, since members are constructed in order.
    TFrmLogin dialog{context};

    void SetUp() override { dialog.show(); }
    void Type(const QString& address, const QString& user, const QString& password) {
        // Keys go into the address, user and password fields in that order; the fields are not
        // cleared here, so callers clear them when a field is reused.
        QTest::keyClicks(dialog.ServerIP, address);
        QTest::keyClicks(dialog.edtUserName, user);
        QTest::keyClicks(dialog.edtPassWord, password);
    }
};

TEST_F(LoginFixture, EnterLogsIntoTheMarkingSystem) {
    server.SetAnswer("/ValidateUser", LoopbackServer::Xml(kTwoPermissions));
    Type(server.Address(), QStringLiteral("t01"), QStringLiteral("p w"));
    // Return in the password field logs in just as the default login button does.
    QTest::keyClick(dialog.edtPassWord, Qt::Key_Return);

    ASSERT_EQ(server.RequestCount(), 1);
    // The blank in the password is sent as %20. The MAC between the two parts is not fixed by the
    // test, so only the start and the end are checked.
    EXPECT_TRUE(server.LastTarget().startsWith("/ValidateUser?UserId=t01&Password=p%20w&OperMac="));
    EXPECT_TRUE(server.LastTarget().endsWith("&Type=P&Version=7,0,43,0"));
    // With the first system, type P, the base URL comes from the typed address while ServerAddress
    // stays empty.
    EXPECT_TRUE(context.LoggedIn);
    EXPECT_EQ(context.SystemType, QStringLiteral("P"));
    EXPECT_EQ(context.BaseUrl, server.BaseUrl());
    EXPECT_TRUE(context.ServerAddress.isEmpty());
    EXPECT_EQ(context.Permissions.size(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(LoginFixture, CommentarySystemStoresTypeAndAddress) {
    server.SetAnswer("/ValidateUser", LoopbackServer::Xml(kTwoPermissions));
    Type(server.Address(), QStringLiteral("r01"), QStringLiteral("x"));
    // Index 1 selects the second system, sent as Type=D, which also keeps the typed address in
    // ServerAddress.
    dialog.ComboBoxSystem->setCurrentIndex(1);
    QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);

    EXPECT_TRUE(server.LastTarget().endsWith("&Type=D&Version=7,0,43,0"));
    EXPECT_EQ(context.SystemType, QStringLiteral("D"));
    EXPECT_EQ(context.ServerAddress, server.Address());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LoginFixture, RefusalShowsDescripTwice) {
    // Descrip is padded with blanks; the prompt must show it trimmed.
    server.SetAnswer("/ValidateUser", LoopbackServer::Xml(QStringLiteral(
                                          "<A Name=\"\" Descrip=\" 密码错误 \" Login=\"F\"/>")));
    Type(server.Address(), QStringLiteral("t01"), QStringLiteral("bad"));
    QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);
    // A second click repeats both the request and the prompt, so after a refusal the dialog stays
    // ready for another try with the password still typed.
    QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);

    ASSERT_EQ(prompt.calls.size(), 2);
    for (const auto& call : prompt.calls) {
        EXPECT_EQ(call.text, QStringLiteral("密码错误"));
        EXPECT_EQ(call.title, QStringLiteral("提示信息"));
    }
    EXPECT_FALSE(context.LoggedIn);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.edtPassWord->text(), QStringLiteral("bad"));
}

// A login whose answer never arrived (or could not be read) names the address tried, also after an
// earlier attempt left a message of the server's behind.
TEST_F(LoginFixture, FailureBeforeTheAnswerNamesTheAddress) {
    const QString refused = QStringLiteral("<A Name=\"\" Descrip=\"密码错误\" Login=\"F\"/>");
    // The fixture's text time-out is 3000 ms, so the 3500 ms delay fails that case for want of an
    // answer even though a refusal would follow.
    const struct {
        const char* what;
        bool listening;
        LoopbackServer::Answer answer;
        const char* message;
    } cases[] = {
        {"nothing listens", false, {}, "无法连接服务器 %1,请检查服务器IP和网络后再试"},
        {"server error", true, LoopbackServer::Status(500), "无法连接服务器 %1,请检查服务器IP和网络后再试"},
        {"time-out", true, LoopbackServer::Delayed(3500, LoopbackServer::GbkXml(refused)),
         "无法连接服务器 %1,请检查服务器IP和网络后再试"},
        {"not an answer", true, LoopbackServer::Text("<html>"), "服务器 %1 的应答无法识别,请检查服务器IP"},
        {"empty answer", true, LoopbackServer::Text(""), "服务器 %1 的应答无法识别,请检查服务器IP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Port 9 of the loopback address has nothing listening.
        const QString address = c.listening ? server.Address() : QStringLiteral("127.0.0.1:9");
        // The first answer refuses and leaves a server message behind; the second is the failure
        // under test. In the nothing-listens case the second answer is never fetched.
        server.SetAnswers("/ValidateUser", {LoopbackServer::Xml(refused), c.answer});
        dialog.ServerIP->clear();
        dialog.edtUserName->clear();
        dialog.edtPassWord->clear();
        // The first attempt always goes to the live server to get the refusal; only then is the
        // address switched for the attempt under test.
        Type(server.Address(), QStringLiteral("t01"), QStringLiteral("bad"));
        QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);
        dialog.ServerIP->clear();
        QTest::keyClicks(dialog.ServerIP, address);
        prompt.calls.clear();

        QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);

        ASSERT_EQ(prompt.calls.size(), 1);
        // The message names the address of this attempt, not the earlier one, and the earlier
        // Descrip is not shown again.
        EXPECT_EQ(prompt.calls[0].text, QString::fromUtf8(c.message).arg(address));
        EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
        EXPECT_FALSE(context.LoggedIn);
        EXPECT_TRUE(dialog.isVisible());
        // BaseUrl is set from the typed address before the request, so it holds the new address
        // even when the login fails.
        EXPECT_EQ(context.BaseUrl, QStringLiteral("http://") + address);
    }
}

TEST_F(LoginFixture, CancelEndsWithoutLogin) {
    // Cancel rejects and hides the dialog without sending any request.
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_FALSE(context.LoggedIn);
}

TEST_F(LoginFixture, LayoutLimitsAndEcho) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请登录"));
    EXPECT_EQ(dialog.size(), QSize(400, 248));
    EXPECT_EQ(dialog.ServerIP->maxLength(), 20);
    EXPECT_EQ(dialog.edtUserName->maxLength(), 20);
    EXPECT_EQ(dialog.edtPassWord->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.ComboBoxSystem->currentText(), QStringLiteral("评卷系统"));
    // The & in each caption marks the mnemonic letter, so Alt+L and Alt+C work as shortcuts.
    EXPECT_EQ(dialog.btnLogin->text(), QStringLiteral("&L.登录"));
    EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("&C.退出"));
    EXPECT_TRUE(dialog.btnLogin->isDefault());
}

} // namespace
