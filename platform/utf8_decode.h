#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 as scripts are read, by the strict read and by the UTF-8 ANSI code page alike: every
// byte-order mark stays as U+FEFF, and each ill-formed sequence becomes one U+FFFD. A sequence
// ends at the first byte that cannot continue it, as the Unicode standard recommends and Windows'
// own converter does; that byte then starts the next one. The toolkit's decoder keeps neither
// rule, since it drops a leading mark and replaces byte by byte. Plain C++, because the
// Windows-only code that shares it is checked without the toolkit.

struct Utf8Decoded
{
    std::size_t length = 0; // UTF-16 units written
    bool well_formed = true; // no U+FFFD stands for bytes
};

// Writes to out, which has room for one UTF-16 unit per byte; no input needs more.
inline Utf8Decoded decode_utf8(std::string_view bytes, char16_t *out) noexcept
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    Utf8Decoded result;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out[result.length++] = lead;
            ++i;
            continue;
        }
        // The Unicode standard's table of well-formed sequences: their length, and the range
        // the second byte must lie in (narrower after E0, ED, F0 and F4).
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            len = 2;
            c = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            len = 3;
            c = lead & 0x0Fu;
            if (lead == 0xE0)
                lo = 0xA0; // overlong below U+0800
            else if (lead == 0xED)
                hi = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            len = 4;
            c = lead & 0x07u;
            if (lead == 0xF0)
                lo = 0x90; // overlong below U+10000
            else if (lead == 0xF4)
                hi = 0x8F; // above U+10FFFF
        }
        std::size_t k = 1;
        while (k < len && i + k < n && p[i + k] >= lo && p[i + k] <= hi) {
            c = (c << 6) | (p[i + k] & 0x3Fu);
            lo = 0x80;
            hi = 0xBF;
            ++k;
        }
        if (k < len || len == 0) {
            out[result.length++] = u'\uFFFD';
            result.well_formed = false;
            i += k;
            continue;
        }
        if (c >= 0x10000) {
            out[result.length++] = static_cast<char16_t>(0xD7C0 + (c >> 10));
            out[result.length++] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
        } else {
            out[result.length++] = static_cast<char16_t>(c);
        }
        i += len;
    }
    return result;
}
