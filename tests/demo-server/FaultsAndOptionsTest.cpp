// Injected faults, the request log and the store file.
#include "DemoServerFixture.h"

#include "platform/core/Prompt.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegDecodeArea.h"

#include <QFile>
#include <QTemporaryDir>

TEST_F(DemoServerTest, FaultsMakeRequestsFailAsAsked) {
    ASSERT_TRUE(Open("SX1702"));
    // The text time-out drops to 300 ms so that the delay:700 fault exceeds it; the connect
    // time-out stays at 2000.
    http.SetTimeouts({2000, 300, 300});
    // Failing kinds leave StudentId at its earlier value. The error and empty-id kinds still count
    // as a readable answer, writing error or an empty id.
    const struct {
        const char* kind;
        bool ok;
        QString studentId;
    } cases[] = {
        {"500", false, "before"},        {"empty", false, "before"},      {"malformed", false, "before"},
        {"delay:700", false, "before"},  {"error", true, "error"},        {"empty-id", true, ""},
        {"status:302", false, "before"}, {"status:404", false, "before"},
    };
    for (const auto& c : cases) {
        ctx.StudentId = "before";
        // A count of 1 makes the fault spend itself on the next /GetQuestion only.
        ASSERT_TRUE(server.SetFault("/GetQuestion", c.kind, 1));
        EXPECT_EQ(ctx.GetQuestion(), c.ok) << c.kind;
        EXPECT_EQ(ctx.StudentId, c.studentId) << c.kind;
    }
    http.SetTimeouts({2000, 5000, 10000});
    ASSERT_TRUE(ctx.GetQuestion()); // each fault was for one request only
    // The paper handed out once the faults are spent is a student of the data set.
    EXPECT_NE(data().FindStudent(ctx.StudentId), nullptr);
    // An unknown kind, a status of 99 or a status with no number is refused.
    EXPECT_FALSE(server.SetFault("/GetQuestion", "sometimes"));
    EXPECT_FALSE(server.SetFault("/GetQuestion", "status:99"));
    EXPECT_FALSE(server.SetFault("/GetQuestion", "status:"));

    // Set and cleared over HTTP, as a test in another process does.
    platform::ScriptedPrompt prompt;
    // The /__fault control path takes the target path, the kind and the count as query parameters.
    http.Get(ctx.BaseUrl + "/__fault?path=/SaveSymbol&kind=500&times=1");
    // A failed SaveSymbol shows one prompt as well as returning false.
    EXPECT_FALSE(ctx.SaveSymbol("1%3A3%7C", "0;100;60;3!", 3, "0", ""));
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].text, QStringLiteral("交卷出错"));
    EXPECT_TRUE(server.Submissions().empty()); // a failed upload stores nothing
    http.Get(ctx.BaseUrl + "/__fault?path=/SaveSymbol&kind=status:302&times=1");
    EXPECT_FALSE(ctx.SaveSymbol("1%3A3%7C", "0;100;60;3!", 3, "0", ""));
    EXPECT_TRUE(server.Submissions().empty()); // a redirect is no storage either
    // With both one-time faults spent, the same upload is stored.
    EXPECT_TRUE(ctx.SaveSymbol("1%3A3%7C", "0;100;60;3!", 3, "0", ""));
    EXPECT_EQ(server.Submissions().size(), 1u);

    // Without a count the fault stays until kind=none clears it, so both calls fail.
    http.Get(ctx.BaseUrl + "/__fault?path=/ResetBufferByUser&kind=malformed");
    EXPECT_FALSE(ctx.ResetBufferByUser());
    EXPECT_FALSE(ctx.ResetBufferByUser());
    http.Get(ctx.BaseUrl + "/__fault?path=/ResetBufferByUser&kind=none");
    EXPECT_TRUE(ctx.ResetBufferByUser());
    // An unknown kind sent over HTTP is refused with an answer the client raises as HttpError.
    EXPECT_THROW(http.Get(ctx.BaseUrl + "/__fault?path=/GetQuestion&kind=sometimes"), platform::HttpError);

    // Image requests are faulted the same way, and clear=all drops every fault at once.
    http.Get(ctx.BaseUrl + "/__fault?path=/GetImageFile&kind=500");
    EXPECT_THROW(http.GetImage(ctx.PageImageUrl(1)), platform::HttpError);
    http.Get(ctx.BaseUrl + "/__fault?clear=all");
    EXPECT_FALSE(http.GetImage(ctx.PageImageUrl(1)).isEmpty());
}

