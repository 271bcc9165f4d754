// Packed lists and numbers as the server writes them. The first byte picks the separators, the rest is the
// text (UTF-8). Properties: no piece is empty or holds an unquoted separator; a number that reads writes
// back as text that reads to the same number.
#include "FuzzSupport.h"
#include "server/TextRules.h"

#include <cmath>
#include <stdexcept>

namespace {

const QString kSeparators[] = {QStringLiteral(","), QStringLiteral("(),"), QStringLiteral("|"),
                               QStringLiteral("&"), QStringLiteral("!"),   QStringLiteral(";")};

void CheckSplit(const QString& text, const QString& separators) {
    for (const QString& piece : SplitList(text, separators)) {
        FUZZ_CHECK(!piece.isEmpty());
        QChar quote;
        for (const QChar ch : piece) {
            if (!quote.isNull()) {
                if (ch == quote) quote = QChar();
                continue;
            }
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                quote = ch;
                continue;
            }
            FUZZ_CHECK(!separators.contains(ch) && ch != QLatin1Char('\r') && ch != QLatin1Char('\n'));
        }
    }
}

void CheckNumbers(const QString& text) {
    try {
        const int value = ReadInteger(text);
        FUZZ_CHECK(ReadInteger(QString::number(value)) == value);
        FUZZ_CHECK(ReadDecimal(QString::number(value)) == value);
    } catch (const std::runtime_error&) {
    }
    double value = 0;
    try {
        value = ReadDecimal(text);
    } catch (const std::runtime_error&) {
        return;
    }
    FUZZ_CHECK(std::isfinite(value));
    const QString written = DecimalText(value);
    // Away from the ends of the double range (where 15 rounded digits can fall outside it), the written
    // text reads back to the same 15 significant digits.
    if (std::fabs(value) > 1e300 || (value != 0 && std::fabs(value) < 1e-300)) return;
    const double back = ReadDecimal(written);
    FUZZ_CHECK(std::fabs(back - value) <= std::fabs(value) * 1e-14);
    FUZZ_CHECK(DecimalText(back) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size == 0) return 0;
    const QString& separators = kSeparators[data[0] % std::size(kSeparators)];
    const QString text = QString::fromUtf8(fuzz::Bytes(data + 1, size - 1));
    CheckSplit(text, separators);
    (void)TrimBlanks(text);
    CheckNumbers(text);
    for (const QString& piece : SplitList(text, separators))
        CheckNumbers(piece);
    return 0;
}
