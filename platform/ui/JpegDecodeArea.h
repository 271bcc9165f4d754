#pragma once
// Decoding part of a JPEG: only the rows and columns a caller needs, written straight into a bigger
// picture. A cut of a scanned page costs a fraction of the whole page this way, and the pixels are the
// same bytes a full DecodeJpeg gives.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

namespace platform {

class JpegFeed;

// Width and height from the header of `jpeg`, without decoding. An empty size for data that DecodeJpeg
// would refuse (not a JPEG, CMYK, larger than kMaxDecodedPixels).
QSize JpegSize(const QByteArray& jpeg);

// Decodes the pixels of `area` (image pixels of the JPEG, clipped to the image) and writes them into
// `into` (Format_RGB888) with the area's top-left corner at `at`; whatever falls outside `into` is cut
// off. Rows below the area are never decoded and rows above it are only entropy-decoded; columns and rows
// get a margin of 16 pixels (one block of colour subsampling) so the result is byte-identical to the same
// pixels of a full DecodeJpeg. Slightly damaged data still decodes, as with DecodeJpeg.
// False (and `into` possibly partly written) for data that is not a decodable JPEG.
bool DecodeJpegArea(const QByteArray& jpeg, const QRect& area, QImage& into, QPoint at);

// One area of a page and where its pixels go.
struct JpegAreaTarget {
    QRect area;
    QImage* into = nullptr; // Format_RGB888
    QPoint at;
};

// Several areas of one JPEG in a single pass: the rows between areas that lie far apart are skipped as
// above, rows shared by areas are decoded once, and each area gets the same bytes DecodeJpegArea gives it.
// Several cuts of one scanned page cost one decode of the rows they span instead of one each.
// False (and the targets possibly partly written) for data that is not a decodable JPEG or a target that
// is not Format_RGB888. `rowsDone`, if given, is called on the decoding thread each time more rows have
// been written, with the number of the page's rows decoded so far (the rows above it that the targets want
// are in place), so a caller can work on them while they are still in the cache.
bool DecodeJpegAreas(const QByteArray& jpeg, const std::vector<JpegAreaTarget>& targets,
                     const std::function<void(int)>& rowsDone = {});

// The same for a picture still arriving: each waits for the bytes it needs. The result is the one the
// complete bytes would give; a feed that ends failed gives the result of data that is not a JPEG.
QSize JpegSize(JpegFeed& feed);
bool DecodeJpegAreas(JpegFeed& feed, const std::vector<JpegAreaTarget>& targets,
                     const std::function<void(int)>& rowsDone = {});

} // namespace platform
