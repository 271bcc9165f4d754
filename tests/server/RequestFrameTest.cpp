/*
 * Tests the request frame shared by the server calls of TPublicFuctionObject: the static helpers
 * that build URLs and clean answer text, and what the constructor sets. It also tests how an XML
 * answer is fetched, parsed and rejected, and how a plain-text success answer is recognised.
 * Answers come from the fixture's loopback server, with GBK text, HTTP statuses or delays set per
 * case.
 */
#include "ServerFixture.h"

#include "platform/core/AdapterAddress.h"
#include "platform/core/Gbk.h"

using tallyra::test::LoopbackServer;

TEST(RequestFrame, TextTransforms) {
    // Every blank becomes "%20", one per blank even in a run, and nothing else changes.
    EXPECT_EQ(TPublicFuctionObject::EncodeSpaces("http://h /a?b=c d  e"),
              QString("http://h%20/a?b=c%20d%20%20e"));
    // Only CR LF pairs are removed: in "\r\r\n" the first CR stays, and a lone LF or CR stays. It
    // works the same on QString and QByteArray.
    EXPECT_EQ(TPublicFuctionObject::StripLineBreaks(QString("a\r\nb\nc\rd\r\r\n")), QString("ab\nc\rd\r"));
    EXPECT_EQ(TPublicFuctionObject::StripLineBreaks(QByteArray("x\r\n\r\ny\n\r")), QByteArray("xy\n\r"));
    // Values cannot cut or add parameters; everything else is left for the rest of the frame.
    const struct {
        QString value, encoded;
    } values[] = {{"a&b", "a%26b"},
                  {"A#1", "A%231"},
                  {"1+1", "1%2B1"},
                  {"100%", "100%25"},
                  {"%26", "%2526"},
                  {"a\tb\nc\x7F", "a%09b%0Ac%7F"},
                  {"x y|z=1?;!$", "x y|z=1?;!$"},
                  {QStringLiteral("其他"), QStringLiteral("其他")}};
    // "&", "#", "+" and "%" are encoded, including the "%" of an already encoded value, so "%26"
    // becomes "%2526". Control characters and DEL are encoded too. Blank, "|", "=", "?", ";", "!",
    // "$" and non-ASCII text pass unchanged.
    for (const auto& v : values)
        EXPECT_EQ(TPublicFuctionObject::EncodeValue(v.value), v.encoded);
}

TEST(RequestFrame, ConstructionReadsTheAdapterAddress) {
    platform::HttpClient http;
    platform::XmlDocument xml;
    TPublicFuctionObject ctx(http, xml);
    // The constructor takes OperMac from the first adapter address. PanelLeft starts true, and the
    // context starts logged out with no permissions.
    EXPECT_EQ(ctx.OperMac, platform::FirstAdapterAddress());
    EXPECT_TRUE(ctx.PanelLeft);
    EXPECT_FALSE(ctx.LoggedIn);
    EXPECT_TRUE(ctx.Permissions.isEmpty());
    // The context refers to the client and the document it was given rather than to its own.
    EXPECT_EQ(&ctx.Http(), &http);
    EXPECT_EQ(&ctx.Xml(), &xml);
}

