#include "display/line_painter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace line_painter {

namespace {
constexpr int kLineFlags = Qt::AlignHCenter | Qt::AlignVCenter;

// Lines longer than this are shaped once and drawn only where they meet the clip; a shorter one
// costs little to draw whole.
constexpr qsizetype kShapedLineLength = 1024;
// Glyphs per piece of a shaped line whose horizontal extent is kept for that test.
constexpr qsizetype kChunkGlyphs = 32;
// How far, in device pixels, the toolkit's ink may pass the glyphs' outline metrics: antialiased
// edges, hinting and the snapping of clip rectangles and glyph positions to whole pixels.
constexpr double kInkMarginPixels = 2;
// How far outside the clip a glyph still counts as meeting it, in device pixels; the toolkit's
// own test allows one.
constexpr double kCullMarginPixels = 4;

// QPainter::drawText lays text out with this line width when it does not wrap.
constexpr double kUnwrappedLineWidth = 0x01000000;
// drawText draws only the first of several variants of a text separated by this character that
// fits its rectangle.
constexpr char16_t kLengthVariantSeparator = 0x9c;
// QTextLine::draw moves the painter to a line whose origin lies outside this range, so that its
// fixed-point glyph positions stay small.
constexpr int kFixedMax = INT_MAX / 256;
const QRectF kFixedRange(-(kFixedMax / 2), -(kFixedMax / 2), kFixedMax, kFixedMax);

// The characters whose glyphs stay within one box height of the box in any font the prompt can
// use: letters, digits, punctuation and symbols of the common scripts, without combining marks,
// which stack without limit.
bool stays_near_box(char32_t c)
{
    if (c < 0x0300) // before the first combining mark
        return true;
    if (QChar::isMark(c))
        return false;
    if (c >= 0x0600 && c <= 0x0605) // marks that extend under the digits that follow
        return false;
    return (c >= 0x0370 && c < 0x06DD) || (c > 0x06DD && c < 0x0700) || (c >= 0x0750 && c < 0x0780)
        || (c >= 0x1E00 && c < 0x2070) || (c >= 0x20A0 && c < 0x20D0) || (c >= 0x2100 && c < 0x2150)
        || (c >= 0x3000 && c < 0x3100) || (c >= 0x4E00 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7A4)
        || (c >= 0xFB1D && c < 0xFE00) || (c >= 0xFE70 && c < 0xFFF0);
}

// Whether `test` holds for every code point of the line.
template <typename Test> bool every_code_point(const QString &line, Test test)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        char32_t c = line.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < line.size()
            && QChar::isLowSurrogate(line.at(i + 1).unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), line.at(i + 1).unicode());
            ++i;
        }
        if (!test(c))
            return false;
    }
    return true;
}

bool can_exceed_box(const QString &line)
{
    return !every_code_point(line, stays_near_box);
}

bool has_unprintable(const QString &line)
{
    return !every_code_point(line, [](char32_t c) { return QChar::isPrint(c); });
}

bool takes_shaped_path(const QString &line)
{
    return line.size() > kShapedLineLength && !line.contains(QChar(kLengthVariantSeparator));
}

// Positions the toolkit keeps in 26.6 fixed point, rounded as it rounds them.
double fixed(double v)
{
    return static_cast<int>(v * 64) / 64.0;
}

// A text laid out as QPainter::drawText lays it out for a box of the given height: the width and
// height of its bounds, and the layout's lines at their positions.
struct DrawnLayout
{
    std::unique_ptr<QTextLayout> layout;
    double width = 0;
    double height = 0;
};

DrawnLayout lay_out(
    const QString &line, const QFont &font, Qt::LayoutDirection direction, int box_height)
{
    QString text = line;
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    DrawnLayout d;
    d.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    d.layout->setTextOption(option);
    d.layout->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    d.layout->beginLayout();
    for (;;) {
        QTextLine l = d.layout->createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(kUnwrappedLineWidth);
        height += leading;
        height = std::ceil(height); // lines on whole pixels
        l.setPosition(QPointF(0, height));
        height += l.ascent() + l.descent();
        d.width = std::max(d.width, l.naturalTextWidth());
        if (height >= box_height)
            break;
    }
    d.layout->endLayout();
    d.height = height;
    return d;
}

// Where drawText puts a text's bounds in a box, and whether it clips the text to the box.
struct Placement
{
    double xoff;
    double yoff;
    bool clipped;
};

