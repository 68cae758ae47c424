#include "display/prompt_view.h"

#include "display/prompt_layout.h"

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
    return prompt_layout::wrap(text, prompt_font(scale), width);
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

void PromptView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.fillRect(rect(), bg);

    const auto [top, bottom] = guide_bounds();
    const LayoutMetrics metrics = layout_metrics();
    const QFont font = prompt_font();
    const QFontMetrics fm(font);

    // The text band: lines at floating-point heights so slow speeds still move smoothly.
    p.save();
    p.setClipRect(
        QRectF(0, top + kBandClipInset, width(), std::max(1, bottom - top - 2 * kBandClipInset)));
    p.setFont(font);
    p.setPen(fg);
    double y = bottom + fm.ascent() + kTextStartBelowBottom - offset;
    const int usable = width() - 2 * metrics.margin;
    for (const QString &line : metrics.lines) {
        if (!line.isEmpty()) {
            p.drawText(QRectF(metrics.margin, y - fm.ascent(), usable, fm.height()),
                Qt::AlignHCenter | Qt::AlignVCenter, line);
        }
        y += metrics.step;
    }
    p.restore();

    if (guides) {
        const int edge = std::max(kMinGuideEdge, static_cast<int>(width() * kGuideEdgeFraction));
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
