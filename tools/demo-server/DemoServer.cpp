#include "tools/demo-server/DemoServer.h"

#include "tools/demo-server/Faults.h"
#include "tools/demo-server/ImageStore.h"
#include "tools/demo-server/PageRenderer.h"
#include "tools/demo-server/Protocol.h"
#include "tools/demo-server/Query.h"
#include "tools/demo-server/RequestLog.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace demo {

struct DemoServer::Impl {
    explicit Impl(DemoOptions o)
        : options(std::move(o)), data(BuildDataSet(options.dpi, options.studentsPerClass, options.pageCount)),
          state(data), images(data) {}

    void Serve(const httplib::Request& req, httplib::Response& res);
    void Control(const Query& query, httplib::Response& res);

    DemoOptions options;
    DataSet data;
    MarkingState state;
    ImageStore images;
    FaultTable faults;
    demo::RequestLog requests;
    Link link;
    httplib::Server server;
    std::thread thread;
    int port = -1;
};

namespace {
void DropConnection(int port, int peerPort);
} // namespace

void DemoServer::Impl::Serve(const httplib::Request& req, httplib::Response& res) {
    const auto arrived = std::chrono::steady_clock::now();
    const Query query(req.target);
    if (query.Path().startsWith(QStringLiteral("/__"))) {
        Control(query, res);
        return;
    }
    requests.Append(QByteArray::fromStdString(req.method + ' ' + req.target + ' ' + req.version));

    const auto fault = faults.Take(query.Path());
    if (fault && fault->kind == Fault::Kind::Delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (fault && fault->kind == Fault::Kind::Drop) {
        // The connection ends before the request is carried out and without a byte of answer.
        DropConnection(port, req.remote_port);
        return;
    }
    // An HTTP error or another status, an empty answer, the server's error answer or a paper answer
    // without a student leave the server's state untouched; a broken or late answer comes from a
    // request that was carried out.
    const bool carriedOut = !fault || CarriesOut(*fault);
    ServerContext context{data, state, images};
    Reply reply = carriedOut ? Answer(context, query) : Reply{};
    if (fault) reply = FaultyReply(*fault, query.Path(), std::move(reply));

    res.status = reply.status;
    if (link.Paced()) {
        // The round trip first, then the body through the shared line in pieces. The round trip runs from
        // the request's arrival, so the server's own work on the answer falls within it: the line stands for
        // the network alone, as if the server had cores of its own rather than sharing the client's.
        link.CountRequest();
        const bool empty = reply.kind == AnswerKind::None && reply.body.isEmpty();
        auto body = std::make_shared<std::string>(empty ? std::string() : reply.body.toStdString());
        std::this_thread::sleep_until(arrived + std::chrono::milliseconds(link.DelayMs()));
        if (empty) return;
        auto stream = std::make_shared<Link::Stream>();
        res.set_content_provider(body->size(), ContentType(reply.kind),
                                 [this, body, stream](size_t offset, size_t length, httplib::DataSink& sink) {
                                     const size_t n = std::min(length, Link::kPieceBytes);
                                     link.Send(n, *stream);
                                     return sink.write(body->data() + offset, n);
                                 });
        return;
    }
    if (reply.kind != AnswerKind::None || !reply.body.isEmpty())
        res.set_content(reply.body.toStdString(), ContentType(reply.kind));
}

void DemoServer::Impl::Control(const Query& query, httplib::Response& res) {
    const QString path = query.Path();
    QString answer = QStringLiteral("ok\n");
    if (path == QStringLiteral("/__fault")) {
        const QString kind = query.Value(QStringLiteral("kind"));
        if (query.Value(QStringLiteral("clear")) == QStringLiteral("all")) {
            faults.ClearAll();
        } else if (kind.isEmpty() || kind == QStringLiteral("none")) {
            faults.Clear(query.Value(QStringLiteral("path")));
        } else {
            bool ok = true;
            const QString times = query.Value(QStringLiteral("times"));
            const int n = times.isEmpty() ? -1 : times.toInt(&ok);
            if (!ok || !faults.Set(query.Value(QStringLiteral("path")), kind, n)) {
                res.status = 400;
                answer = QStringLiteral("unknown fault\n");
            }
        }
    } else if (path == QStringLiteral("/__log")) {
        QByteArray text;
        for (const auto& line : requests.Lines())
            text += line + '\n';
        if (query.Value(QStringLiteral("clear")) == QStringLiteral("1")) requests.Clear();
        res.set_content(text.toStdString(), "text/plain");
        return;
    } else if (path == QStringLiteral("/__reset")) {
        state.Reset();
        faults.ClearAll();
        requests.Clear();
    } else {
        res.status = 404;
        answer.clear();
    }
    res.set_content(answer.toStdString(), "text/plain");
}

namespace {

// Calls `use` with the descriptor and the peer's port of every connection this process accepted on `port`.
void ForEachAcceptedConnection(int port, const std::function<void(int fd, int peerPort)>& use) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == dirfd(dir)) continue;
        sockaddr_in local{};
        socklen_t size = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != port)
            continue;
        sockaddr_in peer{};
        size = sizeof peer;
        // Our side of an accepted connection: the local port is the server's, and it has a peer.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0) use(fd, ntohs(peer.sin_port));
    }
    closedir(dir);
}

