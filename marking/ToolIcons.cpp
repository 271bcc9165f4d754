/*
 * Paints each tool glyph into a transparent 64-unit square pixmap with antialiasing and wraps it
 * in an icon. ToolIcon creates the pixmap and painter, and Draw picks the drawing for the glyph
 * from a switch. Draw and its helpers share the painter's pen, brush and transform, so each case
 * sets the pen and brush it needs first, and helpers such as Arrow draw with whatever pen the case
 * left.
 */
#include "marking/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace marking {
namespace {

constexpr int kSize = 64; // drawn once large; Qt scales it down for each button size

const QColor kInk(40, 56, 88);
const QColor kMark(214, 36, 36);
const QColor kPaper(250, 250, 246);
const QColor kAccent(40, 120, 200);
const QColor kGreen(40, 150, 70);

// Outlines the sheet with a 3-pixel ink pen over the paper fill, and leaves that pen and brush set
// for whatever the caller draws next.
void Paper(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// The lens at (8,8) with size 36 has its centre at (26,26), and the handle runs out from its lower
// right. The accent bar is centred on that point, and with plus a vertical bar of the same length
// crosses it there.
void Magnifier(QPainter& p, bool plus) {
    p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(225, 238, 252));
    p.drawEllipse(QRectF(8, 8, 36, 36));
    p.drawLine(QPointF(40, 40), QPointF(56, 56));
    p.setPen(QPen(kAccent, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 26), QPointF(35, 26));
    if (plus) p.drawLine(QPointF(26, 17), QPointF(26, 35));
}

// Draws the shaft and two head strokes with the caller's current pen. d is the unit direction and
// n its perpendicular, and each stroke goes 9 units back and 7 sideways. For example, (32,32) to
// (58,32) gives strokes to (49,39) and (49,25). The max with 1 keeps a zero-length arrow from
// dividing by zero.
void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 9 + n * 7);
    p.drawLine(to, to - d * 9 - n * 7);
}

// Centres bold text of the given pixel size over the whole square; the pen it sets stays for any
// later drawing in the same case.
void Letters(QPainter& p, const QString& text, const QColor& colour, int pixel) {
    QFont f;
    f.setPixelSize(pixel);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, text);
}

