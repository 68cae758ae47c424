#include "display/word_wrap.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>

#include <algorithm>

namespace prompt_layout {

namespace {
constexpr int kMinWrapWidth = 20;

// Pixels on either side of the wrap width within which a line's summed width is checked by
// measuring the line whole.
constexpr int kSureMargin = 1;
// Longer words are always measured as part of their line.
constexpr qsizetype kMaxSummedWordLength = 200;
// Different words remembered for one font.
constexpr qsizetype kMaxRememberedWords = 200000;
// The toolkit shapes text in runs of at most 4096 characters and loses the kerning where it cuts
// one, so a line near that long is measured whole, as its definition does.
constexpr qsizetype kMaxSummedLineLength = 4000;
// Words checked against their neighbouring spaces in one measurement.
constexpr qsizetype kCheckedTogether = 16;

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

// Characters whose glyphs are shaped alike whatever words stand beside them: the European
// alphabets, digits and common punctuation, without combining marks, controls or scripts that
// join or reorder.
bool is_plain_char(char16_t c)
{
    if (c >= 0x21 && c <= 0x7E)
        return true;
    if (c >= 0xA1 && c <= 0x2FF)
        return c != 0xAD;
    if (c >= 0x370 && c <= 0x52F)
        return !(c >= 0x483 && c <= 0x489) && QChar::category(c) != QChar::Other_NotAssigned;
    return (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E)
        || (c >= 0x20A0 && c <= 0x20C0);
}

struct WordWidth
{
    qint64 width; // 1/64 pixel
    // The one script of the word's letters (Common without letters), or Unknown when the word's
    // width in a line may differ from its width alone.
    QChar::Script script;
};

// Which characters the font itself draws. Others come from fallback fonts, which Qt loads on
// first use; a measurement made while one loads can differ from later ones.
class PrimaryGlyphs
{
public:
    explicit PrimaryGlyphs(const QFont &font)
        : m_raw(QRawFont::fromFont(font))
    { }
    bool has(QChar c) const
    {
        auto found = m_known.constFind(c.unicode());
        if (found == m_known.constEnd())
            found = m_known.insert(c.unicode(), m_raw.isValid() && m_raw.supportsCharacter(c));
        return *found;
    }

private:
    QRawFont m_raw;
    mutable QHash<char16_t, bool> m_known;
};

// The word's width alone; its script is Unknown when the word is not plain.
WordWidth measure_alone(const QFontMetricsF &fm, const PrimaryGlyphs &glyphs, QStringView word)
{
    QChar::Script script = QChar::Script_Common;
    bool plain = word.size() <= kMaxSummedWordLength;
    for (qsizetype i = 0; plain && i < word.size(); ++i) {
        const QChar c = word[i];
        plain = is_plain_char(c.unicode()) && glyphs.has(c);
        const QChar::Script s = c.script();
        if (!plain || s <= QChar::Script_Common)
            continue;
        if (script == QChar::Script_Common)
            script = s;
        else
            plain = s == script;
    }
    if (!plain)
        return {0, QChar::Script_Unknown};
    return {fixed_advance(fm, word), script};
}

// The words between spaces, each with a space on either side: " a  b  c ". Measured whole, it is
// as wide as its words and two spaces each unless the font kerns one of them against a space.
QString spaced(const QList<QStringView> &words)
{
    QString s;
    for (const QStringView word : words) {
        s += u' ';
        s += word;
        s += u' ';
    }
    return s;
}

// Word widths measured for the last few fonts, kept across wraps: the prompt and the full-screen
// view wrap the same script in the same font, and a reflection or a new script reuses most words.
// A table is used only for the very font (request and resolved family) it was measured in.
class WordWidths
{
public:
    explicit WordWidths(const QFont &font)
        : m_key(font.key() + u'|' + QFontInfo(font).family())
    {
        QList<Table> &tables = kept();
        for (qsizetype i = 0; i < tables.size(); ++i) {
            if (tables[i].key == m_key) {
                tables.move(i, 0);
                return;
            }
        }
        if (tables.size() >= kKeptFonts)
            tables.removeLast();
        tables.prepend({m_key, {}});
    }