TEST(DemoServerOptions, LogKeepsRequestLinesAsReceivedAndFaultsComeFromOptions) {
    QTemporaryDir dir;
    demo::DemoOptions options;
    // Requests are written to this file as well as kept in memory.
    options.logFile = dir.filePath("requests.log");
    // Options give faults as path=kind. The error kind makes the password change fail, yet the
    // request is still logged.
    options.faults = {"/ChangePassword=error"};
    demo::DemoServer server(options);
    ASSERT_TRUE(server.Start());
    QByteArray overHttp;
    {
        DemoClient client;
        client.Connect(server);
        // The default marker account logs in, so the later ChangePassword sends OldPassword 1234.
        ASSERT_TRUE(client.Login());
        EXPECT_FALSE(client.ctx.ChangePassword("5678"));
        // The log read through /__log must match the in-memory log and the file.
        overHttp = client.http.Get(client.ctx.BaseUrl + "/__log");
    }
    const QStringList expected = {
        "GET /ValidateUser?UserId=marker&Password=1234&OperMac=00155D0A1B2C&Type=P&Version=7,0,43,0 HTTP/1.1",
        "GET /ChangePassword?UserId=marker&OldPassword=1234&NewPassword=5678&OperMac=00155D0A1B2C HTTP/1.1",
    };
    EXPECT_EQ(server.RequestLog(), expected); // control requests are not logged
    // Each logged line ends in a newline, the last one too.
    EXPECT_EQ(QString::fromLatin1(overHttp), expected.join('\n') + '\n');
    QFile file(options.logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(file.readAll()), expected.join('\n') + '\n');

    demo::DemoOptions bad;
    bad.faults = {"/GetQuestion=sometimes"};
    // An unknown fault kind in the options makes Start fail.
    EXPECT_FALSE(demo::DemoServer(bad).Start());
}

TEST(DemoServerOptions, StoreFileKeepsSubmissionsAcrossRuns) {
    QTemporaryDir dir;
    demo::DemoOptions options;
    options.storeFile = dir.filePath("submissions.txt");
    // The tag holds a tab, a literal backslash and n, and non-ASCII text, all of which must come
    // back unchanged after a restart.
    const QString tag = QStringLiteral("0;10;10;5!2;40;40;对\t了\\n!");
    QString first;
    {
        demo::DemoServer server(options);
        ASSERT_TRUE(server.Start());
        DemoClient client;
        client.Connect(server);
        ASSERT_TRUE(client.Open("SX0301"));
        ASSERT_TRUE(client.ctx.GetQuestion());
        first = client.ctx.StudentId;
        platform::ScriptedPrompt prompt;
        ASSERT_TRUE(client.ctx.SaveSymbol("1%3A5%7C", tag, 5, "0", ""));
    }
    // A new server on the same store file loads the earlier submission.
    demo::DemoServer again(options);
    ASSERT_TRUE(again.Start());
    ASSERT_EQ(again.Submissions().size(), 1u);
    EXPECT_EQ(again.Submissions()[0].tag, tag);
    DemoClient client;
    client.Connect(again);
    ASSERT_TRUE(client.Open("SX0301"));
    ASSERT_TRUE(client.ctx.GetQuestion());
    // GetQuestion skips the paper marked in the earlier run, while CallBack(1) still returns it
    // with its tag.
    EXPECT_NE(client.ctx.StudentId, first); // already marked
    ASSERT_TRUE(client.ctx.CallBack(1));
    EXPECT_EQ(client.ctx.StudentId, first);
    EXPECT_EQ(client.ctx.Tag, tag);
}

