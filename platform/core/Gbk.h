#pragma once
// Conversion between Unicode text (inside the program) and GBK bytes (on the wire and in local files),
// as code page 936 does it: the user-defined areas (characters made for rare names) map to the
// private-use characters U+E000 to U+E765 and back to the same two bytes.
#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace platform {

// The system cannot convert to or from GBK.
class GbkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One pair of converters between Unicode and the GBK family character set `charset`.
class GbkCodec {
public:
    // Throws GbkError when the system has no converter for `charset`.
    explicit GbkCodec(const char* charset);
    ~GbkCodec();
    GbkCodec(const GbkCodec&) = delete;
    GbkCodec& operator=(const GbkCodec&) = delete;

    // Characters GBK cannot hold become '?'.
    QByteArray Encode(const QString& text);
    // Invalid byte sequences become U+FFFD (one for a lone byte, one for an unknown two-byte code).
    QString Decode(const QByteArray& bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Sets up the program's GBK converters; throws GbkError when the system has none. The program calls it
// at start-up; every conversion below throws the same error while the converters are missing.
void CheckGbk();

QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
// Length of the text in GBK bytes (a Chinese character counts 2).
int GbkLength(const QString& text);

} // namespace platform
