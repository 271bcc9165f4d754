#include "platform/ui/JpegDecode.h"

#include <turbojpeg.h>

namespace platform {
namespace {

// One decompressor per thread: creating one costs more than decoding a small cut.
class Decompressor {
public:
    Decompressor() : m_handle(tjInitDecompress()) {}
    ~Decompressor() {
        if (m_handle) tjDestroy(m_handle);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    tjhandle Get() const { return m_handle; }
    // After an error the library's state is not trusted for the next picture.
    void Reset() {
        if (m_handle) tjDestroy(m_handle);
        m_handle = tjInitDecompress();
    }

private:
    tjhandle m_handle;
};

Decompressor& ThreadDecompressor() {
    thread_local Decompressor decompressor;
    return decompressor;
}

bool Decode(tjhandle handle, const QByteArray& jpeg, QImage& into, bool& warned) {
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());

    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colourspace) != 0)
        return false;
    if (width <= 0 || height <= 0 || static_cast<qint64>(width) * height > kMaxDecodedPixels) return false;
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) return false;

    if (into.width() != width || into.height() != height || into.format() != QImage::Format_RGB888) {
        into = QImage(width, height, QImage::Format_RGB888);
        if (into.isNull()) return false; // out of memory
    }
    // bits() detaches a buffer shared with another QImage, so nobody else's picture is overwritten.
    if (tjDecompress2(handle, data, size, into.bits(), width, static_cast<int>(into.bytesPerLine()), height,
                      TJPF_RGB, 0) != 0) {
        warned = tjGetErrorCode(handle) == TJERR_WARNING;
        return warned;
    }
    return true;
}

} // namespace

bool DecodeJpeg(const QByteArray& jpeg, QImage& into) {
    Decompressor& decompressor = ThreadDecompressor();
    if (!decompressor.Get() || jpeg.isEmpty()) return false;
    bool warned = false;
    const bool ok = Decode(decompressor.Get(), jpeg, into, warned);
    if (!ok || warned) decompressor.Reset();
    return ok;
}

} // namespace platform
