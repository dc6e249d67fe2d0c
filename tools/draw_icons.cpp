// Draws every picture of the user interface into resources/icons/.
//
// All icons are plain vector drawings made with QPainter: the toolbar and side
// panel icons on a 24-unit grid (written at 24x24 as name.png and at 48x48 as
// name@2x.png), the program icon on a 48-unit grid (written at 48x48 as
// app_48.png and at 256x256 as app.png, and at the desktop's icon theme sizes as
// ../hicolor/<n>x<n>/apps/zoreditor.png for installing). No fonts are used, so
// the result does not depend on the machine that redraws them.
//
// Build and run through tools/draw_icons.sh.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QDir>
#include <QPolygonF>
#include <QColor>
#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// ---- palette -------------------------------------------------------------
const QColor kInk("#4a5868"); // outlines
const QColor kPaper("#ffffff");
const QColor kPaperShade("#dfe6ee"); // folded corner, shadows on paper
const QColor kLine("#9fb0c2");       // text lines on pages
const QColor kBlue("#2f80ed");
const QColor kBlueDark("#1f5fbf");
const QColor kBlueLight("#cfe2ff");
const QColor kGreen("#27ae60");
const QColor kGreenDark("#1e8a4b");
const QColor kRed("#e5484d");
const QColor kRedDark("#b8323a");
const QColor kYellow("#f6c343");
const QColor kYellowDark("#d99a1e");
const QColor kYellowLight("#fbdb7a");
const QColor kOrange("#f2994a");
const QColor kBrown("#b9793b");
const QColor kBrownDark("#8a5627");
const QColor kPurple("#8e5ae0");
const QColor kSilver("#c3ccd6");
const QColor kNavy("#243b63");
const QColor kGold("#f0b429");

QPen pen(const QColor &c, qreal w = 1.0)
{
    QPen p(c, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

QPen flatPen(const QColor &c, qreal w = 1.0)
{
    QPen p(c, w);
    p.setJoinStyle(Qt::MiterJoin);
    p.setCapStyle(Qt::FlatCap);
    return p;
}

// A sheet of paper with a folded top-right corner; coordinates on half units
// so that 1-unit outlines fall on whole pixels at 24x24.
void page(QPainter &p, qreal l, qreal t, qreal r, qreal b, qreal fold = 4.0, const QColor &fill = kPaper)
{
    QPolygonF outline;
    outline << QPointF(l, t) << QPointF(r - fold, t) << QPointF(r, t + fold) << QPointF(r, b) << QPointF(l, b);
    p.setPen(flatPen(kInk));
    p.setBrush(fill);
    p.drawPolygon(outline);
    if (fold > 0) {
        QPolygonF corner;
        corner << QPointF(r - fold, t) << QPointF(r - fold, t + fold) << QPointF(r, t + fold);
        p.setBrush(kPaperShade);
        p.drawPolygon(corner);
    }
}

// Horizontal text lines: x from l to r, rows starting at y, step apart.
void textLines(QPainter &p, qreal l, qreal r, qreal y, qreal step, int count, const QColor &c = kLine, qreal w = 1.0)
{
    p.setPen(flatPen(c, w));
    for (int i = 0; i < count; ++i) {
        // The last line is shorter, like the end of a paragraph.
        const qreal right = (i == count - 1 && count > 1) ? l + (r - l) * 0.6 : r;
        p.drawLine(QPointF(l, y + i * step), QPointF(right, y + i * step));
    }
}

// A round badge with a white symbol, used by "new" and "clear".
void badge(QPainter &p, QPointF c, qreal radius, const QColor &fill, const QColor &rim)
{
    p.setPen(pen(rim));
    p.setBrush(fill);
    p.drawEllipse(c, radius, radius);
}

// A closed folder (used by the folder tree).
void smallFolder(QPainter &p, qreal l, qreal t, qreal w, qreal h)
{
    const qreal tab = w * 0.45;
    QPainterPath back;
    back.moveTo(l, t + h);
    back.lineTo(l, t);
    back.lineTo(l + tab - 1, t);
    back.lineTo(l + tab, t + 1);
    back.lineTo(l + w, t + 1);
    back.lineTo(l + w, t + h);
    back.closeSubpath();
    p.setPen(flatPen(kYellowDark));
    p.setBrush(kYellow);
    p.drawPath(back);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellowLight);
    p.drawRect(QRectF(l + 1, t + 2.5, w - 1.5, 1));
}

// ---- toolbar ---------------------------------------------------------------

void drawNew(QPainter &p)
{
    page(p, 4.5, 2.5, 18.5, 21.5, 5);
    textLines(p, 7, 13, 9.5, 3, 2);
    // Green badge with a plus.
    badge(p, QPointF(17.5, 17.5), 5.5, kGreen, kGreenDark);
    p.setPen(pen(kPaper, 2));
    p.drawLine(QPointF(17.5, 14.5), QPointF(17.5, 20.5));
    p.drawLine(QPointF(14.5, 17.5), QPointF(20.5, 17.5));
}

void drawOpen(QPainter &p)
{
    // Back of the folder with its tab.
    QPainterPath back;
    back.moveTo(2.5, 19.5);
    back.lineTo(2.5, 4.5);
    back.lineTo(9, 4.5);
    back.lineTo(11, 6.5);
    back.lineTo(19.5, 6.5);
    back.lineTo(19.5, 19.5);
    back.closeSubpath();
    p.setPen(flatPen(kYellowDark));
    p.setBrush(kYellowDark.lighter(115));
    p.drawPath(back);
    // A sheet sticking out.
    p.setPen(flatPen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 8.5, 12, 9));
    textLines(p, 7.5, 15.5, 10.5, 2, 1);
    // Open front flap, tilted forward.
    QPolygonF front;
    front << QPointF(6.5, 11.5) << QPointF(22.5, 11.5) << QPointF(19.5, 19.5) << QPointF(2.5, 19.5);
    p.setPen(flatPen(kYellowDark));
    p.setBrush(kYellow);
    p.drawPolygon(front);
    p.setPen(flatPen(kYellowLight));
    p.drawLine(QPointF(7.2, 12.5), QPointF(21, 12.5));
}

