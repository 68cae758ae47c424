// The word wrap takes any script text at any view width and scale. The first bytes of an input
// choose the width, the scale, the font size and the text's encoding; the rest is the text.
// Checked: no crash; the lines are those of the wrap's definition, every candidate measured
// whole; at least one line per paragraph; the lines of each paragraph hold exactly its words in
// order, one space apart; a line ends only where its next word would not fit; and only a single
// word may be wider than the width.
#include "display/prompt_layout.h"
#include "display/word_wrap.h"
#include "fuzz/fuzz_gui.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHeaderSize = 5;
constexpr int kMaxWidth = 4000;
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 2.0;
constexpr int kMinFontSize = 1;
constexpr int kFontSizeCount = 128;
constexpr int kMinWrapWidth = 20; // the wrap never works narrower than this

QStringList words_of(QStringView paragraph)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= paragraph.size(); ++i) {
        const bool space = i == paragraph.size() || prompt_layout::is_word_space(paragraph[i]);
        if (space && start >= 0) {
            words.append(paragraph.sliced(start, i - start).toString());
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

[[noreturn]] void fail(
    const char *what, const QString &detail, int width, int font_size, double scale)
{
    std::fprintf(stderr, "wrap (width %d, font size %d, scale %g): %s\n  %s\n", width, font_size,
        scale, what, qPrintable(detail.toUtf8().toPercentEncoding(" ")));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    start_gui_application("fuzz_wrap");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const int width = (data[0] | data[1] << 8) % (kMaxWidth + 1);
    const double scale = kMinScale + (kMaxScale - kMinScale) * data[2] / 255.0;
    const int font_size = kMinFontSize + data[3] % kFontSizeCount;
    const char *body = reinterpret_cast<const char *>(data + kHeaderSize);
    const auto body_size = static_cast<qsizetype>(size - kHeaderSize);
    // UTF-16 reaches what UTF-8 cannot: lone surrogates and any code unit. Copied, as the
    // body need not be aligned for 16-bit reads.
    QString text;
    if (data[4] & 1) {
        text.resize(body_size / 2);
        if (!text.isEmpty())
            std::memcpy(text.data(), body, static_cast<size_t>(text.size()) * sizeof(QChar));
    } else {
        text = QString::fromUtf8(body, body_size);
    }

    const QFont font = prompt_layout::prompt_font(font_size, scale);
    const QFontMetrics fm(font);
    const int max_width = std::max(kMinWrapWidth, width);
    // Qt loads fallback fonts lazily, and the first measurement of a string that makes it load
    // one can differ from every later one (seen with a U+0000 before a CJK letter). Measuring the
    // whole text first loads them all, so that the checks below compare like with like.
    fm.horizontalAdvance(text);

    const QStringList lines = prompt_layout::wrap(text, font, width);
    if (lines != prompt_layout::wrap_measured(text, font, width))
        fail("not the lines of the definition", lines.join(u'|'), width, font_size, scale);

    const qsizetype paragraph_count = text.count(u'\n') + 1;
    if (lines.size() < paragraph_count)
        fail("fewer lines than paragraphs", QString::number(lines.size()), width, font_size, scale);

    QStringList rejoined;
    for (const QStringView paragraph : QStringView(text).split(u'\n')) {
        const QStringList own = prompt_layout::wrap(paragraph.toString(), font, width);
        if (own.isEmpty())
            fail("no line for a paragraph", paragraph.toString(), width, font_size, scale);
        if (own.join(u' ') != words_of(paragraph).join(u' '))
            fail(
                "lines do not hold the paragraph's words", own.join(u'|'), width, font_size, scale);
        // Greedy: a line ends only where its next word, measured with it, would not fit.
        for (qsizetype k = 0; k + 1 < own.size(); ++k) {
            const QString longer = own[k] + u' ' + own[k + 1].section(u' ', 0, 0);
            if (fm.horizontalAdvance(longer) <= max_width)
                fail("a line was broken before a word that fits", longer, width, font_size, scale);
        }
        rejoined += own;
    }
    if (rejoined != lines)
        fail("whole text wrapped unlike its paragraphs", lines.join(u'|'), width, font_size, scale);

    for (const QString &line : lines) {
        if (fm.horizontalAdvance(line) > max_width
            && std::any_of(line.cbegin(), line.cend(), prompt_layout::is_word_space))
            fail("a line of several words is wider than the width", line, width, font_size, scale);
    }
    return 0;
}
