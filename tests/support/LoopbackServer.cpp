/*
 * Runs a cpp-httplib server on a background thread. Every GET passes through Impl::answerFor,
 * which records the raw target and then chooses the scripted answer for the path, the fallback
 * handler, or a 404, all under one mutex. The test thread's setters and readers take that same
 * mutex. The destructor marks the server stopped and wakes delayed answers before it stops the
 * server and joins the thread, so a long delay cannot hold up teardown.
 */
#include "tests/support/LoopbackServer.h"

#include "platform/core/Gbk.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tallyra::test {

struct LoopbackServer::Impl {
    httplib::Server server;
    std::thread thread;
    // The thread sets this when listening returns, so the constructor's wait loop also ends if the
    // accept loop never starts.
    std::atomic<bool> listenEnded{false};
    int port = 0;

    // Guards stopped, scripted, fallback and targets, which the server thread and the test thread
    // both touch.
    mutable std::mutex lock;
    std::condition_variable stopping;
    bool stopped = false;
    std::map<std::string, QList<Answer>> scripted;
    std::function<Answer(const QByteArray&)> fallback;
    QList<QByteArray> targets;

    Answer answerFor(const httplib::Request& req) {
        std::unique_lock<std::mutex> guard(lock);
        const QByteArray target = QByteArray::fromStdString(req.target);
        // The target is recorded before an answer is chosen, so unscripted requests and 404s are
        // counted as well.
        targets.append(target);
        Answer answer;
        auto it = scripted.find(req.path);
        if (it != scripted.end() && !it->second.isEmpty()) {
            // With several answers, the first is taken off each time until one is left, and that
            // last one is never removed. For [A, B, C] the requests get A, B, C, C, and so on.
            answer = it->second.size() > 1 ? it->second.takeFirst() : it->second.first();
        } else if (fallback) {
            // The handler is copied and the lock released while it runs, so a handler may lock its
            // own state or read Targets() without deadlocking on this non-recursive mutex, and a
            // concurrent SetFallback cannot destroy the copy in use.
            auto handler = fallback;
            guard.unlock();
            answer = handler(target);
            guard.lock();
        } else {
            answer = Answer{"not scripted", 404};
        }
        if (answer.delayMs > 0)
            stopping.wait_for(guard, std::chrono::milliseconds(answer.delayMs), [this] { return stopped; });
        return answer;
    }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
    Impl* d = impl_.get();
    d->server.set_tcp_nodelay(true);
    // The ".*" pattern sends every GET path through answerFor.
    d->server.Get(".*", [d](const httplib::Request& req, httplib::Response& res) {
        const Answer answer = d->answerFor(req);
        res.status = answer.status;
        res.set_content(answer.body.toStdString(), answer.contentType.toStdString());
    });
    // The port is chosen by the system. A value of zero or below means binding failed.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
    d->thread = std::thread([d] {
        d->server.listen_after_bind();
        d->listenEnded = true;
    });
    // stop() only works once the accept loop runs; connections made before that wait in the backlog.
    while (!d->server.is_running() && !d->listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    {
        // stopped is set under the lock before the notify, so a waiter cannot test the predicate
        // between the two and miss the wake-up.
        std::lock_guard<std::mutex> guard(impl_->lock);
        impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    // The server is stopped only after delayed waits are woken, otherwise a handler still sleeping
    // would hold up the join.
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

QString LoopbackServer::BaseUrl() const {
    return QStringLiteral("http://") + Address();
}
QString LoopbackServer::Address() const {
    return QStringLiteral("127.0.0.1:%1").arg(impl_->port);
}
int LoopbackServer::Port() const {
    return impl_->port;
}

void LoopbackServer::SetAnswer(const QString& path, const Answer& answer) {
    SetAnswers(path, {answer});
}

void LoopbackServer::SetAnswers(const QString& path, const QList<Answer>& answers) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    // Replaces any earlier list for the path. An empty list makes the path fall through to the
    // fallback or a 404.
    impl_->scripted[path.toStdString()] = answers;
}

void LoopbackServer::SetFallback(std::function<Answer(const QByteArray&)> handler) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->fallback = std::move(handler);
}

QList<QByteArray> LoopbackServer::Targets() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->targets;
}

QByteArray LoopbackServer::LastTarget() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    // Returns an empty QByteArray when no request has arrived yet.
    return impl_->targets.isEmpty() ? QByteArray() : impl_->targets.last();
}

int LoopbackServer::RequestCount() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return static_cast<int>(impl_->targets.size());
}

void LoopbackServer::ClearTargets() {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->targets.clear();
}

QByteArray LoopbackServer::GbkXml(const QString& element) {
    // The declaration is plain ASCII and stays as it is; only the element is converted to GBK
    // bytes.
    return QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?>") + platform::ToGbk(element);
}

LoopbackServer::Answer LoopbackServer::Text(const QString& text) {
    // Only Text sets "text/plain". Every other helper keeps the default "text/xml".
    return Answer{platform::ToGbk(text), 200, 0, "text/plain"};
}

LoopbackServer::Answer LoopbackServer::Status(int status, const QByteArray& body) {
    return Answer{body, status};
}

LoopbackServer::Answer LoopbackServer::Delayed(int delayMs, const QByteArray& body) {
    return Answer{body, 200, delayMs};
}

} // namespace tallyra::test
