/*
 * Compresses a QImage to JPEG with libjpeg-turbo: the image is brought to packed 8-bit RGB,
 * compressed with 4:2:0 subsampling, the given quality and the fast DCT, and the library's buffer
 * is copied into a QByteArray before it is freed.
 */
#include "tools/demo-server/JpegEncoder.h"

#include <turbojpeg.h>

namespace demo {

QByteArray EncodeJpeg(const QImage& image, int quality) {
    if (image.isNull()) return {};
    const QImage rgb =
        image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    tjhandle handle = tjInitCompress();
    if (!handle) return {};
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                               rgb.height(), TJPF_RGB, &jpeg, &size, TJSAMP_420, quality, TJFLAG_FASTDCT);
    QByteArray out;
    if (rc == 0 && jpeg) out = QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(size));
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

} // namespace demo