Placement place(const QRectF &box, double width, double height)
{
    const double yoff = (box.height() - height) / 2;
    const double xoff = (box.width() - width) / 2;
    return {xoff, yoff, !box.contains(QRectF(box.x() + xoff, box.y() + yoff, width, height))};
}

// How far a text's ink lies above and below its box, from the glyphs' outline metrics; nothing
// when drawText clips it to the box. The bounds of a text that passes the box by less than the
// toolkit's fixed-point unit are taken as contained, since rounding may make them so.
prompt_layout::InkReach measure(
    const DrawnLayout &d, const QSizeF &box, double ink_top, double ink_bottom)
{
    constexpr double kUnit = 1.0 / 64;
    const QRectF grown(-kUnit, -kUnit, box.width() + 2 * kUnit, box.height() + 2 * kUnit);
    const Placement at = place(QRectF(QPointF(), box), d.width, d.height);
    if (!grown.contains(QRectF(at.xoff, at.yoff, d.width, d.height)) || ink_top > ink_bottom)
        return {0, 0};
    return {
        std::max(0.0, -(at.yoff + ink_top)), std::max(0.0, at.yoff + ink_bottom - box.height())};
}

prompt_layout::InkReach larger(prompt_layout::InkReach a, prompt_layout::InkReach b)
{
    return {std::max(a.above, b.above), std::max(a.below, b.below)};
}

void extend(double &top, double &bottom, const QGlyphRun &run)
{
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype g = 0; g < glyphs.size(); ++g) {
        const QRectF ink = font.boundingRect(glyphs.at(g)).translated(positions.at(g));
        top = std::min(top, ink.top());
        bottom = std::max(bottom, ink.bottom());
    }
}

// The ink reach of a line drawn by drawText, each of its length variants measured.
prompt_layout::InkReach measure_line(
    const QString &line, const QFont &font, Qt::LayoutDirection direction, const QSizeF &box)
{
    prompt_layout::InkReach reach {0, 0};
    for (const QString &variant : line.split(QChar(kLengthVariantSeparator))) {
        if (variant.isEmpty())
            continue;
        const DrawnLayout d = lay_out(variant, font, direction, int(box.height()));
        double top = std::numeric_limits<double>::infinity();
        double bottom = -top;
        for (const QGlyphRun &run : d.layout->glyphRuns())
            extend(top, bottom, run);
        reach = larger(reach, measure(d, box, top, bottom));
    }
    return reach;
}

} // namespace

QRectF LineBoxes::box(qsizetype k) const
{
    const double y = first_y + static_cast<double>(k) * step;
    return QRectF(left, y - ascent, width, height);
}

// An overlong line laid out once, its glyph runs cut into pieces with their horizontal extents.
struct PaintedLines::Shaped
{
    struct Chunk
    {
        qsizetype run;
        qsizetype begin;
        qsizetype end;
        double left;
        double right;
    };
    struct Run
    {
        QGlyphRun glyphs;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    struct Line
    {
        double advance;
        QList<Run> runs;
        QList<Chunk> chunks; // in the order drawText draws them
        QList<double> right_so_far; // the largest right edge of the chunks up to each one
        QList<double> left_from_here; // the smallest left edge of the chunks from each one on
    };

    // False where the pieces could not reproduce drawText exactly; the line is then drawn whole.
    bool exact = true;
    double width = 0;
    double height = 0;
    QList<Line> lines;
    prompt_layout::InkReach reach {0, 0};
};

struct PaintedLines::Shaping
{
    QFont font;
    Qt::LayoutDirection direction;
    QSizeF box;
    bool measured = false;
    prompt_layout::InkReach reach {0, 0};
    QHash<qsizetype, std::shared_ptr<const Shaped>> shaped;

