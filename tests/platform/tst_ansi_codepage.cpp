/*
 * Checks decode_ansi against a fixed table, the C library's converter and a run of all byte
 * values, and decode_utf8_code_page against rows of broken and sound UTF-8. Each _data slot fills
 * a table that Qt Test feeds, row by row, to the slot of the same name without the suffix. init()
 * runs before each row and can skip it. The slots share no state, so any of them can run alone.
 */
#include "platform/ansi_codepage.h"

#include <QTest>

#include <string>
#include <string_view>

#ifndef Q_OS_WIN
#include <cerrno>
#include <iconv.h>
#endif

// Away from Windows the ANSI code page is Windows-1252. The reading of the UTF-8 code page is the
// same on every system.
class TestAnsiCodepage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void highControlRange_data();
    void highControlRange();
    void wholeTableMatchesSystemConverter();
    void everyByteGivesOneCharacter();
    void utf8CodePage_data();
    void utf8CodePage();
};

void TestAnsiCodepage::init()
{
#ifdef Q_OS_WIN
    // The name carries no row tag, so this matches every row of utf8CodePage. Renaming that slot
    // means changing the string too, or its rows would be skipped on Windows.
    if (qstrcmp(QTest::currentTestFunction(), "utf8CodePage") != 0)
        QSKIP("the ANSI code page is the system's own here");
#endif
}

void TestAnsiCodepage::highControlRange_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codepoint");

    // The published Windows-1252 table (unicode.org, CP1252.TXT) for the range where it differs
    // from ISO 8859-1; the five bytes it leaves undefined read as U+FFFD.
    const std::pair<int, int> table[] = {
        {0x80, 0x20AC},
        {0x81, 0xFFFD},
        {0x82, 0x201A},
        {0x83, 0x0192},
        {0x84, 0x201E},
        {0x85, 0x2026},
        {0x86, 0x2020},
        {0x87, 0x2021},
        {0x88, 0x02C6},
        {0x89, 0x2030},
        {0x8A, 0x0160},
        {0x8B, 0x2039},
        {0x8C, 0x0152},
        {0x8D, 0xFFFD},
        {0x8E, 0x017D},
        {0x8F, 0xFFFD},
        {0x90, 0xFFFD},
        {0x91, 0x2018},
        {0x92, 0x2019},
        {0x93, 0x201C},
        {0x94, 0x201D},
        {0x95, 0x2022},
        {0x96, 0x2013},
        {0x97, 0x2014},
        {0x98, 0x02DC},
        {0x99, 0x2122},
        {0x9A, 0x0161},
        {0x9B, 0x203A},
        {0x9C, 0x0153},
        {0x9D, 0xFFFD},
        {0x9E, 0x017E},
        {0x9F, 0x0178},
    };
    for (const auto &[byte, codepoint] : table)
        QTest::addRow("0x%02X", byte) << byte << codepoint;
}

void TestAnsiCodepage::highControlRange()
{
    QFETCH(int, byte);
    QFETCH(int, codepoint);

    const char in = static_cast<char>(byte);
    const QString text = decode_ansi(QByteArrayView(&in, 1));
    // A failed QCOMPARE returns from the slot, so at(0) is not reached on an empty string.
    QCOMPARE(text.size(), 1);
    QCOMPARE(text.at(0).unicode(), codepoint);
}

void TestAnsiCodepage::wholeTableMatchesSystemConverter()
{
#ifndef Q_OS_WIN
    // glibc's converter is an independent reading of the same table; it rejects the undefined
    // bytes, which must then read as U+FFFD.
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1))
        QSKIP("the C library has no Windows-1252 converter");
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[4] = {};
        // iconv moves these pointers and lowers the counts, so they are set afresh for each byte.
        char *inp = &in;
        char *outp = out;
        size_t inleft = 1, outleft = sizeof out;
        // Resets the conversion state, so one byte's outcome cannot affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        // 0x80 gives the bytes AC 20, and 0xAC | 0x20 << 8 is 0x20AC. Without the unsigned casts a
        // signed char would extend 0xAC to a negative number.
        const int expected = r == static_cast<size_t>(-1)
            ? 0xFFFD
            : (static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
        const QString got = decode_ansi(QByteArrayView(&in, 1));
        QVERIFY2(got.size() == 1 && got.at(0).unicode() == expected,
            qPrintable(QString::asprintf("byte 0x%02X: got U+%04X, expected U+%04X", b,
                got.isEmpty() ? 0 : got.at(0).unicode(), expected)));
    }
    iconv_close(cd);
