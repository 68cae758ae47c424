#include "display/reflection_view.h"

#include "display/prompt_view.h"
#include "display/stage_geometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

namespace {
constexpr double kTextScale = 0.48;
constexpr double kVerticalScale = 0.23; // drawn upside down: the painter scales by -0.23
constexpr double kOffsetFactor = 0.3; // the reflection moves slower than the glass above
constexpr double kOpacity = 0.19;
constexpr int kPenAlpha = 180;
constexpr int kBaselineShift = 8;
} // namespace

ReflectionView::ReflectionView(PromptView *source_view)
    : QWidget(nullptr)
    , source(source_view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

line_painter::TextLayer ReflectionView::text_layer() const
{
    const QFont font = source->prompt_font(kTextScale);
    const QFontMetrics fm(font);
    QColor pen = source->fg;
    pen.setAlpha(kPenAlpha);
    const int margin = stage_geometry::reflection_margin(width());
    const int usable = width() - 2 * margin;
    // Flipped about the bottom edge: the first line lies lowest and the block sinks as the
    // prompt above rises.
    QTransform flip;
    flip.translate(0, height());
    flip.scale(1, -kVerticalScale);
    const line_painter::LineBoxes boxes {double(margin),
        height() / kVerticalScale + fm.ascent() - kBaselineShift - source->offset * kOffsetFactor,
        fm.ascent(), double(usable), fm.height(), source->line_step(kTextScale)};
    // The clip is set before the flip, so it stays in widget pixels.
    return {QRectF(stage_geometry::reflection_clip(size())), kOpacity, font, pen, flip, boxes,
        source->painted_lines(usable, kTextScale)};
}

void ReflectionView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const line_painter::TextLayer layer = text_layer();
    line_painter::begin(p, layer);
    // Only the lines that can show in the strip.
    const auto [first, end] = line_painter::visible_lines(p, layer);
    line_painter::draw_lines(p, layer, first, end);
}