    // The table of this font; valid until the next WordWidths is made.
    QHash<QString, WordWidth> &table() { return kept().first().words; }

private:
    static constexpr qsizetype kKeptFonts = 4;
    struct Table
    {
        QString key;
        QHash<QString, WordWidth> words;
    };
    static QList<Table> &kept()
    {
        static QList<Table> tables;
        return tables;
    }
    QString m_key;
};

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

// The width and script of every word of `paragraphs`, from `measured` where it has them; the
// words it lacks are measured and added to it.
QHash<QStringView, WordWidth> word_widths(const QList<QStringView> &paragraphs, const QFont &font,
    qint64 space, QHash<QString, WordWidth> &measured)
{
    const QFontMetricsF fm(font);
    const PrimaryGlyphs glyphs(font);
    // A speech has far fewer different words; text made of nothing but different ones only
    // starts the table afresh.
    if (measured.size() > kMaxRememberedWords)
        measured.clear();
    QHash<QStringView, WordWidth> known;
    // Plain words measured alone whose neighbourhood with spaces is still to be checked, by
    // script: words of one script are checked together, in a few long measurements.
    QHash<int, QList<QStringView>> unchecked;
    for (const QStringView paragraph : paragraphs) {
        for_each_word(paragraph, [&](QStringView word) {
            if (known.contains(word))
                return;
            const auto before = measured.constFind(word.toString());
            if (before != measured.constEnd()) {
                known.insert(word, *before);
                return;
            }
            const WordWidth w = measure_alone(fm, glyphs, word);
            known.insert(word, w);
            if (w.script == QChar::Script_Unknown)
                measured.insert(word.toString(), w);
            else
                unchecked[w.script].append(word);
        });
    }
    // Two spaces in a row must add up too, or words are checked one by one.
    const qsizetype batch =
        fixed_advance(fm, QStringLiteral("  ")) == 2 * space ? kCheckedTogether : 1;
    const auto adds_up = [&](const QList<QStringView> &words) {
        qint64 expected = 0;
        for (const QStringView word : words)
            expected += known.value(word).width + 2 * space;
        return fixed_advance(fm, spaced(words)) == expected;
    };
    for (const QList<QStringView> &words : std::as_const(unchecked)) {
        for (qsizetype from = 0; from < words.size(); from += batch) {
            const QList<QStringView> group = words.mid(from, batch);
            const bool group_adds_up = adds_up(group);
            for (const QStringView word : group) {
                WordWidth &w = known[word];
                // A font that kerns the word against a space would make the sum wrong.
                if (!group_adds_up && (group.size() == 1 || !adds_up({word})))
                    w.script = QChar::Script_Unknown;
                measured.insert(word.toString(), w);
            }
        }
    }
    return known;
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
} // namespace

bool is_word_space(QChar c)
{
    // QChar::isSpace leaves out the four information separators, which also part words.
    return c.isSpace() || (c.unicode() >= 0x1C && c.unicode() <= 0x1F);
}

QStringList wrap(const QString &text, const QFont &font, int width)
{
    const QFontMetrics fm(font);
    const QFontMetricsF fmf(font);
    const int maxw = std::max(kMinWrapWidth, width);
    const qint64 space = fixed_advance(fmf, QStringLiteral(" "));
    WordWidths remembered(font);
    const QList<QStringView> paragraphs = QStringView(text).split(u'\n');
    const QHash<QStringView, WordWidth> known =
        word_widths(paragraphs, font, space, remembered.table());
    QStringList lines;
    for (const QStringView paragraph : paragraphs) {
        QString current;
        // While every word on the current line adds up, `sum` is the line's exact width in
        // 1/64 pixel and `script` the one script its words share.
        bool additive = false;
        qint64 sum = 0;
        QChar::Script script = QChar::Script_Unknown;
        const auto start_line = [&](QStringView word, const WordWidth &w) {
            current = word.toString();
            additive = w.script != QChar::Script_Unknown;
            sum = w.width;
            script = w.script;
        };
        for_each_word(paragraph, [&](QStringView word) {
            const WordWidth w = known.value(word);
            if (current.isEmpty()) {
                start_line(word, w);
                return;
            }
            additive = additive && w.script == script;
            sum += space + w.width;
            const int estimate = rounded_fixed(sum);
            // The sum decides only when it is clearly on one side of the width; otherwise the
            // candidate is measured whole.
            const bool sure = additive && current.size() + 1 + word.size() < kMaxSummedLineLength
                && (estimate < maxw - kSureMargin || estimate > maxw + kSureMargin);
            const bool fits =
                sure ? estimate <= maxw : fm.horizontalAdvance(joined(current, word)) <= maxw;
            if (fits) {
                current += u' ';
                current += word;
            } else {
                lines.append(std::move(current));
                start_line(word, w);
            }
        });
        lines.append(std::move(current));
    }
    return lines;
}

QStringList wrap_measured(const QString &text, const QFont &font, int width)
{
    const QFontMetrics fm(font);
    const int maxw = std::max(kMinWrapWidth, width);
    QStringList lines;
    for (const QStringView paragraph : QStringView(text).split(u'\n')) {
        QString current;
        for_each_word(paragraph, [&](QStringView word) {
            if (current.isEmpty()) {
                current = word.toString();
                return;
            }
            QString candidate = joined(current, word);
            if (fm.horizontalAdvance(candidate) <= maxw) {
                current = std::move(candidate);
            } else {
                lines.append(std::move(current));
                current = word.toString();
            }
        });
        lines.append(std::move(current));
    }
    return lines;
}

} // namespace prompt_layout
