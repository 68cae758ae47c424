/*
 * Checks the platform helpers for the icon, the executable's folder and the application ID. The
 * folder test needs a fresh process for each case, so the program plays two parts: main() either
 * answers a child's request by printing the folder, or runs the tests. The parent starts the child
 * through a direct path, a copy or a link, and compares the printed line with the folder it worked
 * out itself.
 */
#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Run with this argument, the program prints executable_folder() and ends: the test starts
// copies of itself and links to itself that way.
const char print_folder_argument[] = "--print-executable-folder";

// Resolves symbolic links. The result is empty for a path that does not exist, so create the file
// or folder before calling this.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void iconHoldsTheLargeAndSmallSizes();
    void executableFolderIsTheRealFolderOfTheRunningFile_data();
    void executableFolderIsTheRealFolderOfTheRunningFile();
    void appUserModelIdIsHarmlessHere();
};

void TestPlatform::iconHoldsTheLargeAndSmallSizes()
{
    const QIcon icon = executable_icon();
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY2(sizes.contains(QSize(32, 32)), qPrintable(QDebug::toString(sizes)));
    QVERIFY2(sizes.contains(QSize(16, 16)), qPrintable(QDebug::toString(sizes)));

    // Each size is drawn from its own image, not scaled from a larger one.
    for (int extent : {32, 16}) {
        const QImage own(QStringLiteral(TELEPROMPTER_ICON_DIR "/icon_%1.png").arg(extent));
        QVERIFY(!own.isNull());
        // The ratio 1.0 asks for exactly extent x extent pixels, whatever the screen's scaling.
        const QImage shown = icon.pixmap(QSize(extent, extent), 1.0).toImage();
        // QImage equality also looks at the format, so both sides are brought to the same one
        // before their pixels are compared.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
            own.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestPlatform::executableFolderIsTheRealFolderOfTheRunningFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("started by its own path") << QStringLiteral("direct");
    QTest::newRow("a copy in another folder finds that folder") << QStringLiteral("copy");
    QTest::newRow("through a symbolic link to the file") << QStringLiteral("file link");
    QTest::newRow("from a folder reached through a link") << QStringLiteral("folder link");
}

void TestPlatform::executableFolderIsTheRealFolderOfTheRunningFile()
{
    QFETCH(QString, how);
    const QString self = QCoreApplication::applicationFilePath();
    const QString self_folder = QFileInfo(self).canonicalPath();
    const QString name = QFileInfo(self).fileName();
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir dir(tmp.path());

    // These defaults are the "direct" case. Both link cases change only the program path: the
    // expected folder stays the link's target. Only the copy has a new folder of its own.
    QString program = self;
    QString expected = self_folder;
    if (how == QLatin1String("copy")) {
        QVERIFY(dir.mkpath(QStringLiteral("copy")));
        program = dir.filePath(QStringLiteral("copy/") + name);
        QVERIFY(QFile::copy(self, program));
        // The temporary folder's own path may run through a link, so the expected path is resolved
        // too.
        expected = canonical(dir.filePath(QStringLiteral("copy")));
    } else if (how == QLatin1String("file link")) {
        QVERIFY(dir.mkpath(QStringLiteral("links")));
        // The link sits in a folder of its own, so an answer that stopped at the link would name
        // "links" and fail the comparison.
        program = dir.filePath(QStringLiteral("links/") + name);
        if (!QFile::link(self, program))
            QSKIP("this file system makes no symbolic links");
    } else if (how == QLatin1String("folder link")) {
        const QString folder = dir.filePath(QStringLiteral("folder"));
        if (!QFile::link(self_folder, folder))
            QSKIP("this file system makes no symbolic links");
        program = folder + u'/' + name;
    }

    QProcess child;
    // Started from elsewhere, with a misleading first argument: neither may count.
    child.setWorkingDirectory(tmp.path());
    child.setProgram(program);
    child.setArguments({QString::fromLatin1(print_folder_argument)});
    child.start();
    // Also false when the child could not be started, so a bad program path fails here.
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Undoes the child's output step: qPrintable() encoded the path in the local 8-bit encoding
    // and puts() added a newline, which trimmed() removes.
    const QString printed = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    QCOMPARE(printed, expected);
    // An empty path is not absolute, so two empty strings that compare equal above still fail
    // here.
    QVERIFY(QFileInfo(printed).isAbsolute());
}

void TestPlatform::appUserModelIdIsHarmlessHere()
{
    // On this system the call has nothing to set: it changes nothing the process can see and
    // reports nothing, whatever it is given.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
    const QString name = QCoreApplication::applicationName();
    for (const QString &id :
        {QStringLiteral("Tavrin Labs.Tavrin Teleprompter"), QString(), QString(5000, u'x')})
        set_app_user_model_id(id);
    QCOMPARE(QProcessEnvironment::systemEnvironment().toStringList(), environment);
    QCOMPARE(QCoreApplication::applicationName(), name);
}

int main(int argc, char *argv[])
{
    // Answered before any application object exists, so the child needs no platform plugin and
    // executable_folder() has to work without one. Any other arguments go on to QTest.
    if (argc == 2 && qstrcmp(argv[1], print_folder_argument) == 0) {
        std::puts(qPrintable(executable_folder()));
        return 0;
    }
    // Must come before the QGuiApplication, which loads the platform plugin as it is constructed.
    // A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestPlatform tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_platform.moc"
