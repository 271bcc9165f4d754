// Stands in for platform/core/Http.cpp in the fuzz targets: every request gets the same answer body,
// the fuzz input, so the request functions read it exactly as they read a server's answer.
#include "FuzzSupport.h"
#include "platform/core/Http.h"

namespace {
QByteArray& Answer() {
    static QByteArray answer;
    return answer;
}
} // namespace

void fuzz::SetAnswer(const QByteArray& body) {
    Answer() = body;
}

namespace platform {

struct HttpClient::Impl {
    HttpTimeouts timeouts;
    std::function<void(bool)> busy;
};

HttpClient::HttpClient(HttpTimeouts t) : impl_(std::make_unique<Impl>()) {
    impl_->timeouts = t;
}
HttpClient::~HttpClient() = default;

QByteArray HttpClient::Get(const QString& url) {
    return get(url, impl_->timeouts.textMs);
}
QByteArray HttpClient::GetImage(const QString& url) {
    return get(url, impl_->timeouts.imageMs);
}
void HttpClient::SetTimeouts(HttpTimeouts t) {
    impl_->timeouts = t;
}
HttpTimeouts HttpClient::Timeouts() const {
    return impl_->timeouts;
}
void HttpClient::SetBusyHandler(std::function<void(bool busy)> handler) {
    impl_->busy = std::move(handler);
}
void HttpClient::GetImage(const QString& url, const std::function<void(const char*, size_t)>& sink,
                          const std::function<void()>& answered) {
    get(url, impl_->timeouts.imageMs, &sink, answered ? &answered : nullptr);
}
const std::function<void(bool)>& HttpClient::BusyHandler() const {
    return impl_->busy;
}
// A streamed request gets the fuzz input in two pieces, so readers that work on partial bodies see a
// split somewhere inside it.
QByteArray HttpClient::get(const QString&, long, const std::function<void(const char*, size_t)>* sink,
                           const std::function<void()>* answered) {
    if (answered && *answered) (*answered)();
    const QByteArray& body = Answer();
    if (!sink) return body;
    const qsizetype half = body.size() / 2;
    (*sink)(body.constData(), size_t(half));
    (*sink)(body.constData() + half, size_t(body.size() - half));
    return {};
}

} // namespace platform
