#pragma once
// Shared by the fuzz targets: a failed property stops the run like a crash, with the reason on stderr, so
// libFuzzer keeps the input that shows it.
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fuzz {

inline QByteArray Bytes(const unsigned char* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The body the HttpClient stand-in answers every request with (FuzzHttp.cpp).
void SetAnswer(const QByteArray& body);

} // namespace fuzz
