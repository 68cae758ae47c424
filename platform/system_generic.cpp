#include "platform/system.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include <algorithm>

namespace {

// The executable's icon images travel in its Qt resources here, since the system keeps no icon
// inside an executable file.
const QString embedded_icons = QStringLiteral(":/icons");

// The sizes a Windows desktop at normal density gives a large and a small icon.
constexpr int large_icon_size = 32;
constexpr int small_icon_size = 16;

// The image drawn for one size, as the system would: an image of that very size when there is
// one, else the smallest larger one (or failing that the largest) scaled to it.
QImage image_for(const QList<QImage> &images, int extent)
{
    const QImage *best = nullptr;
    for (const QImage &image : images) {
        const int side = std::max(image.width(), image.height());
        const int best_side = best ? std::max(best->width(), best->height()) : 0;
        const bool larger = side >= extent;
        const bool best_larger = best_side >= extent;
        if (!best || (larger && (!best_larger || side < best_side))
            || (!larger && !best_larger && side > best_side))
            best = &image;
    }
    if (!best)
        return {};
    if (best->width() == extent && best->height() == extent)
        return *best;
    return best->scaled(extent, extent, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void set_app_user_model_id(const QString &) { }

QString executable_folder()
{
    // The kernel's link to the running file, whatever path or link the process was started by.
    const QString file = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QIcon executable_icon()
{
    QList<QImage> images;
    const QDir folder(embedded_icons);
    for (const QString &name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QImage image(folder.filePath(name));
        if (!image.isNull())
            images.append(image);
    }
    QIcon icon;
    if (images.isEmpty())
        return icon;
    for (int extent : {large_icon_size, small_icon_size})
        icon.addPixmap(QPixmap::fromImage(image_for(images, extent)));
    return icon;
}
