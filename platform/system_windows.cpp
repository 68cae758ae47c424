/*
 * Gives the Qt-free windows_shell functions Qt types: strings are converted between QString and
 * wide characters, and native icon handles become pixmaps of one QIcon.
 */
#include "platform/system.h"

#include "platform/windows_shell.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <windows.h>

void set_app_user_model_id(const QString &id)
{
    windows_shell::set_app_user_model_id(reinterpret_cast<const wchar_t *>(id.utf16()));
}

QString executable_folder()
{
    return QDir::fromNativeSeparators(QString::fromStdWString(windows_shell::executable_folder()));
}

QIcon executable_icon()
{
    QIcon icon;
    for (windows_shell::IconHandle handle : windows_shell::executable_icons()) {
        const QImage image = QImage::fromHICON(static_cast<HICON>(handle));
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
        // fromHICON copies the pixels, so the handle can go here; a failed conversion reaches this
        // too.
        windows_shell::destroy_icon(handle);
    }
    return icon;
}
