/*
 * Draws one page of a student's answer sheet as an RGB image with QPainter. A Sheet wraps the
 * painter and converts millimetres to pixels at the data set's resolution, and the page functions
 * place printed text, frames, handwriting and scribbles at fixed millimetre positions, with the
 * answer boxes taken from the data set's layout. Which answer variants a student writes follows
 * from the student's position in the data set, while the jitter of the handwriting comes from a
 * random generator seeded by the id and page, so a page looks the same every time it is drawn.
 * LoadFonts measures text in both families once before any page is drawn.
 */
#include "tools/demo-server/PageRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace demo {

namespace {

const QString kPrinted = QStringLiteral("Noto Serif CJK SC");
const QString kHandwritten = QStringLiteral("Noto Sans CJK SC");
const QColor kInk(20, 20, 20);
const QColor kHandInk(28, 40, 120);

// Drawing in millimetres on a page image of the data set's resolution.
class Sheet {
public:
    // The painter draws straight into the caller's image and stops when the Sheet is destroyed, so
    // the image must outlive the Sheet; RenderPage limits the Sheet's scope for this reason.
    Sheet(const DataSet& data, QImage& image, quint32 seed) : d_(data), p_(&image), rng_(seed) {
        p_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    }

    // There are 25.4 mm per inch: at 300 dpi, 10 mm comes to about 118.1 pixels.
    double Px(double mm) const { return mm * d_.dpi / 25.4; }
    // Each edge is converted on its own, so the rectangle keeps its place and proportions at any
    // resolution.
    QRectF Px(const QRectF& mm) const {
        return QRectF(Px(mm.left()), Px(mm.top()), Px(mm.width()), Px(mm.height()));
    }

    // The point is the text's baseline, not its top-left corner.
    void Print(double xMm, double yMm, const QString& text, double sizeMm, bool bold = false) {
        p_.setFont(Font(kPrinted, sizeMm, bold));
        p_.setPen(kInk);
        p_.drawText(QPointF(Px(xMm), Px(yMm)), text);
    }

    void PrintCentred(const QRectF& mm, const QString& text, double sizeMm, bool bold = false) {
        p_.setFont(Font(kPrinted, sizeMm, bold));
        p_.setPen(kInk);
        p_.drawText(Px(mm), Qt::AlignCenter, text);
    }

    // The pen width is in millimetres too, so a 0.5 mm frame is about 5.9 pixels at 300 dpi.
    void Frame(const QRectF& mm, double widthMm, const QColor& colour = kInk) {
        p_.setPen(QPen(colour, Px(widthMm)));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(Px(mm));
    }

    void Fill(const QRectF& mm, const QColor& colour) { p_.fillRect(Px(mm), colour); }

    void Line(double x1, double y1, double x2, double y2, double widthMm = 0.25) {
        p_.setPen(QPen(kInk, Px(widthMm)));
        p_.drawLine(QPointF(Px(x1), Px(y1)), QPointF(Px(x2), Px(y2)));
    }

    // Handwriting: each character slightly turned, lifted and spaced unevenly.
    void Hand(double xMm, double yMm, const QString& text, double sizeMm = 5.5) {
        // Each character is drawn at the origin of a moved, turned and sheared coordinate system
        // that save and restore put back, so no transform carries over to the next character.
        // Jitter lifts a character by up to 0.35 mm and turns it by up to 2.5 degrees, and the
        // step to the next character is the plain advance times 0.92 to 1.10.
        const QFont font = Font(kHandwritten, sizeMm, false);
        const QFontMetricsF metrics(font);
        p_.setFont(font);
        p_.setPen(kHandInk);
        double x = Px(xMm);
        for (const QChar c : text) {
            p_.save();
            p_.translate(x, Px(yMm + Jitter(0.7)));
            p_.rotate(Jitter(5));
            p_.shear(-0.15, 0);
            p_.drawText(QPointF(0, 0), QString(c));
            p_.restore();
            x += metrics.horizontalAdvance(c) * (0.92 + rng_.generateDouble() * 0.18);
        }
    }

