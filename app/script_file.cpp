#include "app/script_file.h"

#include "platform/ansi_codepage.h"
#include "platform/utf8_decode.h"

#include <cstddef>
#include <string_view>

namespace {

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
    QString text(bytes.size(), Qt::Uninitialized);
    const Utf8Decoded decoded =
        decode_utf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            reinterpret_cast<char16_t *>(text.data()));
    if (!decoded.well_formed)
        return std::nullopt;
    text.truncate(static_cast<qsizetype>(decoded.length));
    return with_lf_line_ends(std::move(text));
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
