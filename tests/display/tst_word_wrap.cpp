/*
 * Checks that prompt_layout::wrap breaks text exactly as prompt_layout::wrap_measured does for the
 * same text, font and width, and that word_width_adds_up gives the expected answer word by word.
 * The data slots fill tables of words, texts and fonts, and the test slots fetch one row at a time
 * and compare results over a range of sizes and widths. Fonts come either from
 * prompt_layout::prompt_font or from font files in the resources, which are registered once and
 * shared by the whole process. The word pools are fixed and the random generator is seeded from
 * the table, so a failing row fails again on the next run.
 */
#include "display/prompt_layout.h"
#include "display/word_wrap.h"

#include "support/random_prose.h"
#include "test_main.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QRandomGenerator>

namespace {

// Ordinary words, a few with a comma or full stop attached as in running prose. The last entry is
// a single character, the ready-made lam-alef form, not two letters that shaping joins.
const QStringList kArabic = {"في", "من", "على", "إلى", "أن", "هذا", "التي", "كان", "مع", "كل",
    "الناس", "البلد", "العمل", "الأسرة", "المستقبل", "معا", "أطفالنا", "اليوم", "غدا", "جديد",
    "فرصة", "المدينة", "عندما", "الأمور", "صعبة", "يمكننا", "العالم", "خطوة", "الأصدقاء", "الجيران",
    "الاحترام", "شجاعة", "أمل", "قصة", "كيف", "اللطف", "شكرا،", "الليلة", "لا", "الصباح.", "إشراقا",
    "الشعب", "لله", "ﻻ"};
// Also used joined with the other pools, so that one paragraph holds words of both directions.
const QStringList kHebrew = {"העם", "של", "המדינה", "הזאת", "תמיד", "ידע", "כי", "עבודה", "קשה",
    "ומשפחה", "חשובות", "יותר", "אנחנו", "נבנה", "עתיד", "טוב", "ביחד", "ילדינו", "היום", "מחר",
    "הזדמנות", "חדשה", "גדלתי", "לימדה", "לוותר", "מאמינים", "העולם", "צעד", "חברים", "שכנים,",
    "לכבוד.", "אומץ", "ותקווה", "סיפור", "חסד", "תודה"};
// Arabic with vowel marks, which the program's font joins with a space before them, Arabic and
// European digits, whose direction follows their neighbours, and the joiners Persian needs.
const QStringList kArabicTricky = {QStringLiteral("سَلَامٌ"), QStringLiteral("كِتَابٌ"),
    QStringLiteral("\u064Bسلام"), "١٩٩٩", "2024", "سلام123", "123سلام", "(سلام)", "«نعم»", "؟",
    QStringLiteral("می\u200Cخواهم"), QStringLiteral("\u200Cمی"), QStringLiteral("ب\u200Dب"), "٪٥",
    "5%", "-", "!"};
// Points sit on their letters as combining marks, so these words have more characters than visible
// letters. The digits and Latin letters break up the right-to-left run.
const QStringList kHebrewTricky = {QStringLiteral("שָׁלוֹם"), QStringLiteral("בְּרֵאשִׁית"), "ב-2024", "5%",
    "(שלום)", "״כן״", "1999", "A", "abc"};
// Marks, joiners, bidi controls and other format characters, inside words and at their edges.
const QStringList kFormatTricky = {QStringLiteral("\u0301x"), QStringLiteral("e\u0301\u0323"),
    QStringLiteral("a\u200Db"), QStringLiteral("\u200Dab"), QStringLiteral("ab\u200C"),
    QStringLiteral("a\u200Eb"), QStringLiteral("\u202Eabc\u202C"), QStringLiteral("\u2067אב\u2069"),
    QStringLiteral("x\u061Cy"), QStringLiteral("e\uFE0F"), QStringLiteral("\u034Fa"),
    QStringLiteral("a\uFEFF"), QStringLiteral("\uFFFCa"), QStringLiteral("\uE000"),
    QStringLiteral("\U000E0041a"), QStringLiteral("a\u0378b"), QChar(0xD800) + QStringLiteral("x"),
    QStringLiteral("\u1100\u1161"), QStringLiteral("x\u0000y")};

// The family of each test font, from its file name; loaded once.
QString test_family(const QString &file)
{
    // Kept for the life of the process and filled on first use, so asking for the same file again
    // doesn't register its font a second time.
    static QHash<QString, QString> families;
    auto found = families.constFind(file);
    if (found == families.constEnd()) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + file);
        const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
        // With a font that fails to load, the list of families is empty and value(0) gives an
        // empty string instead of asserting. That empty name is cached like any other, and
        // initTestCase turns it into a failure.
        found = families.insert(file, loaded.value(0));
    }
    return *found;
}

