/*
 * Turns the objects on the main image view into marks and back. Text objects that read as numbers
 * are scores, and they are summed per knowledge-point frame and overall. The recount first deletes
 * text lying outside every frame, then tallies what is left. Builders give new texts and shapes
 * their look and size. The rest reads and writes the annotation phrase file in GBK.
 */
#include "marking/Marks.h"

#include "marking/PhraseText.h"
#include "platform/core/Gbk.h"
#include "platform/core/Prompt.h"
#include "server/TextRules.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace marking {

using platform::ImageView;
using platform::ObjectKind;
using platform::VectorObject;

std::optional<double> ScoreOfText(const QString& text) {
    try {
        // ReadDecimal reports text that is no number by throwing std::runtime_error; only that
        // exception becomes "nothing", and any other passes on to the caller.
        return ReadDecimal(text);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

bool IsTextObject(const VectorObject& object) {
    return object.kind == ObjectKind::Text;
}

std::optional<double> ScoreOfObject(const VectorObject& object) {
    if (!IsTextObject(object)) return std::nullopt;
    return ScoreOfText(object.text);
}

// Strict on all four sides: for a frame with FrameLeft 100 and FrameRight 200, a corner at x 100
// or 200 is outside, while x 101 is inside.
bool InsideFrame(const TSubQuestion& point, const QPoint& corner) {
    return point.FrameLeft < corner.x() && corner.x() < point.FrameRight && point.FrameTop < corner.y() &&
           corner.y() < point.FrameBottom;
}

// An empty list holds nothing, so with no knowledge points RecountMarks removes every text object
// as stray.
bool InsideAnyFrame(const QList<TSubQuestion>& points, const QPoint& corner) {
    for (const TSubQuestion& p : points)
        if (InsideFrame(p, corner)) return true;
    return false;
}

namespace {

// Calls `visit(value)` for every score mark inside frame `index`.
template <class F>
void ForEachPointMark(const ImageView& view, const QList<TSubQuestion>& points, int index, F visit) {
    // A bad index visits nothing, which is why the sum and the count come out as 0.
    if (index < 0 || index >= points.size()) return;
    const TSubQuestion& point = points[index];
    ForEachObject(view, [&](int, const VectorObject& o) {
        // Frames are tested one at a time, so a mark inside two overlapping frames is visited for
        // each of them.
        if (!InsideFrame(point, FirstCorner(o))) return;
        if (const std::optional<double> value = ScoreOfObject(o)) visit(*value);
    });
}

} // namespace

// Sum and count share one walk, so they always agree on which marks belong to the frame.
double SumPointMarks(const ImageView& view, const QList<TSubQuestion>& points, int index) {
    double sum = 0;
    ForEachPointMark(view, points, index, [&](double value) { sum += value; });
    return sum;
}

int CountPointMarks(const ImageView& view, const QList<TSubQuestion>& points, int index) {
    int count = 0;
    ForEachPointMark(view, points, index, [&](double) { ++count; });
    return count;
}

// Each object is looked at once for the total, but pointSums walks the view again per knowledge
// point, so a score in two frames adds to both sums and once to the total. The sums can therefore
// exceed the total.
MarkTally TallyMarks(const ImageView& view, const QList<TSubQuestion>& points) {
    MarkTally tally;
    ForEachObject(view, [&](int, const VectorObject& o) {
        switch (o.kind) {
        case ObjectKind::Line:
            ++tally.lines;
            break;
        case ObjectKind::Box:
            ++tally.boxes;
            break;
        case ObjectKind::Ellipse:
            ++tally.ellipses;
            break;
        default:
            // Text that is no number, such as the cross, falls here but adds nothing.
            if (const std::optional<double> value = ScoreOfObject(o)) tally.total += *value;
            break;
        }
    });
    for (int i = 0; i < points.size(); ++i)
        tally.pointSums.append(SumPointMarks(view, points, i));
    return tally;
}

MarkTally RecountMarks(ImageView& view, const QList<TSubQuestion>& points, platform::Prompt& prompt) {
    // Handles first: removing an object must not make the walk skip the one after it.
    QList<int> stray;
    ForEachObject(view, [&](int handle, const VectorObject& o) {
        if (IsTextObject(o) && !InsideAnyFrame(points, FirstCorner(o))) stray.append(handle);
    });
    for (const int handle : stray) {
        view.RemoveObject(handle);
        // One prompt per removed object, so three stray texts give three messages.
        prompt.Ask(kStrayTextMessage);
    }
    return TallyMarks(view, points);
}

// Walks positions but returns the handle. A cross at the anchor is passed over, so a score text at
// the same corner is still found.
int FindAnchorMark(const ImageView& view, const QPoint& anchor) {
    for (int pos = 0; pos < view.ObjectCount(); ++pos) {
        const int handle = view.ObjectHandle(pos);
        const VectorObject* o = view.Object(handle);
        if (o && IsTextObject(*o) && FirstCorner(*o) == anchor && o->text != kCrossText) return handle;
    }
    return -1;
}

// Traced example: "5;\r\nok" becomes "5；" followed by one blank, because CR LF collapses to a
// single break, then "ok". The GBK round trip and trim then give the stored form.
QString PlacedMarkText(const QString& symbol) {
    QString text;
    text.reserve(symbol.size());
    for (qsizetype i = 0; i < symbol.size(); ++i) {
        const QChar c = symbol[i];
        switch (c.unicode()) {
        case '\'':
        case '"':
        case '!':
        case ';':
        case '|':
        case '$':
        case '&':
            // The full-width forms sit 0xFEE0 above their ASCII characters; all of them are in GBK.
            text += QChar(c.unicode() + 0xFEE0);
            break;
        case '\r':
            text += QLatin1Char(' ');
            if (i + 1 < symbol.size() && symbol[i + 1] == QLatin1Char('\n')) ++i; // CR LF is one break
            break;
        case '\n':
            text += QLatin1Char(' ');
            break;
        default:
            text += c;
            break;
        }
    }
    return TrimBlanks(platform::FromGbk(platform::ToGbk(text)));
}

int MarkWidth(const QString& text, int fontHeight) {
    // With the default height, "5" (one GBK byte) is 60 wide and a Chinese character (two bytes)
    // is 120 wide.
    return fontHeight * platform::GbkLength(text);
}

QRect PlacedTextRect(const QPoint& click, const QString& text) {
    // Example: click (300,200) with "10" gives width 120 and the rect x 240, y 184, 120 by 60.
    const int width = MarkWidth(text);
    // floor, not truncation: the width is never negative, so integer division is the same.
    return QRect(click.x() - width / 2, click.y() - kPlacedTextRaise, width, kMarkFontHeight);
}

// Sets every look field the mark needs, so whatever the view gave the new object is overridden.
void ApplyPlacedTextLook(VectorObject& object, const QString& text, const QPoint& click) {
    object.fontHeight = kMarkFontHeight;
    object.rect = PlacedTextRect(click, text);
    object.text = text;
    object.penColor = QColor(255, 0, 0);
    object.brushColor = QColor(255, 0, 0);
    object.brushStyle = platform::BrushStyle::None;
    object.penStyle = platform::PenStyle::None;
    object.penWidth = 1;
    object.alignment = platform::TextAlign::Left;
    object.editable = false;
    object.style = platform::StyleMovable | platform::StyleVisible;
}

void ApplyDrawnShapeLook(VectorObject& object) {
    object.penColor = QColor(255, 0, 0);
    object.style = platform::StyleMovable | platform::StyleVisible;
}

VectorObject AnchorMark(ImageView& view, AnchorMarkKind kind, const QPoint& anchor, const QString& text,
                        int width) {
    // Fields not set below, such as the brush colour behind the solid fill, come from the view's
    // defaults.
    VectorObject o = view.NewObjectDefaults();
    o.kind = ObjectKind::Text;
    o.text = text;
    o.fontName = QStringLiteral("宋体");
    o.fontHeight = kMarkFontHeight;
    o.rect = QRect(anchor.x(), anchor.y(), width,
                   kind == AnchorMarkKind::Keyboard ? kKeyboardMarkHeight : kMarkFontHeight);
    o.penColor = QColor(255, 0, 0);
    o.brushStyle = platform::BrushStyle::Solid; // in the defaults' brush colour
    o.boxHighlight = true;
    o.transparency = kAnchorMarkTransparency;
    o.penStyle = platform::PenStyle::None;
    o.alignment = platform::TextAlign::Center;
    if (kind == AnchorMarkKind::Keyboard) {
        o.editable = true;
        o.style = platform::StyleVisible;
    } else {
        o.editable = false;
        o.style = platform::StyleMovable | platform::StyleVisible;
    }
    return o;
}

int AddAnchorMark(ImageView& view, AnchorMarkKind kind, const QPoint& anchor, const QString& text,
                  int width) {
    // Smooth drawing is switched on before every add, not only the first.
    view.SetSmoothObjects(true);
    return view.AddObject(AnchorMark(view, kind, anchor, text, width));
}

int ObjectToRemoveAt(const ImageView& view, const QPoint& viewPos) {
    return view.HitTest(viewPos).handle;
}

bool PressIsOnObject(const ImageView& view, const QPoint& viewPos) {
    const platform::HitResult hit = view.HitTest(viewPos);
    // Unlike ObjectToRemoveAt, the hit counts only within a distance under 2 of the object.
    return hit.handle >= 0 && hit.distance < 2;
}

namespace {

std::runtime_error phraseFileError(const QString& path, const QFile& file) {
    return std::runtime_error(
        (QStringLiteral("无法写入文件 ") + path + ": " + file.errorString()).toStdString());
}

} // namespace

PhraseFileContents ReadPhraseFile(const QString& path) {
    QFile file(path);
    // A missing file stays rewritable; one that exists but cannot be opened is not, so it is only
    // appended to.
    if (!file.open(QIODevice::ReadOnly)) return {{}, !file.exists()};
    // One byte past the limit is read so a file of exactly 1 MiB counts as whole and a larger one
    // does not.
    QByteArray bytes = file.read(kPhraseFileByteLimit + 1);
    bool whole = file.atEnd() && bytes.size() <= kPhraseFileByteLimit;
    if (!whole) {
        // Whole lines only: a phrase cut at the limit is no phrase of the file.
        const qsizetype end = std::max(bytes.lastIndexOf('\n', kPhraseFileByteLimit - 1),
                                       bytes.lastIndexOf('\r', kPhraseFileByteLimit - 1));
        bytes.truncate(end + 1);
    }
    PhraseFileContents contents{ReadPhraseText(bytes), true};
    // Beyond 10000 lines only the first are kept, and the file is then appended to, never
    // rewritten.
    if (contents.phrases.size() > kPhraseLimit) {
        contents.phrases.resize(kPhraseLimit);
        whole = false;
    }
    // Bytes that change on decoding and re-encoding are not plain GBK; rewriting them would alter
    // the file.
    contents.rewritable = whole && platform::ToGbk(platform::FromGbk(bytes)) == bytes;
    return contents;
}

// Opening truncates the file before writing. A short write or a failed flush throws like a failed
// open.
void WritePhraseFile(const QString& path, const QStringList& phrases) {
    QByteArray bytes;
    for (const QString& phrase : phrases)
        bytes += platform::ToGbk(phrase) + "\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush())
        throw phraseFileError(path, file);
}

void AppendPhrase(const QString& path, const QString& phrase) {
    QFile file(path);
    // ReadWrite creates a missing file, which then has size 0 and gets no leading line end.
    if (!file.open(QIODevice::ReadWrite)) throw phraseFileError(path, file);
    QByteArray bytes = platform::ToGbk(phrase) + "\r\n";
    if (file.size() > 0) {
        char last = 0;
        if (!file.seek(file.size() - 1) || !file.getChar(&last)) throw phraseFileError(path, file);
        // Example: a file ending "abc" receives CR LF, then the phrase, then CR LF, so "abc" keeps
        // its own line.
        if (last != '\n' && last != '\r') bytes.prepend("\r\n");
    }
    if (!file.seek(file.size()) || file.write(bytes) != bytes.size() || !file.flush())
        throw phraseFileError(path, file);
}

bool PhraseListContains(const QStringList& phrases, const QString& phrase) {
    // "Good" matches "good", so a phrase differing only in case is not added again.
    return phrases.contains(phrase, Qt::CaseInsensitive);
}

} // namespace marking
