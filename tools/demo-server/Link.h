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
    // One answer on its way: its pieces wait in the sender's buffer, so each is ready for the line from the
    // moment the piece before it went onto the line, not only from when the sending thread gets to it.
    struct Stream {
        std::chrono::steady_clock::time_point previousStart{};
        bool started = false;
    };
    // The size of the pieces an answer is cut into: small enough that the receiver sees the bytes come in
    // about as smoothly as packets come over a real line.
    static constexpr std::size_t kPieceBytes = 4096;
    // Blocks until `bytes` more of `stream` have gone through the link (after whatever other answers
    // queued before).
    void Send(std::size_t bytes, Stream& stream);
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