void drawSave(QPainter &p)
{
    // Body with the cut corner.
    QPolygonF body;
    body << QPointF(3.5, 3.5) << QPointF(17.5, 3.5) << QPointF(20.5, 6.5) << QPointF(20.5, 20.5) << QPointF(3.5, 20.5);
    p.setPen(flatPen(kBlueDark));
    p.setBrush(kBlue);
    p.drawPolygon(body);
    // Metal shutter with its window.
    p.setPen(flatPen(kInk));
    p.setBrush(kSilver);
    p.drawRect(QRectF(7.5, 3.5, 9, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(13, 4.5, 2, 4));
    // Label.
    p.setPen(flatPen(kBlueDark));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6.5, 12.5, 11, 8));
    textLines(p, 8.5, 15.5, 15.5, 2.5, 1, kLine);
    p.setPen(flatPen(kRed));
    p.drawLine(QPointF(8.5, 18), QPointF(15.5, 18));
}

void drawCut(QPainter &p)
{
    // Two blades crossing at the pivot.
    auto blade = [&](QPointF tip, QPointF base, qreal halfWidth) {
        QPointF d = tip - base;
        const qreal len = std::hypot(d.x(), d.y());
        QPointF n(-d.y() / len * halfWidth, d.x() / len * halfWidth);
        QPolygonF poly;
        poly << tip << base + n << base - n;
        p.setPen(pen(kInk));
        p.setBrush(kSilver);
        p.drawPolygon(poly);
    };
    blade(QPointF(16.5, 2.5), QPointF(9, 15.5), 1.8);
    blade(QPointF(7.5, 2.5), QPointF(15, 15.5), 1.8);
    // Pivot.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(12, 10.3), 1.1, 1.1);
    // Red handles (rings).
    p.setPen(pen(kRed, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7, 18), 3, 3);
    p.drawEllipse(QPointF(17, 18), 3, 3);
    p.drawLine(QPointF(8.6, 15.4), QPointF(9.4, 14.4));
    p.drawLine(QPointF(15.4, 15.4), QPointF(14.6, 14.4));
}

