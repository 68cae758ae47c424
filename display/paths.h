#pragma once

#include <QString>

// The folder of the running executable and its "assets" folder beside it. Start-up sets both
// once, before any window exists; tests point them at a folder of their own.
extern QString ROOT; // absolute, links resolved
extern QString ASSETS; // ROOT + "/assets"

// Sets ROOT to the given folder and ASSETS to its "assets" subfolder.
void set_asset_root(const QString &root);
