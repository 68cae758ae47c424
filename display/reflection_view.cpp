#include "display/reflection_view.h"

#include "display/prompt_layout.h"
#include "display/prompt_view.h"
#include "display/stage_geometry.h"

#include <QFontMetrics>
#include <QPainter>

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

void ReflectionView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Set before the flip, so the clip stays in widget pixels.
    p.setClipRect(stage_geometry::reflection_clip(size()));
    p.setOpacity(kOpacity);

    const QFont font = source->prompt_font(kTextScale);
    const QFontMetrics fm(font);
    p.setFont(font);
    QColor pen = source->fg;
    pen.setAlpha(kPenAlpha);
    p.setPen(pen);

    const int margin = stage_geometry::reflection_margin(width());
    const int usable = width() - 2 * margin;
    const QStringList lines = source->wrapped_lines(usable, kTextScale);
    const int step = source->line_step(kTextScale);

    // Flipped about the bottom edge: the first line lies lowest and the block sinks as the
    // prompt above rises.
    p.save();
    p.translate(0, height());
    p.scale(1, -kVerticalScale);
    const double first_y =
        height() / kVerticalScale + fm.ascent() - kBaselineShift - source->offset * kOffsetFactor;
    // Only the lines that can show in the strip, found in the flipped drawing's coordinates.
    const QRect clip = stage_geometry::reflection_clip(size());
    const auto [first, end] = prompt_layout::visible_lines(lines.size(), first_y - fm.ascent(),
        step, fm.height(), (height() - clip.y() - clip.height()) / kVerticalScale,
        (height() - clip.y()) / kVerticalScale);
    for (qsizetype k = first; k < end; ++k) {
        const QString &line = lines.at(k);
        if (line.isEmpty())
            continue;
        const double y = first_y + static_cast<double>(k) * step;
        p.drawText(QRectF(margin, y - fm.ascent(), usable, fm.height()),
            Qt::AlignHCenter | Qt::AlignVCenter, line);
    }
    p.restore();
}
