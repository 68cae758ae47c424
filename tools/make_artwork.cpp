// Draws the program's pictures: the teleprompter frame, the window icon, the logo, the splash
// and the executable's icon images. Everything is painted with QPainter from fixed shapes and
// colours, so the same Qt and FreeType give the same files.
//
// To regenerate them in the work tree (needs the DejaVu fonts):
//     cmake --build build --target make_artwork
//     build/bin/make_artwork .
// It writes assets/teleprompter_frame.png, assets/app_icon.png, assets/logo.png,
// assets/splash.png and app/icons/icon_{16,24,32,48,64,256}.png below the folder it is given.

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QColor kAccent(QStringLiteral("#ef2b33"));
const QColor kStageFill(QStringLiteral("#090c0f"));
const QColor kSplashFill(QStringLiteral("#080a0c"));
const QColor kText(QStringLiteral("#f4f5f6"));
const QString kFontFamily = QStringLiteral("DejaVu Sans");

// The frame picture's size and where the stage lays its views over it, as fractions.
constexpr double kFrameW = 1800;
constexpr double kFrameH = 1200;
constexpr double kGlassX = 0.165, kGlassY = 0.105, kGlassW = 0.67, kGlassH = 0.59;
constexpr double kGlassBottomInset = 0.105;
constexpr double kStripX = 0.235, kStripY = 0.758, kStripW = 0.53, kStripH = 0.047;
constexpr double kStripTopInset = 0.095;

QColor rgba(int r, int g, int b, int a = 255)
{
    return QColor(r, g, b, a);
}

QPolygonF glass_polygon(double grow = 0)
{
    const double x = kGlassX * kFrameW, y = kGlassY * kFrameH;
    const double w = kGlassW * kFrameW, h = kGlassH * kFrameH;
    const double inset = kGlassBottomInset * w;
    return QPolygonF({QPointF(x - grow, y - grow), QPointF(x + w + grow, y - grow),
        QPointF(x + w - inset + grow, y + h + grow), QPointF(x + inset - grow, y + h + grow)});
}

QPolygonF strip_polygon(double grow = 0)
{
    const double x = kStripX * kFrameW, y = kStripY * kFrameH;
    const double w = kStripW * kFrameW, h = kStripH * kFrameH;
    const double inset = kStripTopInset * w;
    return QPolygonF({QPointF(x + inset - grow, y - grow), QPointF(x + w - inset + grow, y - grow),
        QPointF(x + w + grow, y + h + grow), QPointF(x - grow, y + h + grow)});
}

// A closed path through the polygon's corners, each rounded with the given radius.
QPainterPath rounded_polygon(const QPolygonF &poly, double radius)
{
    QPainterPath path;
    const int n = poly.size();
    for (int i = 0; i < n; ++i) {
        const QPointF prev = poly[(i + n - 1) % n];
        const QPointF cur = poly[i];
        const QPointF next = poly[(i + 1) % n];
        const QPointF a = cur - prev;
        const QPointF b = next - cur;
        const double la = std::hypot(a.x(), a.y());
        const double lb = std::hypot(b.x(), b.y());
        const double r = std::min({radius, la / 2, lb / 2});
        const QPointF p1 = cur - a * (r / la);
        const QPointF p2 = cur + b * (r / lb);
        if (i == 0)
            path.moveTo(p1);
        else
            path.lineTo(p1);
        path.quadTo(cur, p2);
    }
    path.closeSubpath();
    return path;
}

// Three passes of a box blur approximate a Gaussian; used for soft shadows and glows.
QImage blurred(const QImage &src, int radius)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    std::vector<int> acc(4);
    auto pass = [&](bool horizontal) {
        QImage out(img.size(), img.format());
        const int len = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        std::vector<QRgb> line(len);
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < len; ++i)
                line[i] = horizontal ? img.pixel(i, l) : img.pixel(l, i);
            long sa = 0, sr = 0, sg = 0, sb = 0;
            const int window = 2 * radius + 1;
            auto at = [&](int i) { return line[std::clamp(i, 0, len - 1)]; };
            for (int i = -radius; i <= radius; ++i) {
                const QRgb c = at(i);
                sa += qAlpha(c), sr += qRed(c), sg += qGreen(c), sb += qBlue(c);
            }
            for (int i = 0; i < len; ++i) {
                const QRgb c =
                    qRgba(int(sr / window), int(sg / window), int(sb / window), int(sa / window));
                if (horizontal)
                    out.setPixel(i, l, c);
                else
                    out.setPixel(l, i, c);
                const QRgb in = at(i + radius + 1), gone = at(i - radius);
                sa += qAlpha(in) - qAlpha(gone), sr += qRed(in) - qRed(gone);
                sg += qGreen(in) - qGreen(gone), sb += qBlue(in) - qBlue(gone);
            }
        }
        img = out;
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    return img;
}

