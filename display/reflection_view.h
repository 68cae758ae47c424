#pragma once

#include "display/line_painter.h"

#include <QWidget>

class PromptView;

// A faint, upside-down, squashed copy of a prompt's script, as its reflection in the strip
// below the glass. It keeps nothing of its own: every paint reads the source afresh.
class ReflectionView : public QWidget
{
    Q_OBJECT

public:
    explicit ReflectionView(PromptView *source);

    PromptView *const source; // not owned; outlives the reflection

    // The mirrored text as the next paint draws it.
    line_painter::TextLayer text_layer() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
