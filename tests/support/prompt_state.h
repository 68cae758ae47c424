#pragma once

#include "display/prompt_view.h"

#include <QTest>

// Every field a copy of the prompt carries over, compared one by one so a failure names it.
inline void compare_state(const PromptView &a, const PromptView &b)
{
    QCOMPARE(a.text, b.text);
    QCOMPARE(a.font_size, b.font_size);
    QCOMPARE(a.line_spacing, b.line_spacing);
    QCOMPARE(a.fg, b.fg);
    QCOMPARE(a.bg, b.bg);
    QCOMPARE(a.offset, b.offset);
    QCOMPARE(a.guides, b.guides);
    QCOMPARE(a.countdown_value, b.countdown_value);
}