// Paints `shape` filled with `color` as a soft shadow or glow, blurred by `radius` pixels.
void soft_shape(QPainter &p, const QPainterPath &shape, const QColor &color, int radius,
    QPointF shift = QPointF())
{
    const QRectF box =
        shape.boundingRect().adjusted(-3 * radius, -3 * radius, 3 * radius, 3 * radius);
    // Drawn at half size: a blur does not need the detail, and it is four times quicker.
    const double s = 0.5;
    QImage layer(QSize(int(box.width() * s) + 1, int(box.height() * s) + 1),
        QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.scale(s, s);
        lp.translate(-box.topLeft());
        lp.fillPath(shape, color);
    }
    layer = blurred(layer, std::max(1, int(radius * s / 2)));
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(box.topLeft() + shift, box.size()), layer);
    p.restore();
}

QFont font(double pixels, QFont::Weight weight = QFont::Normal, double letter_spacing = 0)
{
    QFont f(kFontFamily);
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    if (letter_spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letter_spacing);
    return f;
}

// The largest pixel size, at most `pixels`, at which `text` fits into `width`.
QFont fitted_font(const QString &text, double pixels, double width, QFont::Weight weight,
    double letter_spacing = 0)
{
    QFont f = font(pixels, weight, letter_spacing);
    const double natural = QFontMetricsF(f).horizontalAdvance(text);
    if (natural > width)
        f = font(pixels * width / natural, weight, letter_spacing * width / natural);
    return f;
}

// ---------------------------------------------------------------------------------------------
// The teleprompter, in the frame picture's own 1800 x 1200 coordinates.

void draw_backdrop(QPainter &p, const QColor &edge)
{
    p.fillRect(QRectF(0, 0, kFrameW, kFrameH), edge);
    // A soft studio light behind the hood, fading to the stage's own fill at the edges.
    QRadialGradient light(QPointF(900, 520), 900);
    light.setColorAt(0.0, rgba(31, 40, 49));
    light.setColorAt(0.45, rgba(19, 25, 31));
    light.setColorAt(1.0, edge);
    p.fillRect(QRectF(0, 0, kFrameW, kFrameH), light);
    // A faint warm rim of the accent colour from behind.
    QRadialGradient rim(QPointF(900, 300), 900);
    rim.setColorAt(0.0, rgba(239, 43, 51, 22));
    rim.setColorAt(1.0, rgba(239, 43, 51, 0));
    p.fillRect(QRectF(0, 0, kFrameW, kFrameH), rim);
}

QPolygonF hood_outline()
{
    return QPolygonF({QPointF(222, 58), QPointF(1578, 58), QPointF(1452, 888), QPointF(348, 888)});
}

// The lower housing that holds the monitor: a deck seen from above, then its front face.
QPolygonF deck_polygon()
{
    const double slope = 90.63 / 56.4; // the reflection strip's own perspective
    auto left = [&](double y) { return 513.63 - 44 - slope * (y - 909.6); };
    return QPolygonF({QPointF(left(880), 880), QPointF(kFrameW - left(880), 880),
        QPointF(kFrameW - left(1000), 1000), QPointF(left(1000), 1000)});
}

