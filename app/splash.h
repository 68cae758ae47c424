#pragma once

#include <QDialog>

class QProgressBar;
class QTimer;

// The frameless start-up dialog with its picture and a running bar in the accent colour.
class Splash : public QDialog
{
    Q_OBJECT

public:
    Splash();

    QProgressBar *bar;
    int n = 0; // the animation count, raised by 3 each tick
    QTimer *t;

    void tick();
};
