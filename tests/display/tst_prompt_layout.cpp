/*
 * Pins down the arithmetic and the word wrapping that the display's layout rests on. The first
 * group feeds fixed sizes to the functions for guides, margins, fonts, steps and offsets, and
 * compares the results with worked values at truncations and minimums. The second group covers
 * wrapping, first with chosen texts and then with random ones checked against rules that every
 * result must meet. Its expectations come from a separately written list of word-parting
 * characters and from font metrics taken at run time, so they do not depend on the font a machine
 * happens to have.
 */
#include "display/prompt_layout.h"
#include "display/word_wrap.h"

#include "support/font_widths.h"
#include "test_main.h"

#include <QFontMetrics>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// The least width that wrap is expected to use, whatever smaller width it is given. The tests
// build their expectations from this number, so it has to change along with the minimum in wrap.
constexpr int kMinWrapWidth = 20;

// The characters that part words inside a paragraph, written out one by one.
bool listed_word_space(char16_t c)
{
    // Kept apart from is_word_space so that the two can be compared. The line feed falls in the
    // first range, but callers split text into paragraphs at it beforehand. U+200B is left out:
    // the range ends at U+200A.
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0x20 || c == 0x85
        || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
        || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The plain counterpart of wrap's splitting: it yields the words in order, with no empty ones, and
// an empty list for a paragraph of only white space.
QStringList words_of(QStringView paragraph)
{
    QStringList words;
    QString word;
    for (const QChar c : paragraph) {
        if (listed_word_space(c.unicode())) {
            // exchange hands over the word and leaves an empty one to be filled next. A further
            // separator then finds nothing to add, so "a", two spaces and "b" give two words.
            if (!word.isEmpty())
                words << std::exchange(word, QString());
        } else {
            word += c;
        }
    }
    // The last word has no separator after it when the paragraph ends in a letter, so it is added
    // here.
    if (!word.isEmpty())
        words << word;
    return words;
}

} // namespace

class TestPromptLayout : public QObject
{
    Q_OBJECT

private slots:
    void guideBounds_data();
    void guideBounds();
    void textMargin_data();
    void textMargin();
    void countdownPointSize_data();
    void countdownPointSize();
    void promptFont_data();
    void promptFont();
    void lineStep_data();
    void lineStep();
    void maxOffset_data();
    void maxOffset();

    void wordSpaceIsExactlyTheListedSet();
    void paragraphsAndWhiteSpace_data();
    void paragraphsAndWhiteSpace();
    void candidateExactlyAsWideAsTheWrapWidthStays();
    void wordWiderThanTheWrapWidthStandsAlone_data();
    void wordWiderThanTheWrapWidthStandsAlone();
    void wrapWidthIsAtLeastTwenty_data();
    void wrapWidthIsAtLeastTwenty();
    void wrapInvariantsOverRandomTexts();
};

void TestPromptLayout::guideBounds_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");

    // The lower guide is measured up from the bottom edge, and its distance is what gets
    // truncated: 295 - 25 = 270. At height 200 the minimums of 17 and 18 apply, giving 17 and 200
    // - 18 = 182; at height 30 the same minimums give 17 and 12.
    QTest::newRow("height 500 takes the fractions") << 500 << 37 << 458;
    QTest::newRow("height 295 truncates 22.1 and 25.1") << 295 << 22 << 270;
    QTest::newRow("height 200 takes both pixel minimums") << 200 << 17 << 182;
    QTest::newRow("height 30 puts the lower line above the upper") << 30 << 17 << 12;
}

void TestPromptLayout::guideBounds()
{
    QFETCH(int, height);
    QFETCH(int, top);
    QFETCH(int, bottom);

    QCOMPARE(prompt_layout::guide_bounds(height), std::make_pair(top, bottom));
}

void TestPromptLayout::textMargin_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("margin");

    // The margin is 0.07 of the width, cut to a whole number: 502 x 0.07 = 35.14 gives 35. At
    // width 40 that would be 2, so the minimum of 26 applies.
    QTest::newRow("width 502 truncates 35.14") << 502 << 35;
    QTest::newRow("width 400 truncates 28.0") << 400 << 28;
    QTest::newRow("width 40 takes the minimum") << 40 << 26;
}

void TestPromptLayout::textMargin()
{
    QFETCH(int, width);
    QFETCH(int, margin);

    QCOMPARE(prompt_layout::text_margin(width), margin);
}

void TestPromptLayout::countdownPointSize_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("points");

    // The size is 0.28 of the height: 500 x 0.28 = 140. At 295 this comes to 82.6, which is below
    // the minimum of 96.
    QTest::newRow("height 500 gives 140") << 500 << 140;
    QTest::newRow("height 1000 gives 280") << 1000 << 280;
    QTest::newRow("height 295 takes the minimum") << 295 << 96;
}

