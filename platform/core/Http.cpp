#include "platform/core/Http.h"

namespace platform {

struct HttpClient::Impl {
    HttpTimeouts timeouts;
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
QByteArray HttpClient::WireUrl(const QString& url) {
    return url.toUtf8();
}
QByteArray HttpClient::get(const QString&, long) {
    throw HttpError("not implemented");
}

} // namespace platform
