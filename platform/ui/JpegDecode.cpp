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

private:
    tjhandle m_handle;
};

tjhandle ThreadDecompressor() {
    thread_local Decompressor decompressor;
    return decompressor.Get();
}

} // namespace

bool DecodeJpeg(const QByteArray& jpeg, QImage& into) {
    tjhandle handle = ThreadDecompressor();
    if (!handle || jpeg.isEmpty()) return false;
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
        return tjGetErrorCode(handle) == TJERR_WARNING;
    }
    return true;
}

} // namespace platform
