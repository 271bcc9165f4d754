/*
 * Runs HttpClient against a LoopbackServer that answers scripted paths. The tests check that
 * bodies come back byte for byte and that URLs reach the server as the expected targets. They also
 * check that only 2xx statuses count as answers, that time-outs end hanging requests and that the
 * busy handler brackets every request. Streamed image downloads must give the same bodies and
 * failures as whole ones. Each test builds its own server and client; shortClient gives limits
 * short enough that failing cases end quickly.
 */
#include "platform/core/Http.h"

#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

using platform::HttpClient;
using platform::HttpError;
using tallyra::test::LoopbackServer;

namespace {

HttpClient shortClient() {
    // As the time-out tests show, the third limit governs GetImage: a request that fails Get under
    // the second limit can still succeed as an image.
    return HttpClient(platform::HttpTimeouts{2000, 2000, 2000});
}

} // namespace

TEST(HttpClient, ReturnsTheBodyBytesUnchanged) {
    LoopbackServer server;
    // Non-ASCII bytes and a CRLF inside the body show that neither Get nor GetImage decodes the
    // text or rewrites line ends.
    const QByteArray gbk("<?xml version=\"1.0\" encoding=\"GB2312\"?><a>\xB3\xC9\xB9\xA6\r\n</a>");
    server.SetAnswer("/x", {gbk});
    HttpClient http;
    EXPECT_EQ(http.Get(server.BaseUrl() + "/x"), gbk);
    EXPECT_EQ(http.GetImage(server.BaseUrl() + "/x"), gbk);
}

TEST(HttpClient, SendsTheUrlByteForByte) {
    // Query characters of the requests go out unchanged; blanks, control bytes and GBK bytes are
    // percent-encoded (libcurl refuses raw blanks and control bytes).
    struct Case {
        QString url;
        QByteArray target;
    };
    const Case cases[] = {
        {"/p?UserId=a%26b&Version=7,0,43,0&M=|0|0.5|", "/p?UserId=a%26b&Version=7,0,43,0&M=|0|0.5|"},
        {"/p?File=D:\\img\\Q7\\\\K3_2.jpg&OperMac=", "/p?File=D:\\img\\Q7\\\\K3_2.jpg&OperMac="},
        {"/p?Description=a b", "/p?Description=a%20b"},
        {"/p?Tag=2;1;2;成功!", "/p?Tag=2;1;2;%B3%C9%B9%A6!"},
        {"/p?Tag=2;1;2;\uE000张\uE765!", "/p?Tag=2;1;2;%AA%A1%D5%C5%A7%A0!"},
        {"/p?x=a\tb\x7F", "/p?x=a%09b%7F"},
        {"/p?x=$'()*@!-._~=/", "/p?x=$'()*@!-._~=/"},
    };
    LoopbackServer server;
    server.SetAnswer("/p", {"ok"});
    HttpClient http = shortClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // WireUrl is called without an instance and gives the exact bytes the client puts on the
        // wire, so it is checked against the same target the server then records.
        EXPECT_EQ(HttpClient::WireUrl(server.BaseUrl() + c.url), server.BaseUrl().toLatin1() + c.target);
        EXPECT_EQ(http.Get(server.BaseUrl() + c.url), QByteArray("ok"));
        EXPECT_EQ(server.LastTarget(), c.target);
    }
}

// Only a 2xx answer is an answer: a redirect (not followed) or an error status fails the request.
TEST(HttpClient, EveryStatusOutside2xxAndTransportFailuresThrow) {
    LoopbackServer server;
    // Every status carries the same body, so a passing 2xx case is recognized by its content.
    for (const int status : {200, 201, 204, 299, 301, 302, 303, 304, 307, 308, 400, 404, 500, 503})
        server.SetAnswer(QStringLiteral("/%1").arg(status), LoopbackServer::Status(status, "body"));
    HttpClient http = shortClient();
    for (const int status : {200, 201, 299})
        EXPECT_EQ(http.Get(server.BaseUrl() + QStringLiteral("/%1").arg(status)), QByteArray("body"))
            << status;
    // A 204 answer is expected to yield an empty body even though the script gave it one.
    EXPECT_EQ(http.Get(server.BaseUrl() + "/204"), QByteArray());
    for (const int status : {301, 302, 303, 304, 307, 308, 400, 404, 500, 503}) {
        const QString url = server.BaseUrl() + QStringLiteral("/%1").arg(status);
        EXPECT_THROW(http.Get(url), HttpError) << status;
        EXPECT_THROW(http.GetImage(url), HttpError) << status;
    }
    EXPECT_THROW(http.Get(server.BaseUrl() + "/unscripted"), HttpError); // 404
    // Port 1 on loopback is expected to have no listener, so this is a connection failure rather
    // than an HTTP status.
    EXPECT_THROW(http.Get("http://127.0.0.1:1/x"), HttpError);           // nothing listens
    EXPECT_THROW(http.Get("ftp://127.0.0.1/x"), HttpError);
    EXPECT_THROW(http.Get("not a url"), HttpError);
}