    std::shared_ptr<const Shaped> shape(const QString &line) const;
    const Shaped &shaped_line(qsizetype k, const QString &line);
};

std::shared_ptr<const PaintedLines::Shaped> PaintedLines::Shaping::shape(const QString &line) const
{
    auto s = std::make_shared<Shaped>();
    const DrawnLayout d = lay_out(line, font, direction, int(box.height()));
    s->width = d.width;
    s->height = d.height;
    double top = std::numeric_limits<double>::infinity();
    double bottom = -top;
    QRawFont previous_font;
    bool several_fonts = false;
    double previous_rtl_right = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < d.layout->lineCount(); ++i) {
        const QTextLine l = d.layout->lineAt(i);
        Shaped::Line drawn {l.horizontalAdvance(), {}, {}, {}, {}};
        for (const QGlyphRun &glyphs : l.glyphRuns()) {
            const qsizetype r = drawn.runs.size();
            drawn.runs.append({glyphs, glyphs.glyphIndexes(), glyphs.positions()});
            const Shaped::Run &run = drawn.runs.last();
            const QRawFont raw = glyphs.rawFont();
            double run_left = std::numeric_limits<double>::infinity();
            double run_right = -run_left;
            for (qsizetype b = 0; b < run.indexes.size(); b += kChunkGlyphs) {
                Shaped::Chunk chunk {r, b, std::min(b + kChunkGlyphs, run.indexes.size()),
                    std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity()};
                for (qsizetype g = chunk.begin; g < chunk.end; ++g) {
                    const QRectF ink =
                        raw.boundingRect(run.indexes.at(g)).translated(run.positions.at(g));
                    chunk.left = std::min(chunk.left, ink.left());
                    chunk.right = std::max(chunk.right, ink.right());
                    top = std::min(top, ink.top());
                    bottom = std::max(bottom, ink.bottom());
                }
                run_left = std::min(run_left, chunk.left);
                run_right = std::max(run_right, chunk.right);
                drawn.chunks.append(chunk);
            }
            // Within one right-to-left item drawText draws the parts in different fonts from
            // right to left, the glyph runs come from left to right; where such parts touch, the
            // order could change a blended pixel.
            const bool rtl = glyphs.flags().testFlag(QGlyphRun::RightToLeft);
            if (r > 0 && raw != previous_font) {
                several_fonts = true;
                if (rtl && run_left <= previous_rtl_right + 1)
                    s->exact = false;
            }
            previous_rtl_right = rtl ? run_right : -std::numeric_limits<double>::infinity();
            previous_font = raw;
        }
        double right = -std::numeric_limits<double>::infinity();
        for (const Shaped::Chunk &chunk : std::as_const(drawn.chunks)) {
            right = std::max(right, chunk.right);
            drawn.right_so_far.append(right);
        }
        drawn.left_from_here.resize(drawn.chunks.size());
        double left = std::numeric_limits<double>::infinity();
        for (qsizetype c = drawn.chunks.size() - 1; c >= 0; --c) {
            left = std::min(left, drawn.chunks.at(c).left);
            drawn.left_from_here[c] = left;
        }
        s->lines.append(std::move(drawn));
    }
    // drawText places the parts of a line in different fonts by advances that leave out the
    // characters it does not print, the glyph runs by advances that count them.
    if (several_fonts && has_unprintable(line))
        s->exact = false;
    s->reach = measure(d, box, top, bottom);
    return s;
}

const PaintedLines::Shaped &PaintedLines::Shaping::shaped_line(qsizetype k, const QString &line)
{
    auto it = shaped.find(k);
    if (it == shaped.end())
        it = shaped.insert(k, shape(line));
    return **it;
}

PaintedLines::PaintedLines(QStringList lines)
    : m_lines(std::move(lines))
{ }

PaintedLines::~PaintedLines() = default;

PaintedLines::Shaping &PaintedLines::shaping(const QPainter &p, const LineBoxes &boxes) const
{
    const QSizeF box(boxes.width, boxes.height);
    if (!m_shaping || m_shaping->font != p.font() || m_shaping->direction != p.layoutDirection()
        || m_shaping->box != box) {
        m_shaping.reset(new Shaping {p.font(), p.layoutDirection(), box, false, {0, 0}, {}});
    }
    return *m_shaping;
}

prompt_layout::InkReach PaintedLines::ink_reach(const QPainter &p, const LineBoxes &boxes) const
{
    Shaping &s = shaping(p, boxes);
    if (!s.measured) {
        for (qsizetype k = 0; k < m_lines.size(); ++k) {
            const QString &line = m_lines.at(k);
            if (line.isEmpty() || !can_exceed_box(line))
                continue;
            const prompt_layout::InkReach reach = takes_shaped_path(line)
                ? s.shaped_line(k, line).reach
                : measure_line(line, s.font, s.direction, s.box);
            s.reach = larger(s.reach, reach);
        }
        s.measured = true;
    }
    const double scale = std::abs(p.deviceTransform().m22());
    const double margin = scale > 0 ? kInkMarginPixels / scale : 0;
    // Lines of plain characters are allowed a whole box height, as are all the others.
    const double plain = boxes.height;
    return {std::max(plain, s.reach.above + margin), std::max(plain, s.reach.below + margin)};
}

