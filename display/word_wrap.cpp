#include "display/word_wrap.h"

#include "display/space_shaping.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace prompt_layout {

namespace {
constexpr int kMinWrapWidth = 20;

// Longer words are always measured as part of their line.
constexpr qsizetype kMaxSummedWordLength = 200;
// Different words remembered for one font.
constexpr qsizetype kMaxRememberedWords = 200000;
// The toolkit shapes text in runs of at most 4096 characters and loses the kerning where it cuts
// one, so a line near that long is measured whole, as its definition does.
constexpr qsizetype kMaxSummedLineLength = 4000;

// Text advances in 1/64 pixel, the fixed-point unit the font metrics add up in.
qint64 fixed_advance(const QFontMetricsF &fm, QStringView s)
{
    return qRound64(fm.horizontalAdvance(s.toString()) * 64);
}

// What QFontMetrics::horizontalAdvance makes of a fixed-point width.
int rounded_fixed(qint64 fixed)
{
    return static_cast<int>((fixed + 32) >> 6);
}

QString joined(const QString &line, QStringView word)
{
    QString candidate;
    candidate.reserve(line.size() + 1 + word.size());
    candidate += line;
    candidate += u' ';
    candidate += word;
    return candidate;
}

// Calls f(word) for each word of `paragraph`, in order.
template <typename F> void for_each_word(QStringView paragraph, F f)
{
    qsizetype i = 0;
    const qsizetype n = paragraph.size();
    while (i < n) {
        while (i < n && is_word_space(paragraph[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !is_word_space(paragraph[i]))
            ++i;
        if (start == i)
            return;
        f(paragraph.sliced(start, i - start));
    }
}

// The greedy rule, the one place that builds lines: a word goes on the current line when the
// line is empty or `fit` finds the line with it at most as wide as the wrap width. `fit` offers
// start(word), told of each word that begins a line, and fits(line, word), which when true
// takes the word onto the line.
template <typename Fit> QStringList greedy_lines(const QString &text, Fit &fit)
{
    QStringList lines;
    for (const QStringView paragraph : QStringView(text).split(u'\n')) {
        QString current;
        for_each_word(paragraph, [&](QStringView word) {
            if (!current.isEmpty() && fit.fits(current, word)) {
                current += u' ';
                current += word;
                return;
            }
            if (!current.isEmpty())
                lines.append(std::move(current));
            fit.start(word);
            current = word.toString();
        });
        lines.append(std::move(current));
    }
    return lines;
}

// The definition: every candidate line measured whole.
class MeasuredFit
{
public:
    MeasuredFit(const QFont &font, int maxw)
        : m_fm(font)
        , m_maxw(maxw)
    { }
    void start(QStringView) { }
    bool fits(const QString &line, QStringView word) const
    {
        return m_fm.horizontalAdvance(joined(line, word)) <= m_maxw;
    }

private:
    QFontMetrics m_fm;
    int m_maxw;
};

// Words whose widths add up on a line are of one kind: one script and one direction.
using Kind = quint32;
constexpr Kind kMeasuredWhole = ~Kind(0);

Kind kind_of(QChar::Script script, bool rtl)
{
    return Kind(script) << 1 | Kind(rtl);
}

QChar::Script script_of(Kind kind)
{
    return QChar::Script(kind >> 1);
}

struct WordWidth
{
    qint64 width = 0; // 1/64 pixel
    // The kind of the line the word's width alone adds up in, or kMeasuredWhole.
    Kind kind = kMeasuredWhole;
};

// The words whose width in a line can differ from their width alone whatever the font, and
// otherwise the one script and the direction of the lines their width adds up in.
//
// The toolkit breaks a line into runs of one script and one bidi level, and shapes each run
// on its own. A word may be summed only where its runs inside a line are the ones it has alone:
// - one script besides Common and Inherited: the toolkit gives those the script of the run
//   they stand in, so a word of them alone is only summed with other such words;
// - one direction, from its first strong character, the same for the whole line, since the
//   paragraph direction comes from the line's first strong character: a left-to-right word
//   holds no right-to-left letter and no Arabic digit, which counts as right-to-left beside
//   neutral characters; a right-to-left word holds no left-to-right letter and no European
//   digit before its first letter, which would turn Arabic after an Arabic word;
// - nothing that behaves otherwise at the edge of a run: no control, format character (but a
//   joiner or non-joiner inside the word), object replacement, unassigned or private-use code
//   point or lone surrogate, and no combining mark to begin it (alone it has no base; after a
//   space it would take the space as one).
struct WordShape
{
    bool summable = false;
    QChar::Script script = QChar::Script_Common;
    bool rtl = false;
};

WordShape shape_of(QStringView word)
{
    if (word.size() > kMaxSummedWordLength)
        return {};
    QChar::Script script = QChar::Script_Common;
    bool strong = false;
    bool has_ltr = false;
    bool has_rtl = false;
    bool has_arabic_digit = false;
    bool digit_before_strong = false;
    const qsizetype n = word.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = word[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && word[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(word[i], word[i + 1]);
            length = 2;
        }
        const bool first = i == 0;
        const bool last = i + length == n;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Other_PrivateUse:
            return {};
        case QChar::Other_Format:
            if (first || last || (c != 0x200C && c != 0x200D))
                return {};
            break;
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            if (first)
                return {};
            break;
        default:
            break;
        }
        if (c == QChar::ObjectReplacementCharacter)
            return {};
        const QChar::Script s = QChar::script(c);
        if (s == QChar::Script_Unknown)
            return {};
        if (s > QChar::Script_Common) {
            if (script == QChar::Script_Common)
                script = s;
            else if (s != script)
                return {};
        }
        switch (QChar::direction(c)) {
        case QChar::DirL:
            has_ltr = true;
            strong = true;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            has_rtl = true;
            strong = true;
            break;
        case QChar::DirEN:
            digit_before_strong = digit_before_strong || !strong;
            break;
        case QChar::DirAN:
            has_arabic_digit = true;
            break;
        default:
            break;
        }
        i += length;
    }
    if (has_ltr && has_rtl)
        return {};
    if (has_rtl ? digit_before_strong : has_arabic_digit)
        return {};
    return {true, script, has_rtl};
}

// Fonts whose letter or word spacing, capitals or unshaped text the toolkit lays out by rules
// of its own; their lines are always measured whole.
bool shaped_plainly(const QFont &font)
{
    return font.letterSpacing() == 0 && font.wordSpacing() == 0
        && font.capitalization() == QFont::MixedCase
        && !(font.styleStrategy() & QFont::PreferNoShaping);
}

// Word widths measured for the last few fonts, kept across wraps: the prompt and the full-screen
// view wrap the same script in the same font, and a reflection or a new script reuses most words.
// A table is used only for the very font it was measured in.
struct WordTable
{
    QString key;
    QHash<QString, WordWidth> words;
    // The advance of the space on a line of each kind.
    QHash<Kind, qint64> spaces;
    // The font each script's runs were shaped in, as measured.
    QHash<int, QString> fonts;
    int generation = 0;

    void clear()
    {
        words.clear();
        spaces.clear();
        fonts.clear();
        ++generation;
    }
};

QString table_key(const QFont &font)
{
    const QFontInfo resolved(font);
    return font.key() + u'|' + font.families().join(u',') + u'|' + QString::number(font.kerning())
        + QString::number(font.hintingPreference()) + u'|' + resolved.family() + u'|'
        + QString::number(resolved.pixelSize());
}

std::shared_ptr<WordTable> table_for(const QFont &font)
{
    constexpr qsizetype kKeptFonts = 4;
    static QList<std::shared_ptr<WordTable>> kept;
    const QString key = table_key(font);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i]->key == key) {
            kept.move(i, 0);
            return kept.first();
        }
    }
    if (kept.size() >= kKeptFonts)
        kept.removeLast();
    kept.prepend(std::make_shared<WordTable>());
    kept.first()->key = key;
    return kept.first();
}

