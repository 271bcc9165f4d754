#include "platform/core/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

const auto kFailed = reinterpret_cast<iconv_t>(-1);

bool isLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool isTrail(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// The three user-defined areas of code page 936, numbered into the private-use characters in this
// order: area 1 (AAA1-AFFE), area 2 (F8A1-FEFE), area 3 (A140-A7A0). Rows of areas 1 and 2 hold the
// trail bytes A1-FE (94 cells), rows of area 3 the trail bytes 40-7E and 80-A0 (96 cells).
constexpr char16_t kArea1 = 0xE000, kArea2 = 0xE234, kArea3 = 0xE4C6, kAreasEnd = 0xE766;

// The private-use character of a user-defined two-byte code, or 0.
char16_t userDefinedToPrivate(unsigned char lead, unsigned char trail) {
    if (trail >= 0xA1 && trail <= 0xFE) {
        if (lead >= 0xAA && lead <= 0xAF)
            return static_cast<char16_t>(kArea1 + (lead - 0xAA) * 94 + trail - 0xA1);
        if (lead >= 0xF8 && lead <= 0xFE)
            return static_cast<char16_t>(kArea2 + (lead - 0xF8) * 94 + trail - 0xA1);
    }
    if (lead >= 0xA1 && lead <= 0xA7 && trail >= 0x40 && trail <= 0xA0 && trail != 0x7F)
        return static_cast<char16_t>(kArea3 + (lead - 0xA1) * 96 + trail - (trail < 0x7F ? 0x40 : 0x41));
    return 0;
}

// The two bytes of a private-use character of the user-defined areas; false for any other character.
bool privateToUserDefined(char16_t c, QByteArray& out) {
    if (c < kArea1 || c >= kAreasEnd) return false;
    int lead = 0, trail = 0;
    if (c < kArea2) {
        lead = 0xAA + (c - kArea1) / 94;
        trail = 0xA1 + (c - kArea1) % 94;
    } else if (c < kArea3) {
        lead = 0xF8 + (c - kArea2) / 94;
        trail = 0xA1 + (c - kArea2) % 94;
    } else {
        lead = 0xA1 + (c - kArea3) / 96;
        trail = 0x40 + (c - kArea3) % 96;
        if (trail >= 0x7F) ++trail;
    }
    out.append(static_cast<char>(lead));
    out.append(static_cast<char>(trail));
    return true;
}

} // namespace

// iconv descriptors are not thread-safe; the demo server converts from several threads.
struct GbkCodec::Impl {
    iconv_t toGbk = kFailed;
    iconv_t fromGbk = kFailed;
    std::mutex lock;

    ~Impl() {
        if (toGbk != kFailed) iconv_close(toGbk);
        if (fromGbk != kFailed) iconv_close(fromGbk);
    }

    // Converts in one pass; on an unconvertible or invalid sequence writes `replacement` and skips one
    // input character (a whole UTF-8 character, a well-formed GBK two-byte code, or one GBK byte).
    QByteArray convert(iconv_t cd, const QByteArray& in, const QByteArray& replacement, bool inputIsUtf8) {
        std::lock_guard<std::mutex> guard(lock);
        QByteArray out;
        out.reserve(in.size() * 2 + 4);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        char buf[4096];
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<qsizetype>(dst - buf));
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace one character and go on.
            out.append(replacement);
            const auto lead = static_cast<unsigned char>(src[0]);
            size_t skip = 1;
            if (inputIsUtf8)
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            else if (srcLeft >= 2 && isLead(lead) && isTrail(static_cast<unsigned char>(src[1])))
                skip = 2;
            if (skip > srcLeft) skip = srcLeft;
            src += skip;
            srcLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }
};

GbkCodec::GbkCodec(const char* charset) : impl_(std::make_unique<Impl>()) {
    impl_->toGbk = iconv_open(charset, "UTF-8");
    impl_->fromGbk = iconv_open("UTF-8", charset);
    if (impl_->toGbk == kFailed || impl_->fromGbk == kFailed)
        throw GbkError(std::string("the system cannot convert text to and from ") + charset);
}

GbkCodec::~GbkCodec() = default;

QByteArray GbkCodec::Encode(const QString& text) {
    QByteArray out;
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            out += impl_->convert(impl_->toGbk, text.mid(runStart, end - runStart).toUtf8(), "?", true);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < kArea1 || c >= kAreasEnd) continue;
        flush(i);
        privateToUserDefined(c, out);
        runStart = i + 1;
    }
    flush(text.size());
    return out;
}

QString GbkCodec::Decode(const QByteArray& bytes) {
    QString out;
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            out += QString::fromUtf8(
                impl_->convert(impl_->fromGbk, bytes.mid(runStart, end - runStart), "\xEF\xBF\xBD", false));
    };
    // Walks the characters as GBK frames them, so a trail byte is never taken for a lead byte.
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (!isLead(lead) || i + 1 >= bytes.size() || !isTrail(static_cast<unsigned char>(bytes[i + 1]))) {
            ++i;
            continue;
        }
        const char16_t c = userDefinedToPrivate(lead, static_cast<unsigned char>(bytes[i + 1]));
        if (c != 0) {
            flush(i);
            out += QChar(c);
            runStart = i + 2;
        }
        i += 2;
    }
    flush(bytes.size());
    return out;
}

namespace {

// Set up at first use; while the system has no converter every use throws GbkError again.
GbkCodec& programCodec() {
    static GbkCodec codec("GBK");
    return codec;
}

} // namespace

void CheckGbk() {
    programCodec();
}

QByteArray ToGbk(const QString& text) {
    if (text.isEmpty()) return {};
    return programCodec().Encode(text);
}

QString FromGbk(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    return programCodec().Decode(bytes);
}

int GbkLength(const QString& text) {
    return static_cast<int>(ToGbk(text).size());
}

} // namespace platform
