#include "display/prompt_layout.h"

#include <QFontMetrics>

#include <algorithm>

namespace prompt_layout {

namespace {
constexpr int kMinTopGuide = 17;
constexpr double kTopGuideFraction = 0.075;
constexpr int kMinBottomGuide = 18;
constexpr double kBottomGuideFraction = 0.085;
constexpr int kMinPointSize = 8;
constexpr int kMinMargin = 26;
constexpr double kMarginFraction = 0.07;
constexpr int kMinWrapWidth = 20;
constexpr int kMinCountdownPointSize = 96;
constexpr double kCountdownFraction = 0.28;

// A length of `fraction` of `whole`, truncated toward zero.
int truncated(int whole, double fraction)
{
    return static_cast<int>(whole * fraction);
}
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

bool is_word_space(QChar c)
{
    // QChar::isSpace leaves out the four information separators, which also part words.
    return c.isSpace() || (c.unicode() >= 0x1C && c.unicode() <= 0x1F);
}

QStringList wrap(const QString &text, const QFont &font, int width)
{
    const QFontMetrics fm(font);
    const int maxw = std::max(kMinWrapWidth, width);
    QStringList lines;
    for (const QStringView paragraph : QStringView(text).split(u'\n')) {
        QString current;
        qsizetype i = 0;
        const qsizetype n = paragraph.size();
        while (i < n) {
            while (i < n && is_word_space(paragraph[i]))
                ++i;
            const qsizetype start = i;
            while (i < n && !is_word_space(paragraph[i]))
                ++i;
            if (start == i)
                break;
            const QStringView word = paragraph.sliced(start, i - start);
            if (current.isEmpty()) {
                current = word.toString();
                continue;
            }
            QString candidate = current;
            candidate += u' ';
            candidate += word;
            if (fm.horizontalAdvance(candidate) <= maxw) {
                current = std::move(candidate);
            } else {
                lines.append(std::move(current));
                current = word.toString();
            }
        }
        lines.append(std::move(current));
    }
    return lines;
}

double max_offset(int line_count, int step, int top, int bottom)
{
    const int range = (line_count + 1) * step + std::max(0, bottom - top);
    return std::max(1.0, static_cast<double>(range));
}

int countdown_point_size(int height)
{
    return std::max(kMinCountdownPointSize, truncated(height, kCountdownFraction));
}

} // namespace prompt_layout
