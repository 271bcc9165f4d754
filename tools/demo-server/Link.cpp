#include "tools/demo-server/Link.h"

#include <algorithm>
#include <thread>

namespace demo {

void Link::Set(qint64 bitsPerSecond, int delayMs) {
    const std::lock_guard lock(m_mutex);
    m_bitsPerSecond = std::max<qint64>(bitsPerSecond, 0);
    m_delayMs = std::max(delayMs, 0);
    m_freeAt = {};
}

bool Link::Paced() const {
    const std::lock_guard lock(m_mutex);
    return m_bitsPerSecond > 0 || m_delayMs > 0;
}

int Link::DelayMs() const {
    const std::lock_guard lock(m_mutex);
    return m_delayMs;
}

void Link::Send(std::size_t bytes, Stream& stream) {
    std::chrono::steady_clock::time_point done;
    {
        const std::lock_guard lock(m_mutex);
        m_sent += qint64(bytes);
        if (m_bitsPerSecond <= 0) return;
        // The bytes take the line after those queued before them. A sending thread that wakes late (the
        // machine is busy) does not leave the line idle: its piece was already waiting in the buffer.
        const auto now = std::chrono::steady_clock::now();
        const auto ready = stream.started ? std::min(now, stream.previousStart) : now;
        const auto start = std::max(ready, m_freeAt);
        stream.previousStart = start;
        stream.started = true;
        const auto duration =
            std::chrono::nanoseconds(qint64(double(bytes) * 8 * 1e9 / double(m_bitsPerSecond)));
        m_freeAt = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
        done = m_freeAt;
    }
    std::this_thread::sleep_until(done);
}

qint64 Link::SentBytes() const {
    const std::lock_guard lock(m_mutex);
    return m_sent;
}

int Link::Requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void Link::CountRequest() {
    const std::lock_guard lock(m_mutex);
    ++m_requests;
}

void Link::ResetCounts() {
    const std::lock_guard lock(m_mutex);
    m_sent = 0;
    m_requests = 0;
}

} // namespace demo
