#include "app/main_window.h"

#include <QTimer>

Main::Main()
    : QMainWindow(nullptr)
{
    timer = new QTimer(this);
    build();
    shortcuts();
    apply_style();
}

void Main::apply_style() { }

QFrame *Main::panel()
{
    return nullptr;
}

void Main::build() { }

QSlider *Main::slider_row(QVBoxLayout *, const QString &, int, int, int)
{
    return nullptr;
}

QPushButton *Main::color_button(const QString &, bool)
{
    return nullptr;
}
