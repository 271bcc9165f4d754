#pragma once
// The text of the annotation phrase file, apart from the file itself (no widgets, no files).
#include <QByteArray>
#include <QStringList>

namespace marking {

// The phrases of the file's bytes (GBK): CR LF, LF or CR end a line; blank lines are phrases too; a last
// line without a line end is a phrase, a final line end starts no new one.
QStringList ReadPhraseText(const QByteArray& bytes);

} // namespace marking