// The font the toolkit shapes a script's runs in: the one its space comes from, found by laying
// out a character of the script and a space.
QRawFont run_font(const QFont &font, char32_t of_script)
{
    const QString probe = QString::fromUcs4(&of_script, 1) + u' ';
    QTextLayout layout(probe, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(int(probe.size()));
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns(int(probe.size()) - 1, 1);
    if (runs.size() != 1)
        return {};
    // A font without tables (the toolkit's stand-in boxes among them) can't be checked.
    const QRawFont raw = runs.first().rawFont();
    return raw.isValid() && !raw.fontTable("cmap").isEmpty() ? raw : QRawFont();
}

// A script's run font with what its tables allow, for one wrap.
struct RunFont
{
    QRawFont raw;
    const space_shaping::Facts *facts = nullptr;
    QHash<char32_t, bool> drawn;

    // Characters the run font lacks come from fallback fonts, shaped apart and loaded on first
    // use; a measurement made while one loads can differ from later ones.
    bool draws(char32_t c)
    {
        auto found = drawn.constFind(c);
        if (found == drawn.constEnd())
            found = drawn.insert(c, raw.supportsCharacter(c));
        return *found;
    }
};

// The widths of words in one font, for one wrap: from the font's table where it has them, else
// measured and added to it.
class WordWidths
{
public:
    explicit WordWidths(const QFont &font)
        : m_font(font)
        , m_fm(font)
        , m_plain(shaped_plainly(font))
        , m_kept(table_for(font))
        , m_table(*m_kept)
    {
        // A speech has far fewer different words; text made of nothing but different ones only
        // starts the table afresh.
        if (m_table.words.size() > kMaxRememberedWords)
            m_table.clear();
    }

    WordWidth of(QStringView word)
    {
        const auto known = m_known.constFind(word);
        if (known != m_known.constEnd())
            return *known;
        const QString key = word.toString();
        WordWidth w;
        const auto kept = m_table.words.constFind(key);
        if (kept != m_table.words.constEnd()) {
            w = *kept;
            // Kept widths hold only while the script's runs are shaped in the same font, which
            // a font added to the system could change.
            const int generation = m_table.generation;
            if (w.kind != kMeasuredWhole
                && (!run_font_for(script_of(w.kind), word) || generation != m_table.generation))
                w = measure(word);
        } else {
            w = measure(word);
        }
        m_table.words.insert(key, w);
        m_known.insert(word, w);
        return w;
    }

    // The advance of the space on a line of `kind` words, whose first word is `first`. A word
    // of a font that passed the table check shapes the same with a space after it.
    qint64 space(Kind kind, QStringView first)
    {
        auto found = m_table.spaces.constFind(kind);
        if (found == m_table.spaces.constEnd()) {
            const qint64 with_space = fixed_advance(m_fm, first.toString() + u' ');
            found = m_table.spaces.insert(kind, with_space - of(first).width);
        }
        return *found;
    }

private:
    WordWidth measure(QStringView word)
    {
        const WordShape shape = shape_of(word);
        if (!m_plain || !shape.summable)
            return {};
        RunFont *run = run_font_for(shape.script, word);
        if (!run)
            return {};
        for (const char32_t c : word.toUcs4()) {
            if (!run->draws(c))
                return {};
        }
        switch (run->facts->reach()) {
        case space_shaping::Reach::Any:
            return {};
        case space_shaping::Reach::SomeWords:
            if (run->facts->takes_part(run->raw, word))
                return {};
            break;
        case space_shaping::Reach::None:
            break;
        }
        return {fixed_advance(m_fm, word), kind_of(shape.script, shape.rtl)};
    }

    // The run font of `script`, found once per wrap from a character of it in `word`; when it
    // is not the font the table was measured in, the table starts afresh.
    RunFont *run_font_for(QChar::Script script, QStringView word)
    {
        auto found = m_runs.find(script);
        if (found == m_runs.end()) {
            char32_t of_script = 0;
            for (const char32_t c : word.toUcs4()) {
                if (script == QChar::Script_Common || QChar::script(c) == script) {
                    of_script = c;
                    break;
                }
            }
            RunFont run;
            run.raw = run_font(m_font, of_script);
            if (run.raw.isValid()) {
                run.facts = &space_shaping::facts(run.raw, script, m_font.kerning());
                const QString identity = space_shaping::identity(run.raw);
                const auto measured = m_table.fonts.constFind(script);
                if (measured != m_table.fonts.constEnd() && *measured != identity)
                    m_table.clear();
                m_table.fonts.insert(script, identity);
            }
            found = m_runs.emplace(script, std::move(run)).first;
        }
        return found->second.facts ? &found->second : nullptr;
    }

    QFont m_font;
    QFontMetricsF m_fm;
    bool m_plain;
    std::shared_ptr<WordTable> m_kept;
    WordTable &m_table;
    QHash<QStringView, WordWidth> m_known;
    std::unordered_map<int, RunFont> m_runs;
};

// The wrap's own rule for a fit: while every word on the line is of one kind whose widths add
// up, the line's width is their sum with the spaces between, exactly; otherwise, and for lines
// near the toolkit's run length, the candidate is measured whole.
class SummedFit
{
public:
    SummedFit(const QFont &font, int maxw)
        : m_widths(font)
        , m_fm(font)
        , m_maxw(maxw)
    { }

    void start(QStringView word)
    {
        const WordWidth w = m_widths.of(word);
        m_first = word;
        m_kind = w.kind;
        m_sum = w.width;
    }

    bool fits(const QString &line, QStringView word)
    {
        if (m_kind != kMeasuredWhole) {
            const WordWidth w = m_widths.of(word);
            if (w.kind == m_kind && line.size() + 1 + word.size() < kMaxSummedLineLength) {
                const qint64 sum = m_sum + m_widths.space(m_kind, m_first) + w.width;
                if (rounded_fixed(sum) > m_maxw)
                    return false;
                m_sum = sum;
                return true;
            }
            m_kind = kMeasuredWhole;
        }
        return m_fm.horizontalAdvance(joined(line, word)) <= m_maxw;
    }

private:
    WordWidths m_widths;
    QFontMetrics m_fm;
    int m_maxw;
    QStringView m_first;
    Kind m_kind = kMeasuredWhole;
    qint64 m_sum = 0;
};
} // namespace

bool is_word_space(QChar c)
{
    // QChar::isSpace leaves out the four information separators, which also part words.
    return c.isSpace() || (c.unicode() >= 0x1C && c.unicode() <= 0x1F);
}

QStringList wrap(const QString &text, const QFont &font, int width)
{
    SummedFit fit(font, std::max(kMinWrapWidth, width));
    return greedy_lines(text, fit);
}

QStringList wrap_measured(const QString &text, const QFont &font, int width)
{
    MeasuredFit fit(font, std::max(kMinWrapWidth, width));
    return greedy_lines(text, fit);
}

bool word_width_adds_up(const QFont &font, QStringView word)
{
    return WordWidths(font).of(word).kind != kMeasuredWhole;
}

} // namespace prompt_layout
