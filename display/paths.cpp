/*
 * Stores the root folder and derives the assets folder from it.
 */
#include "display/paths.h"

#include <QDir>

QString ROOT;
QString ASSETS;

void set_asset_root(const QString &root)
{
    ROOT = root;
    ASSETS = QDir(root).filePath(QStringLiteral("assets"));
}
