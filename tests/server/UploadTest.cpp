/*
 * Runs the upload calls of the server context (SaveSymbol, SavePersonConfig, ResetBufferByUser,
 * ChangePassword) against the loopback server. Each test checks the exact bytes of the request
 * target and how each answer turns into success, failure, a message box or an exception. A
 * ScriptedPrompt records the messages shown while it lives, so each test can count them.
 */
#include "ServerFixture.h"

#include "platform/core/Prompt.h"

using tallyra::test::LoopbackServer;

TEST_F(ServerContextTest, SaveSymbolUrls) {
    ctx.PermissionId = "Q7X1";
    ctx.StudentId = "K3A7Q9";
    server.SetAnswer("/SaveSymbol", LoopbackServer::Text(QStringLiteral("whatever")));
    // Parameters go out in a fixed order. Submarks arrive already percent-encoded and pass through
    // unchanged. In Tag, '#', space, '&', '+' and '%' are encoded while ';' and '!' stay.
    // Description is encoded from its GBK bytes, so 其他 becomes %C6%E4%CB%FB. Mark is written by
    // DecimalText, so 10 goes out as "10".
    const struct {
        QString submarks, tag;
        double mark;
        QString exceptional, description;
        QByteArray target;
    } cases[] = {
        {"1%3A3%7C2%3A2.5%7C", "0;412;230;3!0;415;610;2.5!", 5.5, "0", "",
         "/SaveSymbol?UserId=u1&PermissionId=Q7X1&StudentId=K3A7Q9&Mark=5.5&Submarks=1%3A3%7C2%3A2.5%7C"
         "&Tag=0;412;230;3!0;415;610;2.5!&IsExceptional=0&Description=&OperMac=00155D0A1B2C"},
        {"1%3A10%7C", QStringLiteral("2;1;2;A#1 & b+c%!"), 10, "1", QStringLiteral("其他 情况"),
         "/SaveSymbol?UserId=u1&PermissionId=Q7X1&StudentId=K3A7Q9&Mark=10&Submarks=1%3A10%7C"
         "&Tag=2;1;2;A%231%20%26%20b%2Bc%25!&IsExceptional=1&Description=%C6%E4%CB%FB%20%C7%E9%BF%F6"
         "&OperMac=00155D0A1B2C"},
        {"", "", 7.5, "0", QStringLiteral("典型考卷"),
         "/SaveSymbol?UserId=u1&PermissionId=Q7X1&StudentId=K3A7Q9&Mark=7.5&Submarks=&Tag=&IsExceptional=0"
         "&Description=%B5%E4%D0%CD%BF%BC%BE%ED&OperMac=00155D0A1B2C"},
    };
    platform::ScriptedPrompt prompt;
    for (const auto& c : cases) {
        // A 200 answer whose words are anything but the refusal counts as saved and shows no
        // message.
        EXPECT_TRUE(ctx.SaveSymbol(c.submarks, c.tag, c.mark, c.exceptional, c.description));
        EXPECT_EQ(lastTarget(), c.target);
    }
    EXPECT_TRUE(prompt.calls.isEmpty());
    // Saving leaves the current student as it was.
    EXPECT_EQ(ctx.StudentId, QStringLiteral("K3A7Q9"));
}

// What the answer says is not read, so its status tells: a redirect stored nothing either; an answer
// without a word (an empty 200 or a 204) confirms nothing, and the server's "失败" is a refusal.
TEST_F(ServerContextTest, SaveSymbolFailureShowsOneMessage) {
    // A 150 ms read time-out makes the Delayed(2000) answer fail quickly. Only the per-case
    // context uses this client, so ctx keeps its 2000 ms one.
    platform::HttpClient slow(platform::HttpTimeouts{1000, 150, 150});
    for (const LoopbackServer::Answer& bad :
         {LoopbackServer::Status(301, "moved"), LoopbackServer::Status(302, "found"),
          LoopbackServer::Status(404), LoopbackServer::Status(500), LoopbackServer::Delayed(2000),
          LoopbackServer::Status(204), LoopbackServer::Text(QStringLiteral(" \r\n")),
          LoopbackServer::Text(QStringLiteral(" 失败\r\n"))}) {
        server.SetAnswer("/SaveSymbol", bad);
        platform::ScriptedPrompt prompt;
        // Each case gets a fresh context and prompt recorder, so exactly one message is counted
        // per failure.
        TPublicFuctionObject c(slow, xml);
        c.BaseUrl = ctx.BaseUrl;
        EXPECT_FALSE(c.SaveSymbol("", "", 1, "0", ""));
        // ASSERT rather than EXPECT, so that calls[0] is never read from an empty list.
        ASSERT_EQ(prompt.calls.size(), 1);
        EXPECT_EQ(prompt.calls[0].text, QStringLiteral("交卷出错"));
        EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
        EXPECT_EQ(prompt.calls[0].buttons, platform::PromptButtons::Ok);
    }
    // After the failures, a plain "成功" saves silently again through the fixture's own context.
    server.SetAnswer("/SaveSymbol", LoopbackServer::Text(QStringLiteral("成功")));
    platform::ScriptedPrompt prompt;
    EXPECT_TRUE(ctx.SaveSymbol("", "", 1, "0", ""));
    EXPECT_TRUE(prompt.calls.isEmpty());
}

