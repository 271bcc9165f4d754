#pragma once
// The marks model of the workstation. Everything a marker gives a paper lives as vector objects on the
// main view: a text object whose text is a number is a score mark, any other text object a text mark,
// and lines, boxes and ellipses are shape marks. A score belongs to every knowledge point whose frame
// holds the mark's first corner strictly inside. These functions read and change the view only; the
// window shows what they return.
#include "server/UntPublic.h"

#include "platform/ui/ImageView.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QTableWidget;

namespace platform {
class Prompt;
}

namespace marking {

// Look of the marks.
inline constexpr int kMarkFontHeight = 60;
inline constexpr int kKeyboardMarkHeight = 32;
// A text placed with the mouse sits this far above the click.
inline constexpr int kPlacedTextRaise = 16;
inline constexpr int kAnchorMarkTransparency = 128;
inline const QString kCrossText = QStringLiteral("X");
// What an emptied keyboard edit leaves at its anchor: no number, so it counts nowhere.
inline const QString kEmptiedScoreText = QStringLiteral("?");
inline const QString kStrayTextMessage = QStringLiteral("分标记必须在某个知识点框中!");

// ---- Reading marks -----------------------------------------------------------------------------------

// The score a text stands for: a number with "." as decimal point, an optional sign and exponent, and
// blanks allowed around it ("5", " 5", "5 ", "2.50", "-1"). Nothing for any other text ("", "X", "?").
// The recount, the sums and the Tag string all read scores through this one rule.
std::optional<double> ScoreOfText(const QString& text);
// Text objects are the kinds the text tool, the keyboard and stored marks make; text boxes are not marks.
bool IsTextObject(const platform::VectorObject& object);
// The value of a score mark, or nothing for every other object.
std::optional<double> ScoreOfObject(const platform::VectorObject& object);
// Whether a point lies strictly inside a knowledge point's frame (edges excluded).
bool InsideFrame(const TSubQuestion& point, const QPoint& corner);
bool InsideAnyFrame(const QList<TSubQuestion>& points, const QPoint& corner);
// Calls visit(handle, object) for every object of the view, in list (creation) order.
template <class F> void ForEachObject(const platform::ImageView& view, F&& visit) {
    for (int pos = 0; pos < view.ObjectCount(); ++pos) {
        const int handle = view.ObjectHandle(pos);
        if (const platform::VectorObject* o = view.Object(handle)) visit(handle, *o);
    }
}
// The first corner of an object, the point the frame rule and the anchors look at.
inline QPoint FirstCorner(const platform::VectorObject& object) {
    return object.rect.topLeft();
}

// Score of knowledge point `index`: the sum of the score marks inside its frame (0 for a bad index).
double SumPointMarks(const platform::ImageView& view, const QList<TSubQuestion>& points, int index);
// Number of score marks inside the frame of knowledge point `index` (0 for a bad index).
int CountPointMarks(const platform::ImageView& view, const QList<TSubQuestion>& points, int index);

// What a recount finds on the view after the frame rule.
struct MarkTally {
    double total = 0; // every score mark counted once, whatever frames hold it
    int lines = 0;
    int boxes = 0;
    int ellipses = 0;
    QList<double> pointSums; // one per knowledge point, in question order
};
// Counts and sums the marks without changing anything.
MarkTally TallyMarks(const platform::ImageView& view, const QList<TSubQuestion>& points);
// The frame rule, then the tally: every text object whose first corner lies in no frame is removed,
// each with the message "分标记必须在某个知识点框中!". Every text object is looked at once.
MarkTally RecountMarks(platform::ImageView& view, const QList<TSubQuestion>& points,
                       platform::Prompt& prompt);

// The first text object in list order whose first corner is exactly `anchor` and whose text is not the
// cross; -1 when there is none.
int FindAnchorMark(const platform::ImageView& view, const QPoint& anchor);

// Writes the "得分" column of knowledge point `point` in the knowledge-point table (no-op outside it).
void SetScoreCell(QTableWidget* grid, int point, const QString& text);

// ---- Making marks ------------------------------------------------------------------------------------

// The text a mark placed with the text tool holds, made from the armed text (a common score, the cross or
// an annotation phrase, typed or from "Comment.TXT"). The characters that cut the stored marks string or
// the history it travels in (' " ! ; | $ &) become their full-width forms, a line break becomes a blank,
// blanks at both ends go and a character GBK cannot hold becomes "?": the stored record then reads back to
// exactly the text the marker saw.
QString PlacedMarkText(const QString& symbol);
// Width of a mark holding `text`: the font height for every GBK byte.
int MarkWidth(const QString& text, int fontHeight = kMarkFontHeight);
// Where a text placed by a click at `click` goes: centred on the click horizontally and raised 16 pixels,
// 60 pixels high and 60 pixels wide per GBK byte.
QRect PlacedTextRect(const QPoint& click, const QString& text);
// Gives a text made with the mouse its look (red, unfilled, no outline, moveable, not editable).
void ApplyPlacedTextLook(platform::VectorObject& object, const QString& text, const QPoint& click);
// Gives a line, box or ellipse drawn with a tool its look.
void ApplyDrawnShapeLook(platform::VectorObject& object);

enum class AnchorMarkKind {
    Keyboard, // typed into a score edit: 32 high, editable in place, fixed
    Quick,    // all-zero and full mark: 60 high, not editable, moveable
};
// A score mark at a knowledge point's anchor, on the view's defaults for new objects.
platform::VectorObject AnchorMark(platform::ImageView& view, AnchorMarkKind kind, const QPoint& anchor,
                                  const QString& text, int width);
// Adds an anchor mark (switching the view's smooth drawing on first); returns its handle.
int AddAnchorMark(platform::ImageView& view, AnchorMarkKind kind, const QPoint& anchor, const QString& text,
                  int width);
// Which objects a right press with the text tool takes away: the nearest visible one, wherever the
// pointer is; -1 when none is in view.
int ObjectToRemoveAt(const platform::ImageView& view, const QPoint& viewPos);
// Whether a left press with the text tool lands on an existing object (and so must not place a text).
bool PressIsOnObject(const platform::ImageView& view, const QPoint& viewPos);

// ---- Annotation phrases ("Comment.TXT") --------------------------------------------------------------

inline const QString kPhraseFileName = QStringLiteral("Comment.TXT");
// A phrase list is a few dozen lines; a larger file is not a phrase list the marker can use, and reading
// all of it would freeze the window. Only its beginning is read: whole lines within the first MiB, at most
// 10000 of them.
inline constexpr qint64 kPhraseFileByteLimit = 1 << 20;
inline constexpr int kPhraseLimit = 10000;

struct PhraseFileContents {
    QStringList phrases;
    // Whether writing `phrases` back in place of the file keeps all it held: true for a missing file and
    // for one read whole whose bytes are GBK through and through. Otherwise (unreadable, beyond the
    // limits, bytes that are not GBK) new phrases are added at its end and the rest stays as it is.
    bool rewritable = true;
};
// The lines of the phrase file (CR LF, LF or CR end a line; blank lines are phrases too); no phrases when
// the file is missing or unreadable.
PhraseFileContents ReadPhraseFile(const QString& path);
// Writes the phrases in GBK, each ended by CR LF, replacing the file. Throws std::runtime_error on failure.
void WritePhraseFile(const QString& path, const QStringList& phrases);
// Adds one phrase as a CR LF line at the end of the file (after a line end of its own when the file's
// last line has none), creating the file when it is missing. Throws std::runtime_error on failure.
void AppendPhrase(const QString& path, const QString& phrase);
// Whether the list holds the phrase (whole text, letter case ignored).
bool PhraseListContains(const QStringList& phrases, const QString& phrase);

// ---- Typed scores ------------------------------------------------------------------------------------

// Whether a character typed into a score edit may reach it: digits, "." and backspace, and only while a
// paper is in hand.
bool ScoreCharAllowed(QChar ch, bool paperLoaded);
// The message for a typed score that cannot be taken (decimal point first or last, out of range), or an
// empty text when it is fine. Throws std::runtime_error when the text is no number at all ("1.2.").
QString TypedScoreProblem(const QString& text, double minScore, double maxScore);

} // namespace marking
