#include "display/owners.h"
#include "display/paths.h"
#include "display/prompt_view.h"
#include "display/reflection_view.h"
#include "display/teleprompter_stage.h"

#include "support/paint_counter.h"
#include "test_main.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

namespace {
// Expected wherever no picture covers the stage: beside the 3:2 box, and in the whole box when the
// file is absent.
const QColor kFill(QStringLiteral("#090c0f"));

// A top-level window that follows the prompt the way the main window does.
class FollowingWindow : public QWidget, public ScrubFollower
{
public:
    // Runs on through a test and is not reset, so change_notice() expects 1 after the first notice
    // and 2 after the second.
    int syncs = 0;
    void sync_scrub() override { ++syncs; }
};

// Puts the frame picture where the next stage will read it.
bool write_frame(const QImage &picture)
{
    return QDir().mkpath(ASSETS)
        && picture.save(QDir(ASSETS).filePath(QStringLiteral("teleprompter_frame.png")));
}

// One colour over the stage's picture box: a plain picture stretched into it, or no picture file
// and the fill.
bool write_backdrop(bool with_picture, QColor &backdrop)
{
    const QColor picture_color(QStringLiteral("#3a6ea5"));
    backdrop = with_picture ? picture_color : kFill;
    if (!with_picture)
        return true;
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(picture_color);
    return write_frame(picture);
}

QImage grab_stage(TeleprompterStage &stage)
{
    // RGB32 has no alpha channel, so pixels read back as fully opaque and can be compared with
    // plain colours.
    return stage.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

class TestTeleprompterStage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void geometry_data();
    void geometry();
    void paintBeforeFirstResize();
    void paint_data();
    void paint();
    void pictureIsTheFrameStretchedIntoItsBox_data();
    void pictureIsTheFrameStretchedIntoItsBox();
    void translucentPromptShowsTheStageBeneath_data();
    void translucentPromptShowsTheStageBeneath();
    void changeNotice_data();
    void changeNotice();

private:
    // Held as a member because the folder is deleted with the object and must last for the whole
    // test. The next init() replaces it.
    std::unique_ptr<QTemporaryDir> m_root;
};

// Qt Test calls this before each test function and again for each data row, so a picture saved by
// one row is gone in the next.
void TestTeleprompterStage::init()
{
    // No picture unless a test writes one: the stage must not depend on it.
    m_root = std::make_unique<QTemporaryDir>();
    set_asset_root(m_root->path());
}

void TestTeleprompterStage::geometry_data()
{
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QRect>("image");
    QTest::addColumn<QRect>("prompt");
    QTest::addColumn<int>("inset");
    QTest::addColumn<QRect>("reflection");
    QTest::addColumn<int>("rinset");

    // The box is the largest 3:2 one that fits, centred with halves rounded down. At 900 x 500 it
    // is 500 * 1.5 = 750 wide, leaving 150 / 2 = 75 at the left; at 700 x 500 it is 466 high,
    // leaving 34 / 2 = 17 above. Prompt and reflection are in stage coordinates, so they shift
    // with the box: 123 + 75 = 198.
    QTest::newRow("wider than 3:2 is boxed left and right")
        << QSize(900, 500) << QRect(75, 0, 750, 500) << QRect(198, 52, 502, 295) << 52
        << QRect(251, 379, 397, 23) << 37;
    QTest::newRow("minimum size is boxed above and below")
        << QSize(700, 500) << QRect(0, 17, 700, 466) << QRect(115, 65, 469, 274) << 49
        << QRect(164, 370, 371, 21) << 35;
    QTest::newRow("exactly 3:2 fills the stage")
        << QSize(750, 500) << QRect(0, 0, 750, 500) << QRect(123, 52, 502, 295) << 52
        << QRect(176, 379, 397, 23) << 37;
    // 901 - 750 = 151 leaves 75 columns at the left and 76 at the right, so the other rectangles
    // equal those of the 900 row.
    QTest::newRow("odd leftover pixel goes right")
        << QSize(901, 500) << QRect(75, 0, 750, 500) << QRect(198, 52, 502, 295) << 52
        << QRect(251, 379, 397, 23) << 37;
}

void TestTeleprompterStage::geometry()
{
    QFETCH(QSize, stage);
    QFETCH(QRect, image);
    QFETCH(QRect, prompt);
    QFETCH(int, inset);
    QFETCH(QRect, reflection);
    QFETCH(int, rinset);

    TeleprompterStage s;
    QVERIFY(!s.imgrect);
    // A later child on top, and the two views out of order, so the resize has to restack them.
    QWidget later(&s);
    s.reflection->stackUnder(s.prompt);
    // A hidden widget gets its resize event only when it is shown, so the layout can't be checked
    // before show().
    s.resize(stage);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));

    QVERIFY(s.imgrect);
    QCOMPARE(*s.imgrect, image);
    QCOMPARE(s.prompt->geometry(), prompt);
    QCOMPARE(s.reflection->geometry(), reflection);

    // Full width along the top, narrowed by the inset at each side along the bottom.
    const int pw = prompt.width();
    const int ph = prompt.height();
    const QRegion pmask = s.prompt->mask();
    // Masks use the view's own coordinates. For a prompt of 502 x 295 with inset 52, the bottom
    // row must hold columns 52 to 449 at its ends and lack 51 and 451; column 450, on the slanted
    // edge, is left open.
    for (const QPoint p :
        {QPoint(0, 0), QPoint(pw - 1, 0), QPoint(inset, ph - 1), QPoint(pw - inset - 1, ph - 1)})
        QVERIFY2(pmask.contains(p),
            qPrintable(QStringLiteral("prompt mask lacks %1,%2").arg(p.x()).arg(p.y())));
    for (const QPoint p : {QPoint(inset - 1, ph - 1), QPoint(pw - inset + 1, ph - 1), QPoint(pw, 0),
             QPoint(0, ph), QPoint(0, ph - 1)})
        QVERIFY2(!pmask.contains(p),
            qPrintable(QStringLiteral("prompt mask has %1,%2").arg(p.x()).arg(p.y())));

    // The opposite way round: narrowed along the top, full width along the bottom.
    const int rw = reflection.width();
    const int rh = reflection.height();
    const QRegion rmask = s.reflection->mask();
    // For a strip of 397 x 23 with inset 37, the top row holds 37 and 359 but not 36 and 360.
    // Along the bottom the check starts 2 columns in, as the slanted sides end in the corners.
    for (const QPoint p :
        {QPoint(rinset, 0), QPoint(rw - rinset - 1, 0), QPoint(2, rh - 1), QPoint(rw - 2, rh - 1)})
        QVERIFY2(rmask.contains(p),
            qPrintable(QStringLiteral("reflection mask lacks %1,%2").arg(p.x()).arg(p.y())));
    for (const QPoint p : {QPoint(rinset - 1, 0), QPoint(rw - rinset, 0), QPoint(0, rh),
             QPoint(rw, rh - 1), QPoint(0, 0)})
        QVERIFY2(!rmask.contains(p),
            qPrintable(QStringLiteral("reflection mask has %1,%2").arg(p.x()).arg(p.y())));

    // Qt keeps child widgets in stacking order, the last one on top, so the end of this list shows
    // what was raised.
    const QObjectList kids = s.children();
    QCOMPARE(kids.last(), s.reflection);
    QCOMPARE(kids.at(kids.size() - 2), s.prompt);
}

