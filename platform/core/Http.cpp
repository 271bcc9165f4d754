#include "platform/core/Http.h"

#include "platform/core/Gbk.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {
namespace {

// A body this large is no answer of the marking server; stop before memory runs out.
constexpr qsizetype kMaxBody = 256 * 1024 * 1024;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Body {
    QByteArray bytes;
    qsizetype received = 0;
    bool tooLarge = false;
    // Streamed: the sink gets the pieces of a 2xx answer (the status is known by the first piece).
    const std::function<void(const char*, size_t)>* sink = nullptr;
    CURL* handle = nullptr;
    int wanted = -1; // whether the status is 2xx; -1 before the first piece
    const std::function<void()>* answered = nullptr;
};

size_t headerLine(char*, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    if (body->answered) {
        const std::function<void()>* answered = body->answered;
        body->answered = nullptr;
        (*answered)();
    }
    return size * count;
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    if (body->received + static_cast<qsizetype>(n) > kMaxBody) {
        body->tooLarge = true;
        return 0; // makes libcurl fail the transfer
    }
    body->received += static_cast<qsizetype>(n);
    if (!body->sink) {
        body->bytes.append(data, static_cast<qsizetype>(n));
        return n;
    }
    if (body->wanted < 0) {
        long status = 0;
        curl_easy_getinfo(body->handle, CURLINFO_RESPONSE_CODE, &status);
        body->wanted = status >= 200 && status <= 299 ? 1 : 0;
    }
    if (body->wanted == 1) (*body->sink)(data, n);
    return n;
}

} // namespace

struct HttpClient::Impl {
    HttpTimeouts timeouts;
    CURL* handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    std::function<void(bool)> busy;
};

namespace {

class BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& busy) : busy_(busy) {
        if (busy_) busy_(true);
    }
    ~BusyScope() {
        if (busy_) busy_(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    const std::function<void(bool)>& busy_;
};

} // namespace

HttpClient::HttpClient(HttpTimeouts t) : impl_(std::make_unique<Impl>()) {
    globalInit();
    impl_->timeouts = t;
    impl_->handle = curl_easy_init();
}

HttpClient::~HttpClient() {
    if (impl_->handle) curl_easy_cleanup(impl_->handle);
}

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
void HttpClient::GetImage(const QString& url, const std::function<void(const char*, size_t)>& sink,
                          const std::function<void()>& answered) {
    get(url, impl_->timeouts.imageMs, &sink, answered ? &answered : nullptr);
}
void HttpClient::SetBusyHandler(std::function<void(bool)> handler) {
    impl_->busy = std::move(handler);
}
const std::function<void(bool)>& HttpClient::BusyHandler() const {
    return impl_->busy;
}

QByteArray HttpClient::WireUrl(const QString& url) {
    // libcurl refuses a URL holding a blank or a control byte; bytes above 127 are sent encoded so
    // that the GBK text reaches the server the same whatever libcurl would do with raw ones.
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray gbk = ToGbk(url);
    QByteArray out;
    out.reserve(gbk.size() + 16);
    for (const char ch : gbk) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F) {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        } else {
            out.append(ch);
        }
    }
    return out;
}

QByteArray HttpClient::get(const QString& url, long totalMs,
                           const std::function<void(const char*, size_t)>* sink,
                           const std::function<void()>* answered) {
    CURL* h = impl_->handle;
    if (!h) throw HttpError("HTTP client could not be initialised");
    const QByteArray wire = WireUrl(url);
    Body body;
    body.sink = sink;
    body.handle = h;
    body.answered = answered;

    // Options are set anew for every request; the handle (and its open connection) is kept.
    curl_easy_reset(h);
    impl_->error[0] = '\0';
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, impl_->error);
    curl_easy_setopt(h, CURLOPT_URL, wire.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_PROXY, ""); // the client talks to the server directly
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, impl_->timeouts.connectMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, totalMs);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    if (answered) {
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, headerLine);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &body);
    }

    CURLcode rc;
    {
        const BusyScope busy(impl_->busy);
        rc = curl_easy_perform(h);
    }
    if (rc != CURLE_OK) {
        if (body.tooLarge) throw HttpError("answer too large: " + wire.toStdString());
        const char* what = impl_->error[0] ? impl_->error : curl_easy_strerror(rc);
        throw HttpError(std::string(what) + ": " + wire.toStdString());
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Only a 2xx answer carries what was asked for: a redirect (never followed) or an error is a failed
    // request, so nothing is taken as stored or read that the server did not answer.
    if (status < 200 || status > 299)
        throw HttpError("HTTP " + std::to_string(status) + ": " + wire.toStdString());
    return body.bytes;
}

} // namespace platform