TEST(HttpClient, TimesOutInsteadOfWaitingForEver) {
    LoopbackServer server;
    server.SetAnswer("/hang", LoopbackServer::Delayed(5000, "late"));
    server.SetAnswer("/slow", LoopbackServer::Delayed(300, "slow"));
    // The 100 limit is below the 300 delay of /slow, so Get fails there, while GetImage's 3000
    // lets the same path through.
    HttpClient http(platform::HttpTimeouts{1000, 100, 3000});
    EXPECT_THROW(http.Get(server.BaseUrl() + "/hang"), HttpError);
    EXPECT_THROW(http.Get(server.BaseUrl() + "/slow"), HttpError);
    // Images get their own, longer limit.
    EXPECT_EQ(http.GetImage(server.BaseUrl() + "/slow"), QByteArray("slow"));
    // The handle stays usable after a time-out.
    server.SetAnswer("/ok", {"fine"});
    EXPECT_EQ(http.Get(server.BaseUrl() + "/ok"), QByteArray("fine"));
}

TEST(HttpClient, ReportsBusyAroundEachRequest) {
    LoopbackServer server;
    server.SetAnswer("/x", {"x"});
    HttpClient http = shortClient();
    QList<bool> states;
    http.SetBusyHandler([&](bool busy) { states.append(busy); });
    http.Get(server.BaseUrl() + "/x");
    EXPECT_THROW(http.Get(server.BaseUrl() + "/missing"), HttpError);
    // A request that throws still reports false after true, so the handler sees one pair per call
    // whether it succeeds or fails.
    EXPECT_EQ(states, (QList<bool>{true, false, true, false}));
}

// A streamed image answer hands over the body as it comes; only a 2xx body reaches the sink, and every
// failure throws as for the whole answer.
TEST(HttpClient, StreamedImageGivesTheSameBodyAndTheSameFailures) {
    LoopbackServer server;
    // The 300 KiB of varying bytes mean a chunk dropped, repeated or reordered by the streaming
    // path would show in the comparison.
    QByteArray big(300 * 1024, '\0');
    for (qsizetype k = 0; k < big.size(); ++k)
        big[k] = char(k * 7 % 251);
    server.SetAnswer("/big", {big});
    server.SetAnswer("/404", LoopbackServer::Status(404, "not here"));
    server.SetAnswer("/late", LoopbackServer::Delayed(5000, "late"));
    // Here the image limit, 500, is below the 5000 delay of /late, so the streamed request fails
    // by time-out.
    HttpClient http(platform::HttpTimeouts{1000, 1000, 500});
    QByteArray got;
    int answered = 0;
    const auto sink = [&got](const char* data, size_t size) { got.append(data, qsizetype(size)); };
    // The third argument is called when the answer arrives, before the body is complete.
    http.GetImage(server.BaseUrl() + "/big", sink, [&answered] { ++answered; });
    EXPECT_EQ(got, big);
    EXPECT_EQ(answered, 1) << "told once, whatever the number of header lines";
    got.clear();
    EXPECT_THROW(http.GetImage(server.BaseUrl() + "/404", sink), HttpError);
    EXPECT_TRUE(got.isEmpty()) << "an error page is never taken for the picture";
    EXPECT_THROW(http.GetImage(server.BaseUrl() + "/late", sink), HttpError);
    EXPECT_THROW(http.GetImage("http://127.0.0.1:1/x", sink), HttpError);
    EXPECT_TRUE(got.isEmpty());
}