namespace {

// The part of the painter's coordinates that its clip lets through.
QRectF visible_area(const QPainter &p)
{
    if (p.hasClipping())
        return p.clipBoundingRect().normalized();
    const QPaintDevice *device = p.device();
    return p.deviceTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
}

} // namespace

void PaintedLines::draw(QPainter &p, const LineBoxes &boxes, qsizetype first, qsizetype end) const
{
    for (qsizetype k = first; k < end; ++k) {
        const QString &line = m_lines.at(k);
        if (line.isEmpty())
            continue;
        const QRectF box = boxes.box(k);
        if (!takes_shaped_path(line)) {
            p.drawText(box, kLineFlags, line);
            continue;
        }
        const Shaped &shaped = shaping(p, boxes).shaped_line(k, line);
        if (!shaped.exact || p.pen().style() == Qt::NoPen) {
            p.drawText(box, kLineFlags, line);
            continue;
        }

        // What drawText does, with only the glyphs near the clip handed to the painter.
        const Placement at = place(box, shaped.width, shaped.height);
        if (at.clipped) {
            p.save();
            p.setClipRect(box, Qt::IntersectClip);
        }
        for (const Shaped::Line &l : shaped.lines) {
            const QPointF origin(box.x() + (box.width() - l.advance) / 2, box.y() + at.yoff);
            const bool moved = !kFixedRange.contains(origin);
            if (moved)
                p.translate(origin);
            const QPointF start = moved ? QPointF() : QPointF(fixed(origin.x()), fixed(origin.y()));
            const QRectF area = visible_area(p);
            const double scale = std::abs(p.deviceTransform().m11());
            const double margin = scale > 0 ? kCullMarginPixels / scale : 0;
            const double left = area.left() - margin - start.x();
            const double right = area.right() + margin - start.x();

            // Every chunk before the first whose right edge so far reaches `left` lies wholly to
            // its left; every chunk from one whose left edges onward pass `right` lies beyond.
            const auto from = std::lower_bound(l.right_so_far.begin(), l.right_so_far.end(), left);
            qsizetype run = -1;
            qsizetype run_begin = 0;
            qsizetype run_end = 0;
            const auto flush = [&] {
                if (run < 0 || run_begin >= run_end)
                    return;
                const Shaped::Run &r = l.runs.at(run);
                QGlyphRun part = r.glyphs;
                part.setGlyphIndexes(r.indexes.mid(run_begin, run_end - run_begin));
                part.setPositions(r.positions.mid(run_begin, run_end - run_begin));
                p.drawGlyphRun(start, part);
            };
            for (qsizetype c = from - l.right_so_far.begin();
                 c < l.chunks.size() && l.left_from_here.at(c) <= right; ++c) {
                const Shaped::Chunk &chunk = l.chunks.at(c);
                if (chunk.right < left || chunk.left > right)
                    continue;
                if (chunk.run != run) {
                    flush();
                    run = chunk.run;
                    run_begin = chunk.begin;
                }
                run_end = chunk.end;
            }
            flush();
            if (moved)
                p.translate(-origin);
        }
        if (at.clipped)
            p.restore();
    }
}

void begin(QPainter &p, const TextLayer &layer)
{
    p.setClipRect(layer.clip);
    if (layer.opacity != p.opacity())
        p.setOpacity(layer.opacity);
    p.setFont(layer.font);
    p.setPen(layer.pen);
    if (!layer.transform.isIdentity())
        p.setWorldTransform(layer.transform, true);
}

std::pair<qsizetype, qsizetype> visible_lines(const QPainter &p, const TextLayer &layer)
{
    const LineBoxes &b = layer.boxes;
    const QRectF area = visible_area(p);
    return prompt_layout::visible_lines(layer.lines->lines().size(), b.first_y - b.ascent, b.step,
        b.height, layer.lines->ink_reach(p, b), area.top(), area.bottom());
}

void draw_lines(QPainter &p, const TextLayer &layer, qsizetype first, qsizetype end)
{
    layer.lines->draw(p, layer.boxes, first, end);
}

} // namespace line_painter
