#include "platform/ui/JpegFeed.h"

namespace platform {

void JpegFeed::Append(const char* data, std::size_t size) {
    if (size == 0) return;
    QByteArray piece(data, qsizetype(size));
    {
        const std::lock_guard lock(m_mutex);
        if (m_finished) return;
        m_pieces.push_back(std::move(piece));
    }
    m_changed.notify_all();
}

void JpegFeed::Finish(bool complete) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_finished) return;
        m_finished = true;
        m_complete = complete;
    }
    m_changed.notify_all();
}

void JpegFeed::Begin() {
    {
        const std::lock_guard lock(m_mutex);
        m_begun = true;
    }
    m_changed.notify_all();
}

void JpegFeed::WaitBegun() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_begun || m_finished; });
}

bool JpegFeed::Piece(std::size_t index, const char** data, std::size_t* size, bool* failed) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return index < m_pieces.size() || m_finished; });
    // A failed answer is never decoded further, whatever part of it is here.
    if (m_finished && !m_complete) {
        *failed = true;
        return false;
    }
    *failed = false;
    if (index >= m_pieces.size()) return false;
    // A deque keeps its elements in place when it grows at the end.
    *data = m_pieces[index].constData();
    *size = std::size_t(m_pieces[index].size());
    return true;
}

bool JpegFeed::WaitFinished() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_finished; });
    return m_complete;
}

QByteArray JpegFeed::Bytes() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_finished || !m_complete) return {};
    }
    // A finished feed never changes again: its pieces are read without the lock, so that decoders still
    // reading them are not held up by the copy.
    if (m_pieces.size() == 1) return m_pieces.front();
    qsizetype total = 0;
    for (const QByteArray& p : m_pieces)
        total += p.size();
    QByteArray all;
    all.reserve(total);
    for (const QByteArray& p : m_pieces)
        all.append(p);
    return all;
}

} // namespace platform
