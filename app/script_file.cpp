#include "app/script_file.h"

#include "platform/ansi_codepage.h"

#include <QStringDecoder>

namespace {

// Well-formed UTF-8 after the Unicode standard's table of byte sequences. Qt's decoders are
// lenient at the end of the input (a cut sequence waits for more bytes), so the check is ours.
bool is_well_formed_utf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        qsizetype len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0; // overlong below U+0800
            else if (b == 0xED)
                hi = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90; // overlong below U+10000
            else if (b == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (n - i < len || p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (qsizetype k = 2; k < len; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += len;
    }
    return true;
}

QString with_lf_line_ends(QString text)
{
    if (text.contains(u'\r')) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    return text;
}

} // namespace

std::optional<QString> decode_script_utf8(const QByteArray &bytes)
{
    if (!is_well_formed_utf8(bytes))
        return std::nullopt;
    // The plain UTF-8 conversion swallows a leading byte-order mark; the script keeps it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return with_lf_line_ends(utf8.decode(bytes));
}

QString decode_script_ansi(const QByteArray &bytes)
{
    return with_lf_line_ends(decode_ansi(bytes));
}

QString decode_script(const QByteArray &bytes)
{
    if (std::optional<QString> text = decode_script_utf8(bytes))
        return *std::move(text);
    return decode_script_ansi(bytes);
}

QByteArray encode_script(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\n", "\r\n");
    return bytes;
}