    // Pen strokes of working out: a few joined curves inside the area.
    void Scribble(const QRectF& mm, int strokes) {
        // Each stroke starts in the left 80% of the area at any height, then makes 3 to 6 bends,
        // each going 2 to 7 mm to the right and up to 1.5 mm up or down. The control points bow
        // each bend above and then below the line, and strokes may run past the area's edge.
        p_.setPen(QPen(kHandInk, Px(0.35), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.setBrush(Qt::NoBrush);
        const QRectF r = Px(mm);
        for (int s = 0; s < strokes; ++s) {
            QPointF at(r.left() + rng_.generateDouble() * r.width() * 0.8,
                       r.top() + rng_.generateDouble() * r.height());
            QPainterPath path(at);
            const int bends = 3 + rng_.bounded(4);
            for (int b = 0; b < bends; ++b) {
                const QPointF end = at + QPointF(Px(2 + rng_.generateDouble() * 5), Px(Jitter(3)));
                path.cubicTo(at + QPointF(Px(Jitter(4)), Px(-2 - rng_.generateDouble() * 3)),
                             end + QPointF(Px(Jitter(4)), Px(2 + rng_.generateDouble() * 3)), end);
                at = end;
            }
            p_.drawPath(path);
        }
    }

    // A crossed-out attempt: a short handwritten line struck through.
    void Struck(double xMm, double yMm, const QString& text) {
        // The strike line's length is the text's width without Hand's spacing jitter, and the line
        // drops 0.6 mm from its left end to its right end, crossing the characters above the
        // baseline.
        Hand(xMm, yMm, text, 5);
        p_.setPen(QPen(kHandInk, Px(0.4)));
        const double w = QFontMetricsF(Font(kHandwritten, 5, false)).horizontalAdvance(text);
        p_.drawLine(QPointF(Px(xMm), Px(yMm - 1.8)), QPointF(Px(xMm) + w, Px(yMm - 1.2)));
    }

private:
    // Pixel size rather than point size, so the text height follows the page resolution; the floor
    // of 1 px keeps very small sizes valid.
    QFont Font(const QString& family, double sizeMm, bool bold) const {
        QFont f(family);
        f.setPixelSize(std::max(1, static_cast<int>(Px(sizeMm))));
        f.setBold(bold);
        return f;
    }
    // Uniform in [-range/2, range/2): Jitter(5), for example, gives a value from -2.5 up to 2.5.
    double Jitter(double range) { return (rng_.generateDouble() - 0.5) * range; }

    const DataSet& d_;
    QPainter p_;
    QRandomGenerator rng_;
};

// The student's position in the data set, compared by id; a student that is not found counts as
// the first.
int IndexOf(const DataSet& data, const Student& student) {
    for (size_t i = 0; i < data.students.size(); ++i)
        if (data.students[i].id == student.id) return static_cast<int>(i);
    return 0;
}

// Chooses by index modulo the list's length, so with five options students 0 and 5 write the same
// answer; the list must not be empty.
QString Pick(const QStringList& options, int index) {
    return options[index % options.size()];
}

// Four filled 6 mm squares whose top-left corners sit at 6 mm and at 198 mm across, and at 6 mm
// and at 285 mm down.
void RegistrationMarks(Sheet& s) {
    for (const QPointF& at : {QPointF(6, 6), QPointF(198, 6), QPointF(6, 285), QPointF(198, 285)})
        s.Fill(QRectF(at, QSizeF(6, 6)), kInk);
}

void Footer(Sheet& s, const Student& student, int page) {
    s.Line(15, 279, 195, 279, 0.3);
    s.Print(18, 292, student.id, 10, true);
    s.Print(150, 292, QStringLiteral("第%1页").arg(page), 10, true);
}

void InfoBox(Sheet& s, const DataSet& d, const Student& student) {
    const QRectF box = d.layout.infoBox;
    s.Frame(box, 0.5);
    s.Line(box.left() + 110, box.top(), box.left() + 110, box.bottom(), 0.3);
    s.Print(box.left() + 4, box.top() + 9, QStringLiteral("姓名: ") + student.name, 4.5);
    QString className;
    for (const auto& c : d.classes)
        if (c.id == student.classId) className = c.name;
    s.Print(box.left() + 55, box.top() + 9, QStringLiteral("班级: ") + className, 4.5);
    s.Print(box.left() + 4, box.top() + 19, QStringLiteral("考号:"), 4.5);
    for (int k = 0; k < student.id.size(); ++k) {
        const QRectF cell(box.left() + 20 + k * 10, box.top() + 13, 9, 9);
        s.Frame(cell, 0.25);
        s.PrintCentred(cell, student.id.mid(k, 1), 5.5, true);
    }
    s.Print(box.left() + 113, box.top() + 7, QStringLiteral("注意事项:"), 3.2, true);
    s.Print(box.left() + 113, box.top() + 13, QStringLiteral("1. 用黑色签字笔作答"), 3.2);
    s.Print(box.left() + 113, box.top() + 18, QStringLiteral("2. 在各题的答题区域内作答"), 3.2);
    s.Print(box.left() + 113, box.top() + 23, QStringLiteral("3. 保持卡面清洁,不要折叠"), 3.2);
}

// Answers vary with the index: the blanks cycle through five variants and the other parts through
// three, with offsets such as i + 1 so the parts do not change in step. Only students with i % 3
// == 1 get a crossed-out line, and the number of scribbles also follows the index.
void PageOne(Sheet& s, const DataSet& d, const Student& student, int i) {
    const auto& L = d.layout;
    s.PrintCentred(QRectF(15, 6, 180, 12), QStringLiteral("2024年春季学期高二期末考试  数学答题卡"), 6, true);
    InfoBox(s, d, student);

    s.Print(15, 57, QStringLiteral("3. 填空题(每空2.5分,共5分)"), 4.2, true);
    s.Frame(L.q3Blank1, 0.2, QColor(150, 150, 150));
    s.Print(18, 72, QStringLiteral("(1) 计算: 2 + 3 × 4 ="), 4.2);
    s.Line(80, 74, 140, 74);
    s.Hand(90, 72, Pick({"14", "20", "14", "11", "14"}, i), 6);
    s.Frame(L.q3Blank2, 0.2, QColor(150, 150, 150));
    s.Print(18, 96, QStringLiteral("(2) 不等式 x² - 4 < 0 的解集是"), 4.2);
    s.Line(100, 98, 170, 98);
    s.Hand(108, 96, Pick({"(-2, 2)", "-2<x<2", "(-∞, 2)", "(-2, 2)", "x<2"}, i), 6);

    const QRectF q = L.q17Page1;
    s.Frame(q, 0.3);
    s.Print(18, q.top() + 7, QStringLiteral("17.(本题满分12分) 已知函数 f(x) = x² - 4x + 3."), 4.2, true);
    s.Print(18, q.top() + 14, QStringLiteral("(1) 求 f(x) 的单调区间;"), 4.2);
    s.Hand(24, q.top() + 28, QStringLiteral("解: f(x) = (x - 2)² - 1"));
    s.Hand(24, q.top() + 40,
           Pick({"减区间 (-∞, 2), 增区间 (2, +∞)", "减区间 (-∞, 1), 增区间 (1, +∞)",
                 "在 (-∞, 2) 上递减, 在 (2, +∞) 上递增"},
                i));
    if (i % 3 == 1) s.Struck(24, q.top() + 52, QStringLiteral("f'(x) = 2x + 4"));
    s.Scribble(QRectF(120, q.top() + 22, 60, 40), 3 + i % 3);

    // The question box is split at its middle, and part (2) starts there.
    const double half = q.top() + q.height() / 2;
    s.Print(18, half + 7, QStringLiteral("(2) 求 f(x) 在区间 [0, 3] 上的最大值与最小值;"), 4.2);
    s.Hand(24, half + 22, QStringLiteral("f(0) = 3, f(2) = -1, f(3) = 0"));
    s.Hand(24, half + 34,
           Pick({"最大值为 3, 最小值为 -1", "最大值为 0, 最小值为 -1", "最大值 3, 最小值 -1"}, i + 1));
    s.Scribble(QRectF(120, half + 16, 60, 50), 2 + i % 4);
}

// Part (3) of question 17 continues in q17Page2; question 20's heading sits at a fixed 119 mm
// while its two parts use the layout's boxes. Students with an even index get a struck-out line in
// part (2).
void PageTwo(Sheet& s, const DataSet& d, int i) {
    const auto& L = d.layout;
    s.PrintCentred(QRectF(15, 6, 180, 10), QStringLiteral("数学答题卡 (第二页)"), 4.5, true);
    const QRectF q = L.q17Page2;
    s.Frame(q, 0.3);
    s.Print(18, q.top() + 7, QStringLiteral("(3) 若 f(x) ≥ m 对一切实数 x 恒成立, 求实数 m 的取值范围."),
            4.2);
    s.Hand(24, q.top() + 22, QStringLiteral("由(1)知 f(x) 的最小值为 -1"));
    s.Hand(24, q.top() + 34, Pick({"所以 m ≤ -1", "所以 m < -1", "m 的取值范围是 (-∞, -1]"}, i));
    s.Scribble(QRectF(120, q.top() + 40, 60, 40), 2 + i % 3);

    s.Print(15, 119, QStringLiteral("20.(本题满分10分) 已知数列 {a[n]} 满足 a[1] = 1, a[n+1] = 2a[n] + 1."),
            4.2, true);
    s.Frame(L.q20Part1, 0.3);
    s.Print(18, L.q20Part1.top() + 7, QStringLiteral("(1) 求数列 {a[n]} 的通项公式;"), 4.2);
    s.Hand(24, L.q20Part1.top() + 22, QStringLiteral("a[n+1] + 1 = 2(a[n] + 1)"));
    s.Hand(24, L.q20Part1.top() + 34,
           Pick({"所以 a[n] = 2^n - 1", "所以 a[n] = 2^n + 1", "a[n] = 2^n - 1"}, i));
    s.Scribble(QRectF(120, L.q20Part1.top() + 20, 60, 40), 2 + i % 2);
    s.Frame(L.q20Part2, 0.3);
    s.Print(18, L.q20Part2.top() + 7, QStringLiteral("(2) 求数列 {a[n]} 的前 n 项和 S[n]."), 4.2);
    s.Hand(24, L.q20Part2.top() + 22, QStringLiteral("S[n] = (2 + 4 + ... + 2^n) - n"));
    s.Hand(24, L.q20Part2.top() + 34, Pick({"= 2^(n+1) - n - 2", "= 2^(n+1) - n", "= 2^n - n - 1"}, i + 2));
    if (i % 2 == 0) s.Struck(24, L.q20Part2.top() + 48, QStringLiteral("S[n] = n·2^n"));
    s.Scribble(QRectF(120, L.q20Part2.top() + 20, 60, 40), 3);
}

} // namespace

// Measuring one character in each family has Qt resolve both fonts before the first page is drawn.
void LoadFonts() {
    for (const QString& family : {kPrinted, kHandwritten})
        QFontMetricsF(QFont(family)).horizontalAdvance(u'字');
}

QImage RenderPage(const DataSet& data, const Student& student, int page) {
    // RGB888 is the format EncodeJpeg takes without converting, and the white fill is the paper.
    QImage image(data.pageSize, QImage::Format_RGB888);
    image.fill(Qt::white);
    const int index = IndexOf(data, student);
    // The seed is hashed from the id, not the position, and unsigned arithmetic wraps as the hash
    // needs; adding the page number gives page 2 different strokes than page 1.
    quint32 seed = 2166136261u; // FNV-1a: the same strokes on every run and machine
    for (const QChar c : student.id)
        seed = (seed ^ c.unicode()) * 16777619u;
    {
        Sheet sheet(data, image, seed + static_cast<quint32>(page));
        RegistrationMarks(sheet);
        if (page == 1)
            PageOne(sheet, data, student, index);
        else
            PageTwo(sheet, data, index); // later pages of a longer sheet are answered alike
        Footer(sheet, student, page);
    }
    return image;
}

} // namespace demo
