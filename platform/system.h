#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>

#include <optional>

// What the program asks of the operating system. One implementation per system, chosen by the
// build.

// Sets the process's explicit application user model ID, which groups its windows on the Windows
// taskbar, when the system offers that call. Does nothing elsewhere; never fails.
void set_app_user_model_id(const QString &id);

// The absolute folder that holds the running executable file, as the system reports it for the
// process, with links followed and in its long form. Empty when the system does not tell.
QString executable_folder();

// The executable's own icon: for every icon it holds, its large and its small system-size image.
// Needs the application object.
QIcon executable_icon();

// The whole content of a regular file (links followed) of at most max_bytes bytes. Empty when the
// path names anything else, such as a folder, a pipe or a device, when the file is larger, or when
// it cannot be read. Never waits for a pipe or a device, even one put in the file's place while it
// is opened.
std::optional<QByteArray> read_regular_file(const QString &path, qint64 max_bytes);
