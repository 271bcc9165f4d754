/*
 * Text rules used by the server: blank trimming, splitting lists that respect quotes, strict
 * readers for integers and decimals that throw std::runtime_error naming the bad text, and a
 * decimal formatter whose output MarkConfigContains looks up between bars.
 */
#include "server/TextRules.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

QString TrimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    // Any code unit up to 32 counts as blank, control characters included; other Unicode spaces do
    // not.
    while (start < end && text[start].unicode() <= 32)
        ++start;
    while (end > start && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

QStringList SplitList(const QString& text, const QString& separators) {
    QStringList pieces;
    QString piece;
    // Separators inside a quoted stretch stay in the piece, and the quotes are kept; an unclosed
    // quote keeps the rest of the text as one piece.
    QChar quote; // the open quote, or null outside a quoted stretch
    for (const QChar ch : text) {
        if (!quote.isNull()) {
            // Only the same quote character closes, so the other kind is literal inside.
            if (ch == quote) quote = QChar();
            piece += ch;
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            piece += ch;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || separators.contains(ch)) {
            // Runs of separators give no empty pieces: "a,,b" yields a and b.
            if (!piece.isEmpty()) pieces.append(piece);
            piece.clear();
        } else {
            piece += ch;
        }
    }
    if (!piece.isEmpty()) pieces.append(piece);
    return pieces;
}

namespace {

[[noreturn]] void notANumber(const QString& text, const char* kind) {
    throw std::runtime_error("'" + text.toStdString() + "' is not a valid " + kind);
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

int ReadInteger(const QString& text) {
    qsizetype i = 0;
    // Only spaces are skipped, and only before the sign, so "12 " throws.
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    // Empty text or a bare sign throws.
    if (i == text.size()) notANumber(text, "integer");
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) notANumber(text, "integer");
        value = value * 10 + (text[i].unicode() - '0');
        // Stops as soon as the value passes 2147483648 so a long digit string cannot overflow;
        // that one value is allowed so "-2147483648" reads, and the positive case is refused
        // below.
        if (value > 2147483648LL) notANumber(text, "integer");
    }
    if (negative) value = -value;
    if (value > 2147483647LL) notANumber(text, "integer");
    return static_cast<int>(value);
}

double ReadDecimal(const QString& text) {
    const QString t = TrimBlanks(text);
    // sign, digits with an optional "." (at least one digit), optional exponent
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    qsizetype digits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digits;
    }
    // A lone "." or sign throws, while ".5" and "5." pass.
    if (digits == 0) notANumber(text, "number");
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
        qsizetype expDigits = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++expDigits;
        if (expDigits == 0) notANumber(text, "number");
    }
    if (i != t.size()) notANumber(text, "number");

    // Only ASCII is left here; from_chars wants no leading "+".
    std::string s = t.toStdString();
    // The text is not empty here, since at least one digit was found.
    if (s.front() == '+') s.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // An out-of-range value such as "1e400" fails here, and the message shows the text as given.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) notANumber(text, "number");
    return value;
}

QString DecimalText(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Both +0 and -0 give "0".
    if (value == 0) return QStringLiteral("0");

    // 15 significant digits, rounded once: d.dddddddddddddde±x
    char buf[64];
    // Precision 14 after the point gives 15 significant digits: 1234.5 becomes
    // "1.23450000000000e+03".
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string sci(buf, res.ptr);
    const size_t e = sci.find('e');
    const int exponent = std::stoi(sci.substr(e + 1));
    std::string mantissa = sci.substr(0, e);
    const bool negative = mantissa.front() == '-';
    if (negative) mantissa.erase(0, 1);
    // Dropping the point and trailing zeros turns that into digits "12345" with exponent 3.
    std::string digits = mantissa.substr(0, 1) + mantissa.substr(2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (exponent >= 15 || exponent < -5) {
        // Scientific: 1E20, 1.5E-6
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        // Exponent -3 with digits "15" gives "0.0015".
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            // Exponent 3 with digits "12" fills to 4 places: "1200"; with "12345" it gives
            // "1234.5".
            out = digits + std::string(whole - digits.size(), '0');
        } else {
            out = digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return QString::fromLatin1(negative ? "-" + out : out);
}

bool MarkConfigContains(const QString& markConfig, double value) {
    // A value matches only when its formatted text stands between two bars, so the first and last
    // values match only if the text also starts and ends with a bar, as in "|0.5|1|".
    return markConfig.contains(QLatin1Char('|') + DecimalText(value) + QLatin1Char('|'));
}