void TestTeleprompterStage::paintBeforeFirstResize()
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(write_frame(picture));

    TeleprompterStage s;
    QVERIFY(!s.frame.isNull());
    // Rendering would deliver the pending first resize; keep the stage as it was constructed.
    s.setAttribute(Qt::WA_PendingResizeEvent, false);
    QImage img(s.size(), QImage::Format_RGB32);
    img.fill(Qt::green);
    s.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    QVERIFY(!s.imgrect);

    QImage expected(s.size(), QImage::Format_RGB32);
    expected.fill(kFill);
    QCOMPARE(img, expected);
}

void TestTeleprompterStage::paint_data()
{
    QTest::addColumn<bool>("with_picture");
    QTest::newRow("without the picture file the fill shows") << false;
    QTest::newRow("a square picture is stretched into the 3:2 box") << true;
}

void TestTeleprompterStage::paint()
{
    QFETCH(bool, with_picture);
    QColor backdrop;
    QVERIFY(write_backdrop(with_picture, backdrop));
    const QColor promptBg(QStringLiteral("#204060"));

    TeleprompterStage s;
    QCOMPARE(s.frame.isNull(), !with_picture);
    s.resize(900, 500);
    s.prompt->bg = promptBg;
    s.prompt->offset = 150; // puts the first line into the reflection strip
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    const QImage img = grab_stage(s);

    // Letter-boxed left and right of the 3:2 box; the picture covers the whole box.
    QCOMPARE(img.pixelColor(74, 250), kFill);
    QCOMPARE(img.pixelColor(825, 250), kFill);
    QCOMPARE(img.pixelColor(75, 0), backdrop);
    QCOMPARE(img.pixelColor(824, 499), backdrop);

    // The prompt shows inside its trapezoid; its cut-off bottom corners show what lies beneath.
    const QRect prompt = s.prompt->geometry();
    QCOMPARE(img.pixelColor(prompt.center().x(), prompt.top() + 5), promptBg);
    QCOMPARE(img.pixelColor(prompt.left() + 1, prompt.bottom()), backdrop);
    QCOMPARE(img.pixelColor(prompt.right() - 1, prompt.bottom()), backdrop);

    // The reflection's text shows through its strip, and nowhere outside its trapezoid.
    const QRect strip = s.reflection->geometry();
    const QRegion stripMask = s.reflection->mask().translated(strip.topLeft());
    int changed = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
            if (img.pixelColor(x, y) == backdrop)
                continue;
            QVERIFY2(stripMask.contains(QPoint(x, y)),
                qPrintable(QStringLiteral("text outside the strip at %1,%2").arg(x).arg(y)));
            ++changed;
        }
    }
    QVERIFY(changed > 0);
}