void TestPromptLayout::countdownPointSize()
{
    QFETCH(int, height);
    QFETCH(int, points);

    QCOMPARE(prompt_layout::countdown_point_size(height), points);
}

void TestPromptLayout::promptFont_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("points");

    // Size times scale is truncated: 46 x 0.48 = 22.08 gives 22 and 20 x 0.48 = 9.6 gives 9. The
    // last row's 10 x 0.5 = 5 is raised to 8.
    QTest::newRow("initial size at full scale") << 46 << 1.0 << 46;
    QTest::newRow("initial size at the reflection's scale") << 46 << 0.48 << 22;
    QTest::newRow("fraction truncated, not rounded") << 20 << 0.48 << 9;
    QTest::newRow("small size takes the minimum") << 10 << 0.5 << 8;
}

void TestPromptLayout::promptFont()
{
    QFETCH(int, fontSize);
    QFETCH(double, scale);
    QFETCH(int, points);

    const QFont font = prompt_layout::prompt_font(fontSize, scale);
    // family() returns the name that was requested, not the font found for it, so this passes on
    // systems where that font is not installed.
    QCOMPARE(font.family(), QStringLiteral("Segoe UI"));
    QCOMPARE(font.pointSize(), points);
    QCOMPARE(font.weight(), QFont::Medium);
}

void TestPromptLayout::lineStep_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("addedPixels");

    // The spacing is scaled as the font is and then truncated: 14 x 0.48 = 6.72 adds 6 pixels.
    QTest::newRow("spacing added whole at full scale") << 46 << 14 << 1.0 << 14;
    QTest::newRow("scaled spacing truncated") << 46 << 14 << 0.48 << 6;
    QTest::newRow("negative spacing shrinks the step") << 46 << -5 << 1.0 << -5;
}

void TestPromptLayout::lineStep()
{
    QFETCH(int, fontSize);
    QFETCH(int, spacing);
    QFETCH(double, scale);
    QFETCH(int, addedPixels);

    const QFont font = prompt_layout::prompt_font(fontSize, scale);
    // The font's height is measured here instead of being written into the table, because it
    // differs between systems; only the added pixels are fixed.
    QCOMPARE(
        prompt_layout::line_step(font, spacing, scale), QFontMetrics(font).height() + addedPixels);
    // Spacing this negative would turn the step far below zero. It stops at 1, so successive lines
    // still move downwards.
    QCOMPARE(prompt_layout::line_step(font, -100000, scale), 1);
}

void TestPromptLayout::maxOffset_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<double>("expected");

    // The band is 270 - 22 = 248 high, and one step more than there are lines is added: 6 x 85 +
    // 248 = 758. In the next row the band would be 12 - 17 = -5 and counts as 0, which leaves 4 x
    // 85 = 340.
    QTest::newRow("lines plus one, plus the band") << 5 << 85 << 22 << 270 << (6.0 * 85 + 248);
    QTest::newRow("inverted band counts as zero") << 3 << 85 << 17 << 12 << 4.0 * 85;
    QTest::newRow("never below one") << 0 << 0 << 10 << 10 << 1.0;
    // Past the range of int: 30,000,001 x 85 is about 2.55 x 10^9.
    QTest::newRow("thirty million lines do not overflow")
        << 30000000 << 85 << 22 << 270 << (30000001.0 * 85 + 248);
}

void TestPromptLayout::maxOffset()
{
    QFETCH(int, lines);
    QFETCH(int, step);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(double, expected);

    // QCOMPARE allows doubles a relative difference of about 10^-12. Even for the row near 2.55 x
    // 10^9 that is under 0.01, so a result wrong by one pixel still fails.
    QCOMPARE(prompt_layout::max_offset(lines, step, top, bottom), expected);
}

void TestPromptLayout::wordSpaceIsExactlyTheListedSet()
{
    // The counter is wider than the characters it runs through; a char16_t would wrap from 0xFFFF
    // back to 0 and the loop would never end.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const char16_t u = static_cast<char16_t>(c);
        if (prompt_layout::is_word_space(QChar(u)) != listed_word_space(u))
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0'))));
    }
}

