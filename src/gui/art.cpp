// The program's pictures, drawn with QPainter. Small images are drawn on the
// pixel grid (antialiasing only for round shapes), and letters come from a
// tiny bitmap font below, so they stay sharp at 16 pixels and look the same
// whatever fonts the machine has.
#include "gui/art.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <cstring>

namespace tn3::gui {
namespace {

// A glyph of the bitmap font: rows of '#' (ink) and '.' (nothing).
struct Glyph {
    std::array<const char*, 7> rows;
};

// Lower-case letters for the busy cursor: x-height 5 rows, descenders below.
const Glyph kDe{{"..###", ".#..#", ".#..#", ".#..#", "#####", "#...#", nullptr}};
const Glyph kU{{"#...#", "#...#", "#...#", ".####", "....#", "...#.", "###.."}};
const Glyph kEm{{"#...#", "##.##", "#.#.#", "#...#", "#...#", nullptr, nullptr}};
const Glyph kA{{".###.", "....#", ".####", "#...#", ".####", nullptr, nullptr}};
const Glyph kYu{{"#..##.", "#.#..#", "###..#", "#.#..#", "#..##.", nullptr, nullptr}};

// Capitals of the keyboard-layout buttons, 5 by 7.
const Glyph kLatinE{{"#####", "#....", "#....", "####.", "#....", "#....", "#####"}};
const Glyph kCyrYa{{".####", "#...#", "#...#", ".####", "..#.#", ".#..#", "#...#"}};

// Marks of the help and About buttons, 4 by 7 (drawn white on blue).
const Glyph kQuestion{{".##.", "#..#", "...#", "..#.", ".#..", "....", ".#.."}};
const Glyph kInfo{{".#", "..", "##", ".#", ".#", ".#", "###"}};

void DrawGlyph(QPainter& p, int x, int y, const Glyph& g, const QColor& c) {
    for (int r = 0; r < 7 && g.rows[r]; ++r) {
        for (int col = 0; g.rows[r][col]; ++col) {
            if (g.rows[r][col] == '#')
                p.fillRect(x + col, y + r, 1, 1, c);
        }
    }
}

int GlyphWidth(const Glyph& g) {
    int w = 0;
    for (int r = 0; r < 7 && g.rows[r]; ++r)
        w = std::max(w, static_cast<int>(strlen(g.rows[r])));
    return w;
}

// Palette of the toolbar.
const QColor kInk(48, 48, 48);
const QColor kPaper(255, 255, 255);
const QColor kBlue(32, 96, 192);
const QColor kLightBlue(176, 200, 240);
const QColor kGreen(32, 144, 48);
const QColor kRed(200, 40, 40);
const QColor kYellow(240, 192, 32);
const QColor kFolder(232, 184, 48);
const QColor kFolderLight(250, 216, 96);
const QColor kGrey(128, 128, 128);

// A sheet of paper with a folded corner, lines of text when `lines`.
void Page(QPainter& p, int x, int y, int w, int h, bool lines) {
    const int f = 3;  // size of the fold
    QPolygon sheet;
    sheet << QPoint(x, y) << QPoint(x + w - f, y) << QPoint(x + w, y + f) << QPoint(x + w, y + h)
          << QPoint(x, y + h);
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawPolygon(sheet);
    p.drawLine(x + w - f, y, x + w - f, y + f);
    p.drawLine(x + w - f, y + f, x + w, y + f);
    if (lines) {
        p.setPen(kGrey);
        for (int ly = y + 3; ly < y + h - 1; ly += 2)
            p.drawLine(x + 2, ly, x + w - 2, ly);
    }
}

// A database drum: an upright cylinder.
void Drum(QPainter& p, int x, int y, int w, int h) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(40, 60, 120), 1));
    p.setBrush(QColor(112, 140, 208));
    QPainterPath body;
    body.moveTo(x + 0.5, y + 2.0);
    body.lineTo(x + 0.5, y + h - 2.0);
    body.arcTo(QRectF(x + 0.5, y + h - 4.5, w - 1.0, 4.0), 180, 180);
    body.lineTo(x + w - 0.5, y + 2.0);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(kLightBlue);
    p.drawEllipse(QRectF(x + 0.5, y + 0.5, w - 1.0, 4.0));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// A speech bubble with its tail at the lower left.