void draw_mount(QPainter &p)
{
    // Column of the pedestal, leaving the picture at the bottom.
    const QRectF column(838, 1058, 124, 160);
    QLinearGradient metal(column.topLeft(), column.topRight());
    metal.setColorAt(0.0, rgba(16, 20, 24));
    metal.setColorAt(0.35, rgba(46, 54, 62));
    metal.setColorAt(0.5, rgba(58, 67, 76));
    metal.setColorAt(0.75, rgba(28, 34, 40));
    metal.setColorAt(1.0, rgba(14, 17, 21));
    p.fillRect(column, metal);
    // Clamp collar and the head plate the housing sits on.
    const QRectF collar(820, 1118, 160, 26);
    QLinearGradient collarMetal(collar.topLeft(), collar.topRight());
    collarMetal.setColorAt(0.0, rgba(20, 24, 29));
    collarMetal.setColorAt(0.45, rgba(62, 71, 80));
    collarMetal.setColorAt(1.0, rgba(18, 22, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(collarMetal);
    p.drawRoundedRect(collar, 6, 6);
    p.fillRect(QRectF(820, 1129, 160, 2), rgba(0, 0, 0, 90));
    // The collar's knob, with an accent ring.
    p.setBrush(rgba(24, 29, 34));
    p.drawEllipse(QPointF(1004, 1131), 17, 17);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(1004, 1131), 7, 7);
    p.setBrush(rgba(24, 29, 34));
    p.drawEllipse(QPointF(1004, 1131), 3.5, 3.5);

    const QRectF plate(640, 1046, 520, 22);
    QLinearGradient plateMetal(plate.topLeft(), plate.bottomLeft());
    plateMetal.setColorAt(0.0, rgba(48, 56, 64));
    plateMetal.setColorAt(1.0, rgba(20, 25, 30));
    p.setBrush(plateMetal);
    p.drawRoundedRect(plate, 5, 5);
}

void draw_housing(QPainter &p)
{
    const QPolygonF deck = deck_polygon();
    soft_shape(p, rounded_polygon(deck, 10), rgba(0, 0, 0, 200), 26, QPointF(0, 28));

    // Front face below the deck.
    const double faceTop = 1000, faceBottom = 1050;
    QPainterPath face;
    face.moveTo(deck[3]);
    face.lineTo(deck[2]);
    face.lineTo(deck[2].x() - 6, faceBottom - 12);
    face.quadTo(deck[2].x() - 8, faceBottom, deck[2].x() - 22, faceBottom);
    face.lineTo(deck[3].x() + 22, faceBottom);
    face.quadTo(deck[3].x() + 8, faceBottom, deck[3].x() + 6, faceBottom - 12);
    face.closeSubpath();
    QLinearGradient faceShade(0, faceTop, 0, faceBottom);
    faceShade.setColorAt(0.0, rgba(30, 37, 44));
    faceShade.setColorAt(1.0, rgba(13, 16, 20));
    p.fillPath(face, faceShade);

    // The deck's top, lit from the front.
    const QPainterPath deckPath = rounded_polygon(deck, 8);
    QLinearGradient deckShade(0, 880, 0, 1000);
    deckShade.setColorAt(0.0, rgba(20, 25, 31));
    deckShade.setColorAt(1.0, rgba(40, 48, 57));
    p.fillPath(deckPath, deckShade);
    // Front edge catches the light.
    p.setPen(QPen(rgba(255, 255, 255, 46), 2));
    p.drawLine(QPointF(deck[3].x() + 8, 1000), QPointF(deck[2].x() - 8, 1000));
    p.setPen(QPen(rgba(255, 255, 255, 14), 1.5));
    p.drawLine(deck[0] + QPointF(6, 1), deck[1] + QPointF(-6, 1));

    // The glossy strip where the prompt's reflection falls, sunk slightly into the deck.
    const QPolygonF strip = strip_polygon(5);
    p.setPen(Qt::NoPen);
    QLinearGradient well(0, strip[0].y(), 0, strip[2].y());
    well.setColorAt(0.0, rgba(6, 8, 10));
    well.setColorAt(1.0, rgba(14, 18, 22));
    p.setBrush(well);
    p.drawPolygon(strip_polygon(8));
    QLinearGradient gloss(0, strip[0].y(), 0, strip[2].y());
    gloss.setColorAt(0.0, rgba(3, 4, 6));
    gloss.setColorAt(0.7, rgba(8, 11, 14));
    gloss.setColorAt(1.0, rgba(13, 17, 21));
    p.setBrush(gloss);
    p.drawPolygon(strip);
    p.setPen(QPen(rgba(255, 255, 255, 30), 1.5));
    p.drawLine(strip_polygon(8)[3], strip_polygon(8)[2]);

    // Controls on the front face: three keys on the left, a red tally on the right.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const QRectF key(420 + i * 46, 1014, 32, 16);
        p.setBrush(rgba(8, 10, 13));
        p.drawRoundedRect(key.adjusted(-1, -1, 1, 2), 4, 4);
        QLinearGradient keyShade(key.topLeft(), key.bottomLeft());
        keyShade.setColorAt(0.0, rgba(50, 58, 67));
        keyShade.setColorAt(1.0, rgba(28, 34, 40));
        p.setBrush(keyShade);
        p.drawRoundedRect(key, 4, 4);
    }
    soft_shape(
        p,
        [] {
            QPainterPath d;
            d.addEllipse(QPointF(1360, 1022), 9, 9);
            return d;
        }(),
        rgba(239, 43, 51, 200), 14);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(1360, 1022), 6, 6);
    p.setBrush(rgba(255, 200, 200, 200));
    p.drawEllipse(QPointF(1358, 1020), 2, 2);

    p.setFont(font(15, QFont::Bold, 5));
    p.setPen(rgba(120, 132, 144, 150));
    p.drawText(QRectF(600, 1012, 600, 22), Qt::AlignCenter, QStringLiteral("TAVRIN LABS"));
}

