#pragma once
// Text rules shared by the requests and the windows: packed lists, number reading, number writing.
#include <QString>
#include <QStringList>

// Removes characters with code 32 or below at both ends (unlike QString::trimmed, a full-width
// blank or a no-break space stays).
QString TrimBlanks(const QString& text);

// Splits a packed list: any character of `separators`, CR and LF end a piece; empty pieces are
// dropped; pieces are not trimmed; a ' or " opens a stretch (up to the same quote) in which nothing
// splits, and the quotes stay in the piece.
QStringList SplitList(const QString& text, const QString& separators);

// Optional leading blanks, optional sign, decimal digits and nothing after them (fits in 32 bits).
// Throws std::runtime_error otherwise.
int ReadInteger(const QString& text);
// Optional blanks around, optional sign, digits with "." as decimal point, optional exponent.
// Throws std::runtime_error otherwise.
double ReadDecimal(const QString& text);
// Shortest text with up to 15 significant digits, "." as decimal point, no trailing zeros
// (3, 2.5, 0.1, 1E20).
QString DecimalText(double value);

// Whether the common-scores text ("|0|0.5|3|") holds `value`.
bool MarkConfigContains(const QString& markConfig, double value);