void drawCopy(QPainter &p)
{
    page(p, 3.5, 2.5, 14.5, 16.5, 0, kBlueLight);
    textLines(p, 5.5, 12.5, 5.5, 2.5, 2, kBlue);
    page(p, 9.5, 7.5, 20.5, 21.5, 4);
    textLines(p, 11.5, 18.5, 13.5, 2.5, 3, kBlue);
}

void drawPaste(QPainter &p)
{
    // Board.
    p.setPen(pen(kBrownDark));
    p.setBrush(kBrown);
    p.drawRoundedRect(QRectF(3.5, 4.5, 15, 17), 1.5, 1.5);
    // Clip.
    p.setPen(flatPen(kInk));
    p.setBrush(kSilver);
    p.drawRoundedRect(QRectF(7.5, 2.5, 7, 4), 1, 1);
    // Page laid over the board, sticking out to the right.
    page(p, 9.5, 9.5, 20.5, 22.5, 3.5);
    textLines(p, 11.5, 18.5, 15, 2.5, 3, kBlue);
}

void drawSelectAll(QPainter &p)
{
    page(p, 4.5, 2.5, 19.5, 21.5, 0);
    // Selected text: blue highlight bars behind white lines.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(7, 7, 10, 2));
    p.drawRect(QRectF(7, 11, 10, 2));
    p.drawRect(QRectF(7, 15, 6, 2));
    // Dashed selection frame around everything.
    QPen dash(kBlueDark, 1);
    dash.setCapStyle(Qt::FlatCap);
    dash.setDashPattern({2, 1.5});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 4.5, 21, 15));
}

void drawClear(QPainter &p)
{
    page(p, 4.5, 2.5, 18.5, 21.5, 5);
    textLines(p, 7, 13, 9.5, 3, 2);
    badge(p, QPointF(17.5, 17.5), 5.5, kRed, kRedDark);
    p.setPen(pen(kPaper, 2));
    p.drawLine(QPointF(15.3, 15.3), QPointF(19.7, 19.7));
    p.drawLine(QPointF(19.7, 15.3), QPointF(15.3, 19.7));
}

void drawDateTime(QPainter &p)
{
    // Calendar sheet.
    p.setPen(flatPen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(2.5, 4.5, 16, 15));
    p.setBrush(kRed);
    p.drawRect(QRectF(2.5, 4.5, 16, 4));
    // Binder rings.
    p.setPen(pen(kInk, 1.5));
    p.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 6));
    p.drawLine(QPointF(14.5, 2.5), QPointF(14.5, 6));
    // Day cells.
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(4.5 + col * 3, 10.5 + row * 3, 2, 2));
    // Clock in front.
    badge(p, QPointF(17, 17), 5.5, kPaper, kBlue);
    p.setPen(pen(kBlue, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(17, 17), 5.25, 5.25);
    p.setPen(pen(kInk, 1.5));
    p.drawLine(QPointF(17, 17), QPointF(17, 13.8));
    p.drawLine(QPointF(17, 17), QPointF(19.3, 18.2));
}

void drawPreview(QPainter &p)
{
    // A game dialogue window: dark box, golden frame, speaker name plate,
    // lines of text and the blinking "continue" marker.
    p.setPen(pen(kGold, 1));
    p.setBrush(kNavy);
    p.drawRoundedRect(QRectF(1.5, 7.5, 21, 14), 2, 2);
    // Name plate.
    p.setPen(pen(kOrange.darker(130), 1));
    p.setBrush(kGold);
    p.drawRoundedRect(QRectF(3.5, 3.5, 10, 5), 1.5, 1.5);
    p.setPen(flatPen(kNavy, 1));
    p.drawLine(QPointF(6, 6), QPointF(11, 6));
    // Lines of speech.
    p.setPen(flatPen(kPaper, 1));
    p.drawLine(QPointF(4.5, 11.5), QPointF(19, 11.5));
    p.drawLine(QPointF(4.5, 14.5), QPointF(17, 14.5));
    p.drawLine(QPointF(4.5, 17.5), QPointF(12, 17.5));
    // Continue marker.
    QPolygonF tri;
    tri << QPointF(16, 16.5) << QPointF(20, 16.5) << QPointF(18, 19);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawPolygon(tri);
}