// The two rounded pens shared by the mark and frame glyphs; cases that need another width build
// their own pen.
void Draw(QPainter& p, ToolGlyph glyph) {
    const QPen mark(kMark, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen ink(kInk, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (glyph) {
    case ToolGlyph::ZoomIn:
        Magnifier(p, true);
        break;
    case ToolGlyph::ZoomOut:
        Magnifier(p, false);
        break;
    case ToolGlyph::ActualSize:
        Paper(p, QRectF(8, 8, 48, 48));
        Letters(p, QStringLiteral("1:1"), kInk, 22);
        break;
    case ToolGlyph::FitWidth:
        Paper(p, QRectF(14, 8, 36, 48));
        p.setPen(QPen(kAccent, 4, Qt::SolidLine, Qt::RoundCap));
        Arrow(p, QPointF(32, 32), QPointF(58, 32));
        Arrow(p, QPointF(32, 32), QPointF(6, 32));
        break;
    case ToolGlyph::FitHeight:
        Paper(p, QRectF(14, 8, 36, 48));
        p.setPen(QPen(kAccent, 4, Qt::SolidLine, Qt::RoundCap));
        Arrow(p, QPointF(32, 32), QPointF(32, 60));
        Arrow(p, QPointF(32, 32), QPointF(32, 4));
        break;
    case ToolGlyph::Rotate: {
        p.setPen(QPen(kAccent, 5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, so the arc starts at 60 degrees and sweeps
        // 300, leaving a gap at the top right where the short Arrow puts the head.
        p.drawArc(QRectF(10, 10, 44, 44), 60 * 16, 300 * 16);
        Arrow(p, QPointF(44, 8), QPointF(46, 16));
        break;
    }
    case ToolGlyph::WholePaper:
        Paper(p, QRectF(18, 4, 36, 46));
        Paper(p, QRectF(10, 14, 36, 46));
        p.setPen(QPen(kInk, 2));
        // Draws text lines at y = 24, 31, 38 and 45; the next step, 52, is past the limit of 50.
        for (int y = 24; y <= 50; y += 7)
            p.drawLine(16, y, 40, y);
        break;
    case ToolGlyph::Mode:
        p.setPen(ink);
        p.setBrush(QColor(225, 238, 252));
        p.drawRoundedRect(QRectF(4, 20, 34, 24), 4, 4);
        p.drawRoundedRect(QRectF(40, 12, 20, 34), 9, 9);
        p.drawLine(QPointF(50, 14), QPointF(50, 26));
        break;
    case ToolGlyph::Load:
        Paper(p, QRectF(12, 6, 40, 52));
        p.setPen(QPen(kGreen, 6, Qt::SolidLine, Qt::RoundCap));
        Arrow(p, QPointF(32, 16), QPointF(32, 48));
        break;
    case ToolGlyph::Submit:
        Paper(p, QRectF(12, 6, 40, 52));
        p.setPen(QPen(kGreen, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(20, 34), QPointF(29, 44), QPointF(46, 20)}));
        break;
    case ToolGlyph::Line:
        p.setPen(mark);
        p.drawLine(QPointF(8, 52), QPointF(56, 12));
        break;
    case ToolGlyph::Cross:
        p.setPen(QPen(kMark, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 14), QPointF(50, 50));
        p.drawLine(QPointF(50, 14), QPointF(14, 50));
        break;
    case ToolGlyph::Ellipse:
        p.setPen(mark);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(6, 14, 52, 36));
        break;
    case ToolGlyph::Box:
        p.setPen(mark);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8, 14, 48, 36));
        break;
    case ToolGlyph::Text:
        Letters(p, QStringLiteral("批"), kMark, 44);
        break;
    case ToolGlyph::AllZero:
        Letters(p, QStringLiteral("0"), kMark, 50);
        break;
    case ToolGlyph::FullMark:
        Letters(p, QStringLiteral("满"), kMark, 44);
        break;
    case ToolGlyph::CallBack:
        Paper(p, QRectF(20, 6, 36, 48));
        p.setPen(QPen(kAccent, 6, Qt::SolidLine, Qt::RoundCap));
        Arrow(p, QPointF(44, 40), QPointF(6, 40));
        break;
    case ToolGlyph::Exit:
        p.setPen(ink);
        p.setBrush(QColor(225, 238, 252));
        p.drawRect(QRectF(8, 6, 28, 52));
        p.setPen(QPen(kMark, 5, Qt::SolidLine, Qt::RoundCap));
        Arrow(p, QPointF(24, 32), QPointF(58, 32));
        break;
    case ToolGlyph::Settings: {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        // Moves the origin to the centre and draws one tooth above it, then turns 45 degrees;
        // eight turns come back to the start. resetTransform keeps this translation out of later
        // drawing.
        p.translate(32, 32);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-5, -28, 10, 14));
            p.rotate(45);
        }
        p.drawEllipse(QRectF(-19, -19, 38, 38));
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(-8, -8, 16, 16));
        p.resetTransform();
        break;
    }
    case ToolGlyph::Statistics:
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRect(QRectF(8, 34, 12, 24));
        p.setBrush(kGreen);
        p.drawRect(QRectF(26, 18, 12, 40));
        p.setBrush(kMark);
        p.drawRect(QRectF(44, 8, 12, 50));
        break;
    case ToolGlyph::Password:
        p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(18, 6, 28, 32), 0, 180 * 16);
        p.drawLine(QPointF(18, 22), QPointF(18, 30));
        p.drawLine(QPointF(46, 22), QPointF(46, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(222, 170, 40));
        p.drawRoundedRect(QRectF(10, 28, 44, 30), 4, 4);
        break;
    case ToolGlyph::Enhance:
        // Contrast: a disc half light, half dark.
        p.setPen(QPen(kInk, 4));
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(8, 8, 48, 48));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        // The pie starts at 90 degrees and sweeps 180, so it darkens the left half of the disc.
        p.drawPie(QRectF(8, 8, 48, 48), 90 * 16, 180 * 16);
        break;
    }
}

} // namespace

// The pixmap is filled transparent because a new QPixmap's contents are undefined. end() finishes
// the painting before the pixmap goes to QIcon, which scales it for each size asked of it.
QIcon ToolIcon(ToolGlyph glyph) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, glyph);
    painter.end();
    return QIcon(pixmap);
}

} // namespace marking
