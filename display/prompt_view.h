#pragma once

#include "display/line_painter.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct LayoutMetrics
{
    int margin;
    QStringList lines;
    int step;
};

// Shows the script word-wrapped in large type, scrolling upward through the reading band
// between two red guide lines. The whole prompt state lives in the public fields; everything
// else is derived from them and the widget's size at each call. Wrapped lines, with what painting
// them needs, are kept for the few (text, font, width) combinations last asked for and reused
// only while all three still match, so a direct field write or a resize is seen at the next call
// all the same.
class PromptView : public QWidget
{
    Q_OBJECT

public:
    PromptView();

    QString text;
    int font_size = 46; // points at scale 1
    int line_spacing = 14; // pixels added to the font's height at scale 1
    QColor fg = QColor("white");
    QColor bg = QColor("black");
    double offset = 0.0; // pixels the text has moved up from its start
    bool guides = true;
    std::function<void()> on_change;
    std::optional<int> countdown_value;

    void set_text(const QString &t);
    void scroll(double dy); // hides QWidget::scroll on purpose: this one moves the text
    std::pair<int, int> guide_bounds() const;
    QFont prompt_font(double scale = 1.0) const;
    int line_step(double scale = 1.0) const;
    QStringList wrapped_lines(int width, double scale = 1.0) const;
    LayoutMetrics layout_metrics() const;
    double max_offset() const;

    // wrapped_lines() with what drawing them needs, kept with them; the reflection draws its
    // lines through it too.
    std::shared_ptr<const line_painter::PaintedLines> painted_lines(
        int width, double scale = 1.0) const;
    // The text band as the next paint draws it.
    line_painter::TextLayer text_layer() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _changed();

    // One wrap of `text` as it stood when the lines were made.
    struct WrapEntry
    {
        QString text; // shares the script's buffer while it is unchanged
        QFont font;
        int width;
        std::shared_ptr<const line_painter::PaintedLines> lines;
    };
    // Most recently used first: the view's own width and a reflection's are asked every tick.
    mutable QList<WrapEntry> m_wraps;
};
