#pragma once
// The stand-in marking server: the demo data set behind the marking server's HTTP protocol
// on 127.0.0.1. A test starts it in-process on a free port:
//
//     demo::DemoServer server;              // needs a QGuiApplication (page images use fonts)
//     ASSERT_TRUE(server.Start());
//     client.BaseUrl = server.BaseUrl();    // "http://127.0.0.1:<port>"
//     server.SetFault("/SaveSymbol", "500", 1);
//     ... server.RequestLog() ...
//
// and stops it with Stop() or by destroying it. Control paths over HTTP (never logged):
// "/__fault?path=P&kind=K[&times=N]" sets a fault, "kind=none" clears it, "/__fault?clear=all"
// clears all; "/__log" returns the request log ("?clear=1" empties it afterwards);
// "/__reset" brings back the data set as at start.
#include "tools/demo-server/DataSet.h"
#include "tools/demo-server/Link.h"
#include "tools/demo-server/MarkingState.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace demo {

struct DemoOptions {
    int port = 0; // 0: a free port chosen by the system
    int dpi = 200;
    int studentsPerClass = 4;
    int pageCount = 2;  // pages of an answer sheet; those past the second carry answers as the second does
    QString logFile;    // every request line, flushed
    QString storeFile;  // submissions, read back at start and appended to
    QStringList faults; // "PATH=KIND"
    bool makeImagesAtStart = false; // otherwise each image is made on its first request
};

class DemoServer {
public:
    explicit DemoServer(DemoOptions options = {});
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Binds 127.0.0.1 and serves on a thread of its own. False (with a reason) when the port,
    // the files or a fault cannot be used, or when no QGuiApplication exists.
    bool Start(QString* error = nullptr);
    // Stops serving: ends the open connections and waits for the requests in progress.
    void Stop();
    // Blocks until the server stops.
    void Wait();

    int Port() const;
    QString Address() const; // "127.0.0.1:<port>", as typed in the login dialog
    QString BaseUrl() const; // "http://127.0.0.1:<port>"
    const DataSet& Data() const;

    // Kinds: "500", "status:NNN", "empty", "malformed", "delay:MS", "error", "empty-id"; times < 0: until
    // cleared.
    bool SetFault(const QString& path, const QString& kind, int times = -1);
    void ClearFault(const QString& path);
    void ClearFaults();

    // Request lines as received ("GET /path?query HTTP/1.1"), oldest first.
    QStringList RequestLog() const;
    void ClearRequestLog();

    // The simulated link the answers go through (see Link); unpaced unless set.
    Link& NetworkLink();

    std::vector<Submission> Submissions() const;
    // Back to the data set as at start: submissions, papers, buffers, passwords, settings.
    void ResetState();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace demo
