#include "display/prompt_view.h"

#include "display/fraction.h"
#include "display/prompt_layout.h"
#include "display/word_wrap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace {
const QString kWelcomeText = QStringLiteral(
    "Welcome to Tavrin Labs Teleprompter.\n\n"
    "This simple tool helps you deliver your message with confidence.\n\n"
    "You can adjust the scroll speed, text size, colors, and more to match your setup.");

// The band's clip starts and ends this far inside the guide lines.
constexpr int kBandClipInset = 2;
// The first line's box starts this far below the lower guide line at offset 0.
constexpr int kTextStartBelowBottom = 8;

constexpr int kMinGuideEdge = 22;
constexpr double kGuideEdgeFraction = 0.12;
constexpr double kMarkerHalfWidth = 11;
constexpr double kMarkerHeight = 16;
const QColor kGuideLineColor(239, 43, 51, 190);
const QColor kMarkerColor(239, 43, 51);

// Enough for the view's own width and a reflection's, before and after a text size step.
constexpr qsizetype kKeptWraps = 4;

// Whether `kept` holds the same characters as `current`. A kept copy shares the buffer of the
// text it was taken from until either is written, so the common case costs no comparison; an
// equal text in another buffer is adopted so that the next check is cheap again.
bool same_text(QString &kept, const QString &current)
{
    if (kept.size() != current.size())
        return false;
    if (kept.constData() == current.constData())
        return true;
    if (kept != current)
        return false;
    kept = current;
    return true;
}
} // namespace

PromptView::PromptView()
    : QWidget(nullptr)
    , text(kWelcomeText)
{ }

void PromptView::set_text(const QString &t)
{
    text = t;
    offset = 0;
    update();
    _changed();
}

void PromptView::scroll(double dy)
{
    const double maximum = max_offset();
    offset = std::max(0.0, std::min(offset + dy, maximum));
    update();
    _changed();
}

void PromptView::_changed()
{
    if (on_change)
        on_change();
}

std::pair<int, int> PromptView::guide_bounds() const
{
    return prompt_layout::guide_bounds(height());
}

QFont PromptView::prompt_font(double scale) const
{
    return prompt_layout::prompt_font(font_size, scale);
}

int PromptView::line_step(double scale) const
{
    return prompt_layout::line_step(prompt_font(scale), line_spacing, scale);
}

QStringList PromptView::wrapped_lines(int width, double scale) const
{
    return painted_lines(width, scale)->lines();
}

std::shared_ptr<const line_painter::PaintedLines> PromptView::painted_lines(
    int width, double scale) const
{
    const QFont font = prompt_font(scale);
    for (qsizetype i = 0; i < m_wraps.size(); ++i) {
        WrapEntry &entry = m_wraps[i];
        if (entry.width == width && entry.font == font && same_text(entry.text, text)) {
            m_wraps.move(i, 0);
            return m_wraps.first().lines;
        }
    }
    // Wraps of an earlier text can only be hit again if that very text comes back.
    for (qsizetype i = m_wraps.size() - 1; i >= 0; --i) {
        if (!same_text(m_wraps[i].text, text))
            m_wraps.removeAt(i);
    }
    if (m_wraps.size() >= kKeptWraps)
        m_wraps.resize(kKeptWraps - 1);
    m_wraps.prepend({text, font, width,
        std::make_shared<const line_painter::PaintedLines>(
            prompt_layout::wrap(text, font, width))});
    return m_wraps.first().lines;
}

LayoutMetrics PromptView::layout_metrics() const
{
    const int margin = prompt_layout::text_margin(width());
    return {margin, wrapped_lines(width() - 2 * margin), line_step()};
}

double PromptView::max_offset() const
{
    const LayoutMetrics metrics = layout_metrics();
    const auto [top, bottom] = guide_bounds();
    return prompt_layout::max_offset(metrics.lines.size(), metrics.step, top, bottom);
}

line_painter::TextLayer PromptView::text_layer() const
{
    const auto [top, bottom] = guide_bounds();
    const int margin = prompt_layout::text_margin(width());
    const QFont font = prompt_font();
    const QFontMetrics fm(font);
    // Text shows only between the guide lines, a little inside them.
    const QRectF band(
        0, top + kBandClipInset, width(), std::max(1, bottom - top - 2 * kBandClipInset));
    const line_painter::LineBoxes boxes {double(margin),
        bottom + fm.ascent() + kTextStartBelowBottom - offset, fm.ascent(),
        double(width() - 2 * margin), fm.height(), line_step()};
    return {band, 1.0, font, fg, QTransform(), boxes, painted_lines(width() - 2 * margin)};
}

void PromptView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.fillRect(rect(), bg);

    // The text band: lines at floating-point heights so slow speeds still move smoothly, and only
    // those that can show: a long script has thousands outside the band.
    const line_painter::TextLayer layer = text_layer();
    p.save();
    line_painter::begin(p, layer);
    const auto [first, end] = line_painter::visible_lines(p, layer);
    line_painter::draw_lines(p, layer, first, end);
    p.restore();

    const auto [top, bottom] = guide_bounds();
    if (guides) {
        const int edge = std::max(kMinGuideEdge, truncated(width(), kGuideEdgeFraction));
        const double mid = width() / 2.0;
        p.setPen(QPen(kGuideLineColor, 1, Qt::SolidLine));
        p.drawLine(QPoint(edge, top), QPoint(width() - edge, top));
        p.drawLine(QPoint(edge, bottom), QPoint(width() - edge, bottom));
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(kMarkerColor, Qt::SolidPattern));
        p.drawPolygon(QPolygonF({QPointF(mid - kMarkerHalfWidth, top - kMarkerHeight),
            QPointF(mid + kMarkerHalfWidth, top - kMarkerHeight), QPointF(mid, top - 1)}));
        p.drawPolygon(QPolygonF({QPointF(mid - kMarkerHalfWidth, bottom + kMarkerHeight),
            QPointF(mid + kMarkerHalfWidth, bottom + kMarkerHeight), QPointF(mid, bottom + 1)}));
    }

    if (countdown_value) {
        p.save();
        p.setFont(QFont(QStringLiteral("Segoe UI"), prompt_layout::countdown_point_size(height()),
            QFont::Bold));
        p.setPen(fg);
        p.drawText(rect(), Qt::AlignCenter, QString::number(*countdown_value));
        p.restore();
    }
}
