#pragma once

#include <QIcon>
#include <QString>

// What start-up asks of the operating system. One implementation per system, chosen by the build.

// Sets the process's explicit application user model ID, which groups its windows on the Windows
// taskbar, when the system offers that call. Does nothing elsewhere; never fails.
void set_app_user_model_id(const QString &id);

// The absolute folder that holds the running executable file, as the system reports it for the
// process, with links followed and in its long form. Empty when the system does not tell.
QString executable_folder();

// The executable's own icon: for every icon it holds, its large and its small system-size image.
// Needs the application object.
QIcon executable_icon();