void Bubble(QPainter& p, QRectF r, const QColor& fill, const QColor& edge) {
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(r, 3, 3);
    QPainterPath tail;
    tail.moveTo(r.left() + 2.5, r.bottom() - 1);
    tail.lineTo(r.left() + 1.0, r.bottom() + 3.5);
    tail.lineTo(r.left() + 6.0, r.bottom() - 1);
    tail.closeSubpath();
    path = path.united(tail);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// A filled arrow from (x1,y) to (x2,y), pointing at x2.
void HArrow(QPainter& p, int x1, int x2, int y, const QColor& c) {
    const int dir = x2 > x1 ? 1 : -1;
    p.setPen(QPen(c, 1));
    p.fillRect(std::min(x1, x2 - 2 * dir), y - 1, std::abs(x2 - 2 * dir - x1) + 1, 3, c);
    for (int i = 0; i < 4; ++i)
        p.drawLine(x2 - i * dir, y - i, x2 - i * dir, y + i);
}

// A filled arrow from (x,y1) to (x,y2), pointing at y2.
void VArrow(QPainter& p, int x, int y1, int y2, const QColor& c) {
    const int dir = y2 > y1 ? 1 : -1;
    p.setPen(QPen(c, 1));
    p.fillRect(x - 1, std::min(y1, y2 - 2 * dir), 3, std::abs(y2 - 2 * dir - y1) + 1, c);
    for (int i = 0; i < 4; ++i)
        p.drawLine(x - i, y2 - i * dir, x + i, y2 - i * dir);
}

// A plus sign with a white rim, centred on (cx, cy).
void Plus(QPainter& p, int cx, int cy, const QColor& c) {
    p.fillRect(cx - 1, cy - 4, 4, 9, kPaper);
    p.fillRect(cx - 4, cy - 1, 9, 4, kPaper);
    p.fillRect(cx, cy - 3, 2, 7, c);
    p.fillRect(cx - 3, cy, 7, 2, c);
}

// A round badge with a white mark on it (help, About).
void Badge(QPainter& p, const Glyph& g) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(16, 56, 128), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setRenderHint(QPainter::Antialiasing, false);
    const int w = GlyphWidth(g);
    // Drawn twice, one pixel apart, for a bold stroke.
    DrawGlyph(p, (15 - w) / 2, 4, g, kPaper);
    DrawGlyph(p, (15 - w) / 2 + 1, 4, g, kPaper);
}

