#pragma once

#include "app/main_window.h"
#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"

#include <QLayout>
#include <QStringList>
#include <QTest>

// Long wrapped paragraphs, so the script runs for thousands of pixels and wraps by width.
inline QString long_script()
{
    QStringList paragraphs;
    for (int i = 1; i <= 30; ++i) {
        paragraphs << QStringLiteral("Paragraph %1: the speaker reads on and on, line after line, "
                                     "while the text keeps climbing through the reading band.")
                          .arg(i);
    }
    return paragraphs.join(QLatin1Char('\n'));
}

// The window at the given width (its starting size by default), laid out, holding a long script.
[[nodiscard]] inline bool show_with_script(Main &w, int width = 1536)
{
    w.resize(width, 900);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    w.stage->prompt->set_text(long_script());
    return w.stage->prompt->max_offset() > 1000;
}

// The panel of controls left of the stage: first in the row below the title bar.
inline QWidget *left_panel(Main &w)
{
    return w.centralWidget()->layout()->itemAt(1)->layout()->itemAt(0)->widget();
}
