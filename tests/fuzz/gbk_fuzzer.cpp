// GBK bytes from the server or a local file, and text going back out. Decoding never fails; encoding what
// was decoded keeps every character GBK holds and puts "?" for one it does not, character for character;
// the GBK length is the length of the encoded bytes.
#include "FuzzSupport.h"
#include "platform/core/Gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString text = platform::FromGbk(bytes);
    FUZZ_CHECK(text.isEmpty() == bytes.isEmpty());
    const QByteArray encoded = platform::ToGbk(text);
    FUZZ_CHECK(platform::GbkLength(text) == encoded.size());
    const QString again = platform::FromGbk(encoded);
    FUZZ_CHECK(again.size() == text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        FUZZ_CHECK(again[i] == text[i] || again[i] == QLatin1Char('?'));
    // The same bytes read as UTF-8 text (what a QString from anywhere may hold) encode without fault.
    const QString any = QString::fromUtf8(bytes);
    FUZZ_CHECK(platform::GbkLength(any) == platform::ToGbk(any).size());
    return 0;
}
