// The band decoder of the paper picture with a damaged or forged JPEG. The input starts with a small
// header choosing up to three areas of the page, their targets and where the pixels go; the rest is the
// JPEG. Pictures above kFuzzPixels are skipped here (the decoder's own limit is far larger, and a forged
// header would only make each run slow), so every run stays in memory and time.
#include "FuzzSupport.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegDecodeArea.h"
#include "platform/ui/JpegFeed.h"

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 kFuzzPixels = 4'000'000;
constexpr size_t kAreaBytes = 12;

int Signed16(const unsigned char* p) {
    return static_cast<short>(p[0] | (p[1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 1) return 0;
    const int count = 1 + data[0] % 3;
    const size_t header = 1 + kAreaBytes * static_cast<size_t>(count);
    if (size < header) return 0;
    const QByteArray jpeg = fuzz::Bytes(data + header, size - header);

    const QSize pictureSize = platform::JpegSize(jpeg);
    if (!pictureSize.isEmpty())
        FUZZ_CHECK(qint64(pictureSize.width()) * pictureSize.height() <= platform::kMaxDecodedPixels);
    if (qint64(pictureSize.width()) * pictureSize.height() > kFuzzPixels) return 0;

    std::vector<QImage> images;
    images.reserve(static_cast<size_t>(count));
    std::vector<platform::JpegAreaTarget> targets;
    for (int k = 0; k < count; ++k) {
        const unsigned char* p = data + 1 + kAreaBytes * static_cast<size_t>(k);
        const QRect area(Signed16(p), Signed16(p + 2), Signed16(p + 4), Signed16(p + 6));
        const QPoint at(static_cast<signed char>(p[8]) * 4, static_cast<signed char>(p[9]) * 4);
        images.emplace_back(1 + p[10], 1 + p[11], QImage::Format_RGB888);
        images.back().fill(Qt::white);
        targets.push_back(platform::JpegAreaTarget{area, &images.back(), at});
    }
    // The same bytes handed over in pieces, as a download delivers them, must decode to the same pixels.
    std::vector<QImage> fedImages = images;
    std::vector<platform::JpegAreaTarget> fedTargets = targets;
    for (size_t k = 0; k < fedTargets.size(); ++k)
        fedTargets[k].into = &fedImages[k];
    platform::JpegFeed feed;
    feed.Begin();
    const qsizetype piece = 1 + data[0] * 37;
    for (qsizetype at = 0; at < jpeg.size(); at += piece)
        feed.Append(jpeg.constData() + at, size_t(std::min(piece, jpeg.size() - at)));
    feed.Finish(true);
    const bool fed = platform::DecodeJpegAreas(feed, fedTargets);

    const bool decoded = platform::DecodeJpegAreas(jpeg, targets);
    // Something that is no JPEG at all never decodes.
    if (pictureSize.isEmpty()) FUZZ_CHECK(!decoded);
    FUZZ_CHECK(fed == decoded);
    if (decoded)
        for (size_t k = 0; k < images.size(); ++k)
            FUZZ_CHECK(fedImages[k] == images[k]);
    (void)platform::DecodeJpegArea(jpeg, targets.front().area, *targets.front().into, targets.front().at);
    return 0;
}
