#pragma once
// A server context wired to a loopback server, with short time-outs and a fixed adapter address.
#include "platform/core/Http.h"
#include "platform/core/XmlDocument.h"
#include "server/UntPublic.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

class ServerContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.BaseUrl = server.BaseUrl();
        ctx.OperMac = QStringLiteral("00155D0A1B2C");
        ctx.UserId = QStringLiteral("u1");
    }

    // Scripts `element` (declared GB2312, sent in GBK) as the answer to `path`.
    void answerXml(const QString& path, const QString& element) {
        server.SetAnswer(path, tallyra::test::LoopbackServer::Xml(element));
    }
    void answerText(const QString& path, const QString& text) {
        server.SetAnswer(path, tallyra::test::LoopbackServer::Text(text));
    }
    QByteArray lastTarget() const { return server.LastTarget(); }

    tallyra::test::LoopbackServer server;
    platform::HttpClient http{platform::HttpTimeouts{2000, 2000, 2000}};
    platform::XmlDocument xml;
    TPublicFuctionObject ctx{http, xml};
};
