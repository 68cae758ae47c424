#include "app/script_file.h"

#include "platform/ansi_codepage.h"
#include "platform/utf8_decode.h"

#include <QSaveFile>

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

// Unbuffered, because a buffered QSaveFile loses an error raised while it flushes at commit and
// then reports a cut file as saved; a short write is retried so that the failing call reports why.
std::optional<QString> save_script_file(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A folder the user may not write to (a shared one) takes no copy beside the file; a file
    // there that the user may write is then written in place, as a plain write would.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return file.errorString(); // an unfinished copy goes with `file`
        done += n;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
