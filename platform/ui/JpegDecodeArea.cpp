#include "platform/ui/JpegDecodeArea.h"

#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegFeed.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>

#include <jpeglib.h>

#include <jerror.h>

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

// One decompressor per thread, made anew for every job: a finished or failed decode can leave state behind
// (a crop, a skip, a progressive scan) that once made a later decode of a damaged picture spin for ever.
class AreaDecompressor {
public:
    AreaDecompressor() {
        cinfo.err = jpeg_std_error(&error.base);
        error.base.error_exit = ErrorExit;
        error.base.output_message = OutputMessage;
        jpeg_create_decompress(&cinfo);
    }
    ~AreaDecompressor() { jpeg_destroy_decompress(&cinfo); }
    void Renew() {
        jpeg_destroy_decompress(&cinfo);
        cinfo = jpeg_decompress_struct{};
        cinfo.err = &error.base;
        jpeg_create_decompress(&cinfo);
    }
    AreaDecompressor(const AreaDecompressor&) = delete;
    AreaDecompressor& operator=(const AreaDecompressor&) = delete;

    jpeg_decompress_struct cinfo{};
    ErrorManager error{};
};

AreaDecompressor& ThreadDecompressor() {
    thread_local AreaDecompressor decompressor;
    return decompressor;
}

// One area and its target; plain data only, because a libjpeg error leaves the decoding functions by
// longjmp.
struct AreaOut {
    // Wanted area in image pixels (clipped to the image by the decoder).
    int left, top, right, bottom;
    // Target picture.
    unsigned char* target;
    qsizetype targetStride;
    int targetWidth, targetHeight;
    int atX, atY;
};

// Reads a feed as it fills, as jpeg_mem_src reads memory: past the end of a complete feed the decoder finds
// an end-of-image marker (with the same warning); a failed feed stops the decode as an error.
struct FeedSource {
    jpeg_source_mgr base;
    JpegFeed* feed;
    std::size_t next; // piece to read next
};

void FeedInit(j_decompress_ptr) {}
void FeedTerm(j_decompress_ptr) {}

boolean FeedFill(j_decompress_ptr cinfo) {
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    auto* src = reinterpret_cast<FeedSource*>(cinfo->src);
    const char* data = nullptr;
    std::size_t size = 0;
    bool failed = false;
    if (src->feed->Piece(src->next, &data, &size, &failed)) {
        ++src->next;
        src->base.next_input_byte = reinterpret_cast<const JOCTET*>(data);
        src->base.bytes_in_buffer = size;
        return TRUE;
    }
    if (failed) ERREXIT(cinfo, JERR_INPUT_EOF);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->base.next_input_byte = kEnd;
    src->base.bytes_in_buffer = 2;
    return TRUE;
}

void FeedSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        (void)src->fill_input_buffer(cinfo);
    }
    src->next_input_byte += std::size_t(count);
    src->bytes_in_buffer -= std::size_t(count);
}

void UseFeed(jpeg_decompress_struct& cinfo, JpegFeed* feed) {
    auto* src = static_cast<FeedSource*>((*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                                   JPOOL_PERMANENT, sizeof(FeedSource)));
    src->base.init_source = FeedInit;
    src->base.fill_input_buffer = FeedFill;
    src->base.skip_input_data = FeedSkip;
    src->base.resync_to_restart = jpeg_resync_to_restart;
    src->base.term_source = FeedTerm;
    src->base.next_input_byte = nullptr;
    src->base.bytes_in_buffer = 0;
    src->feed = feed;
    src->next = 0;
    cinfo.src = &src->base;
}

// What to decode: the JPEG (bytes, or a feed) and its areas (none for the header only); the image size
// comes back here.
struct AreaJob {
    const unsigned char* data;
    unsigned long size;
    JpegFeed* feed;
    AreaOut* outs;
    int outCount;
    int width, height;
    const std::function<void(int)>* rowsDone; // told each time more rows are written, or null
};

