#pragma once
// JPEG decoding with libjpeg-turbo into a 24-bit image, reusing the target's pixel buffer when it has the
// right size already (loading page after page of the same scanner allocates nothing).
#include <QByteArray>
#include <QImage>

namespace platform {

// Largest picture we agree to decode (pixels); a forged header cannot make us allocate gigabytes.
inline constexpr qint64 kMaxDecodedPixels = 120'000'000;

// Decodes `jpeg` into `into` as QImage::Format_RGB888. Returns false for data that is not a decodable JPEG
// (empty, truncated before the image data, CMYK, too large). On failure `into` may have been overwritten:
// decode into a scratch image when the old picture must survive. Warnings about slightly damaged data
// (stray bytes, a missing end marker) still give the picture, as image viewers commonly do.
bool DecodeJpeg(const QByteArray& jpeg, QImage& into);

} // namespace platform
