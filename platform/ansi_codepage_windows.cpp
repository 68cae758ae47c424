#include "platform/ansi_codepage.h"

#include <array>
#include <climits>

#include <windows.h>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr UINT kUtf8CodePage = 65001;

// Windows hands the bytes of a single-byte code page's unassigned slots through as C1 controls
// (0x81 of 1252 becomes U+0081). No ANSI code page uses C1 controls as characters, so such a
// byte counts as undefined.
std::array<wchar_t, 256> single_byte_table(UINT codepage)
{
    std::array<wchar_t, 256> table {};
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        wchar_t out[2] = {};
        const int n = MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
        const bool c1_passthrough = b >= 0x80 && out[0] >= 0x80 && out[0] <= 0x9F;
        table[b] = (n == 1 && !c1_passthrough) ? out[0] : kReplacement;
    }
    return table;
}

QString decode_single_byte(UINT codepage, QByteArrayView bytes)
{
    const std::array<wchar_t, 256> table = single_byte_table(codepage);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes)
        *out++ = QChar(static_cast<char16_t>(table[static_cast<unsigned char>(c)]));
    return text;
}

// Converts with errors reported; false when a byte sequence is not defined by the code page.
bool convert_strict(UINT codepage, QByteArrayView bytes, QString &text)
{
    if (bytes.isEmpty()) {
        text.clear();
        return true;
    }
    if (bytes.size() > INT_MAX / 2)
        return false;
    const int in_size = static_cast<int>(bytes.size());
    const int needed =
        MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, bytes.data(), in_size, nullptr, 0);
    if (needed <= 0)
        return false;
    text.resize(needed);
    const int written = MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, bytes.data(), in_size,
        reinterpret_cast<wchar_t *>(text.data()), needed);
    if (written != needed)
        return false;
    return true;
}

// Double-byte code pages: one character at a time, so that only the undefined ones are replaced.
QString decode_double_byte(UINT codepage, QByteArrayView bytes)
{
    QString text;
    if (convert_strict(codepage, bytes, text))
        return text;
    text.clear();
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<BYTE>(bytes[i]);
        const qsizetype len = IsDBCSLeadByteEx(codepage, lead) ? 2 : 1;
        QString ch;
        if (i + len <= bytes.size() && convert_strict(codepage, bytes.sliced(i, len), ch)) {
            text += ch;
            i += len;
        } else {
            text += QChar(static_cast<char16_t>(kReplacement));
            ++i;
        }
    }
    return text;
}

} // namespace

QString decode_ansi(QByteArrayView bytes)
{
    const UINT codepage = GetACP();
    if (codepage == kUtf8CodePage)
        return QString::fromUtf8(bytes);
    CPINFO info {};
    if (GetCPInfo(codepage, &info) && info.MaxCharSize == 1)
        return decode_single_byte(codepage, bytes);
    return decode_double_byte(codepage, bytes);
}