void draw_hood(QPainter &p)
{
    const QPainterPath hood = rounded_polygon(hood_outline(), 34);
    soft_shape(p, hood, rgba(0, 0, 0, 210), 40, QPointF(0, 26));

    // The shroud: dark fabric over a frame, lit from above and a little from the left.
    QLinearGradient shade(0, 58, 0, 888);
    shade.setColorAt(0.0, rgba(38, 46, 55));
    shade.setColorAt(0.25, rgba(27, 33, 40));
    shade.setColorAt(1.0, rgba(17, 21, 26));
    p.fillPath(hood, shade);
    QLinearGradient side(222, 0, 1578, 0);
    side.setColorAt(0.0, rgba(255, 255, 255, 10));
    side.setColorAt(0.5, rgba(255, 255, 255, 0));
    side.setColorAt(1.0, rgba(0, 0, 0, 30));
    p.fillPath(hood, side);

    // Rim light along the top edge and a stitched seam following the outline.
    p.setBrush(Qt::NoBrush);
    QLinearGradient rimShade(0, 58, 0, 400);
    rimShade.setColorAt(0.0, rgba(255, 255, 255, 70));
    rimShade.setColorAt(1.0, rgba(255, 255, 255, 0));
    p.setPen(QPen(QBrush(rimShade), 2.5));
    p.drawPath(hood);
    QPen seam(rgba(255, 255, 255, 22), 1.6, Qt::CustomDashLine, Qt::RoundCap);
    seam.setDashPattern({4, 5});
    p.setPen(seam);
    p.drawPath(rounded_polygon(
        QPolygonF({QPointF(244, 76), QPointF(1556, 76), QPointF(1434, 872), QPointF(366, 872)}),
        26));

    // Bezel around the glass: a bevelled metal frame.
    const QPainterPath outer = rounded_polygon(glass_polygon(30), 14);
    const QPainterPath inner = rounded_polygon(glass_polygon(6), 4);
    QLinearGradient bezel(0, 96, 0, 864);
    bezel.setColorAt(0.0, rgba(62, 72, 82));
    bezel.setColorAt(0.5, rgba(36, 43, 50));
    bezel.setColorAt(1.0, rgba(26, 31, 37));
    p.setPen(Qt::NoPen);
    p.fillPath(outer.subtracted(inner), bezel);
    p.setPen(QPen(rgba(255, 255, 255, 40), 1.5));
    p.drawPath(outer);
    p.setPen(QPen(rgba(0, 0, 0, 160), 3));
    p.drawPath(inner);

    // Tally light above the glass, in the accent colour.
    QPainterPath tally;
    tally.addRoundedRect(QRectF(870, 82, 60, 10), 5, 5);
    soft_shape(p, tally, rgba(239, 43, 51, 230), 18);
    p.setPen(Qt::NoPen);
    p.fillPath(tally, kAccent);
    p.fillRect(QRectF(880, 84, 40, 2), rgba(255, 190, 190, 150));
}

