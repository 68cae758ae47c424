#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

// Fonts need a GUI application; it lives as long as the process. Qt gets arguments of its own so
// that it cannot take any of the fuzzer's, and its warnings (about every font without OpenType
// tables, every damaged table) are swallowed: the findings are the fuzzer's to print.
inline void start_gui_application(const char *name)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray program(name);
    static char *argv[] = {program.data(), nullptr};
    static QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
