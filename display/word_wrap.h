#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The prompt's word wrap. `wrap` remembers the widths of the words it has measured, for the last
// few fonts, across calls; that table is process-wide and for the GUI thread only, and it only
// makes a call faster: a result never depends on what was wrapped before.
namespace prompt_layout {

// True for the characters that separate words inside a paragraph.
bool is_word_space(QChar c);

// Greedy word wrap: one or more lines per line-feed-separated paragraph, never an empty list.
QStringList wrap(const QString &text, const QFont &font, int width);

// The same wrap by its definition, every candidate line measured whole: what `wrap` must always
// return. Far slower on long scripts; kept as the reference for checks and benchmarks.
QStringList wrap_measured(const QString &text, const QFont &font, int width);

} // namespace prompt_layout