// The faults of the answer's form and of the connection, as the client's reader meets them.
TEST_F(DemoServerTest, AnswersWithoutDeclarationInAnotherEncodingOrDroppedFailTheRequest) {
    ASSERT_TRUE(Open("SX1702"));
    ASSERT_TRUE(ctx.GetQuestion());
    const QString url = ctx.BaseUrl + "/GetInfoParam?StudentId=" + ctx.StudentId;
    const QByteArray normal = http.Get(url);
    // The normal answer starts with a GB2312 declaration; end is the offset just past that
    // declaration's ?>.
    ASSERT_TRUE(normal.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
    const qsizetype end = normal.indexOf("?>") + 2;

    ASSERT_TRUE(server.SetFault("/GetInfoParam", "nodecl", 1));
    // nodecl sends the same bytes with the declaration cut off.
    EXPECT_EQ(http.Get(url), normal.mid(end));
    ASSERT_TRUE(server.SetFault("/GetInfoParam", "wrong-encoding", 1));
    // wrong-encoding keeps the body bytes as they are but declares UTF-8.
    EXPECT_EQ(http.Get(url), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + normal.mid(end));
    // The paper request read as its reader reads it: no answer element, or bytes that are no UTF-8.
    for (const char* kind : {"nodecl", "wrong-encoding"}) {
        ctx.StudentId = "before";
        ASSERT_TRUE(server.SetFault("/GetQuestion", kind, 1));
        // GetQuestion rejects both forms and keeps the StudentId it already had.
        EXPECT_FALSE(ctx.GetQuestion()) << kind;
        EXPECT_EQ(ctx.StudentId, "before") << kind;
    }
    // A plain text answer in UTF-8 is not the word the client waits for.
    ASSERT_TRUE(server.SetFault("/ResetBufferByUser", "wrong-encoding", 1));
    // The first reset fails on the UTF-8 answer; the fault is then spent, so the second reset
    // succeeds.
    EXPECT_FALSE(ctx.ResetBufferByUser());
    EXPECT_TRUE(ctx.ResetBufferByUser());

    // Dropped: no answer at all; the client's retry on a fresh connection gets through once the fault
    // is spent, so only two drops in a row reach the caller.
    ASSERT_TRUE(server.SetFault("/ChangePassword", "drop", 2));
    // With two drops, the request and its single retry both go unanswered, so Get throws, and the
    // log shows both attempts.
    EXPECT_THROW(http.Get(ctx.BaseUrl + "/ChangePassword?UserId=marker&OldPassword=1234&NewPassword=5678"),
                 platform::HttpError);
    EXPECT_EQ(server.RequestLog().filter("/ChangePassword").size(), 2);
    // The change still succeeds with OldPassword 1234, so neither dropped request had changed the
    // password.
    EXPECT_TRUE(ctx.ChangePassword("5678")) << "a dropped request was not carried out";
}

TEST_F(DemoServerTest, SpoiledPageImagesAreCutOffGarbledOrClaimAbsurdDimensions) {
    ASSERT_TRUE(Open("SX1702"));
    ASSERT_TRUE(ctx.GetQuestion());
    const QString url = ctx.PageImageUrl(1);
    const QByteArray normal = http.GetImage(url);
    // The unspoiled image and its size are the reference for each fault below.
    const QSize size = platform::JpegSize(normal);
    ASSERT_FALSE(size.isEmpty());

    ASSERT_TRUE(server.SetFault("/GetImageFile", "truncated-jpeg", 1));
    const QByteArray truncated = http.GetImage(url);
    // truncated-jpeg keeps the first third of the bytes, using integer division of the size.
    EXPECT_EQ(truncated, normal.left(normal.size() / 3));
    ASSERT_TRUE(server.SetFault("/GetImageFile", "corrupt-jpeg", 1));
    const QByteArray corrupt = http.GetImage(url);
    EXPECT_EQ(corrupt.size(), normal.size());
    // corrupt-jpeg keeps the size and the JPEG start-of-image marker FF D8, yet decoding fails.
    EXPECT_TRUE(corrupt.startsWith("\xFF\xD8"));
    QImage picture;
    EXPECT_FALSE(platform::DecodeJpeg(corrupt, picture));
    ASSERT_TRUE(server.SetFault("/GetImageFile", "huge-jpeg", 1));
    const QByteArray huge = http.GetImage(url);
    EXPECT_EQ(huge.size(), normal.size());
    // huge-jpeg keeps the size but writes a header whose dimensions JpegSize refuses.
    EXPECT_TRUE(platform::JpegSize(huge).isEmpty()) << "more pixels than a page may have";
    EXPECT_TRUE(huge.contains("\xEA\x60\xEA\x60"));
    // The image faults leave every other answer alone.
    ASSERT_TRUE(server.SetFault("/GetInfoParam", "huge-jpeg", 1));
    // An image fault set on a text path leaves that answer a normal XML answer, and the image
    // fetched next is the unspoiled one.
    EXPECT_TRUE(http.Get(ctx.BaseUrl + "/GetInfoParam?StudentId=" + ctx.StudentId).startsWith("<?xml"));
    EXPECT_EQ(http.GetImage(url), normal);
}
