#pragma once
// Small helpers shared by the image view tests: real JPEG bytes, solid pictures, a shown view.
#include "platform/ui/ImageView.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <turbojpeg.h>

#include <memory>

namespace tallyra::test {

// Real JPEG bytes of `image`, made with libjpeg-turbo (4:4:4, high quality so colours survive).
inline QByteArray JpegOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                               rgb.height(), TJPF_RGB, &out, &size, TJSAMP_444, 95, 0);
    QByteArray bytes =
        rc == 0 ? QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size)) : QByteArray();
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

inline QImage Solid(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Colours compare loosely after JPEG or smoothing.
inline bool Near(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A shown view with a viewport of exactly `width` x `height` pixels (no scroll bars unless asked).
inline std::unique_ptr<platform::ImageView> ShownView(int width = 400, int height = 300,
                                                      bool scrollBars = false) {
    auto view = std::make_unique<platform::ImageView>();
    view->SetScrollBarsVisible(scrollBars);
    view->resize(width, height);
    view->show();
    return view;
}

// What the viewport shows now.
inline QImage Screen(platform::ImageView& view) {
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
}

} // namespace tallyra::test