// A curved arrow over the top, its head at the left end (undo) or, on the
// circle, at the upper right (reload).
void CurvedArrow(QPainter& p, QRectF r, int startDeg, int spanDeg, QPointF head, QPointF dirA,
                 QPointF dirB, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(r, startDeg * 16, spanDeg * 16);
    QPolygonF tip;
    tip << head << head + dirA << head + dirB;
    p.setPen(QPen(c, 1));
    p.setBrush(c);
    p.drawPolygon(tip);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void DrawNewDialog(QPainter& p) {
    Page(p, 2, 1, 11, 14, false);
    // A small yellow spark: the fresh start.
    p.fillRect(11, 0, 1, 5, kYellow);
    p.fillRect(9, 2, 5, 1, kYellow);
    p.fillRect(10, 1, 3, 3, kYellow);
}

void DrawLoad(QPainter& p) {
    QPolygon back;
    back << QPoint(0, 3) << QPoint(5, 3) << QPoint(6, 4) << QPoint(12, 4) << QPoint(12, 14)
         << QPoint(0, 14);
    p.setPen(QColor(128, 96, 16));
    p.setBrush(kFolder);
    p.drawPolygon(back);
    QPolygon front;
    front << QPoint(3, 8) << QPoint(15, 8) << QPoint(12, 14) << QPoint(0, 14);
    p.setBrush(kFolderLight);
    p.drawPolygon(front);
    VArrow(p, 12, 6, 0, kGreen);
}

void DrawSave(QPainter& p) {
    p.setPen(QColor(24, 40, 96));
    p.setBrush(QColor(48, 80, 160));
    p.drawRect(1, 1, 13, 13);
    p.fillRect(4, 2, 8, 5, kPaper);
    p.fillRect(5, 3, 6, 1, kGrey);
    p.fillRect(5, 5, 6, 1, kGrey);
    p.fillRect(4, 10, 8, 4, QColor(200, 200, 208));
    p.fillRect(9, 11, 2, 2, QColor(24, 40, 96));
}

void DrawAddToMemory(QPainter& p) {
    Bubble(p, QRectF(0.5, 0.5, 12, 9), kPaper, kInk);
    p.fillRect(3, 3, 7, 1, kGrey);
    p.fillRect(3, 6, 5, 1, kGrey);
    Plus(p, 11, 11, kGreen);
}

void DrawReload(QPainter& p) {
    Drum(p, 1, 2, 9, 12);
    CurvedArrow(p, QRectF(6.5, 5.5, 8, 8), 100, 280, QPointF(10.5, 2.5), QPointF(0, 6),
                QPointF(4, 3), kGreen);
}

void DrawImport(QPainter& p) {
    Page(p, 0, 0, 8, 10, true);
    Drum(p, 7, 6, 9, 10);
    HArrow(p, 2, 8, 12, kRed);
}

void DrawUpdate(QPainter& p) {
    Drum(p, 0, 3, 10, 12);
    VArrow(p, 12, 15, 1, kGreen);
}

// Re-typing between keyboard layouts: the source letter on the left, the
// target letter on the right, both bold, and an arrow from one to the other.
void DrawLayout(QPainter& p, const Glyph& from, const QColor& fromColour, const Glyph& to,
                const QColor& toColour) {
    for (int dx = 0; dx < 2; ++dx) {
        DrawGlyph(p, dx, 0, from, fromColour);
        DrawGlyph(p, 10 + dx, 0, to, toColour);
    }
    HArrow(p, 1, 14, 12, kInk);
}

void DrawGetAnswer(QPainter& p) {
    Bubble(p, QRectF(0.5, 0.5, 15, 11), kBlue, QColor(16, 56, 128));
    p.fillRect(3, 3, 10, 1, kPaper);
    p.fillRect(3, 5, 10, 1, kPaper);
    p.fillRect(3, 7, 6, 1, kPaper);
}

void DrawUndo(QPainter& p) {
    CurvedArrow(p, QRectF(3.5, 3.5, 10, 10), 0, 150, QPointF(1.0, 7.5), QPointF(3, -6),
                QPointF(7, 0), QColor(120, 48, 160));
    // The stem going down on the right.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(12, 8, 2, 6, QColor(120, 48, 160));
}

void DrawSelfTalk(QPainter& p) {
    Bubble(p, QRectF(0.5, 0.5, 10, 7), kPaper, kInk);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The answering bubble, tail to the right, over the first.
    QPainterPath path;
    path.addRoundedRect(QRectF(4.5, 6.5, 11, 6), 2.5, 2.5);
    QPainterPath tail;
    tail.moveTo(12.5, 12);
    tail.lineTo(15.0, 15.5);
    tail.lineTo(10.0, 12);
    tail.closeSubpath();
    path = path.united(tail);
    p.setPen(QPen(QColor(16, 56, 128), 1));
    p.setBrush(kBlue);
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(7, 9, 6, 1, kPaper);
}

void DrawReadFromFile(QPainter& p) {
    Page(p, 0, 0, 9, 14, true);
    HArrow(p, 6, 15, 10, kGreen);
}

void DrawExternalSettings(QPainter& p) {
    Page(p, 4, 0, 9, 15, false);
    HArrow(p, 0, 15, 5, kGreen);
    HArrow(p, 15, 0, 11, kBlue);
}

void DrawSettings(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 104, 120));
    p.translate(8, 8);
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.5, -7.5, 3, 4));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 5.2, 5.2);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(0, 0), 2.0, 2.0);
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
}

void DrawWeb(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(16, 56, 128), 1));
    p.setBrush(QColor(64, 140, 220));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(QPen(kPaper, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4.5, 0.5, 7, 15));
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
    p.drawLine(QPointF(2.5, 4.5), QPointF(13.5, 4.5));
    p.drawLine(QPointF(2.5, 11.5), QPointF(13.5, 11.5));
    p.setRenderHint(QPainter::Antialiasing, false);
}