bool Acceptable(const jpeg_decompress_struct& cinfo) {
    const qint64 pixels = qint64(cinfo.image_width) * cinfo.image_height;
    return pixels > 0 && pixels <= kMaxDecodedPixels && cinfo.jpeg_color_space != JCS_CMYK &&
           cinfo.jpeg_color_space != JCS_YCCK;
}

// Copies the part of decoded row `row` (its first pixel is image column xOffset) that `out` wants.
void CopyRow(const AreaOut& out, int row, const unsigned char* pixels, int xOffset) {
    if (row < out.top || row >= out.bottom) return;
    const int y = out.atY + (row - out.top);
    // The columns left .. right - 1 of the row, where the target has room for them.
    const int copyLeft = std::max(out.left, out.left - out.atX);
    const int copyRight = std::min(out.right, out.left + (out.targetWidth - out.atX));
    if (y < 0 || y >= out.targetHeight || copyRight <= copyLeft) return;
    std::memcpy(out.target + qsizetype(y) * out.targetStride + qsizetype(out.atX + copyLeft - out.left) * 3,
                pixels + size_t(copyLeft - xOffset) * 3, size_t(copyRight - copyLeft) * 3);
}

// Decodes one job. Only plain data lives in this frame: longjmp skips no destructor.
bool RunJob(AreaJob& job) {
    AreaDecompressor& d = ThreadDecompressor();
    jpeg_decompress_struct& cinfo = d.cinfo;
    if (setjmp(d.error.jump)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    d.Renew();
    if (job.feed)
        UseFeed(cinfo, job.feed);
    else
        jpeg_mem_src(&cinfo, job.data, job.size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !Acceptable(cinfo)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    job.width = static_cast<int>(cinfo.image_width);
    job.height = static_cast<int>(cinfo.image_height);
    // The same output as DecodeJpeg: RGB, accurate integer DCT, smooth upsampling (the library defaults).
    cinfo.out_color_space = JCS_EXT_RGB;

    // Clip the areas to the image (an area that starts outside keeps its first pixel's place in the
    // target); the columns of all of them are decoded, the rows from the first area's top on.
    int left = job.width, right = 0, firstRow = job.height, lastRow = 0;
    for (int k = 0; k < job.outCount; ++k) {
        AreaOut& out = job.outs[k];
        out.atX += std::max(0, -out.left);
        out.atY += std::max(0, -out.top);
        out.left = std::max(out.left, 0);
        out.top = std::max(out.top, 0);
        out.right = std::min(out.right, job.width);
        out.bottom = std::min(out.bottom, job.height);
        if (out.right <= out.left || out.bottom <= out.top) continue;
        left = std::min(left, out.left);
        right = std::max(right, out.right);
        firstRow = std::min(firstRow, out.top);
        lastRow = std::max(lastRow, out.bottom);
    }
    if (right <= left || lastRow <= firstRow) {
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

    constexpr JDIMENSION kBatch = 16;
    JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 cinfo.output_width * 3, kBatch);
    int row = 0; // the next row the decoder gives
    while (row < lastRow) {
        // The next row some area wants, and how far the areas from there on go without a gap.
        int next = INT_MAX;
        for (int k = 0; k < job.outCount; ++k)
            if (job.outs[k].bottom > row && job.outs[k].right > job.outs[k].left)
                next = std::min(next, std::max(job.outs[k].top, row));
        if (next == INT_MAX) break;
        // Rows up to one margin above the wanted one are only entropy-decoded.
        const int skipTo = std::max(next - kMargin, row);
        if (skipTo > row) {
            const JDIMENSION skip = static_cast<JDIMENSION>(skipTo - row);
            if (jpeg_skip_scanlines(&cinfo, skip) != skip) {
                jpeg_abort_decompress(&cinfo);
                return false;
            }
            row = skipTo;
        }
        int runEnd = next;
        for (bool grew = true; grew;) {
            grew = false;
            for (int k = 0; k < job.outCount; ++k) {
                const AreaOut& out = job.outs[k];
                if (out.right > out.left && out.top - kMargin <= runEnd && out.bottom > runEnd) {
                    runEnd = out.bottom;
                    grew = true;
                }
            }
        }
        while (row < runEnd) {
            const JDIMENSION wanted = std::min<JDIMENSION>(kBatch, JDIMENSION(runEnd - row));
            const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, wanted);
            if (got == 0) break; // cannot happen: both sources pad what is missing, neither suspends
            for (JDIMENSION r = 0; r < got; ++r, ++row)
                for (int k = 0; k < job.outCount; ++k)
                    CopyRow(job.outs[k], row, rows[r], int(xOffset));
            if (job.rowsDone) (*job.rowsDone)(row);
        }
        if (row < runEnd) break;
    }
    jpeg_abort_decompress(&cinfo); // the rows below the last area are never decoded
    return true;
}

AreaJob MakeJob(const QByteArray& jpeg, AreaOut* outs, int count) {
    AreaJob job{};
    job.data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    job.size = static_cast<unsigned long>(jpeg.size());
    job.outs = outs;
    job.outCount = count;
    return job;
}

// The area and target of one output; corners in 64 bits first, so an area far outside any picture
// cannot overflow.
AreaOut MakeOut(const QRect& area, QImage& into, QPoint at) {
    const auto clampInt = [](qint64 v) { return int(std::clamp<qint64>(v, INT_MIN / 2, INT_MAX / 2)); };
    AreaOut out{};
    out.left = clampInt(area.left());
    out.top = clampInt(area.top());
    out.right = clampInt(qint64(area.left()) + area.width());
    out.bottom = clampInt(qint64(area.top()) + area.height());
    // bits() detaches a buffer shared with another QImage, so nobody else's picture is overwritten.
    out.target = into.bits();
    out.targetStride = into.bytesPerLine();
    out.targetWidth = into.width();
    out.targetHeight = into.height();
    out.atX = clampInt(at.x());
    out.atY = clampInt(at.y());
    return out;
}

} // namespace