// "program" for the prompt's own font, else a test font's file.
QFont font_of(const QString &font, int size, double scale)
{
    if (font == QLatin1String("program"))
        return prompt_layout::prompt_font(size, scale);
    QFont f(test_family(font));
    // The product is cut to a whole number: 8 at 0.48 is 3.84 and becomes 3, and 88 at 0.48
    // becomes 42. The lower bound of 1 is there because Qt rejects point sizes of zero or less.
    f.setPointSize(std::max(1, int(size * scale)));
    return f;
}

} // namespace

// Qt Test runs initTestCase first, then each test slot once per row of the slot with the same name
// plus "_data". A slot without such a partner runs once.
class TestWordWrap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrapEqualsMeasuringEveryCandidate_data();
    void wrapEqualsMeasuringEveryCandidate();
    void wrapEqualsMeasuringALineLongerThanAShapingRun();
    void wrapEqualsMeasuringInTestFonts_data();
    void wrapEqualsMeasuringInTestFonts();
    void wordWidthAddsUpOnlyWhereTheFontAllows_data();
    void wordWidthAddsUpOnlyWhereTheFontAllows();
};

// Loads the test fonts up front and stops the run if one is missing. Otherwise Qt would quietly
// substitute another font for the empty family name, and the comparisons could pass without
// meeting the kerning or ligature they are about.
void TestWordWrap::initTestCase()
{
    for (const char *file : {"WrapTestSpaceKerning.ttf", "WrapTestContextKerning.ttf",
             "WrapTestSpaceLigature.ttf", "WrapTestScriptKerning.ttf", "WrapTestArabicPercent.ttf",
             "WrapTestWideParenthesis.ttf"})
        QVERIFY2(!test_family(QLatin1String(file)).isEmpty(), file);
}

void TestWordWrap::wrapEqualsMeasuringEveryCandidate_data()
{
    // QFETCH finds columns by name, so these names and types must match the fetches in the test,
    // and each row must give its values in this order.
    QTest::addColumn<int>("seed");
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<QStringList>("tricky");
    QTest::addColumn<int>("trickyPerMille");

    // Joining the pools lets neighbouring words switch script and direction within a line.
    const QStringList everything = kProseWords + kArabic + kHebrew;
    QTest::newRow("plain prose") << 1 << kProseWords << QStringList() << 0;
    QTest::newRow("prose with a few numbers, quotes and other scripts")
        << 2 << kProseWords << kTrickyWords << 30;
    QTest::newRow("mostly words that are measured whole")
        << 3 << kProseWords << kTrickyWords << 400;
    QTest::newRow("Arabic prose") << 4 << kArabic << QStringList() << 0;
    QTest::newRow("Arabic with vowel marks, digits and joiners")
        << 5 << kArabic << kArabicTricky << 200;
    QTest::newRow("Hebrew prose") << 6 << kHebrew << QStringList() << 0;
    QTest::newRow("Hebrew with points, digits and Latin") << 7 << kHebrew << kHebrewTricky << 200;
    QTest::newRow("both directions in every paragraph")
        << 8 << everything << kArabicTricky + kHebrewTricky << 100;
    QTest::newRow("marks, joiners, bidi controls and format characters")
        << 9 << everything << kFormatTricky << 150;
}

