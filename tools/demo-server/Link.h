#pragma once
// A simulated network link between the server and its clients: answers leave at a byte rate shared by
// every connection (one line, as a real link is), and each request waits a fixed time before its answer
// starts (the round trip). Off by default: answers then go out as fast as the loopback takes them.
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <mutex>

namespace demo {

class Link {
public:
    // bitsPerSecond <= 0 turns pacing off; delayMs is added to every request (0: none).
    void Set(qint64 bitsPerSecond, int delayMs);
    bool Paced() const;
    int DelayMs() const;
    // Blocks until `bytes` more have gone through the link (after whatever other answers queued before).
    void Send(std::size_t bytes);
    // Bytes of answers sent through the paced link since the last reset, and the requests answered.
    qint64 SentBytes() const;
    int Requests() const;
    void CountRequest();
    void ResetCounts();

private:
    mutable std::mutex m_mutex;
    qint64 m_bitsPerSecond = 0;
    int m_delayMs = 0;
    std::chrono::steady_clock::time_point m_freeAt{};
    qint64 m_sent = 0;
    int m_requests = 0;
};

} // namespace demo
