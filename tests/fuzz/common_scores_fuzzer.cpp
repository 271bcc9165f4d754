// The common-scores text of a permission ("|0|0.5|3|"), as the login answer and the settings keep it.
// The score panel offers each piece; a score chosen in the settings is stored as its DecimalText, and the
// membership test must then find it in a text that holds it.
#include "FuzzSupport.h"
#include "server/TextRules.h"

#include <cmath>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QString markConfig = QString::fromUtf8(fuzz::Bytes(data, size));
    for (const QString& piece : SplitList(markConfig, QStringLiteral("|"))) {
        double value = 0;
        try {
            value = ReadDecimal(piece);
        } catch (const std::runtime_error&) {
            continue;
        }
        const QString stored = DecimalText(value);
        FUZZ_CHECK(MarkConfigContains(QLatin1Char('|') + stored + QLatin1Char('|'), value));
        FUZZ_CHECK(MarkConfigContains(markConfig + QLatin1Char('|') + stored + QLatin1Char('|'), value));
        (void)MarkConfigContains(markConfig, value);
        // Asking for a value the text does not hold in any written form finds nothing.
        if (!markConfig.contains(QLatin1Char('|') + stored + QLatin1Char('|')))
            FUZZ_CHECK(!MarkConfigContains(markConfig, value));
    }
    return 0;
}
