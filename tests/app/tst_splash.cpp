/*
 * Checks a splash dialog whose timer advances a counter and a progress bar, and which accepts
 * itself shortly after the count ends. Each tick adds 3, so 34 ticks reach 102 while the bar is
 * held at 99. Some tests stop the timer and step or inspect the dialog by hand, others let it run
 * in a real event loop. The asset folder is set by init() before a Splash is built, and a picture
 * must be written there before construction to be shown.
 */
#include "app/palette.h"
#include "app/splash.h"
#include "display/paths.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "test_main.h"

namespace {

// Tells the picture from the caption by its empty text, so it works with or without a pixmap.
// Returns null if every label has text.
QLabel *picture_label(const Splash &s)
{
    for (QLabel *label : s.findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            return label;
    }
    return nullptr;
}

QLabel *caption_label(const Splash &s)
{
    for (QLabel *label : s.findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            return label;
    }
    return nullptr;
}

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void looksAsBuilt();
    void barNeverShowsTextAndStopsAt99();
    void acceptsItself100msAfterTheLastTick();
    void escapeEndsTheRunAtOnceAndTheTimerStillStops();
    void pictureCoversTheRequestedSize_data();
    void pictureCoversTheRequestedSize();

private:
    // One folder for the whole run, so a picture left in it would reach the next test; cleanup()
    // removes it.
    QTemporaryDir assets_root;
};

void TestSplash::init()
{
    // By default no pictures: each test that wants one writes it.
    QVERIFY(assets_root.isValid());
    // Also succeeds when the folder exists, as it does from the second test on.
    QDir(assets_root.path()).mkpath(QStringLiteral("assets"));
    set_asset_root(assets_root.path());
}

void TestSplash::cleanup()
{
    QFile::remove(QDir(ASSETS).filePath(QStringLiteral("splash.png")));
    // A splash that outlived its test would show up here.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestSplash::looksAsBuilt()
{
    // A sheet with a typo only makes Qt warn; a missing picture must not warn either. (The
    // offscreen platform's own note on showing a window is no fault of the splash.)
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!This plugin does not support propagateSizeHints).*")));
    // Built after failOnWarning(), so that warnings raised in the constructor count too.
    Splash s;
    QCOMPARE(s.windowFlags(), Qt::FramelessWindowHint | Qt::Dialog);
    QVERIFY(!s.parent());
    QCOMPARE(s.QWidget::size(), QSize(960, 570));
    QCOMPARE(s.styleSheet(), QStringLiteral("background:#080a0c;color:white"));
    QCOMPARE(s.layout()->contentsMargins(), QMargins(0, 0, 0, 18));

    QLabel *caption = caption_label(s);
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("LOADING..."));
    QCOMPARE(caption->styleSheet(), QStringLiteral("letter-spacing:4px;font-size:11px"));
    QVERIFY(picture_label(s));
    QVERIFY(picture_label(s)->pixmap().isNull());

    QCOMPARE(s.bar->minimum(), 0);
    QCOMPARE(s.bar->maximum(), 100);
    QCOMPARE(s.bar->minimumSize(), QSize(520, 12));
    QCOMPARE(s.bar->maximumSize(), QSize(520, 12));
    QCOMPARE(s.bar->styleSheet(),
        QStringLiteral("QProgressBar{background:#11161a;border:1px solid #555;border-radius:6px}"
                       "QProgressBar::chunk{background:#ef2b33;border-radius:5px}"));

    QCOMPARE(s.t->interval(), 14);
    QVERIFY(!s.t->isSingleShot());
    // The timer runs from construction on, before the dialog is shown.
    QVERIFY(s.t->isActive());
    QCOMPARE(s.n, 0);

    // The chunk is drawn in the accent colour, the dialog in its dark background.
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    // Stopped first, or a tick could overwrite the value set next. At 99 of 100 the chunk reaches
    // well past the middle pixel sampled below.
    s.t->stop();
    s.bar->setValue(99);
    const QImage bar = s.bar->grab().toImage();
    QCOMPARE(bar.pixelColor(bar.width() / 2, bar.height() / 2), QColor(ACCENT));
    const QImage whole = s.grab().toImage();
    QCOMPARE(whole.pixelColor(whole.width() / 2, whole.height() / 4), QColor("#080a0c"));
}

void TestSplash::barNeverShowsTextAndStopsAt99()
{
    Splash s;
    s.t->stop(); // the test steps the animation itself
    QVERIFY(!s.bar->isTextVisible());

    QList<int> shown;
    for (int tick = 1; tick <= 34; ++tick) {
        // Restarted before each step so that isActive() afterwards tells whether this very tick
        // stopped it. No event loop runs here, so the timer cannot add ticks of its own.
        s.t->start();
        s.tick();
        shown.append(s.bar->value());
        QCOMPARE(s.t->isActive(), tick < 34);
    }
    QCOMPARE(s.n, 102);
    // Index 0 holds 3 and index 32 holds 99; the 34th step would give 102 and is held at 99.
    for (int i = 0; i < 33; ++i)
        QCOMPARE(shown.at(i), 3 * (i + 1));
    QCOMPARE(shown.last(), 99);
}