void TestWordWrap::wrapEqualsMeasuringEveryCandidate()
{
    QFETCH(int, seed);
    QFETCH(QStringList, pool);
    QFETCH(QStringList, tricky);
    QFETCH(int, trickyPerMille);

    // One generator makes the text and then the widths, so adding a size, a scale or a round
    // changes the widths drawn after it. Each row starts its own generator, so rows don't affect
    // each other.
    QRandomGenerator rng(seed);
    const QString text = random_prose(rng, 1000, pool, tricky, trickyPerMille);
    for (const int size : {8, 24, 46, 88}) {
        for (const double scale : {1.0, 0.48}) {
            const QFont font = prompt_layout::prompt_font(size, scale);
            // The toolkit loads fallback fonts lazily, and the first measurement of a string that
            // makes it load one can differ from later ones (a NUL does). Measured whole once,
            // the text has them all loaded, so both wraps see the same widths.
            QFontMetrics(font).horizontalAdvance(text);
            for (int i = 0; i < 3; ++i) {
                // bounded(1800) gives 0 to 1799, so widths run from 10 to 1809: from too narrow
                // for most words to several words on a line.
                const int width = 10 + int(rng.bounded(1800));
                QCOMPARE(prompt_layout::wrap(text, font, width),
                    prompt_layout::wrap_measured(text, font, width));
            }
        }
    }
}

void TestWordWrap::wrapEqualsMeasuringALineLongerThanAShapingRun()
{
    // Kerned pairs: measured whole, a line past the toolkit's 4096-character shaping runs loses
    // the kerning at each cut, while the words' widths added up keep it.
    const QString text = QStringList(1000, QStringLiteral("AVAV")).join(u' ');
    // The text is 1000 words of 4 letters and 999 spaces, 4999 characters in all, which is past
    // the 4096 limit.
    const QFont font = prompt_layout::prompt_font(46, 1.0);
    const int whole = QFontMetrics(font).horizontalAdvance(text);
    // The two ways of adding up can disagree only by small amounts, which matter just where the
    // entire text begins to fit on one line. The eleven widths around that point are therefore the
    // ones to try.
    for (int width = whole - 8; width <= whole + 2; ++width)
        QCOMPARE(prompt_layout::wrap(text, font, width),
            prompt_layout::wrap_measured(text, font, width));
}

void TestWordWrap::wrapEqualsMeasuringInTestFonts_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QStringList>("texts");

    // Wrapped in this order: "Ab aZ", whose kerning cancels, once made "Ab" look as if it adds
    // up for the rest of the process.
    QTest::newRow("kerning against the space on either side")
        << "WrapTestSpaceKerning.ttf"
        << QStringList {"Ab aZ", "Ab Ab", "aZ Ab", "bA Zb Ab aZ", "ab ab ab"};
    QTest::newRow("kerning of a space between two given letters")
        << "WrapTestContextKerning.ttf" << QStringList {"xA Bx", "A B A B", "ab ab ab"};
    QTest::newRow("ligature through a space")
        << "WrapTestSpaceLigature.ttf" << QStringList {"x x", "ax xb x x", "ab ab ab"};
    QTest::newRow("kerning of one script, which neighbours lend to characters of none")
        << "WrapTestScriptKerning.ttf"
        << QStringList {"a 11", "11 a 11 b", "11 11", "ab 11 ab", QStringLiteral("\u0431a (\u0431"),
               QStringLiteral("(\u0431 \u0431a (\u0431")};
    QTest::newRow("a percent sign kerned with a digit in Arabic")
        << "WrapTestArabicPercent.ttf"
        << QStringList {QStringLiteral("\u0628 %1\u0628"),
               QStringLiteral("%1\u0628 \u0628 %1\u0628"), QStringLiteral("\u0628 \u0628%1")};
    // U+061F is a right-to-left character, so a text in which it is the first letter with a
    // direction runs right to left and its parentheses are drawn mirrored. U+00B5 counts as a
    // left-to-right letter, and U+202A opens a left-to-right stretch, so the last two texts change
    // direction around a parenthesis.
    QTest::newRow("a parenthesis mirrored in right-to-left text")
        << "WrapTestWideParenthesis.ttf"
        << QStringList {QStringLiteral("\u061F ("), QStringLiteral("( \u061F ("),
               QStringLiteral("\u061F ( ("), QStringLiteral("\u061F\u00B5(\u00B5 )\u061F"),
               QStringLiteral("\u061F\u202A (\u061F")};
    QTest::newRow("the program's font") << "program"
                                        << QStringList {QStringLiteral("سلام \u064Bعليكم"),
                                               QStringLiteral("سلام عليكم سلام"), "AVA VAV AVA"};
}

