#pragma once

#include "display/prompt_layout.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QTransform>

#include <memory>
#include <utility>

class QPainter;

// How both views draw their text lines: each line as QPainter::drawText into its own box, centred
// horizontally and vertically, and only the lines whose ink can reach the clip.
namespace line_painter {

// Where a view's lines go, in the coordinates they are drawn in: line k's box is `width` by
// `height` with its left edge at `left` and its top `ascent` above first_y + k * step.
struct LineBoxes
{
    double left;
    double first_y;
    int ascent;
    double width; // negative in a view too narrow for its margins
    int height;
    int step; // at least 1

    QRectF box(qsizetype k) const;
};

// The lines of one wrap, with what painting them needs besides their text: how far their ink
// reaches past their boxes, and overlong lines shaped once so that a paint draws only the part of
// them that can show. Both are made at the first paint that needs them, for that painter's font
// and text direction and the boxes' size, and kept until one of those changes. For the GUI thread.
class PaintedLines
{
public:
    explicit PaintedLines(QStringList lines);
    ~PaintedLines();
    PaintedLines(const PaintedLines &) = delete;
    PaintedLines &operator=(const PaintedLines &) = delete;

    const QStringList &lines() const { return m_lines; }

    // How far the ink of the lines, drawn with the painter's font and direction into boxes of
    // this size, can reach past their boxes, antialiasing included, in the painter's units.
    prompt_layout::InkReach ink_reach(const QPainter &p, const LineBoxes &boxes) const;

    // Draws the lines [first, end) with the painter's font and pen, each exactly as drawText into
    // its box with Qt::AlignHCenter | Qt::AlignVCenter would.
    void draw(QPainter &p, const LineBoxes &boxes, qsizetype first, qsizetype end) const;

private:
    struct Shaped;
    struct Shaping;
    Shaping &shaping(const QPainter &p, const LineBoxes &boxes) const;

    QStringList m_lines;
    mutable std::unique_ptr<Shaping> m_shaping;
};

// One view's text layer: its lines and how the painter is set to draw them.
struct TextLayer
{
    QRectF clip; // in widget pixels, set before the transform
    double opacity;
    QFont font;
    QColor pen;
    QTransform transform; // from the lines' coordinates to widget pixels
    LineBoxes boxes;
    std::shared_ptr<const PaintedLines> lines;
};

// Sets the painter's clip, opacity, font, pen and transform for the layer, in that order.
void begin(QPainter &p, const TextLayer &layer);

// The lines [first, end) of the layer whose ink can reach the clip, for a painter set by begin().
std::pair<qsizetype, qsizetype> visible_lines(const QPainter &p, const TextLayer &layer);

// Draws the layer's lines [first, end) on a painter set by begin().
void draw_lines(QPainter &p, const TextLayer &layer, qsizetype first, qsizetype end);

} // namespace line_painter
