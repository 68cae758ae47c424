#include "display/prompt_layout.h"

#include "display/fraction.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace prompt_layout {

namespace {
constexpr int kMinTopGuide = 17;
constexpr double kTopGuideFraction = 0.075;
constexpr int kMinBottomGuide = 18;
constexpr double kBottomGuideFraction = 0.085;
constexpr int kMinPointSize = 8;
constexpr int kMinMargin = 26;
constexpr double kMarginFraction = 0.07;
constexpr int kMinCountdownPointSize = 96;
constexpr double kCountdownFraction = 0.28;

} // namespace

std::pair<int, int> guide_bounds(int height)
{
    const int top = std::max(kMinTopGuide, truncated(height, kTopGuideFraction));
    const int bottom = height - std::max(kMinBottomGuide, truncated(height, kBottomGuideFraction));
    return {top, bottom};
}

QFont prompt_font(int font_size, double scale)
{
    QFont font(QStringLiteral("Segoe UI"), std::max(kMinPointSize, truncated(font_size, scale)));
    font.setWeight(QFont::Medium);
    return font;
}

int line_step(const QFont &font, int line_spacing, double scale)
{
    return std::max(1, QFontMetrics(font).height() + truncated(line_spacing, scale));
}

int text_margin(int width)
{
    return std::max(kMinMargin, truncated(width, kMarginFraction));
}

std::pair<qsizetype, qsizetype> visible_lines(qsizetype count, double first_top, int step,
    int box_height, InkReach reach, double clip_top, double clip_bottom)
{
    // Line k's ink spans first_top + k * step - reach.above down to that plus box_height +
    // reach.below. Rounded outward: a line too many costs nothing visible, one too few would.
    const double first = std::floor((clip_top - reach.below - box_height - first_top) / step);
    const double end = std::ceil((clip_bottom + reach.above - first_top) / step) + 1;
    if (!(first == first) || !(end == end))
        return {0, count}; // NaN positions draw nothing anywhere, as every line would
    const auto bounded = [count](double k) {
        return static_cast<qsizetype>(std::clamp(k, 0.0, static_cast<double>(count)));
    };
    return {bounded(first), bounded(end)};
}

double max_offset(qsizetype line_count, int step, int top, int bottom)
{
    // In 64 bits: tens of millions of lines times a large step passes the range of int.
    const qint64 range = (static_cast<qint64>(line_count) + 1) * step
        + std::max<qint64>(0, static_cast<qint64>(bottom) - top);
    return std::max(1.0, static_cast<double>(range));
}

int countdown_point_size(int height)
{
    return std::max(kMinCountdownPointSize, truncated(height, kCountdownFraction));
}

} // namespace prompt_layout