void TestPromptLayout::paragraphsAndWhiteSpace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty text is one empty line") << QString() << QStringList {QString()};
    QTest::newRow("trailing line feed adds an empty line")
        << QStringLiteral("word\n") << QStringList {QStringLiteral("word"), QString()};
    QTest::newRow("two line feeds keep an empty paragraph") << QStringLiteral(
        "one\n\ntwo") << QStringList {QStringLiteral("one"), QString(), QStringLiteral("two")};
    // Only the line feed ends a paragraph. The CR before it stays at the end of the paragraph,
    // where it parts words like a space and vanishes. The text splits into four paragraphs, the
    // last one empty because of the closing line feed.
    QTest::newRow("CR LF pairs wrap like line feeds")
        << QStringLiteral("one two\r\n\r\nthree\r\n")
        << QStringList {QStringLiteral("one two"), QString(), QStringLiteral("three"), QString()};
    QTest::newRow("lone CR parts words without a new line")
        << QStringLiteral("one\rtwo") << QStringList {QStringLiteral("one two")};
    QTest::newRow("paragraph of only a CR is empty")
        << QStringLiteral("\r") << QStringList {QString()};
    QTest::newRow("paragraph of only spaces is empty")
        << QStringLiteral("   ") << QStringList {QString()};
    // White space at either end disappears, and a run between words becomes a single space.
    QTest::newRow("spaces and tabs around and between")
        << QStringLiteral(" \t one \t\t two\t ") << QStringList {QStringLiteral("one two")};
    QTest::newRow("U+2029 parts words without a new line")
        << QStringLiteral("one\u2029two") << QStringList {QStringLiteral("one two")};
    QTest::newRow("U+2028 and U+0085 part words without a new line") << QStringLiteral(
        "one\u2028two\u0085three") << QStringList {QStringLiteral("one two three")};
    QTest::newRow("no-break space parts words")
        << QStringLiteral("one\u00A0two") << QStringList {QStringLiteral("one two")};
    QTest::newRow("form feed and vertical tab part words")
        << QStringLiteral("one\ftwo\vthree") << QStringList {QStringLiteral("one two three")};
    QTest::newRow("information separators part words") << QStringLiteral(
        "a\u001Cb\u001Dc\u001Ed\u001Fe") << QStringList {QStringLiteral("a b c d e")};
    // U+200B comes directly after the range U+2000 to U+200A of characters that part words, so
    // this row guards the end of that range.
    QTest::newRow("zero-width space stays in the word")
        << QStringLiteral("one\u200Btwo") << QStringList {QStringLiteral("one\u200Btwo")};
    QTest::newRow("byte-order mark stays in the word") << QStringLiteral(
        "\uFEFFone tw\uFEFFo") << QStringList {QStringLiteral("\uFEFFone tw\uFEFFo")};
}

void TestPromptLayout::paragraphsAndWhiteSpace()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    // Wide enough for every row to fit on one line per paragraph.
    QCOMPARE(prompt_layout::wrap(text, prompt_layout::prompt_font(46, 1.0), 100000), lines);
}