// Ends the connections accepted on `port`. A kept-alive connection otherwise keeps its worker
// waiting for the next request, and stopping the server would wait for the keep-alive time-out.
void ShutDownConnections(int port) {
    ForEachAcceptedConnection(port, [](int fd, int) { shutdown(fd, SHUT_RDWR); });
}

// Ends the one accepted connection whose peer is at `peerPort`: the client reads the end of the stream
// where it waits for an answer.
void DropConnection(int port, int peerPort) {
    ForEachAcceptedConnection(port, [peerPort](int fd, int peer) {
        if (peer == peerPort) shutdown(fd, SHUT_RDWR);
    });
}

} // namespace

DemoServer::DemoServer(DemoOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

DemoServer::~DemoServer() {
    Stop();
}

bool DemoServer::Start(QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (impl_->thread.joinable()) return fail(QStringLiteral("already started"));
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fail(QStringLiteral("the page images need a QGuiApplication"));
    LoadFonts();
    QString why;
    if (!impl_->options.logFile.isEmpty() && !impl_->requests.Open(impl_->options.logFile, &why))
        return fail(QStringLiteral("cannot open the log file: ") + why);
    if (!impl_->options.storeFile.isEmpty() && !impl_->state.OpenStore(impl_->options.storeFile, &why))
        return fail(QStringLiteral("cannot open the store file: ") + why);
    for (const auto& assignment : impl_->options.faults)
        if (!impl_->faults.Set(assignment)) return fail(QStringLiteral("unknown fault: ") + assignment);

    auto& svr = impl_->server;
    // A kept-alive small answer would otherwise wait for the peer's delayed ACK.
    svr.set_tcp_nodelay(true);
    svr.set_keep_alive_max_count(100000);
    svr.set_keep_alive_timeout(5);
    // Every kept-alive connection holds a worker: leave room for the client's and the image view's.
    svr.new_task_queue = [] { return new httplib::ThreadPool(16); };
    svr.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { impl_->Serve(req, res); });

    const int port = impl_->options.port;
    impl_->port =
        port == 0 ? svr.bind_to_any_port("127.0.0.1") : (svr.bind_to_port("127.0.0.1", port) ? port : -1);
    if (impl_->port <= 0) return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port));
    if (impl_->options.makeImagesAtStart) impl_->images.MakeAll();
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Stop() only works once the server runs.
    while (!svr.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DemoServer::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->server.stop();
    ShutDownConnections(impl_->port);
    impl_->thread.join();
}

void DemoServer::Wait() {
    if (impl_->thread.joinable()) impl_->thread.join();
}

int DemoServer::Port() const {
    return impl_->port;
}
QString DemoServer::Address() const {
    return QStringLiteral("127.0.0.1:%1").arg(impl_->port);
}
QString DemoServer::BaseUrl() const {
    return QStringLiteral("http://") + Address();
}
const DataSet& DemoServer::Data() const {
    return impl_->data;
}

Link& DemoServer::NetworkLink() {
    return impl_->link;
}

bool DemoServer::SetFault(const QString& path, const QString& kind, int times) {
    return impl_->faults.Set(path, kind, times);
}
void DemoServer::ClearFault(const QString& path) {
    impl_->faults.Clear(path);
}
void DemoServer::ClearFaults() {
    impl_->faults.ClearAll();
}

QStringList DemoServer::RequestLog() const {
    QStringList lines;
    for (const auto& line : impl_->requests.Lines())
        lines << QString::fromLatin1(line);
    return lines;
}
void DemoServer::ClearRequestLog() {
    impl_->requests.Clear();
}

std::vector<Submission> DemoServer::Submissions() const {
    return impl_->state.All();
}
void DemoServer::ResetState() {
    impl_->state.Reset();
}

} // namespace demo
