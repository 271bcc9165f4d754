// The marks model on a real image view: which texts are scores, the frame rule, sums with overlapping
// frames, counters, anchors, the geometry of placed texts, nearest-object removal and the phrase file.
#include "marking/Marks.h"
#include "platform/core/Gbk.h"
#include "platform/core/Prompt.h"
#include "server/TextRules.h"
#include "tests/platform/ui/ImageViewTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace marking;

namespace {
// Returns the file's raw bytes, or an empty array when the file cannot be opened, so a missing
// file compares as empty. It reads without decoding so that non-GBK bytes can be checked exactly.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

using platform::ImageView;
using platform::ObjectKind;
using platform::VectorObject;

namespace {

TSubQuestion Frame(int left, int top, int right, int bottom, double min = 0, double max = 10) {
    TSubQuestion p;
    p.FrameLeft = left;
    p.FrameTop = top;
    p.FrameRight = right;
    p.FrameBottom = bottom;
    p.MinScore = min;
    p.MaxScore = max;
    return p;
}

// Uses a 60 by 60 box, the box a one-byte text gets when placed (see the PlacedText cases), and
// returns the handle from AddText.
int AddTextAt(ImageView& view, int x, int y, const QString& text) {
    return view.AddText(QRect(x, y, 60, 60), text);
}

// Walks the positions in order, so the list follows object order. A shape contributes its empty
// text, which is how a surviving line shows up as QString() below.
QStringList Texts(const ImageView& view) {
    QStringList texts;
    for (int pos = 0; pos < view.ObjectCount(); ++pos)
        texts.append(view.Object(view.ObjectHandle(pos))->text);
    return texts;
}

} // namespace

TEST(MarkScoreReading, ReadsNumbersWithBlanksAroundAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<double> score;
    };
    // An empty optional means the text is no score. The whole text, apart from blanks at either
    // end, must parse as a number: exponent and sign forms count, while "5a", "1e" or blanks alone
    // do not.
    const Case cases[] = {
        {"5", 5},      {" 5", 5}, {"5 ", 5}, // a trailing blank no longer hides a score
        {"2.50", 2.5}, {"05", 5}, {"-1", -1}, {"+3", 3},    {"1e1", 10}, {".5", 0.5}, {"", {}},
        {"X", {}},     {"?", {}}, {"5a", {}}, {"1.2.", {}}, {"-", {}},   {"1e", {}},  {"  ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoreOfText(QString::fromUtf8(c.text)), c.score) << '"' << c.text << '"';
    EXPECT_FALSE(ScoreOfText(QStringLiteral("很好")));
}

TEST(MarkFrameRule, OnlyCornersStrictlyInsideAFrameStay) {
    // Frame 100..200 x 100..200: the edges themselves are outside.
    const QList<TSubQuestion> points = {Frame(100, 100, 200, 200)};
    struct Case {
        QPoint corner;
        bool stays;
    };
    // The corners one pixel inside each edge stay. Any corner on an edge or beyond it goes.
    const Case cases[] = {
        {{150, 150}, true},  {{101, 101}, true},  {{199, 199}, true},  {{100, 150}, false},
        {{150, 100}, false}, {{200, 150}, false}, {{150, 200}, false}, {{50, 50}, false},
    };
    // Each case checks InsideFrame directly, then runs RecountMarks on a fresh view with a fresh
    // prompt. A stray text is therefore removed with exactly one prompt, and a text that stays
    // raises none.
    for (const Case& c : cases) {
        EXPECT_EQ(InsideFrame(points[0], c.corner), c.stays) << c.corner.x() << "," << c.corner.y();
        ImageView view;
        AddTextAt(view, c.corner.x(), c.corner.y(), QStringLiteral("3"));
        platform::ScriptedPrompt prompt;
        RecountMarks(view, points, prompt);
        EXPECT_EQ(view.ObjectCount(), c.stays ? 1 : 0);
        ASSERT_EQ(prompt.calls.size(), c.stays ? 0 : 1);
        if (!c.stays) {
            EXPECT_EQ(prompt.calls[0].text, QStringLiteral("分标记必须在某个知识点框中!"));
        }
    }
}

TEST(MarkFrameRule, RemovesEveryStrayTextOnceAndLeavesShapesAlone) {
    const QList<TSubQuestion> points = {Frame(0, 0, 100, 100)};
    ImageView view;
    // The two strays added one after the other check that removing one does not skip the next.
    AddTextAt(view, 500, 500, QStringLiteral("1"));   // stray score
    AddTextAt(view, 600, 600, QStringLiteral("X"));   // stray cross, right after another stray
    AddTextAt(view, 10, 10, QStringLiteral("2"));     // stays
    view.AddLine(QRect(500, 500, 40, 1));             // shapes have no frame rule
    AddTextAt(view, 700, 10, QStringLiteral("很好")); // stray annotation
    platform::ScriptedPrompt prompt;
    // Three strays give three prompts. Only "2" and the line survive, so the tally has one line
    // and a total of 2.
    const MarkTally tally = RecountMarks(view, points, prompt);
    EXPECT_EQ(prompt.calls.size(), 3);
    EXPECT_EQ(Texts(view), QStringList({QStringLiteral("2"), QString()}));
    EXPECT_EQ(tally.lines, 1);
    EXPECT_EQ(tally.total, 2);
}

TEST(MarkFrameRule, WithoutKnowledgePointsNoTextStays) {
    ImageView view;
    AddTextAt(view, 10, 10, QStringLiteral("2"));
    platform::ScriptedPrompt prompt;
    // With no knowledge points no frame can contain a corner, so every text is removed.
    RecountMarks(view, {}, prompt);
    EXPECT_EQ(view.ObjectCount(), 0);
}

TEST(MarkSums, OverlappingFramesCountAMarkForBothPointsButOnceInTheTotal) {
    // Point 0: 0..300 x 0..200; point 1 overlaps it at 200..300 x 100..200 and runs on to 400 x 300.
    const QList<TSubQuestion> points = {Frame(0, 0, 300, 200), Frame(200, 100, 400, 300)};
    ImageView view;
    AddTextAt(view, 50, 50, QStringLiteral("2"));
    AddTextAt(view, 250, 150, QStringLiteral("3"));   // in both frames
    AddTextAt(view, 350, 250, QStringLiteral("-1"));  // a negative score lowers point 1
    AddTextAt(view, 60, 60, QStringLiteral("X"));     // no score
    AddTextAt(view, 70, 70, QStringLiteral("?"));     // an emptied keyboard edit
    AddTextAt(view, 80, 80, QStringLiteral(" 1.5 ")); // blanks around count
    view.AddBox(QRect(10, 10, 20, 20));
    view.AddEllipse(QRect(10, 10, 20, 20));
    view.AddEllipse(QRect(30, 10, 20, 20));

    // Point 0 holds the texts at 50,50, 250,150 and 80,80: 2 + 3 + 1.5 = 6.5. Point 1 holds
    // 250,150 and 350,250: 3 - 1 = 2. The counts take scores only, so "X" and "?" add nothing to
    // point 0's 3.
    EXPECT_DOUBLE_EQ(SumPointMarks(view, points, 0), 6.5);
    EXPECT_DOUBLE_EQ(SumPointMarks(view, points, 1), 2);
    EXPECT_EQ(CountPointMarks(view, points, 0), 3);
    EXPECT_EQ(CountPointMarks(view, points, 1), 2);
    // An index outside the point list gives a sum and count of 0 rather than failing.
    for (const int bad : {-1, 2}) {
        EXPECT_EQ(SumPointMarks(view, points, bad), 0);
        EXPECT_EQ(CountPointMarks(view, points, bad), 0);
    }
    // The total counts the shared mark once: 2 + 3 - 1 + 1.5 = 5.5. The shape counts come from the
    // box and the two ellipses.
    const MarkTally tally = TallyMarks(view, points);
    EXPECT_DOUBLE_EQ(tally.total, 5.5);
    EXPECT_EQ(tally.pointSums, QList<double>({6.5, 2}));
    EXPECT_EQ(tally.lines, 0);
    EXPECT_EQ(tally.boxes, 1);
    EXPECT_EQ(tally.ellipses, 2);
}

TEST(MarkSums, TextBoxesAndInvisibleKindsAreNoMarks) {
    const QList<TSubQuestion> points = {Frame(0, 0, 300, 300)};
    ImageView view;
    // A TextBox reading "4" inside the frame is neither summed nor removed by the frame rule, even
    // with no points given.
    view.AddObject(ObjectKind::TextBox, QRect(10, 10, 60, 60), QStringLiteral("4"));
    EXPECT_EQ(TallyMarks(view, points).total, 0);
    platform::ScriptedPrompt prompt;
    RecountMarks(view, {}, prompt);
    EXPECT_EQ(view.ObjectCount(), 1) << "the frame rule looks at text objects only";
}

TEST(AnchorMarks, FindTheFirstTextAtTheExactCornerThatIsNoCross) {
    ImageView view;
    view.AddLine(QRect(100, 50, 10, 10));
    AddTextAt(view, 100, 50, QStringLiteral("X"));
    AddTextAt(view, 101, 50, QStringLiteral("4"));
    const int first = AddTextAt(view, 100, 50, QStringLiteral(""));
    AddTextAt(view, 100, 50, QStringLiteral("3"));
    // The line at the corner is skipped, the "X" is skipped as a cross, and 101,50 is not exact.
    // The empty text is the first match, so it wins over the later "3". Being a score is not
    // required.
    EXPECT_EQ(FindAnchorMark(view, QPoint(100, 50)), first);
    EXPECT_EQ(FindAnchorMark(view, QPoint(100, 51)), -1);
}

TEST(AnchorMarks, MarksOfTheKeyboardAndTheQuickScoresLookAsTheirKind) {
    ImageView view;
    // The keyboard mark's width is what MarkWidth gives "2.5": 180, that is 60 per GBK byte. Its
    // height is 32, although its font height is 60.
    const int typed = AddAnchorMark(view, AnchorMarkKind::Keyboard, QPoint(40, 30), QStringLiteral("2.5"),
                                    MarkWidth(QStringLiteral("2.5")));
    EXPECT_TRUE(view.SmoothObjects());
    const VectorObject* k = view.Object(typed);
    EXPECT_EQ(k->rect, QRect(40, 30, 180, 32));
    EXPECT_EQ(k->fontName, QStringLiteral("宋体"));
    EXPECT_EQ(k->fontHeight, 60);
    EXPECT_EQ(k->penColor, QColor(255, 0, 0));
    EXPECT_EQ(k->brushStyle, platform::BrushStyle::Solid);
    EXPECT_EQ(k->brushColor, view.NewObjectDefaults().brushColor);
    EXPECT_TRUE(k->boxHighlight);
    EXPECT_EQ(k->transparency, 128);
    EXPECT_EQ(k->penStyle, platform::PenStyle::None);
    EXPECT_EQ(k->alignment, platform::TextAlign::Center);
    EXPECT_TRUE(k->editable);
    EXPECT_EQ(k->style, platform::StyleVisible);

    // A quick-score mark takes the width passed in and a 60-pixel height. Unlike the keyboard mark
    // it is movable but neither editable nor selectable.
    const int quick = AddAnchorMark(view, AnchorMarkKind::Quick, QPoint(40, 300), QStringLiteral("0"), 60);
    const VectorObject* q = view.Object(quick);
    EXPECT_EQ(q->rect, QRect(40, 300, 60, 60));
    EXPECT_FALSE(q->editable);
    EXPECT_EQ(q->style, platform::StyleVisible | platform::StyleMovable);
    EXPECT_FALSE(q->IsSelectable());
}

TEST(PlacedText, ATextIsCentredOnTheClickAndRaised16Pixels) {
    struct Case {
        QPoint click;
        QString text;
        QRect rect;
    };
    // The width is 60 per GBK byte, centred on the click, and the top is 16 above it. For "3" the
    // left is 500 - 30 = 470 and the top is 300 - 16 = 284. Near the image corner the box goes
    // negative with no clamping, and an empty text gets zero width at the click's x.
    const Case cases[] = {
        {{500, 300}, QStringLiteral("3"), QRect(470, 284, 60, 60)},
        {{500, 300}, QStringLiteral("很好很好"), QRect(260, 284, 480, 60)}, // 8 GBK bytes
        {{500, 300}, QStringLiteral("2.5"), QRect(410, 284, 180, 60)},
        {{10, 10}, QStringLiteral("X"), QRect(-20, -6, 60, 60)},
        {{500, 300}, QString(), QRect(500, 284, 0, 60)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacedTextRect(c.click, c.text), c.rect) << c.text.toStdString();

    VectorObject o;
    o.rect = QRect(500, 300, 240, 60);
    // The old 240-wide rect is replaced outright by the placed one, and the look is set to red
    // text with no pen or brush.
    ApplyPlacedTextLook(o, QStringLiteral("3"), QPoint(500, 300));
    EXPECT_EQ(o.rect, QRect(470, 284, 60, 60));
    EXPECT_EQ(o.text, QStringLiteral("3"));
    EXPECT_EQ(o.penColor, QColor(255, 0, 0));
    EXPECT_EQ(o.brushStyle, platform::BrushStyle::None);
    EXPECT_EQ(o.penStyle, platform::PenStyle::None);
    EXPECT_FALSE(o.editable);
    EXPECT_FALSE(o.IsSelectable());
    EXPECT_TRUE(o.IsMovable());
}

TEST(PlacedText, SeparatorsBecomeFullWidthSoTheStoredRecordReadsBackAsPlaced) {
    struct Case {
        QString armed;
        QString placed;
    };
    // The separators ! ; ' " | $ & become their full-width forms, and each CR or LF becomes a
    // blank. The ends are trimmed, other ASCII is kept, and a character GBK cannot hold becomes
    // "?".
    const Case cases[] = {
        {QStringLiteral("好!0;10;20;5"), QStringLiteral("好！0；10；20；5")},
        {QStringLiteral("'a\"b'"), QStringLiteral("＇a＂b＇")},
        {QStringLiteral("1|2$3&4"), QStringLiteral("1｜2＄3＆4")},
        {QStringLiteral("第一行\r\n第二行\r第三\n行"), QStringLiteral("第一行 第二行 第三 行")},
        {QStringLiteral("  步骤不全 \r\n"), QStringLiteral("步骤不全")},
        {QStringLiteral(" -1 "), QStringLiteral("-1")},
        {QStringLiteral("X"), QStringLiteral("X")},
        {QStringLiteral("a\tb ,:%+#?"), QStringLiteral("a\tb ,:%+#?")},
        {QStringLiteral("\U0001F600"), QStringLiteral("?")}, // GBK has no emoji
        {QStringLiteral(" \r\n"), QString()},
    };
    for (const Case& c : cases) {
        const QString placed = PlacedMarkText(c.armed);
        EXPECT_EQ(placed, c.placed) << c.armed.toStdString();
        // Every full-width form takes two GBK bytes and survives the trip through GBK.
        EXPECT_EQ(platform::FromGbk(platform::ToGbk(placed)), placed);
        // An empty result has no record to split.
        if (placed.isEmpty()) continue;
        // The reader of the stored marks finds one record of four fields, the last one the text.
        const QStringList records = SplitList("2;1;2;" + placed + "!0;3;4;5!", QStringLiteral("!"));
        ASSERT_EQ(records.size(), 2) << placed.toStdString();
        EXPECT_EQ(SplitList(records[0], QStringLiteral(";")),
                  QStringList({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2"), placed}));
    }
    // Seven full-width characters, two GBK bytes each.
    EXPECT_EQ(platform::GbkLength(QStringLiteral("＇＂！；｜＄＆")), 14);
}

TEST(MarkRemoval, ARightPressTakesTheNearestMarkWhereverThePointerIs) {
    auto view = tallyra::test::ShownView(400, 300);
    view->SetImage(tallyra::test::Solid(400, 300, Qt::white));
    const int left = view->AddText(QRect(20, 20, 60, 60), QStringLiteral("3"));
    const int line = view->AddLine(QRect(300, 250, 80, 1));
    // The pointer at 150,100 touches nothing, yet the text is taken because it is nearer than the
    // line. At 330,200, 50 pixels above the line, the line is nearest.
    EXPECT_EQ(ObjectToRemoveAt(*view, QPoint(150, 100)), left);
    EXPECT_EQ(ObjectToRemoveAt(*view, QPoint(330, 200)), line);
    // A press counts as on an object only on the line itself, not 50 pixels off it.
    EXPECT_TRUE(PressIsOnObject(*view, QPoint(340, 250)));
    EXPECT_FALSE(PressIsOnObject(*view, QPoint(340, 200)));
    view->RemoveAllObjects();
    EXPECT_EQ(ObjectToRemoveAt(*view, QPoint(150, 100)), -1);
}

TEST(PhraseFileText, ReadsAnyLineEndAndKeepsBlankLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kPhraseFileName);
    // A missing file reads as an empty list that may still be replaced, since there is nothing to
    // lose.
    EXPECT_TRUE(ReadPhraseFile(path).phrases.isEmpty()) << "a missing file is an empty list";
    EXPECT_TRUE(ReadPhraseFile(path).rewritable);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // CRLF, a blank line, a lone LF, a lone CR and a last line with no end are all used, and the
    // blank line is kept as an empty phrase.
    file.write(platform::ToGbk(QStringLiteral("步骤不全\r\n\r\n思路正确\n计算错误\r最后一行")));
    file.close();
    EXPECT_EQ(ReadPhraseFile(path).phrases,
              QStringList({QStringLiteral("步骤不全"), QString(), QStringLiteral("思路正确"),
                           QStringLiteral("计算错误"), QStringLiteral("最后一行")}));
    EXPECT_TRUE(ReadPhraseFile(path).rewritable);
}

TEST(PhraseFileText, WritesGbkLinesEndedByCrLfReplacingTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kPhraseFileName);
    WritePhraseFile(path, {QStringLiteral("很好"), QString(), QStringLiteral("Good")});
    // The second write replaces the first, so only its two lines remain, each in GBK with CRLF.
    WritePhraseFile(path, {QStringLiteral("很好"), QStringLiteral("Good")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), platform::ToGbk(QStringLiteral("很好\r\nGood\r\n")));
    EXPECT_EQ(ReadPhraseFile(path).phrases, QStringList({QStringLiteral("很好"), QStringLiteral("Good")}));
    // A path whose directory does not exist throws std::runtime_error.
    EXPECT_THROW(WritePhraseFile(dir.filePath("missing/Comment.TXT"), {}), std::runtime_error);
}

// The list is the whole file only within the limits and when every byte is GBK; otherwise it is the
// file's beginning, and new phrases must go to the file's end.
TEST(PhraseFileText, ReadsUpToTheLimitsAndTellsWhetherTheListIsTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kPhraseFileName);
    // linesInLimit is the greatest number of 200-byte lines that fit in kPhraseFileByteLimit.
    const QByteArray line(198, 'p'); // 200 bytes with its line end
    const qsizetype linesInLimit = kPhraseFileByteLimit / 200;
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype phrases;
        bool rewritable;
    };
    // In "up to the byte limit" the first line plus its LF takes limit - 200·(n - 1) bytes, so the
    // file is exactly the limit. "a byte over it" is one line of limit + 1 bytes, so nothing is
    // read. An undecodable byte still yields two phrases but forbids rewriting.
    const Case cases[] = {
        {"as many phrases as the list takes", QByteArray("a\r\n").repeated(kPhraseLimit), kPhraseLimit, true},
        {"one phrase more", QByteArray("a\n").repeated(kPhraseLimit) + "b", kPhraseLimit, false},
        {"up to the byte limit",
         QByteArray(kPhraseFileByteLimit - 1 - 200 * (linesInLimit - 1), 'x') + "\n" +
             (line + "\r\n").repeated(linesInLimit - 1),
         linesInLimit, true},
        {"a byte over it", QByteArray(kPhraseFileByteLimit, 'x') + "\n", 0, false},
        {"a line across it", (line + "\r\n").repeated(linesInLimit) + line + "\r\n", linesInLimit, false},
        {"bytes that are not GBK", "a\r\n\xFF\r\n", 2, false},
        {"GBK with any line end", platform::ToGbk(QStringLiteral("成\r功\n\r\n")), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const PhraseFileContents read = ReadPhraseFile(path);
        EXPECT_EQ(read.phrases.size(), c.phrases);
        EXPECT_EQ(read.rewritable, c.rewritable);
    }
    // Replacing the file with a directory of the same name makes it unreadable.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(kPhraseFileName));
    EXPECT_TRUE(ReadPhraseFile(path).phrases.isEmpty());
    EXPECT_FALSE(ReadPhraseFile(path).rewritable) << "a file that cannot be read is never replaced";
}

TEST(PhraseFileText, AppendsAPhraseAsALineOfItsOwn) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kPhraseFileName);
    // AppendPhrase creates the missing file and ends the phrase with CRLF.
    AppendPhrase(path, QStringLiteral("很好"));
    EXPECT_EQ(platform::FromGbk(ReadAll(path)), QStringLiteral("很好\r\n"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\xFFGood");
    file.close();
    // The file now ends in "\xFFGood" with no line end. The new phrase still starts its own line,
    // because a CRLF is added before it, and the non-GBK bytes are left as they were.
    AppendPhrase(path, QStringLiteral("步骤"));
    EXPECT_EQ(ReadAll(path), platform::ToGbk(QStringLiteral("很好\r\n")) + "\xFFGood\r\n" +
                                 platform::ToGbk(QStringLiteral("步骤\r\n")));
    // Appending to a directory, or inside a missing directory, throws std::runtime_error.
    EXPECT_THROW(AppendPhrase(dir.path(), QStringLiteral("x")), std::runtime_error);
    EXPECT_THROW(AppendPhrase(dir.filePath("missing/Comment.TXT"), QStringLiteral("x")), std::runtime_error);
}

TEST(PhraseFileText, ListMembershipIgnoresLetterCase) {
    const QStringList phrases = {QStringLiteral("Good"), QString()};
    // Letter case is ignored, but blanks are not: "Good " is no match. An empty phrase matches the
    // empty entry.
    EXPECT_TRUE(PhraseListContains(phrases, QStringLiteral("GOOD")));
    EXPECT_TRUE(PhraseListContains(phrases, QString()));
    EXPECT_FALSE(PhraseListContains(phrases, QStringLiteral("Good ")));
}