void TestPromptLayout::candidateExactlyAsWideAsTheWrapWidthStays()
{
    const QFont font = prompt_layout::prompt_font(46, 1.0);
    const QFontMetrics fm(font);
    const QString text = QStringLiteral("alpha beta gamma");
    // Measured as one string with its space, because the sum of separately measured words can
    // differ from the advance of the joined text.
    const int twoWords = fm.horizontalAdvance(QStringLiteral("alpha beta"));

    QCOMPARE(prompt_layout::wrap(text, font, twoWords),
        (QStringList {QStringLiteral("alpha beta"), QStringLiteral("gamma")}));
    // One pixel less pushes the second word down. The third line also requires that "beta gamma"
    // does not fit in this width.
    QCOMPARE(prompt_layout::wrap(text, font, twoWords - 1),
        (QStringList {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
}

void TestPromptLayout::wordWiderThanTheWrapWidthStandsAlone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    const QString wide = QStringLiteral("Unbreakablyoverlongword");
    // The wide word neither joins the words before it nor takes in those after it; the next word
    // starts a new line.
    QTest::newRow("in the middle")
        << QStringLiteral("ab cd %1 ef gh").arg(wide)
        << QStringList {QStringLiteral("ab cd"), wide, QStringLiteral("ef gh")};
    QTest::newRow("first of its paragraph")
        << QStringLiteral("%1 ab cd").arg(wide) << QStringList {wide, QStringLiteral("ab cd")};
    // arg() replaces every occurrence of the marker, so one call fills in both words.
    QTest::newRow("two in a row") << QStringLiteral("%1 %1").arg(wide) << QStringList {wide, wide};
}

void TestPromptLayout::wordWiderThanTheWrapWidthStandsAlone()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    const QFont font = prompt_layout::prompt_font(46, 1.0);
    const QFontMetrics fm(font);
    const int maxw = fm.horizontalAdvance(QStringLiteral("ab cd"));
    // The expected lines hold only if the long word is too wide and "ef gh" fits. Both depend on
    // the font in use, so they are checked first, and a failure here points to the font and not to
    // wrap.
    QVERIFY(fm.horizontalAdvance(QStringLiteral("Unbreakablyoverlongword")) > maxw);
    QVERIFY(fm.horizontalAdvance(QStringLiteral("ef gh")) <= maxw);

    QCOMPARE(prompt_layout::wrap(text, font, maxw), lines);
}

void TestPromptLayout::wrapWidthIsAtLeastTwenty_data()
{
    QTest::addColumn<int>("width");

    // A view 40 wide leads to this value: its two margins of 26 leave 40 - 52 = -12.
    QTest::newRow("negative width") << -12;
    QTest::newRow("zero width") << 0;
    QTest::newRow("just below the minimum") << kMinWrapWidth - 1;
}

void TestPromptLayout::wrapWidthIsAtLeastTwenty()
{
    QFETCH(int, width);

    const QFont font = prompt_layout::prompt_font(8, 1.0);
    const QFontMetrics fm(font);
    // The helper looks for text with exactly the wanted advance, 20 pixels here and 21 below. The
    // first must stay on one line and the second must break into two, so together they fix the
    // minimum at exactly 20. Either may come back empty, which is checked before use.
    const QString fits = candidate_of_advance(fm, kMinWrapWidth);
    const QString overflows = candidate_of_advance(fm, kMinWrapWidth + 1);
    QVERIFY2(!fits.isEmpty() && !overflows.isEmpty(), "no candidate of the wanted width");

    QCOMPARE(prompt_layout::wrap(fits, font, width), QStringList {fits});
    QCOMPARE(prompt_layout::wrap(overflows, font, width).size(), 2);
}

// Wraps random texts and tests each result against rules instead of a stored answer: no word is
// lost or moved, only a single word may exceed the width, and no line ends earlier than it has to.
void TestPromptLayout::wrapInvariantsOverRandomTexts()
{
    const QStringList pool {QStringLiteral("a"), QStringLiteral("the"), QStringLiteral("prompt"),
        QStringLiteral("Teleprompter"), QStringLiteral("W"), QStringLiteral("reading,"),
        QStringLiteral("band."), QStringLiteral("zero\u200Bwidth"), QStringLiteral("Überlänge"),
        QStringLiteral("extraordinarilylongwordthatneverfits")};
    const QStringList gaps {QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("\t"),
        QStringLiteral("\r"), QStringLiteral("\u00A0"), QStringLiteral("\u2029"),
        QStringLiteral("\u001F"), QStringLiteral("\n"), QStringLiteral("\n\n"),
        QStringLiteral("\r\n")};
    const QFont font = prompt_layout::prompt_font(30, 1.0);
    const QFontMetrics fm(font);
    QRandomGenerator random(20240531);

    for (int round = 0; round < 400; ++round) {
        QString text;
        const int tokens = random.bounded(0, 40);
        // Both lists hold ten entries, and the index is drawn for ten; changing the length of one
        // list means changing the other and this number. Words that follow each other without a
        // gap grow together into a longer word.
        for (int i = 0; i < tokens; ++i)
            text += (random.bounded(2) ? pool : gaps).at(random.bounded(10));
        // Runs from -40 to 899. The width goes to wrap as drawn, while the checks use the one
        // raised to the minimum.
        const int width = random.bounded(-40, 900);
        const int maxw = std::max(kMinWrapWidth, width);
        const QString context = QStringLiteral("round %1, width %2").arg(round).arg(width);

        QStringList joined;
        // Keeps empty parts, so consecutive line feeds give empty paragraphs. The parts are views
        // into the text, which stays unchanged while they are in use.
        for (const QStringView paragraph : QStringView(text).split(u'\n')) {
            const QStringList lines = prompt_layout::wrap(paragraph.toString(), font, width);
            const QStringList words = words_of(paragraph);
            QVERIFY2(!lines.isEmpty(), qPrintable(context));
            // Joining both sides with spaces shows that all words are there, in order and once
            // each. An empty paragraph passes too: one empty line and no words both join to an
            // empty string.
            QVERIFY2(lines.join(u' ') == words.join(u' '), qPrintable(context));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString &line = lines.at(i);
                // Lines contain a space only between words, so one without any is a single word,
                // the only thing allowed to be too wide.
                if (fm.horizontalAdvance(line) > maxw)
                    QVERIFY2(!line.contains(u' '), qPrintable(context));
                // Greedy: the next line's first word would not have fitted on this one.
                if (i + 1 < lines.size()) {
                    // Takes the next line up to its first space. If "ab cd" is followed by "ef
                    // gh", then "ab cd ef" must be wider than the limit, or the break came too
                    // early.
                    const QString next = lines.at(i + 1).section(u' ', 0, 0);
                    QVERIFY2(fm.horizontalAdvance(line + u' ' + next) > maxw, qPrintable(context));
                }
            }
            joined << lines;
        }
        // Wrapping the text as a whole must give the same as wrapping its paragraphs one after
        // another, so no paragraph influences the next.
        QCOMPARE(prompt_layout::wrap(text, font, width), joined);
    }
}

TELEPROMPTER_TEST_MAIN(TestPromptLayout)
#include "tst_prompt_layout.moc"
