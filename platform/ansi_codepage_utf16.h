#pragma once

#include "platform/utf8_decode.h"

#include <string>
#include <string_view>

// The ANSI code page's reading in plain C++: the Windows-only code that makes it is checked
// without the toolkit. ansi_codepage.h gives it as a QString.

// Decodes bytes in the system's ANSI code page; every byte sequence the code page does not define
// becomes U+FFFD.
std::u16string decode_ansi_utf16(std::string_view bytes);

// The reading of the UTF-8 code page (65001), which Windows can be set to use as its ANSI code
// page: the scripts' own UTF-8 decoder, any fault replaced.
inline std::u16string decode_utf8_code_page(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    text.resize(decode_utf8(bytes, text.data()).length);
    return text;
}
