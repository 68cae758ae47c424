#include "app/startup.h"

#include "app/main_window.h"

#include <QApplication>

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    Main window;
    window.show();
    return app.exec();
}
