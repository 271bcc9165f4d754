#pragma once
// Blocking HTTP GET over one reused libcurl handle (connections are kept alive between requests).
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace platform {

// Milliseconds; a time-out is a transport error like any other.
struct HttpTimeouts {
    long connectMs = 10000;
    long textMs = 30000;
    long imageMs = 60000;
};

// Transport error, time-out or an HTTP status outside 200-299 (redirects are not followed).
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HttpClient {
public:
    explicit HttpClient(HttpTimeouts t = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Body of a text or XML answer (whole-answer limit: textMs). Throws HttpError.
    QByteArray Get(const QString& url);
    // Body of an image (whole-answer limit: imageMs). Throws HttpError.
    QByteArray GetImage(const QString& url);
    // The same, the body handed to `sink` piece by piece as it arrives, so it can be used before the
    // answer is complete. Only the body of a 2xx answer reaches the sink; the same failures throw, after
    // the sink may have had part of the body. `answered` (if set) is called once, when the first line of
    // the answer arrives: the server has the request by then.
    void GetImage(const QString& url, const std::function<void(const char* data, size_t size)>& sink,
                  const std::function<void()>& answered = {});

    void SetTimeouts(HttpTimeouts t);
    HttpTimeouts Timeouts() const;

    // Called with true before each request and with false after it (the window shows a busy cursor).
    void SetBusyHandler(std::function<void(bool busy)> handler);
    const std::function<void(bool busy)>& BusyHandler() const;

    // The bytes that go on the wire for `url`: GBK, every blank as "%20", every control byte and
    // every byte above 127 as "%XX" (upper-case hex). Everything else is sent as it stands.
    static QByteArray WireUrl(const QString& url);

private:
    QByteArray get(const QString& url, long totalMs,
                   const std::function<void(const char*, size_t)>* sink = nullptr,
                   const std::function<void()>* answered = nullptr);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
