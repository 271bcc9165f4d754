// The annotation phrase file ("Comment.TXT") with any bytes in it: no phrase holds a line end, and the
// phrases written back one per CR LF line read again as the same phrases.
#include "FuzzSupport.h"
#include "marking/PhraseText.h"
#include "platform/core/Gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QStringList phrases = marking::ReadPhraseText(fuzz::Bytes(data, size));
    QByteArray again;
    for (const QString& phrase : phrases) {
        FUZZ_CHECK(!phrase.contains(QLatin1Char('\r')) && !phrase.contains(QLatin1Char('\n')));
        again += platform::ToGbk(phrase) + "\r\n";
    }
    const QStringList reread = marking::ReadPhraseText(again);
    FUZZ_CHECK(reread.size() == phrases.size());
    for (qsizetype i = 0; i < phrases.size(); ++i)
        FUZZ_CHECK(reread[i] == platform::FromGbk(platform::ToGbk(phrases[i])));
    return 0;
}