void drawFlowMap(QPainter &p)
{
    // The map of a conversation: a box at the top, arrows down to two boxes, one of them dashed
    // (a label nothing else reaches would look so).
    p.setPen(pen(kInk, 1));
    p.drawLine(QPointF(12, 8.5), QPointF(6, 14.5));
    p.drawLine(QPointF(12, 8.5), QPointF(18, 14.5));
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    QPolygonF left;
    left << QPointF(4.5, 16) << QPointF(5, 12.8) << QPointF(7.6, 14.9);
    p.drawPolygon(left);
    QPolygonF right;
    right << QPointF(19.5, 16) << QPointF(19, 12.8) << QPointF(16.4, 14.9);
    p.drawPolygon(right);
    p.setPen(pen(kYellowDark, 1));
    p.setBrush(kYellowLight);
    p.drawRoundedRect(QRectF(7.5, 2.5, 9, 6), 1.5, 1.5);
    p.setPen(pen(kBlueDark, 1));
    p.setBrush(kBlueLight);
    p.drawRoundedRect(QRectF(1.5, 16.5, 9, 6), 1.5, 1.5);
    QPen dashed = pen(kRedDark, 1);
    dashed.setStyle(Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(13.5, 16.5, 9, 6), 1.5, 1.5);
}

// ---- side panel ------------------------------------------------------------