#endif
}

void TestAnsiCodepage::everyByteGivesOneCharacter()
{
    // NUL bytes and undefined bytes keep their place; nothing is dropped or merged.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // The second copy puts each value b at index 256 + b as well, so 'A' is expected at 321,
    // beyond two NULs.
    all.append(all);
    const QString text = decode_ansi(all);
    QCOMPARE(text.size(), all.size());
    QCOMPARE(text.at(0), QChar(u'\0'));
    QCOMPARE(text.at(256 + 'A'), QChar(u'A'));
    QCOMPARE(text.at(0xE9), QChar(u'\u00E9'));
    QCOMPARE(decode_ansi(QByteArrayView()), QString());
}

void TestAnsiCodepage::utf8CodePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // UTF-16 code units, not characters: one above U+FFFF takes two entries.
    QTest::addColumn<QList<int>>("units");

    // A file lands here when it is not well-formed UTF-8, so these are the rows that matter.
    QTest::newRow("byte-order mark kept before a fault") << QByteArray(
        "\xEF\xBB\xBF"
        "caf\xE9") << QList<int>({0xFEFF, 'c', 'a', 'f', 0xFFFD});
    QTest::newRow("byte-order mark kept in the middle")
        << QByteArray("a\xEF\xBB\xBF\xFF") << QList<int>({'a', 0xFEFF, 0xFFFD});
    QTest::newRow("four-byte sequence cut at the end is one fault")
        << QByteArray("a\xF0\x9F\x98") << QList<int>({'a', 0xFFFD});
    // The escape \x82 ends at the 'x' because that is no hex digit; a letter from a to f would be
    // read into it.
    QTest::newRow("three-byte sequence cut by a letter is one fault")
        << QByteArray("\xE2\x82x\xE2") << QList<int>({0xFFFD, 'x', 0xFFFD});
    QTest::newRow("the byte that ends a cut sequence starts the next")
        << QByteArray("\xF0\x9F\xC3\xA9") << QList<int>({0xFFFD, 0xE9});
    QTest::newRow("bytes that never start a sequence, one each")
        << QByteArray("\x80\xBF\xC0\xC1\xF5\xFF") << QList<int>(6, 0xFFFD);
    // C0 starts nothing, E0 needs A0 to BF next and F0 needs 90 to BF, so no byte joins another: 2
    // + 3 + 4 = 9 faults.
    QTest::newRow("overlong forms end at their second byte")
        << QByteArray("\xC0\xAF\xE0\x80\xAF\xF0\x8F\xBF\xBF")
        << QList<int>({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD});
    QTest::newRow("surrogate ends at its second byte")
        << QByteArray("\xED\xA0\x80") << QList<int>({0xFFFD, 0xFFFD, 0xFFFD});
    QTest::newRow("above U+10FFFF ends at its second byte")
        << QByteArray("\xF4\x90\x80\x80") << QList<int>({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD});
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D, its lower ten DE00.
    QTest::newRow("well-formed sequences around faults")
        << QByteArray("\xC3\xA9\xFF\xE2\x82\xAC\xF4\x8F\xBF\xBF\xF0\x9F\x98\x80")
        << QList<int>({0xE9, 0xFFFD, 0x20AC, 0xDBFF, 0xDFFF, 0xD83D, 0xDE00});
    // The explicit length keeps the NUL and the byte after it; without it the array would end
    // after "\r\n".
    QTest::newRow("line ends and NUL left as they are")
        << QByteArray("\r\n\0\xE9", 4) << QList<int>({'\r', '\n', 0, 0xFFFD});
    QTest::newRow("empty") << QByteArray() << QList<int>();
}

void TestAnsiCodepage::utf8CodePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, units);

    const std::u16string text =
        decode_utf8_code_page(std::string_view(bytes.constData(), bytes.size()));
    // Held as the same list type as the expected units, so a failure reports the first index that
    // differs.
    QList<int> got;
    for (const char16_t unit : text)
        got.append(unit);
    QCOMPARE(got, units);
}

// Runs the slots without an application object. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestAnsiCodepage)
#include "tst_ansi_codepage.moc"
