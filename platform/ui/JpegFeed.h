#pragma once
// The bytes of a picture as they arrive: a download thread appends them, a decoding thread reads them in
// order and waits while none are there, so a page decodes while the rest of it is still on the way.
#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace platform {

class JpegFeed {
public:
    // Producer: the next bytes of the picture, then the end (complete = the whole answer came and is to be
    // used; otherwise whatever came is thrown away and a decode of it fails).
    void Append(const char* data, std::size_t size);
    void Finish(bool complete);
    // Producer: the source has begun to answer (before any bytes may come).
    void Begin();

    // Consumer: waits for piece `index` of what was appended (pieces stay put until the feed goes). False at
    // the end, with `failed` telling whether the feed ended without the whole picture.
    bool Piece(std::size_t index, const char** data, std::size_t* size, bool* failed);
    // Blocks until Begin or Finish.
    void WaitBegun();
    // Blocks until Finish; whether the feed is complete.
    bool WaitFinished();
    // All the bytes, once finished complete (empty otherwise).
    QByteArray Bytes();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_pieces;
    bool m_begun = false;
    bool m_finished = false;
    bool m_complete = false;
};

} // namespace platform