void draw_glass(QPainter &p)
{
    // Dark beam-splitter glass; the prompt covers it in the program, a sliver may show at its
    // rounded edges.
    const QPolygonF glass = glass_polygon(6);
    QLinearGradient dark(0, glass[0].y(), 0, glass[2].y());
    dark.setColorAt(0.0, rgba(9, 13, 17));
    dark.setColorAt(1.0, rgba(4, 6, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawPolygon(glass);
    // A diagonal sheen across the upper left of the glass.
    p.save();
    p.setClipPath(rounded_polygon(glass, 4));
    QLinearGradient sheen(QPointF(300, 120), QPointF(900, 700));
    sheen.setColorAt(0.0, rgba(255, 255, 255, 18));
    sheen.setColorAt(0.5, rgba(255, 255, 255, 4));
    sheen.setColorAt(1.0, rgba(255, 255, 255, 0));
    p.setBrush(sheen);
    p.drawPolygon(
        QPolygonF({QPointF(290, 120), QPointF(900, 120), QPointF(420, 840), QPointF(290, 840)}));
    p.restore();
}

// Greedy word wrap, as the prompt does it.
QStringList wrap_words(const QString &text, const QFont &f, double width)
{
    const QFontMetricsF fm(f);
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        QString current;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            if (!current.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                lines << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        lines << current;
    }
    return lines;
}

const QString kWelcome =
    QStringLiteral("Welcome to Tavrin Labs Teleprompter.\n\n"
                   "This simple tool helps you deliver your message with confidence.");

// What the splash shows in the glass and the strip: the prompt as the program draws it, with
// the guide lines near the glass's top and bottom and the text part way up.
void draw_prompt_content(QPainter &p)
{
    const QPolygonF glass = glass_polygon();
    const QRectF box = glass.boundingRect();
    p.save();
    p.setClipPath(rounded_polygon(glass, 2));
    p.fillRect(box, rgba(0, 0, 0));

    const double top = box.top() + int(box.height() * 0.075);
    const double bottom = box.bottom() - int(box.height() * 0.085);
    const double margin = box.width() * 0.07;
    const QFont textFont = font(box.height() * 0.13, QFont::Medium);
    const QFontMetricsF fm(textFont);
    const double step = fm.height() + 28;
    p.setFont(textFont);
    p.setPen(kText);
    // Text shows only inside the band between the guide lines.
    p.setClipRect(QRectF(box.left(), top + 2, box.width(), bottom - top - 4), Qt::IntersectClip);
    double y = top + 26;
    for (const QString &line : wrap_words(kWelcome, textFont, box.width() - 2 * margin)) {
        if (y + fm.height() > bottom - 2)
            break;
        p.drawText(QRectF(box.left() + margin, y, box.width() - 2 * margin, fm.height()),
            Qt::AlignCenter, line);
        y += step;
    }
    p.setClipPath(rounded_polygon(glass, 2));

    const double edge = box.width() * 0.12;
    p.setPen(QPen(rgba(239, 43, 51, 190), 2.4));
    p.drawLine(QPointF(box.left() + edge, top), QPointF(box.right() - edge, top));
    p.drawLine(QPointF(box.left() + edge, bottom), QPointF(box.right() - edge, bottom));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    const double mid = box.center().x();
    p.drawPolygon(QPolygonF(
        {QPointF(mid - 26, top - 38), QPointF(mid + 26, top - 38), QPointF(mid, top - 2)}));
    p.drawPolygon(QPolygonF({QPointF(mid - 26, bottom + 38), QPointF(mid + 26, bottom + 38),
        QPointF(mid, bottom + 2)}));
    p.restore();

    // The faint, upside-down, squashed copy in the strip below.
    const QPolygonF strip = strip_polygon();
    const QRectF sbox = strip.boundingRect();
    const double smargin = sbox.width() * 0.05;
    const QFont small = font(box.height() * 0.13 * 0.48, QFont::Medium);
    const QFontMetricsF sfm(small);
    p.save();
    p.setClipPath(rounded_polygon(strip, 2));
    p.setOpacity(0.19);
    p.setPen(rgba(244, 245, 246, 180));
    p.setFont(small);
    p.translate(0, sbox.bottom());
    p.scale(1, -0.23);
    double ry = -sfm.height() * 0.55;
    for (const QString &line : wrap_words(kWelcome, small, sbox.width() - 2 * smargin)) {
        p.drawText(QRectF(sbox.left() + smargin, ry, sbox.width() - 2 * smargin, sfm.height()),
            Qt::AlignCenter, line);
        ry += sfm.height() + 13;
    }
    p.restore();
}

// The whole teleprompter; the splash brings its own backdrop and fills the glass.
void draw_teleprompter(QPainter &p, bool with_prompt)
{
    p.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    draw_mount(p);
    draw_housing(p);
    draw_hood(p);
    draw_glass(p);
    if (with_prompt)
        draw_prompt_content(p);
}

QImage frame_picture()
{
    QImage img(int(kFrameW), int(kFrameH), QImage::Format_RGB32);
    QPainter p(&img);
    draw_backdrop(p, kStageFill);
    draw_teleprompter(p, false);
    return img;
}

// ---------------------------------------------------------------------------------------------
// The mark: the teleprompter's glass with lines of text between red guide lines, on a dark tile.

void draw_tile(QPainter &p, double s)
{
    const double radius = s * 0.22;
    QLinearGradient bg(0, 0, 0, s);
    bg.setColorAt(0.0, rgba(38, 46, 54));
    bg.setColorAt(1.0, rgba(12, 15, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(0, 0, s, s), radius, radius);
}

// Small sizes: whole pixels only, two text bars and one red line, so nothing blurs.
void draw_small_mark(QPainter &p, int s)
{
    auto px = [s](double f) { return std::round(f * s); };
    auto box = [&](double x0, double y0, double x1, double y1) {
        return QRectF(px(x0), px(y0), px(x1) - px(x0), px(y1) - px(y0));
    };
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(box(0.125, 0.1875, 0.875, 0.6875), rgba(118, 130, 142));
    p.fillRect(box(0.1875, 0.25, 0.8125, 0.625), rgba(4, 6, 8));
    p.fillRect(box(0.3125, 0.3125, 0.6875, 0.375), rgba(150, 156, 162));
    p.fillRect(box(0.25, 0.4375, 0.75, 0.5), kText);
    p.fillRect(box(0.1875, 0.5625, 0.8125, 0.625), kAccent);
    p.fillRect(box(0.1875, 0.75, 0.8125, 0.8125), rgba(118, 130, 142));
}

void draw_large_mark(QPainter &p, double s)
{
    auto pt = [s](double x, double y) { return QPointF(x * s, y * s); };
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Hood around the glass, lit from above.
    const QPolygonF hood({pt(0.11, 0.15), pt(0.89, 0.15), pt(0.81, 0.70), pt(0.19, 0.70)});
    QLinearGradient hoodShade(0, 0.15 * s, 0, 0.70 * s);
    hoodShade.setColorAt(0.0, rgba(120, 132, 144));
    hoodShade.setColorAt(1.0, rgba(60, 69, 78));
    p.fillPath(rounded_polygon(hood, s * 0.045), hoodShade);
    const QPolygonF glass({pt(0.17, 0.20), pt(0.83, 0.20), pt(0.765, 0.65), pt(0.235, 0.65)});
    p.setBrush(rgba(4, 6, 8));
    p.drawPolygon(glass);

    // Guide lines near the glass's edges, with markers pointing into the band.
    const double lw = std::max(1.5, s * 0.014);
    p.setBrush(kAccent);
    p.drawRect(QRectF(0.25 * s, 0.27 * s - lw / 2, 0.50 * s, lw));
    p.drawRect(QRectF(0.29 * s, 0.58 * s - lw / 2, 0.42 * s, lw));
    p.drawPolygon(QPolygonF({pt(0.47, 0.215), pt(0.53, 0.215), pt(0.5, 0.262)}));
    p.drawPolygon(QPolygonF({pt(0.47, 0.635), pt(0.53, 0.635), pt(0.5, 0.588)}));

    // Three centred lines of text.
    const double bar = s * 0.052;
    auto line = [&](double y, double x0, double x1) {
        p.setBrush(kText);
        p.drawRoundedRect(QRectF(x0 * s, y * s - bar / 2, (x1 - x0) * s, bar), bar / 2, bar / 2);
    };
    line(0.345, 0.29, 0.71);
    line(0.425, 0.25, 0.75);
    line(0.505, 0.34, 0.66);

    // The deck below with its dark strip.
    const QPolygonF deck({pt(0.27, 0.745), pt(0.73, 0.745), pt(0.83, 0.84), pt(0.17, 0.84)});
    QLinearGradient deckShade(0, 0.745 * s, 0, 0.84 * s);
    deckShade.setColorAt(0.0, rgba(70, 80, 90));
    deckShade.setColorAt(1.0, rgba(118, 130, 142));
    p.fillPath(rounded_polygon(deck, s * 0.02), deckShade);
    p.setBrush(rgba(6, 8, 10));
    p.drawPolygon(
        QPolygonF({pt(0.325, 0.77), pt(0.675, 0.77), pt(0.735, 0.815), pt(0.265, 0.815)}));
}

void draw_mark(QPainter &p, const QRectF &r)
{
    p.save();
    p.translate(r.topLeft());
    draw_tile(p, r.width());
    if (r.width() < 40)
        draw_small_mark(p, int(r.width()));
    else
        draw_large_mark(p, r.width());
    p.restore();
}

QImage icon_picture(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    draw_mark(p, QRectF(0, 0, size, size));
    return img;
}

// ---------------------------------------------------------------------------------------------
// Word mark and splash.

// The mark followed by "Tavrin Labs" over "TELEPROMPTER", fitted into `r`.
void draw_wordmark(QPainter &p, const QRectF &r)
{
    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const double h = r.height();
    draw_mark(p, QRectF(r.left(), r.top(), h, h));

    const double textLeft = r.left() + h * 1.22;
    const double textWidth = r.right() - textLeft;
    const QString name = QStringLiteral("Tavrin Labs");
    const QString product = QStringLiteral("TELEPROMPTER");
    const QFont nameFont = fitted_font(name, h * 0.50, textWidth, QFont::Bold);
    const QFont productFont = fitted_font(product, h * 0.25, textWidth, QFont::Normal, h * 0.06);

    const double nameBase = r.top() + h * 0.54;
    p.setFont(nameFont);
    p.setPen(kText);
    p.drawText(QPointF(textLeft, nameBase), name);
    p.setFont(productFont);
    p.setPen(kAccent);
    p.drawText(QPointF(textLeft + 2, nameBase + h * 0.34), product);
    p.restore();
}

QImage logo_picture()
{
    QImage img(520, 104, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    draw_wordmark(p, QRectF(4, 4, 512, 96));
    return img;
}

QImage splash_picture()
{
    const double w = 1920, h = 1000;
    QImage img(int(w), int(h), QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.fillRect(QRectF(0, 0, w, h), kSplashFill);
    QRadialGradient light(QPointF(1330, 470), 820);
    light.setColorAt(0.0, rgba(30, 38, 47));
    light.setColorAt(0.5, rgba(17, 22, 28));
    light.setColorAt(1.0, kSplashFill);
    p.fillRect(QRectF(0, 0, w, h), light);
    QRadialGradient rim(QPointF(1330, 250), 700);
    rim.setColorAt(0.0, rgba(239, 43, 51, 24));
    rim.setColorAt(1.0, rgba(239, 43, 51, 0));
    p.fillRect(QRectF(0, 0, w, h), rim);

    // The teleprompter on the right, showing the welcome text.
    p.save();
    const double scale = 0.64;
    p.translate(w - kFrameW * scale - 30, (h - kFrameH * scale) / 2 + 30);
    p.scale(scale, scale);
    draw_teleprompter(p, true);
    p.restore();

    // The word mark on the left.
    const double left = 120;
    draw_mark(p, QRectF(left, 232, 148, 148));
    p.setFont(font(112, QFont::Bold));
    p.setPen(kText);
    p.drawText(QPointF(left - 6, 540), QStringLiteral("Tavrin Labs"));
    p.setFont(font(50, QFont::Normal, 14.5));
    p.setPen(kAccent);
    p.drawText(QPointF(left, 618), QStringLiteral("TELEPROMPTER"));
    p.fillRect(QRectF(left, 666, 110, 5), kAccent);
    p.setFont(font(31, QFont::Normal));
    p.setPen(rgba(150, 162, 174));
    p.drawText(QPointF(left, 736), QStringLiteral("Deliver your message with confidence."));
    return img;
}

bool save(const QImage &img, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Highest compression: the pictures ship with the program.
    if (img.save(path, "PNG", 0))
        return true;
    QTextStream(stderr) << "cannot write " << path << "\n";
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Painting needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: make_artwork SOURCE_FOLDER\n";
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    bool ok = save(frame_picture(), root.filePath(QStringLiteral("assets/teleprompter_frame.png")));
    ok = save(icon_picture(256), root.filePath(QStringLiteral("assets/app_icon.png"))) && ok;
    ok = save(logo_picture(), root.filePath(QStringLiteral("assets/logo.png"))) && ok;
    ok = save(splash_picture(), root.filePath(QStringLiteral("assets/splash.png"))) && ok;
    for (const int size : {16, 24, 32, 48, 64, 256}) {
        ok = save(icon_picture(size),
                 root.filePath(QStringLiteral("app/icons/icon_%1.png").arg(size)))
            && ok;
    }
    return ok ? 0 : 1;
}