// Only the permission whose id equals PermissionId (index 1 here) is updated. Its BufferSize comes
// from the answer (20, not the 15 sent) and its MarkConfig from the call. In the target, the space
// in MarkConfig becomes %20 while '|' stays.
TEST_F(ServerContextTest, SavePersonConfig) {
    ctx.PermissionId = "Q7X1";
    ctx.Permissions = {{"Q0", "", "|1|", 3}, {"Q7X1", "", "|2|", 15}};
    answerXml("/SavePersonConfig", "<A><BufferSize>20</BufferSize></A>");
    EXPECT_TRUE(ctx.SavePersonConfig("|0|0.5|3 5|", 15));
    EXPECT_EQ(lastTarget(),
              QByteArray("/SavePersonConfig?UserId=u1&PermissionId=Q7X1&MarkConfig=|0|0.5|3%205|"
                         "&BufferSize=15&OperMac=00155D0A1B2C"));
    EXPECT_EQ(ctx.Permissions[1].BufferSize, 20); // the server's value
    EXPECT_EQ(ctx.Permissions[1].MarkConfig, QStringLiteral("|0|0.5|3 5|"));
    EXPECT_EQ(ctx.Permissions[0].MarkConfig, QStringLiteral("|1|"));

    // Answers that change nothing: a failed save, told to the caller, and no message here.
    platform::ScriptedPrompt prompt;
    // Each of these is refused without throwing and without a message: plain text, blanks, XML
    // bytes without the GB2312 declaration, "2 0" (an inner blank fails integer parsing), an empty
    // element, and an unclosed element.
    const LoopbackServer::Answer ignored[] = {LoopbackServer::Text(QStringLiteral("成功")),
                                              {" \r\n"},
                                              {"<A><BufferSize>20</BufferSize></A>"},
                                              LoopbackServer::Xml("<A><BufferSize>2 0</BufferSize></A>"),
                                              LoopbackServer::Xml("<A><BufferSize/></A>"),
                                              {LoopbackServer::GbkXml("<A><BufferSize>8</A>")}};
    for (const auto& answer : ignored) {
        server.SetAnswer("/SavePersonConfig", answer);
        // saved starts true, so the EXPECT_FALSE below proves that the call really assigned false.
        bool saved = true;
        EXPECT_NO_THROW(saved = ctx.SavePersonConfig("|9|", 8));
        EXPECT_FALSE(saved);
        EXPECT_EQ(ctx.Permissions[1].BufferSize, 20);
        EXPECT_EQ(ctx.Permissions[1].MarkConfig, QStringLiteral("|0|0.5|3 5|"));
    }
    answerXml("/SavePersonConfig", "<A><BufferSize>8</BufferSize></A>");
    // A valid answer for a permission id that matches no entry still reports false and changes
    // nothing.
    ctx.PermissionId = "none of them";
    EXPECT_FALSE(ctx.SavePersonConfig("|9|", 8));
    EXPECT_EQ(ctx.Permissions[1].BufferSize, 20);
    EXPECT_TRUE(prompt.calls.isEmpty());

    // A failed request reaches the caller.
    server.SetAnswer("/SavePersonConfig", LoopbackServer::Status(500));
    // Unlike SaveSymbol and ResetBufferByUser, a server error here comes out as
    // platform::HttpError rather than as false.
    EXPECT_THROW(ctx.SavePersonConfig("|9|", 8), platform::HttpError);
}

TEST_F(ServerContextTest, ResetBufferByUser) {
    // Blanks and a line break around 成功 are tolerated. In the target, the space in UserId becomes
    // %20 and the '&' becomes %26.
    answerText("/ResetBufferByUser", QStringLiteral(" 成功\r\n"));
    ctx.UserId = "u 1&";
    EXPECT_TRUE(ctx.ResetBufferByUser());
    EXPECT_EQ(lastTarget(), QByteArray("/ResetBufferByUser?UserId=u%201%26&OperMac=00155D0A1B2C"));
    answerText("/ResetBufferByUser", QStringLiteral("失败"));
    EXPECT_FALSE(ctx.ResetBufferByUser());
    server.SetAnswer("/ResetBufferByUser", LoopbackServer::Status(500));
    // A 500 answer turns into false, not into an exception.
    EXPECT_FALSE(ctx.ResetBufferByUser());

    // A UserId made only of blanks sends no request at all and reports true, so the count must
    // stay the same.
    const int before = server.RequestCount();
    ctx.UserId = " \t";
    EXPECT_TRUE(ctx.ResetBufferByUser()); // nobody logged in: nothing to send
    EXPECT_EQ(server.RequestCount(), before);
}

TEST_F(ServerContextTest, ChangePassword) {
    ctx.Password = "old&1";
    // Line breaks and blanks around the word still count as success. Both passwords are
    // percent-encoded, for example '&' becomes %26 and '#' becomes %23.
    answerText("/ChangePassword", QStringLiteral("\r\n 成功 \r\n"));
    ASSERT_TRUE(ctx.ChangePassword("new 1#"));
    EXPECT_EQ(
        lastTarget(),
        QByteArray(
            "/ChangePassword?UserId=u1&OldPassword=old%261&NewPassword=new%201%23&OperMac=00155D0A1B2C"));
    // The stored password changes only after a successful answer, which is why the next call sends
    // "new 1#" as the old one.
    EXPECT_EQ(ctx.Password, QStringLiteral("new 1#"));

    // A second change sends the new password as the old one.
    ASSERT_TRUE(ctx.ChangePassword("third"));
    EXPECT_EQ(lastTarget(),
              QByteArray(
                  "/ChangePassword?UserId=u1&OldPassword=new%201%23&NewPassword=third&OperMac=00155D0A1B2C"));

    // An empty 200 body, the refusal and a server error all return false and leave the stored
    // password at "third".
    for (const LoopbackServer::Answer& bad :
         {LoopbackServer::Answer{""}, LoopbackServer::Text(QStringLiteral("失败")),
          LoopbackServer::Status(500)}) {
        server.SetAnswer("/ChangePassword", bad);
        EXPECT_FALSE(ctx.ChangePassword("fourth"));
        EXPECT_EQ(ctx.Password, QStringLiteral("third"));
    }
}
