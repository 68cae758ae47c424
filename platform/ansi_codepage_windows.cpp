#include "platform/ansi_codepage_utf16.h"

#include <array>
#include <climits>
#include <cstddef>

#include <windows.h>

namespace {

constexpr char16_t kReplacement = u'\uFFFD';
constexpr UINT kUtf8CodePage = 65001;

// Windows hands the bytes of a single-byte code page's unassigned slots through as C1 controls
// (0x81 of 1252 becomes U+0081). No ANSI code page uses C1 controls as characters, so such a
// byte counts as undefined.
std::array<char16_t, 256> single_byte_table(UINT codepage)
{
    std::array<char16_t, 256> table {};
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        wchar_t out[2] = {};
        const int n = MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
        const bool c1_passthrough = b >= 0x80 && out[0] >= 0x80 && out[0] <= 0x9F;
        table[b] = (n == 1 && !c1_passthrough) ? static_cast<char16_t>(out[0]) : kReplacement;
    }
    return table;
}

std::u16string decode_single_byte(UINT codepage, std::string_view bytes)
{
    const std::array<char16_t, 256> table = single_byte_table(codepage);
    std::u16string text(bytes.size(), u'\0');
    std::size_t i = 0;
    for (const char c : bytes)
        text[i++] = table[static_cast<unsigned char>(c)];
    return text;
}

// Converts with errors reported; false when a byte sequence is not defined by the code page.
bool convert_strict(UINT codepage, std::string_view bytes, std::u16string &text)
{
    if (bytes.empty()) {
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
    text.resize(static_cast<std::size_t>(needed));
    // wchar_t is a UTF-16 unit on Windows.
    const int written = MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, bytes.data(), in_size,
        reinterpret_cast<wchar_t *>(text.data()), needed);
    return written == needed;
}

// Double-byte code pages: one character at a time, so that only the undefined ones are replaced.
std::u16string decode_double_byte(UINT codepage, std::string_view bytes)
{
    std::u16string text;
    if (convert_strict(codepage, bytes, text))
        return text;
    text.clear();
    text.reserve(bytes.size());
    std::u16string ch;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<BYTE>(bytes[i]);
        const std::size_t len = IsDBCSLeadByteEx(codepage, lead) ? 2 : 1;
        if (i + len <= bytes.size() && convert_strict(codepage, bytes.substr(i, len), ch)) {
            text += ch;
            i += len;
        } else {
            text += kReplacement;
            ++i;
        }
    }
    return text;
}

std::u16string decode_code_page(UINT codepage, std::string_view bytes)
{
    if (codepage == kUtf8CodePage)
        return decode_utf8_code_page(bytes);
    CPINFO info {};
    if (GetCPInfo(codepage, &info) && info.MaxCharSize == 1)
        return decode_single_byte(codepage, bytes);
    return decode_double_byte(codepage, bytes);
}

} // namespace

std::u16string decode_ansi_utf16(std::string_view bytes)
{
    return decode_code_page(GetACP(), bytes);
}
