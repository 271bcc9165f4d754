#include "platform/core/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// iconv descriptors are not thread-safe; the demo server converts from several threads.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

Converter& toGbk() {
    static Converter c("GBK", "UTF-8");
    return c;
}
Converter& fromGbk() {
    static Converter c("UTF-8", "GBK");
    return c;
}

// Converts in one pass; on an unconvertible or invalid sequence writes `replacement`
// and skips one input unit (a whole UTF-8 character, or one GBK byte).
QByteArray convert(Converter& c, const QByteArray& in, const QByteArray& replacement, bool inputIsUtf8) {
    std::lock_guard<std::mutex> guard(c.lock);
    QByteArray out;
    out.reserve(in.size() * 2 + 4);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char buf[4096];
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<qsizetype>(dst - buf));
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: replace one character and go on.
        out.append(replacement);
        size_t skip = 1;
        if (inputIsUtf8) {
            const auto lead = static_cast<unsigned char>(*src);
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        }
        if (skip > srcLeft) skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

} // namespace

QByteArray ToGbk(const QString& text) {
    if (text.isEmpty()) return {};
    return convert(toGbk(), text.toUtf8(), "?", true);
}

QString FromGbk(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    return QString::fromUtf8(convert(fromGbk(), bytes, "\xEF\xBF\xBD", false));
}

int GbkLength(const QString& text) {
    return static_cast<int>(ToGbk(text).size());
}

} // namespace platform
