#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How a script's text is read from and written to a file's bytes, and how those bytes are saved.

// The largest script file that is read, far beyond any speech (some 2.5 million words). Anything
// larger is no script, and reading it could take all memory.
inline constexpr qint64 kMaxScriptBytes = 16 * 1024 * 1024;

// Strict UTF-8 first; when that fails, the ANSI code page with undecodable bytes replaced.
// Every CR LF, lone CR and LF becomes one LF; a byte-order mark stays as U+FEFF.
QString decode_script(const QByteArray &bytes);

// The two readings decode_script chooses from, each with its line ends made LF. The UTF-8 one is
// empty when the bytes are not well-formed UTF-8 (overlong forms, surrogates, code points above
// U+10FFFF and sequences cut short all count as faults).
std::optional<QString> decode_script_utf8(const QByteArray &bytes);
QString decode_script_ansi(const QByteArray &bytes);

// UTF-8 without a byte-order mark, each LF written as CR LF.
QByteArray encode_script(const QString &text);

// Writes the whole file or, where a temporary copy can be made beside it, leaves the old one as it
// was. Gives the system's reason when it fails, nothing when it succeeds.
std::optional<QString> save_script_file(const QString &path, const QByteArray &bytes);