void DrawMail(QPainter& p) {
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(0, 3, 15, 10);
    p.drawLine(1, 4, 7, 9);
    p.drawLine(8, 9, 14, 4);
    p.drawLine(1, 12, 5, 8);
    p.drawLine(14, 12, 10, 8);
}

void DrawExit(QPainter& p) {
    // A door ajar with an arrow walking out of it.
    p.setPen(QColor(88, 56, 24));
    p.setBrush(QColor(168, 112, 56));
    p.drawRect(1, 0, 8, 15);
    p.fillRect(7, 7, 1, 2, kYellow);
    HArrow(p, 6, 15, 8, kRed);
}

}  // namespace

QPixmap ToolbarStrip() {
    QImage img(kToolbarImageSize * kToolbarImageCount, kToolbarImageSize,
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    using Draw = void (*)(QPainter&);
    static const Draw kDraws[kToolbarImageCount] = {
        DrawNewDialog,
        DrawLoad,
        DrawSave,
        DrawAddToMemory,
        DrawReload,
        DrawImport,
        DrawUpdate,
        [](QPainter& q) { DrawLayout(q, kLatinE, kBlue, kCyrYa, kRed); },
        [](QPainter& q) { DrawLayout(q, kCyrYa, kRed, kLatinE, kBlue); },
        DrawGetAnswer,
        DrawUndo,
        DrawSelfTalk,
        DrawReadFromFile,
        DrawExternalSettings,
        DrawSettings,
        DrawWeb,
        DrawMail,
        [](QPainter& q) { Badge(q, kQuestion); },
        [](QPainter& q) { Badge(q, kInfo); },
        DrawExit,
    };
    for (int i = 0; i < kToolbarImageCount; ++i) {
        p.save();
        p.setClipRect(i * kToolbarImageSize, 0, kToolbarImageSize, kToolbarImageSize);
        p.translate(i * kToolbarImageSize, 0);
        kDraws[i](p);
        p.restore();
    }
    p.end();
    return QPixmap::fromImage(img);
}

namespace {

// The program icon at one size: a blue speech bubble holding a white "Т",
// with a small yellow bubble answering it. Drawn on a 64-unit grid.
QPixmap IconAt(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 64.0, size / 64.0);

    QPainterPath big;
    big.addRoundedRect(QRectF(2, 4, 50, 38), 12, 12);
    QPainterPath tail;
    tail.moveTo(12, 38);
    tail.lineTo(6, 54);
    tail.lineTo(26, 40);
    tail.closeSubpath();
    big = big.united(tail);
    QLinearGradient blue(0, 4, 0, 54);
    blue.setColorAt(0, QColor(72, 140, 232));
    blue.setColorAt(1, QColor(24, 72, 168));
    p.setPen(QPen(QColor(16, 48, 120), size <= 24 ? 4 : 2));
    p.setBrush(blue);
    p.drawPath(big);

    // The letter "Т" as two bars, so it needs no font.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 11, 26, 7));
    p.drawRect(QRectF(23.5, 11, 7, 25));

    QPainterPath small;
    small.addRoundedRect(QRectF(36, 34, 26, 20), 7, 7);
    QPainterPath tail2;
    tail2.moveTo(52, 52);
    tail2.lineTo(60, 62);
    tail2.lineTo(44, 53);
    tail2.closeSubpath();
    small = small.united(tail2);
    p.setPen(QPen(QColor(144, 104, 8), size <= 24 ? 4 : 2));
    p.setBrush(QColor(252, 204, 48));
    p.drawPath(small);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(144, 104, 8));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(42.5 + i * 6.5, 44), 2.4, 2.4);
    p.end();
    return QPixmap::fromImage(img);
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(IconAt(size));
    return icon;
}

QCursor BusyCursor() {
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // A pale bubble across the middle, so the word shows on any background.
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 248, 200));
    p.drawRect(0, 9, 31, 13);
    const Glyph* word[] = {&kDe, &kU, &kEm, &kA, &kYu};
    int x = 1;
    for (const Glyph* g : word) {
        DrawGlyph(p, x, 12, *g, QColor(0, 0, 0));
        x += GlyphWidth(*g) + 1;
    }
    p.end();
    return QCursor(QPixmap::fromImage(img), 15, 15);
}

}  // namespace tn3::gui
