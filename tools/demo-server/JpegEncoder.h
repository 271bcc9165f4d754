#pragma once
#include <QByteArray>
#include <QImage>

namespace demo {

// Colour JPEG, 4:2:0 subsampling. Empty on failure.
QByteArray EncodeJpeg(const QImage& image, int quality = 85);

} // namespace demo