QSize JpegSize(const QByteArray& jpeg) {
    if (jpeg.isEmpty()) return {};
    AreaJob job = MakeJob(jpeg, nullptr, 0);
    if (!RunJob(job)) return {};
    return QSize(job.width, job.height);
}

bool DecodeJpegArea(const QByteArray& jpeg, const QRect& area, QImage& into, QPoint at) {
    return DecodeJpegAreas(jpeg, {JpegAreaTarget{area, &into, at}});
}

namespace {

bool DecodeAreas(AreaJob job, const std::vector<JpegAreaTarget>& targets,
                 const std::function<void(int)>& rowsDone) {
    std::vector<AreaOut> outs;
    outs.reserve(targets.size());
    for (const JpegAreaTarget& t : targets) {
        if (!t.into || t.into->format() != QImage::Format_RGB888) return false;
        outs.push_back(MakeOut(t.area, *t.into, t.at));
    }
    job.outs = outs.data();
    job.outCount = int(outs.size());
    job.rowsDone = rowsDone ? &rowsDone : nullptr;
    return RunJob(job);
}

AreaJob FeedJob(JpegFeed& feed) {
    AreaJob job{};
    job.feed = &feed;
    return job;
}

} // namespace

bool DecodeJpegAreas(const QByteArray& jpeg, const std::vector<JpegAreaTarget>& targets,
                     const std::function<void(int)>& rowsDone) {
    if (jpeg.isEmpty()) return false;
    return DecodeAreas(MakeJob(jpeg, nullptr, 0), targets, rowsDone);
}

QSize JpegSize(JpegFeed& feed) {
    AreaJob job = FeedJob(feed);
    if (!RunJob(job)) return {};
    return QSize(job.width, job.height);
}

bool DecodeJpegAreas(JpegFeed& feed, const std::vector<JpegAreaTarget>& targets,
                     const std::function<void(int)>& rowsDone) {
    return DecodeAreas(FeedJob(feed), targets, rowsDone);
}

} // namespace platform
