#include "platform/ui/JpegDecodeArea.h"

#include "platform/ui/JpegDecode.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>

#include <jpeglib.h>

namespace platform {
namespace {

// One block of colour subsampling: decoding this much around an area gives its pixels the same
// neighbours as in a full decode.
constexpr int kMargin = 16;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void OutputMessage(j_common_ptr) {} // warnings stay quiet; damaged data decodes as far as it goes

// One decompressor per thread, reused: creating one costs more than decoding a small cut.
class AreaDecompressor {
public:
    AreaDecompressor() {
        cinfo.err = jpeg_std_error(&error.base);
        error.base.error_exit = ErrorExit;
        error.base.output_message = OutputMessage;
        jpeg_create_decompress(&cinfo);
    }
    ~AreaDecompressor() { jpeg_destroy_decompress(&cinfo); }
    AreaDecompressor(const AreaDecompressor&) = delete;
    AreaDecompressor& operator=(const AreaDecompressor&) = delete;

    jpeg_decompress_struct cinfo{};
    ErrorManager error{};
};

AreaDecompressor& ThreadDecompressor() {
    thread_local AreaDecompressor decompressor;
    return decompressor;
}

// What to decode and where to put it; plain data only, because a libjpeg error leaves the decoding
// functions by longjmp.
struct AreaJob {
    const unsigned char* data;
    unsigned long size;
    // Wanted area in image pixels (clipped to the image by the decoder).
    int left, top, right, bottom;
    // Target picture.
    unsigned char* target;
    qsizetype targetStride;
    int targetWidth, targetHeight;
    int atX, atY;
    // Header only: the image size comes back here.
    bool headerOnly;
    int width, height;
};

bool Acceptable(const jpeg_decompress_struct& cinfo) {
    const qint64 pixels = qint64(cinfo.image_width) * cinfo.image_height;
    return pixels > 0 && pixels <= kMaxDecodedPixels && cinfo.jpeg_color_space != JCS_CMYK &&
           cinfo.jpeg_color_space != JCS_YCCK;
}

// Decodes one job. Only plain data lives in this frame: longjmp skips no destructor.
bool RunJob(AreaJob& job) {
    AreaDecompressor& d = ThreadDecompressor();
    jpeg_decompress_struct& cinfo = d.cinfo;
    if (setjmp(d.error.jump)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, job.data, job.size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !Acceptable(cinfo)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    job.width = static_cast<int>(cinfo.image_width);
    job.height = static_cast<int>(cinfo.image_height);
    // The same output as DecodeJpeg: RGB, accurate integer DCT, smooth upsampling (the library defaults).
    cinfo.out_color_space = JCS_EXT_RGB;

    const int left = std::max(job.left, 0), top = std::max(job.top, 0);
    const int right = std::min(job.right, job.width), bottom = std::min(job.bottom, job.height);
    if (job.headerOnly || right <= left || bottom <= top) {
        jpeg_abort_decompress(&cinfo);
        return true;
    }

    jpeg_start_decompress(&cinfo);
    JDIMENSION xOffset = static_cast<JDIMENSION>(std::max(left - kMargin, 0));
    JDIMENSION cropWidth = static_cast<JDIMENSION>(std::min(right + kMargin, job.width)) - xOffset;
    if (cropWidth < cinfo.output_width)
        jpeg_crop_scanline(&cinfo, &xOffset, &cropWidth);
    else
        xOffset = 0;
    const int firstRow = std::max(top - kMargin, 0);
    if (firstRow > 0 &&
        jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(firstRow)) != static_cast<JDIMENSION>(firstRow)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }

    // The columns left .. right - 1 of each decoded row, where the target has room for them.
    const int copyLeft = std::max(left, left + (0 - job.atX));
    const int copyRight = std::min(right, left + (job.targetWidth - job.atX));
    constexpr JDIMENSION kBatch = 16;
    JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 cinfo.output_width * 3, kBatch);
    for (int row = firstRow; row < bottom;) {
        const JDIMENSION wanted = std::min<JDIMENSION>(kBatch, JDIMENSION(bottom - row));
        const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, wanted);
        if (got == 0) break; // cannot happen with in-memory data: the library pads what is missing
        for (JDIMENSION k = 0; k < got; ++k, ++row) {
            const int y = job.atY + (row - top);
            if (row < top || y < 0 || y >= job.targetHeight || copyRight <= copyLeft) continue;
            std::memcpy(job.target + qsizetype(y) * job.targetStride +
                            qsizetype(job.atX + copyLeft - left) * 3,
                        rows[k] + size_t(copyLeft - int(xOffset)) * 3, size_t(copyRight - copyLeft) * 3);
        }
    }
    jpeg_abort_decompress(&cinfo); // the rows below the area are never decoded
    return true;
}

AreaJob MakeJob(const QByteArray& jpeg) {
    AreaJob job{};
    job.data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    job.size = static_cast<unsigned long>(jpeg.size());
    return job;
}

} // namespace

QSize JpegSize(const QByteArray& jpeg) {
    if (jpeg.isEmpty()) return {};
    AreaJob job = MakeJob(jpeg);
    job.headerOnly = true;
    if (!RunJob(job)) return {};
    return QSize(job.width, job.height);
}

bool DecodeJpegArea(const QByteArray& jpeg, const QRect& area, QImage& into, QPoint at) {
    if (jpeg.isEmpty() || into.format() != QImage::Format_RGB888) return false;
    AreaJob job = MakeJob(jpeg);
    // Corners in 64 bits first: an area far outside any picture must not overflow.
    const auto clampInt = [](qint64 v) { return int(std::clamp<qint64>(v, INT_MIN / 2, INT_MAX / 2)); };
    job.left = clampInt(area.left());
    job.top = clampInt(area.top());
    job.right = clampInt(qint64(area.left()) + area.width());
    job.bottom = clampInt(qint64(area.top()) + area.height());
    // bits() detaches a buffer shared with another QImage, so nobody else's picture is overwritten.
    job.target = into.bits();
    job.targetStride = into.bytesPerLine();
    job.targetWidth = into.width();
    job.targetHeight = into.height();
    // Where the clipped area's first pixel goes: the area may start left of or above the image.
    job.atX = clampInt(qint64(at.x()) + std::max(0, -job.left));
    job.atY = clampInt(qint64(at.y()) + std::max(0, -job.top));
    return RunJob(job);
}

} // namespace platform