void TestTeleprompterStage::pictureIsTheFrameStretchedIntoItsBox_data()
{
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("then");
    QTest::addColumn<bool>("translucent");

    QTest::newRow("wider than 3:2, after a narrower size")
        << QSize(700, 500) << QSize(900, 500) << false;
    QTest::newRow("taller than 3:2, after a wider size")
        << QSize(901, 500) << QSize(700, 640) << false;
    QTest::newRow("the same box moved by the odd leftover pixel")
        << QSize(899, 500) << QSize(901, 500) << false;
    QTest::newRow("a picture with transparency shows the fill through it")
        << QSize(750, 500) << QSize(1013, 577) << true;
}

void TestTeleprompterStage::pictureIsTheFrameStretchedIntoItsBox()
{
    QFETCH(QSize, first);
    QFETCH(QSize, then);
    QFETCH(bool, translucent);

    // Neither 3:2 nor a whole fraction of the box, with detail that smoothing has to blend.
    QImage picture(37, 53, translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y,
                QColor((x * 67) % 256, (y * 41) % 256, ((x + y) % 2) * 255,
                    translucent ? (x * 7 + y * 3) % 256 : 255));
    QVERIFY(write_frame(picture));

    TeleprompterStage s;
    QVERIFY(!s.frame.isNull());
    // Only the stage's own painting.
    s.prompt->hide();
    s.reflection->hide();
    s.resize(first);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));

    for (const QSize size : {first, then}) {
        s.resize(size);
        QVERIFY(s.imgrect);
        const QRect box = *s.imgrect;
        QPixmap drawn(s.size());
        {
            QPainter p(&drawn);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.fillRect(drawn.rect(), kFill);
            p.drawPixmap(box.x(), box.y(), box.width(), box.height(), s.frame);
        }
        const QImage expected = drawn.toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(grab_stage(s), expected);
        // Painted again at the same size, from what was made for it.
        QCOMPARE(grab_stage(s), expected);
    }
}

void TestTeleprompterStage::translucentPromptShowsTheStageBeneath_data()
{
    QTest::addColumn<bool>("with_picture");
    QTest::newRow("over the fill") << false;
    QTest::newRow("over the picture") << true;
}

void TestTeleprompterStage::translucentPromptShowsTheStageBeneath()
{
    QFETCH(bool, with_picture);
    QColor backdrop;
    QVERIFY(write_backdrop(with_picture, backdrop));
    const QColor tint(255, 0, 0, 60);

    TeleprompterStage s;
    s.resize(900, 500);
    s.prompt->bg = tint;
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));

    // What the window shows, not a fresh render: a fresh render paints the stage beneath every
    // time and could not see colour left over from the last repaint.
    const auto shown = [&s] {
        return s.screen()->grabWindow(s.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    QImage blend(1, 1, QImage::Format_RGB32);
    blend.fill(backdrop);
    {
        QPainter p(&blend);
        p.fillRect(blend.rect(), tint);
    }
    const QRect prompt = s.prompt->geometry();
    const QPoint sample(prompt.center().x(), prompt.top() + 5);

    s.prompt->repaint();
    const QImage once = shown();
    QCOMPARE(once.pixelColor(sample), blend.pixelColor(0, 0));
    for (int i = 1; i < 8; ++i)
        s.prompt->repaint();
    QCOMPARE(shown(), once);
}

void TestTeleprompterStage::changeNotice_data()
{
    QTest::addColumn<bool>("in_following_window");
    QTest::newRow("inside a window that follows the scrub position") << true;
    QTest::newRow("as a top-level window of its own") << false;
}

void TestTeleprompterStage::changeNotice()
{
    QFETCH(bool, in_following_window);
    FollowingWindow window;
    TeleprompterStage *s = nullptr;
    std::unique_ptr<TeleprompterStage> own;
    if (in_following_window) {
        s = new TeleprompterStage;
        s->setParent(&window);
        window.resize(900, 500);
        s->resize(900, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    } else {
        own = std::make_unique<TeleprompterStage>();
        s = own.get();
        s->resize(900, 500);
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        // A window without the follow operation is skipped quietly.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }
    const int expectedPerNotice = in_following_window ? 1 : 0;

    PaintCounter counter;
    s->reflection->installEventFilter(&counter);
    QCoreApplication::processEvents();

    counter.paints = 0;
    s->prompt->set_text(QStringLiteral("One two three"));
    QCOMPARE(window.syncs, expectedPerNotice);
    QTRY_VERIFY(counter.paints > 0);

    counter.paints = 0;
    s->prompt->scroll(40);
    QCOMPARE(window.syncs, 2 * expectedPerNotice);
    QTRY_VERIFY(counter.paints > 0);

    s->prompt->offset = 80;
    QCoreApplication::processEvents();
    QCOMPARE(window.syncs, 2 * expectedPerNotice);
}

TELEPROMPTER_TEST_MAIN(TestTeleprompterStage)
#include "tst_teleprompter_stage.moc"
