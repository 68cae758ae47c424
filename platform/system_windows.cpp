#include "platform/system.h"

#include "platform/windows_shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

std::optional<QByteArray> read_regular_file(const QString &path, qint64 max_bytes)
{
    // Opening a file here never waits for a writer, so looking at the name first is enough.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > max_bytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the bound shows a file that grew beyond it while it was read.
    QByteArray bytes = file.read(max_bytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > max_bytes)
        return std::nullopt;
    return bytes;
}
