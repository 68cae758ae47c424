#pragma once

#include "platform/ansi_codepage_utf16.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <string_view>

// Decodes bytes in the system's ANSI code page (the code page Windows uses for programs that are
// not Unicode); every byte sequence the code page does not define becomes U+FFFD.
inline QString decode_ansi(QByteArrayView bytes)
{
    return QString::fromStdU16String(
        decode_ansi_utf16(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))));
}