void TestWordWrap::wrapEqualsMeasuringInTestFonts()
{
    QFETCH(QString, font);
    QFETCH(QStringList, texts);

    const QFont f = font_of(font, 46, 1.0);
    const QFontMetrics fm(f);
    for (const QString &text : texts) {
        const int whole = fm.horizontalAdvance(text);
        // Steps through single pixels, because a kerning error of one pixel shows only at the
        // width where a word just fits or just doesn't. If the text measures 200, that is 140 to
        // 210. A text narrower than 60 is also wrapped at zero and negative widths, where both
        // functions must still agree.
        for (int width = whole - 60; width <= whole + 10; ++width) {
            const QByteArray where = QStringLiteral("%1 at %2").arg(text).arg(width).toUtf8();
            QVERIFY2(
                prompt_layout::wrap(text, f, width) == prompt_layout::wrap_measured(text, f, width),
                where);
        }
    }
}

// Comparing wraps shows only that the results match, not which words were judged to add up, so the
// expected answers are listed here directly.
void TestWordWrap::wordWidthAddsUpOnlyWhereTheFontAllows_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("addsUp");

    QTest::newRow("Latin in the program's font") << "program"
                                                 << "Teleprompter," << true;
    QTest::newRow("Hebrew in the program's font") << "program"
                                                  << "ומשפחה" << true;
    QTest::newRow("Arabic in the program's font") << "program"
                                                  << "المستقبل" << true;
    QTest::newRow("Arabic with hamza in the program's font") << "program"
                                                             << "إشراقا" << true;
    QTest::newRow("Persian with a non-joiner in the program's font")
        << "program" << QStringLiteral("می\u200Cخواهم") << true;
    QTest::newRow("Arabic vowel marks, which the program's font joins with a space")
        << "program" << QStringLiteral("سَلام") << false;
    QTest::newRow("digits before Arabic letters, which turn Arabic after an Arabic word")
        << "program"
        << "123سلام" << false;
    QTest::newRow("a glyph of a fallback font") << "program"
                                                << "漢字" << false;
    // This row and the next use one font with opposite answers: the verdict depends on the letters
    // of the word, not on the font alone.
    QTest::newRow("a letter the font kerns against the space") << "WrapTestSpaceKerning.ttf"
                                                               << "Ab" << false;
    QTest::newRow("letters the font doesn't kern against the space") << "WrapTestSpaceKerning.ttf"
                                                                     << "bb" << true;
    // The same "bb" that adds up in the font above doesn't here, though the texts wrapped with
    // this font elsewhere show the kerning between other letters.
    QTest::newRow("a font that moves a space between two letters") << "WrapTestContextKerning.ttf"
                                                                   << "bb" << false;
    QTest::newRow("a letter of a ligature through the space") << "WrapTestSpaceLigature.ttf"
                                                              << "ax" << false;
    QTest::newRow("letters of no ligature through the space") << "WrapTestSpaceLigature.ttf"
                                                              << "ab" << true;
}

// Each row is asked at four sizes and two scales, and all eight answers must be the same.
void TestWordWrap::wordWidthAddsUpOnlyWhereTheFontAllows()
{
    QFETCH(QString, font);
    QFETCH(QString, word);
    QFETCH(bool, addsUp);

    // The prompt's sizes and the reflection's scale: the speed must not hang on one of them.
    for (const int size : {8, 30, 46, 88}) {
        for (const double scale : {1.0, 0.48})
            QCOMPARE(prompt_layout::word_width_adds_up(font_of(font, size, scale), word), addsUp);
    }
}

// The class is declared in a source file with Q_OBJECT, so its generated meta-object code has to
// be included here, after the class.
TELEPROMPTER_TEST_MAIN(TestWordWrap)
#include "tst_word_wrap.moc"
