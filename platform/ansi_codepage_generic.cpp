#include "platform/ansi_codepage.h"

QString decode_ansi(QByteArrayView)
{
    return {};
}
