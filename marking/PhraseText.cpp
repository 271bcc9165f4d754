/*
 * Decodes the GBK bytes and cuts the text into phrases at each line end, keeping blank lines as
 * empty phrases.
 */
#include "marking/PhraseText.h"

#include "platform/core/Gbk.h"

namespace marking {

QStringList ReadPhraseText(const QByteArray& bytes) {
    const QString text = platform::FromGbk(bytes);
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
            // CR then LF is one line end, so "a\r\nb" gives two phrases rather than three with an
            // empty one between.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else {
            line += c;
        }
    }
    // After a final line end the line is empty, so no extra phrase is added.
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

} // namespace marking