void TestSplash::acceptsItself100msAfterTheLastTick()
{
    Splash s;
    QElapsedTimer clock;
    qint64 last_tick_ms = -1;
    qint64 finished_ms = -1;
    int ticks = 0;
    // Connected after tick(), so it runs after each step.
    connect(s.t, &QTimer::timeout, &s, [&] {
        ++ticks;
        // Taken once, at the first tick with n at 100 or more: the 33rd leaves 99, the 34th gives
        // 102.
        if (s.n >= 100 && last_tick_ms < 0)
            last_tick_ms = clock.elapsed();
    });
    connect(&s, &QDialog::finished, &s, [&] { finished_ms = clock.elapsed(); });
    QSignalSpy values(s.bar, &QProgressBar::valueChanged);

    // The timer can fire only once exec() runs the event loop, so no tick comes before the clock
    // starts.
    clock.start();
    QCOMPARE(s.exec(), int(QDialog::Accepted));

    QCOMPARE(ticks, 34);
    // One fewer than the ticks, because the last one leaves the bar at 99 and no change is
    // signalled.
    QCOMPARE(values.count(), 33);
    QCOMPARE(values.last().first().toInt(), 99);
    QVERIFY(s.isHidden());
    QVERIFY(!s.t->isActive());
    QVERIFY(last_tick_ms >= 0);
    const qint64 delay = finished_ms - last_tick_ms;
    QVERIFY2(delay >= 99 && delay < 600, qPrintable(QString::number(delay)));
}

void TestSplash::escapeEndsTheRunAtOnceAndTheTimerStillStops()
{
    Splash s;
    int n_when_closed = -1;
    // Queued before exec() blocks, so it runs as soon as the dialog's event loop does.
    QTimer::singleShot(0, &s, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // A failure here leaves only the lambda; exec() would then run on to Accepted and fail the
        // comparison below.
        QVERIFY(modal == &s);
        QTest::keyClick(modal, Qt::Key_Escape);
        n_when_closed = s.n;
    });
    QCOMPARE(s.exec(), int(QDialog::Rejected));
    QVERIFY(s.isHidden());
    QVERIFY(n_when_closed < 100);
    QVERIFY(s.n < 100);

    // Hidden, the splash still runs its count to the end and stops its timer by itself, then
    // accepts without showing itself again.
    QSignalSpy accepted(&s, &QDialog::accepted);
    QTRY_VERIFY_WITH_TIMEOUT(!s.t->isActive(), 3000);
    QCOMPARE(s.n, 102);
    // Acceptance follows the timer's stop by a delay, so it needs a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 1000);
    QVERIFY(s.isHidden());
    // The stored result changes to Accepted although exec() has already returned Rejected.
    QCOMPARE(s.result(), int(QDialog::Accepted));
}

// The larger of the two scale factors towards 960x500 applies to both sides. For 300x300 these are
// 3.2 and 1.67, giving 960x960; for 2000x250 they are 0.48 and 2, giving 4000x500.
void TestSplash::pictureCoversTheRequestedSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");

    QTest::newRow("the requested proportions fill it exactly")
        << QSize(1920, 1000) << QSize(960, 500);
    QTest::newRow("a square covers it by its width") << QSize(300, 300) << QSize(960, 960);
    QTest::newRow("a wide strip covers it by its height") << QSize(2000, 250) << QSize(4000, 500);
}

void TestSplash::pictureCoversTheRequestedSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(QColor("#3366cc"));
    // Saved before the Splash is built, since the pixmap is expected right after construction.
    QVERIFY(image.save(QDir(ASSETS).filePath(QStringLiteral("splash.png"))));

    Splash s;
    s.t->stop();
    QLabel *label = picture_label(s);
    QVERIFY(label);
    QCOMPARE(label->pixmap().size(), shown);
    QCOMPARE(label->alignment(), Qt::AlignCenter);

    // The layout grows the dialog so that the picture is shown whole.
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    // 960x570 is the size without a picture and acts as the lower bound; the square picture forces
    // a height of at least 960.
    QVERIFY(s.width() >= qMax(960, shown.width()));
    QVERIFY(s.height() >= qMax(570, shown.height()));
    const QImage grabbed = s.grab().toImage();
    // Sampled at the label's own centre, as the bar and caption share the dialog's height with it.
    QCOMPARE(grabbed.pixelColor(s.width() / 2, label->geometry().center().y()), QColor("#3366cc"));
}

TELEPROMPTER_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
