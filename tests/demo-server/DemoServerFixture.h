#pragma once
// The demo server started in-process on a free port, with the client's own server context as
// its client.
#include "platform/core/Http.h"
#include "platform/core/XmlDocument.h"
#include "server/UntPublic.h"
#include "tools/demo-server/DemoServer.h"

#include <gtest/gtest.h>

// A server context with short time-outs, pointed at a demo server.
struct DemoClient {
    void Connect(const demo::DemoServer& server) {
        ctx.BaseUrl = server.BaseUrl();
        ctx.OperMac = QStringLiteral("00155D0A1B2C");
    }
    bool Login(const QString& user = QStringLiteral("marker"),
               const QString& password = QStringLiteral("1234"), const QString& type = QStringLiteral("P")) {
        return ctx.ValidateUser(user, password, type);
    }
    // Logs the marker in and loads the question parameters of the permission.
    bool Open(const QString& permissionId) { return Login() && ctx.GetParam(permissionId); }
    // The answer element of a request the windows build themselves (statistics, commentary).
    platform::XmlNode Read(const QString& pathAndQuery) { return ctx.ReadAnswer(ctx.BaseUrl + pathAndQuery); }

    platform::HttpClient http{platform::HttpTimeouts{2000, 5000, 10000}};
    platform::XmlDocument xml;
    TPublicFuctionObject ctx{http, xml};
};

class DemoServerTest : public ::testing::Test, protected DemoClient {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << error.toStdString();
        Connect(server);
    }
    const demo::DataSet& data() const { return server.Data(); }

    demo::DemoServer server;
};
