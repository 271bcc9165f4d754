#pragma once
// A real HTTP server inside the test process, on 127.0.0.1 and an ephemeral port. It records the raw
// request target of every request (byte for byte, in arrival order) and serves scripted answers per
// path. Unscripted paths go to the fallback handler, or get 404.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tallyra::test {

class LoopbackServer {
public:
    struct Answer {
        QByteArray body;
        int status = 200;
        int delayMs = 0; // wait this long before answering (ends early when the server stops)
        QByteArray contentType = "text/xml";
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:<port>"
    QString BaseUrl() const;
    // "127.0.0.1:<port>" (the server address as a user types it at login)
    QString Address() const;
    int Port() const;

    // Every request to `path` (e.g. "/GetParam") gets `answer`.
    void SetAnswer(const QString& path, const Answer& answer);
    // Successive requests to `path` get the answers in order; the last one repeats.
    void SetAnswers(const QString& path, const QList<Answer>& answers);
    // Answers the paths that have no scripted answer; gets the raw target.
    void SetFallback(std::function<Answer(const QByteArray& target)> handler);

    // Raw request targets ("/GetParam?UserId=..."), in order of arrival.
    QList<QByteArray> Targets() const;
    QByteArray LastTarget() const; // empty when none
    int RequestCount() const;
    void ClearTargets();

    // Helpers for scripted bodies.
    // `<?xml version="1.0" encoding="GB2312"?>` + `element`, all in GBK bytes.
    static QByteArray GbkXml(const QString& element);
    static Answer Xml(const QString& element) { return Answer{GbkXml(element)}; }
    // Plain text in GBK bytes (e.g. "成功").
    static Answer Text(const QString& text);
    static Answer Status(int status, const QByteArray& body = {});
    static Answer Delayed(int delayMs, const QByteArray& body = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tallyra::test
