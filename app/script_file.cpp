#include "app/script_file.h"

QString decode_script(const QByteArray &)
{
    return {};
}

QByteArray encode_script(const QString &)
{
    return {};
}