void drawSnippets(QPainter &p)
{
    // Curly braces with a lightning bolt between them: ready-made commands.
    auto brace = [&](qreal x, qreal dir) {
        // dir = +1 for "{", -1 for "}".
        QPainterPath b;
        const qreal o = 2.5 * dir;
        b.moveTo(x + o + dir * 1.0, 3.5);
        b.cubicTo(x + o - dir * 1.5, 3.5, x + dir * 0.5 + o * 0.2, 4.5, x + o * 0.3, 8);
        b.cubicTo(x + o * 0.2, 10.5, x, 11.5, x - dir * 1.0, 12);
        b.cubicTo(x, 12.5, x + o * 0.2, 13.5, x + o * 0.3, 16);
        b.cubicTo(x + dir * 0.5 + o * 0.2, 19.5, x + o - dir * 1.5, 20.5, x + o + dir * 1.0, 20.5);
        p.setPen(pen(kPurple, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(b);
    };
    brace(4.0, +1);
    brace(20.0, -1);
    QPolygonF bolt;
    bolt << QPointF(13.5, 3.5) << QPointF(8, 13) << QPointF(11.5, 13) << QPointF(10, 20.5) << QPointF(16, 10.5)
         << QPointF(12.5, 10.5) << QPointF(14.5, 3.5);
    p.setPen(pen(kYellowDark, 1));
    p.setBrush(kYellow);
    p.drawPolygon(bolt);
}

void drawBrowser(QPainter &p)
{
    // Folder tree: a parent folder and two folders hanging under it.
    p.setPen(flatPen(kInk, 1));
    p.drawLine(QPointF(4.5, 8.5), QPointF(4.5, 19.5));
    p.drawLine(QPointF(4.5, 12.5), QPointF(9.5, 12.5));
    p.drawLine(QPointF(4.5, 19.5), QPointF(9.5, 19.5));
    smallFolder(p, 1.5, 2.5, 10, 6);
    smallFolder(p, 9.5, 9.5, 12, 5);
    smallFolder(p, 9.5, 16.5, 12, 5);
}

// ---- program icon (48-unit grid) ---------------------------------------------

void drawApp(QPainter &p)
{
    const QColor parchment("#f7e9c8");
    const QColor parchmentShade("#ead29f");
    const QColor roll("#c98a46");
    const QColor rollDark("#8a5627");
    const QColor inkBlue("#1f4fa3");

    // Parchment sheet between the two rolls.
    p.setPen(pen(rollDark, 1.5));
    p.setBrush(parchment);
    p.drawRect(QRectF(7, 8, 26, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(parchmentShade);
    p.drawRect(QRectF(7.75, 8.75, 3, 30.5));
    // Rolls at top and bottom.
    auto rollAt = [&](qreal y) {
        p.setPen(pen(rollDark, 1.5));
        p.setBrush(roll);
        p.drawRoundedRect(QRectF(4, y - 3, 32, 6), 3, 3);
        p.setBrush(rollDark);
        p.drawEllipse(QPointF(4.5, y), 2.2, 3);
        p.drawEllipse(QPointF(35.5, y), 2.2, 3);
        p.setPen(pen(QColor("#e3b57a"), 1));
        p.drawLine(QPointF(8, y - 1.2), QPointF(32, y - 1.2));
    };
    rollAt(8);
    rollAt(40);
    // Big ink "Z".
    QPainterPath z;
    z.moveTo(12.5, 13.5);
    z.lineTo(26.5, 13.5);
    z.lineTo(13, 29);
    z.lineTo(27.5, 29);
    p.setPen(pen(inkBlue, 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(z);
    // Red seal stamp below the signature, with a white frame and strokes.
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(23.5, 31, 6, 5.5), 0.8, 0.8);
    p.setPen(flatPen(parchment, 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(24.25, 31.75, 4.5, 4));
    p.drawLine(QPointF(25.3, 32.7), QPointF(28.2, 32.7));
    p.drawLine(QPointF(25.3, 34.3), QPointF(28.2, 34.3));
    p.drawLine(QPointF(26.75, 32.7), QPointF(26.75, 35.5));
    // Quill: a feather slanting up to the right, its nib at the end of the Z.
    p.save();
    p.translate(33.4, 21.0);
    p.rotate(-55);
    p.scale(0.85, 0.85);
    const QColor featherEdge("#2a7a6f");
    const QColor shaft("#2a4a5a");
    QPainterPath vane;
    vane.moveTo(0, 0);
    vane.cubicTo(4, -5, 14, -6, 24, -1);
    vane.cubicTo(16, 1.5, 8, 4.5, 0, 0);
    p.setPen(pen(featherEdge, 1.2));
    p.setBrush(QColor("#3fb8a5"));
    p.drawPath(vane);
    // Barbs.
    p.setPen(pen(featherEdge, 0.8));
    for (int i = 1; i <= 4; ++i) {
        const qreal x = 3.5 + i * 4;
        p.drawLine(QPointF(x, -0.3), QPointF(x + 2.5, i < 3 ? -3.4 : -2.8));
    }
    // Shaft and nib.
    p.setPen(pen(shaft, 1.2));
    p.drawLine(QPointF(-6, 0.4), QPointF(23, -0.6));
    QPolygonF nib;
    nib << QPointF(-6, -0.4) << QPointF(-10, 0.2) << QPointF(-6, 1.4);
    p.setBrush(shaft);
    p.drawPolygon(nib);
    p.restore();
}

bool render(const QString &dir, const QString &name, int size, qreal grid, const std::function<void(QPainter &)> &draw)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / grid, size / grid);
        draw(p);
    }
    const QString path = dir + "/" + name;
    if (!img.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/icons");
    QDir().mkpath(dir);

    struct Icon {
        const char *name;
        void (*draw)(QPainter &);
    };
    const Icon icons[] = {
        {"new", drawNew},           {"open", drawOpen},       {"save", drawSave},           {"cut", drawCut},
        {"copy", drawCopy},         {"paste", drawPaste},     {"selectall", drawSelectAll}, {"clear", drawClear},
        {"datetime", drawDateTime}, {"preview", drawPreview}, {"flowmap", drawFlowMap},     {"snippets", drawSnippets},
        {"browser", drawBrowser},
    };
    bool ok = true;
    for (const Icon &icon : icons) {
        ok &= render(dir, QString("%1.png").arg(icon.name), 24, 24, icon.draw);
        ok &= render(dir, QString("%1@2x.png").arg(icon.name), 48, 24, icon.draw);
    }
    ok &= render(dir, "app_48.png", 48, 48, drawApp);
    ok &= render(dir, "app.png", 256, 48, drawApp);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString themeDir = QString("%1/../hicolor/%2x%2/apps").arg(dir).arg(size);
        QDir().mkpath(themeDir);
        ok &= render(themeDir, "zoreditor.png", size, 48, drawApp);
    }
    return ok ? 0 : 1;
}
