#include "app/startup.h"

#include "app/main_window.h"
#include "app/splash.h"
#include "display/paths.h"
#include "platform/system.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

const QString app_user_model_id = QStringLiteral("Tavrin Labs.Tavrin Teleprompter");
const QString application_name = QStringLiteral("Tavrin Labs Teleprompter");

// A failure is one line on standard error (when there is one) and exit status 1.
void report_failure(const char *when, const QString &what)
{
    const QByteArray line =
        QByteArray("teleprompter: ") + when + ": " + what.simplified().toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

// The toolkit reports a missing display or platform plug-in by a fatal message, which would
// abort the process. Until the event loop runs, a fatal message ends the process with the
// failure's one line instead, and the toolkit's other messages are held back while the
// application object is being made, so that a failure to make it prints that one line alone.
class StartupMessages
{
public:
    StartupMessages() { previous = qInstallMessageHandler(&StartupMessages::handle); }
    ~StartupMessages() { release(); }

    void hold(bool on)
    {
        {
            const std::lock_guard lock(mutex);
            holding = on;
        }
        if (!on)
            replay();
    }

    // Gives the messages back to the handler that was there before start-up.
    void release()
    {
        if (!installed)
            return;
        installed = false;
        qInstallMessageHandler(previous);
        hold(false);
    }

private:
    struct Held
    {
        QtMsgType type;
        QByteArray category;
        QString message;
    };

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtFatalMsg) {
            // What the toolkit said just before, held back so far, usually names the cause.
            QStringList said;
            {
                const std::lock_guard lock(mutex);
                for (const Held &m : std::as_const(held))
                    said.append(m.message);
            }
            said.append(message);
            report_failure("cannot start", said.join(QStringLiteral("; ")));
            std::_Exit(1);
        }
        {
            // The toolkit may report from its own threads too.
            const std::lock_guard lock(mutex);
            if (holding) {
                held.append({type, context.category, message});
                return;
            }
        }
        pass_on(type, context, message);
    }

    static void pass_on(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (previous)
            previous(type, context, message);
        else
            std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
    }

    static void replay()
    {
        QList<Held> messages;
        {
            const std::lock_guard lock(mutex);
            messages = std::exchange(held, {});
        }
        for (const Held &m : messages) {
            const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
            pass_on(m.type, context, m.message);
        }
    }

    static inline QtMessageHandler previous = nullptr;
    static inline std::mutex mutex;
    static inline bool holding = false;
    static inline QList<Held> held;
    bool installed = true;
};

// Set once the event loop runs, so that an error escaping it is not called a start-up failure.
bool running = false;

int start(int argc, char **argv, StartupMessages &messages)
{
    set_app_user_model_id(app_user_model_id);

    const QString root = executable_folder();
    if (root.isEmpty())
        throw std::runtime_error("the folder of the running executable is unknown");
    set_asset_root(root);

    messages.hold(true);
    QApplication app(argc, argv);
    messages.hold(false);
    QApplication::setWindowIcon(executable_icon());
    QCoreApplication::setApplicationName(application_name);

    // However the splash ends, start-up goes on; it stays, hidden, until the process ends.
    Splash splash;
    splash.exec();

    Main window;
    window.show();

    messages.release();
    running = true;
    return QApplication::exec();
}

} // namespace

int run(int argc, char **argv)
{
    StartupMessages messages;
    try {
        return start(argc, argv, messages);
    } catch (const std::exception &e) {
        report_failure(running ? "stopped" : "cannot start", QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report_failure(running ? "stopped" : "cannot start", QStringLiteral("unknown error"));
    }
    return 1;
}