// Every XML request reads its answer the same way; GetQuestion stands for them here.
TEST_F(ServerContextTest, AnswersThatFailAnXmlRequest) {
    // documentKept tells apart failures that happen before parsing (status, empty or blank body,
    // time-out), which leave the old answer in the document, from those that reach the parser,
    // after which the old answer is gone.
    const struct {
        const char* what;
        LoopbackServer::Answer answer;
        bool documentKept; // the previous answer is still in the document
    } cases[] = {
        {"answer element without declaration", {"<Q><StudentId>N</StudentId></Q>"}, false},
        {"empty body", {""}, true},
        {"blanks and line breaks only", {" \r\n\t\r\n "}, true},
        {"HTTP 500", LoopbackServer::Status(500, LoopbackServer::GbkXml("<Q><StudentId>N</StudentId></Q>")),
         true},
        {"HTTP 301", LoopbackServer::Status(301, LoopbackServer::GbkXml("<Q><StudentId>N</StudentId></Q>")),
         true},
        {"HTTP 302", LoopbackServer::Status(302, LoopbackServer::GbkXml("<Q><StudentId>N</StudentId></Q>")),
         true},
        {"HTTP 404", LoopbackServer::Status(404, LoopbackServer::GbkXml("<Q><StudentId>N</StudentId></Q>")),
         true},
        {"malformed XML", {LoopbackServer::GbkXml("<Q><StudentId>N</Q>")}, false},
        {"value holding elements", {LoopbackServer::GbkXml("<Q><StudentId><a/></StudentId></Q>")}, false},
        {"hang past the time-out", LoopbackServer::Delayed(3000, LoopbackServer::GbkXml("<Q/>")), true},
    };
    // The delayed case holds its answer for 3000 ms, longer than these time-outs allow.
    http.SetTimeouts(platform::HttpTimeouts{1000, 200, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answerXml("/GetQuestion", "<Q><StudentId>OLD</StudentId></Q>");
        ASSERT_TRUE(ctx.GetQuestion());
        server.SetAnswer("/GetQuestion", c.answer);
        EXPECT_FALSE(ctx.GetQuestion());
        EXPECT_EQ(ctx.StudentId, QStringLiteral("OLD"));
        if (c.documentKept) {
            // The old answer element is still at top level 1 of the shared document.
            ASSERT_EQ(xml.TopLevelCount(), 2);
            EXPECT_EQ(xml.TopLevel(1).ChildValue("StudentId"), QStringLiteral("OLD"));
        }
    }
}

TEST_F(ServerContextTest, LineBreaksInAnswersAndGbkText) {
    answerXml("/GetQuestion",
              QStringLiteral(
                  "\r\n<Q>\r\n<StudentId> 学号1 </StudentId><AllTurnInfo>a\r\nb\nc</AllTurnInfo></Q>\r\n"));
    ASSERT_TRUE(ctx.GetQuestion());
    EXPECT_EQ(ctx.StudentId, QStringLiteral("学号1"));
    EXPECT_EQ(ctx.AllTurnInfo, QStringLiteral("ab\nc")); // CR LF pairs go, a lone LF stays
}

TEST_F(ServerContextTest, LoadAnswerGivesTheAnswerElement) {
    answerXml("/QuerySubject", QStringLiteral("<Root><R><Subject>01:语文</Subject></R></Root>"));
    platform::XmlNode root;
    // LoadAnswer reports a failed request as false. ReadAnswer throws instead: HttpError for a
    // failed status, and std::runtime_error for a blank body.
    ASSERT_TRUE(ctx.LoadAnswer(ctx.BaseUrl + "/QuerySubject?UserId=u1", &root));
    EXPECT_EQ(root.Child(0).ChildValue("Subject"), QStringLiteral("01:语文"));
    server.SetAnswer("/QuerySubject", LoopbackServer::Status(500));
    EXPECT_FALSE(ctx.LoadAnswer(ctx.BaseUrl + "/QuerySubject?UserId=u1", &root));
    EXPECT_THROW(ctx.ReadAnswer(ctx.BaseUrl + "/QuerySubject"), platform::HttpError);
    server.SetAnswer("/QuerySubject", {"  "});
    EXPECT_THROW(ctx.ReadAnswer(ctx.BaseUrl + "/QuerySubject"), std::runtime_error);
}

// ReadSuccessAnswer is true only when the body, read as GBK and trimmed of blanks and line breaks,
// is exactly 成功. Any of the redirect or error statuses makes it false, even with that body.
TEST_F(ServerContextTest, PlainSuccessAnswers) {
    const struct {
        LoopbackServer::Answer answer;
        bool success;
    } cases[] = {
        {LoopbackServer::Text(QStringLiteral("成功")), true},
        {LoopbackServer::Text(QStringLiteral(" \r\n成功\r\n\t")), true},
        {LoopbackServer::Text(QStringLiteral("成功!")), false},
        {LoopbackServer::Text(QStringLiteral("失败")), false},
        {{QStringLiteral("成功").toUtf8()}, false}, // must be the GBK bytes
        {{""}, false},
        {LoopbackServer::Status(301, platform::ToGbk(QStringLiteral("成功"))), false},
        {LoopbackServer::Status(302, platform::ToGbk(QStringLiteral("成功"))), false},
        {LoopbackServer::Status(404, platform::ToGbk(QStringLiteral("成功"))), false},
        {LoopbackServer::Status(500, platform::ToGbk(QStringLiteral("成功"))), false},
    };
    for (const auto& c : cases) {
        server.SetAnswer("/ResetBufferByUser", c.answer);
        EXPECT_EQ(ctx.ReadSuccessAnswer(ctx.BaseUrl + "/ResetBufferByUser"), c.success)
            << c.answer.body.toHex().toStdString();
    }
    // An unreachable port gives false rather than an exception.
    EXPECT_FALSE(ctx.ReadSuccessAnswer("http://127.0.0.1:1/ResetBufferByUser"));
}
