#include "platform/ansi_codepage_utf16.h"

#include <algorithm>
#include <array>

// Systems without an ANSI code page read as Windows-1252, the one most Windows machines that write
// such scripts use. It is ISO 8859-1 except for 0x80 to 0x9F, where it puts typographic marks.
namespace {

constexpr char16_t kUndefined = u'\uFFFD';

constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC',
    kUndefined,
    u'\u201A',
    u'\u0192',
    u'\u201E',
    u'\u2026',
    u'\u2020',
    u'\u2021',
    u'\u02C6',
    u'\u2030',
    u'\u0160',
    u'\u2039',
    u'\u0152',
    kUndefined,
    u'\u017D',
    kUndefined,
    kUndefined,
    u'\u2018',
    u'\u2019',
    u'\u201C',
    u'\u201D',
    u'\u2022',
    u'\u2013',
    u'\u2014',
    u'\u02DC',
    u'\u2122',
    u'\u0161',
    u'\u203A',
    u'\u0153',
    kUndefined,
    u'\u017E',
    u'\u0178',
};

char16_t cp1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

} // namespace

std::u16string decode_ansi_utf16(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(),
        [](char c) { return cp1252(static_cast<unsigned char>(c)); });
    return text;
}
