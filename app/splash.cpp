#include "app/splash.h"

#include <QProgressBar>
#include <QTimer>

Splash::Splash()
    : QDialog(nullptr)
    , bar(new QProgressBar(this))
    , t(new QTimer(this))
{ }

void Splash::tick() { }
