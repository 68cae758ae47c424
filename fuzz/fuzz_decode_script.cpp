// Any bytes may come from a script file: decoding must not crash and never leaves a CR in the
// text; well-formed UTF-8 reads as Qt's UTF-8 decoder reads it, byte-order mark included, and
// anything else as the ANSI code page reads it, in both cases with every line end made one LF.
#include "app/script_file.h"
#include "platform/ansi_codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Well-formed UTF-8, judged by another road than the decoder's own check: Qt's decoder reports
// ill-formed sequences, and a sequence cut short at the end does not come back when the text is
// encoded again.
bool is_well_formed_utf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && text.toUtf8() == bytes;
}

[[noreturn]] void fail(const char *what, const QString &got, const QString &expected = {})
{
    std::fprintf(stderr, "decode_script: %s\n  got (%lld UTF-16 units): %s\n", what,
        static_cast<long long>(got.size()), qPrintable(got.toUtf8().toPercentEncoding()));
    if (!expected.isNull())
        std::fprintf(stderr, "  expected (%lld UTF-16 units): %s\n",
            static_cast<long long>(expected.size()),
            qPrintable(expected.toUtf8().toPercentEncoding()));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy, as a file read gives: an owning, terminated array.
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = decode_script(bytes);

    if (text.contains(u'\r'))
        fail("the decoded text holds a CR", text);

    // The two readings, each with every CR LF, lone CR and LF made one LF.
    const bool utf8 = is_well_formed_utf8(bytes);
    QString expected;
    if (utf8) {
        // QString::fromUtf8 would drop a leading byte-order mark, which the script keeps.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        expected = decoder.decode(bytes);
    } else {
        expected = decode_ansi(bytes);
    }
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(u'\r', u'\n');
    if (text != expected)
        fail(utf8 ? "well-formed UTF-8 not read as UTF-8" : "ill-formed UTF-8 not read as ANSI",
            text, expected);
    return 0;
}
