#pragma once

#include <QByteArray>
#include <QString>

// How a script's text is read from and written to a file's bytes.

// Strict UTF-8 first; when that fails, the ANSI code page with undecodable bytes replaced.
// Every CR LF, lone CR and LF becomes one LF; a byte-order mark stays as U+FEFF.
QString decode_script(const QByteArray &bytes);

// UTF-8 without a byte-order mark, each LF written as CR LF.
QByteArray encode_script(const QString &text);
