#pragma once

#include <QByteArrayView>
#include <QString>

// Decodes bytes in the system's ANSI code page (the code page Windows uses for programs that are
// not Unicode); every byte sequence the code page does not define becomes U+FFFD.
QString decode_ansi(QByteArrayView bytes);
