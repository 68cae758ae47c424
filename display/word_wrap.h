#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QStringView>

// The prompt's word wrap. `wrap` remembers, across calls, the widths of the words it has measured
// for the last few fonts, and what each font file's layout tables allow for each script; those
// tables are process-wide and for the GUI thread only. They only make a call faster: a result
// never depends on what was wrapped before.
namespace prompt_layout {

// True for the characters that separate words inside a paragraph.
bool is_word_space(QChar c);

// Greedy word wrap: one or more lines per line-feed-separated paragraph, never an empty list.
QStringList wrap(const QString &text, const QFont &font, int width);

// The same wrap by its definition, every candidate line measured whole: what `wrap` must always
// return. Far slower on long scripts; kept as the reference for checks and benchmarks.
QStringList wrap_measured(const QString &text, const QFont &font, int width);

// Whether `wrap` takes the width of `word` alone as its share of a line of like words: the font
// the word's script is shaped in can't shape across a space beside it, and nothing else about
// the word (fallback glyphs, bidi, marks, controls) can change its width in a line. Otherwise
// every line that holds it is measured whole.
bool word_width_adds_up(const QFont &font, QStringView word);

} // namespace prompt_layout
