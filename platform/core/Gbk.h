#pragma once
// Conversion between Unicode text (inside the program) and GBK bytes (on the wire and in local files).
#include <QByteArray>
#include <QString>

namespace platform {

// Characters GBK cannot hold become '?'.
QByteArray ToGbk(const QString& text);
// Invalid byte sequences become U+FFFD.
QString FromGbk(const QByteArray& bytes);
// Length of the text in GBK bytes (a Chinese character counts 2).
int GbkLength(const QString& text);

} // namespace platform
