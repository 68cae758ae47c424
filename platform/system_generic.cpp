#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool is_regular_within(const struct stat &info, qint64 max_bytes)
{
    return S_ISREG(info.st_mode) && info.st_size <= max_bytes;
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

std::optional<QByteArray> read_regular_file(const QString &path, qint64 max_bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0 || !is_regular_within(info, max_bytes))
        return std::nullopt;
    // The name may have been given to a pipe or a device since it was looked at: the open does
    // not wait for a writer, and what it opened is checked again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto close_fd = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0 || !is_regular_within(info, max_bytes))
        return std::nullopt;

    // One byte of room past the bound shows a file that grew beyond it while it was read.
    QByteArray bytes(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > max_bytes)
                return std::nullopt;
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(2 * got, max_bytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}
