#include "display/full_prompt.h"
#include "display/owners.h"
#include "display/prompt_view.h"

#include "support/prompt_state.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {
const QString kClosedCaption = QStringLiteral("\u26F6  Fullscreen");

// Counts what the window hands over; closes it the way the main window does when asked to.
class FakeOwner : public FullscreenOwner
{
public:
    int exits = 0;
    int toggles = 0;
    bool close_on_exit = false;

    void exit_fullscreen() override
    {
        ++exits;
        if (close_on_exit) {
            if (FullPrompt *w = full) {
                full = nullptr;
                w->close();
            }
        }
    }
    void toggle_play() override { ++toggles; }
};

// Records the mouse events that reach the window's own handlers, after its filter.
class RecordingFullPrompt : public FullPrompt
{
public:
    using FullPrompt::FullPrompt;
    QList<QEvent::Type> seen;

protected:
    void mouseMoveEvent(QMouseEvent *e) override
    {
        seen << e->type();
        FullPrompt::mouseMoveEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        seen << e->type();
        FullPrompt::mousePressEvent(e);
    }
};

// A source whose every copied field differs from a fresh view's.
void fill_source(PromptView &src)
{
    src.resize(640, 360);
    src.set_text(QStringLiteral("First line of the script\nand a second one"));
    src.font_size = 61;
    src.line_spacing = 33;
    src.fg = QColor(QStringLiteral("#ffd43b"));
    src.bg = QColor(QStringLiteral("#252d33"));
    src.offset = 57.25;
    src.guides = false;
    src.countdown_value = 2;
}

QImage picture(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Puts the button in the resting state: hidden, with no count running.
void rest(FullPrompt &w)
{
    w.hide_exit_timer->stop();
    w.exit_btn->hide();
}

bool shows_control(FullPrompt &w)
{
    return w.exit_btn->isVisible() && w.hide_exit_timer->isActive()
        && w.hide_exit_timer->remainingTime() > 2300;
}
} // namespace

class TestFullPrompt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction();
    void first_copy_before_showing();
    void copy_takes_values();
    void copy_keeps_full_view_silent();
    void copies_repaint_alike();
    void exit_button_hides_after_rest();
    void activity_shows_exit_button_data();
    void activity_shows_exit_button();
    void tracked_mouse_shows_exit_button();
    void filter_passes_events_on();
    void resize_keeps_button_in_corner_data();
    void resize_keeps_button_in_corner();
    void keys_go_to_owner_data();
    void keys_go_to_owner();
    void exit_button_goes_to_owner();
    void close_bookkeeping_data();
    void close_bookkeeping();
    void destroyed_after_own_close();

private:
    std::unique_ptr<PromptView> m_src;
    std::unique_ptr<FakeOwner> m_owner;
    PromptView &src() { return *m_src; }
    FakeOwner &owner() { return *m_owner; }
};

void TestFullPrompt::init()
{
    m_src = std::make_unique<PromptView>();
    m_owner = std::make_unique<FakeOwner>();
}

void TestFullPrompt::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QList<FullPrompt *> left;
    for (QWidget *w : windows) {
        if (auto *full = qobject_cast<FullPrompt *>(w))
            left << full;
    }
    // Deleted here so that one failure does not spread to the next test.
    qDeleteAll(left);
    QVERIFY2(left.isEmpty(), "a full-screen window outlived its test");
}

void TestFullPrompt::construction()
{
    // A typo in the button's sheet only shows as a warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    auto w = std::make_unique<FullPrompt>(&src(), &owner());

    QVERIFY(w->parent() == nullptr);
    QVERIFY(w->isWindow());
    QCOMPARE(w->owner, &owner());
    QCOMPARE(w->centralWidget(), w->v);
    QCOMPARE(w->exit_btn->parentWidget(), w->v);
    QCOMPARE(w->hide_exit_timer->parent(), w.get());
    QVERIFY(w->windowTitle().isEmpty());
    QVERIFY(w->styleSheet().isEmpty());
    QVERIFY(!w->isVisible());
    QVERIFY(w->hasMouseTracking());
    QVERIFY(w->v->hasMouseTracking());

    QPushButton *b = w->exit_btn;
    QCOMPARE(b->text(), QStringLiteral("\u00D7"));
    QCOMPARE(b->toolTip(), QStringLiteral("Exit Fullscreen"));
    QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(b->minimumSize(), QSize(46, 46));
    QCOMPARE(b->maximumSize(), QSize(46, 46));
    QCOMPARE(b->pos(), QPoint(18, 18));
    QCOMPARE(b->styleSheet(),
        QStringLiteral(
            "QPushButton{background:rgba(12,15,18,205);color:white;border:1px solid "
            "rgba(255,255,255,85);border-radius:23px;font-size:27px;font-weight:400;padding:0} "
            "QPushButton:hover{background:rgba(239,43,51,235);border-color:#ff646a} "
            "QPushButton:pressed{background:rgba(195,28,35,245)}"));
    QVERIFY(!b->isHidden());

    // The hiding count already runs: it starts while the window is built.
    QVERIFY(w->hide_exit_timer->isSingleShot());
    QCOMPARE(w->hide_exit_timer->interval(), 2500);
    QVERIFY(w->hide_exit_timer->isActive());

    // Polishing applies the sheet, which is when a bad rule would warn.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestFullPrompt::first_copy_before_showing()
{
    fill_source(src());
    FullPrompt w(&src(), &owner());
    compare_state(*w.v, src());
    QVERIFY(!w.v->on_change);

    // The full view lays the copy out for its own size, exactly as a view of that size with
    // the same state would, and it does so before the window has ever been shown.
    w.resize(900, 500);
    w.exit_btn->hide(); // the view's own picture, without its child button
    const QImage shown = picture(w.v);
    QCOMPARE(shown.size(), QSize(900, 500));
    PromptView expected;
    expected.resize(shown.size());
    expected.text = src().text;
    expected.font_size = src().font_size;
    expected.line_spacing = src().line_spacing;
    expected.fg = src().fg;
    expected.bg = src().bg;
    expected.offset = src().offset;
    expected.guides = src().guides;
    expected.countdown_value = src().countdown_value;
    QCOMPARE(shown, picture(&expected));
}

void TestFullPrompt::copy_takes_values()
{
    FullPrompt w(&src(), &owner());
    fill_source(src());
    // Beyond the source's own end, and the text set last: neither clamps nor rewinds.
    src().offset = src().max_offset() + 5000.0;
    w.sync_from(&src());
    compare_state(*w.v, src());

    src().set_text(QStringLiteral("changed afterwards"));
    src().fg = QColor(Qt::red);
    src().countdown_value.reset();
    QVERIFY(w.v->text != src().text);
    QCOMPARE(w.v->fg, QColor(QStringLiteral("#ffd43b")));
    QCOMPARE(w.v->countdown_value, std::optional<int>(2));

    // An absent digit is copied too.
    w.sync_from(&src());
    QVERIFY(!w.v->countdown_value);
}

void TestFullPrompt::copy_keeps_full_view_silent()
{
    int source_notices = 0;
    src().on_change = [&source_notices] { ++source_notices; };
    FullPrompt w(&src(), &owner());
    for (int i = 0; i < 50; ++i) {
        src().offset = i * 13.5;
        w.sync_from(&src());
    }
    QVERIFY(!w.v->on_change);
    QCOMPARE(source_notices, 0);
    src().on_change = nullptr;
}

void TestFullPrompt::copies_repaint_alike()
{
    fill_source(src());
    FullPrompt w(&src(), &owner());
    w.resize(800, 450);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.exit_btn->hide(); // the view alone
    w.sync_from(&src());
    const QImage first = picture(w.v);
    w.sync_from(&src());
    QCOMPARE(picture(w.v), first);

    // A change in the source reaches the picture only with the next copy.
    src().bg = QColor(Qt::darkGreen);
    QCOMPARE(picture(w.v), first);
    w.sync_from(&src());
    QCOMPARE(picture(w.v).pixelColor(1, 1), QColor(Qt::darkGreen));
}

void TestFullPrompt::exit_button_hides_after_rest()
{
    QElapsedTimer clock;
    clock.start();
    FullPrompt w(&src(), &owner());
    w.showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.exit_btn->isVisible());
    QCOMPARE(w.exit_btn->pos(), QPoint(18, 18));
    QCOMPARE(w.hide_exit_timer->interval(), 2500);

    QTest::qWait(2300 - int(clock.elapsed()));
    // A coarse timer may fire up to 5 % early; a late wake-up proves nothing either way.
    if (clock.elapsed() < 2375)
        QVERIFY(w.exit_btn->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!w.exit_btn->isVisible(), 1500);
    QVERIFY(clock.elapsed() >= 2375);
    // Generous: a loaded test machine may deliver the timeout late.
    QVERIFY(clock.elapsed() < 3800);
    QVERIFY(!w.hide_exit_timer->isActive());
}

void TestFullPrompt::activity_shows_exit_button_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<bool>("on_window"); // else on the view
    QTest::addColumn<bool>("shows");

    QTest::newRow("move over the view") << QEvent::MouseMove << false << true;
    QTest::newRow("move over the window") << QEvent::MouseMove << true << true;
    QTest::newRow("press over the view") << QEvent::MouseButtonPress << false << true;
    QTest::newRow("press over the window") << QEvent::MouseButtonPress << true << true;
    QTest::newRow("release leaves it") << QEvent::MouseButtonRelease << false << false;
    QTest::newRow("double click leaves it") << QEvent::MouseButtonDblClick << false << false;
    QTest::newRow("wheel leaves it") << QEvent::Wheel << false << false;
    QTest::newRow("key leaves it") << QEvent::KeyPress << true << false;
    QTest::newRow("key release leaves it") << QEvent::KeyRelease << true << false;
}

void TestFullPrompt::activity_shows_exit_button()
{
    QFETCH(QEvent::Type, type);
    QFETCH(bool, on_window);
    QFETCH(bool, shows);

    FullPrompt w(&src(), &owner());
    w.resize(800, 450);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    rest(w);

    QWidget *target = on_window ? static_cast<QWidget *>(&w) : w.v;
    const QPointF at(400, 300);
    const QPointF global = target->mapToGlobal(at);
    std::unique_ptr<QEvent> event;
    switch (type) {
    case QEvent::Wheel:
        event = std::make_unique<QWheelEvent>(at, global, QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        event = std::make_unique<QKeyEvent>(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        break;
    default:
        event = std::make_unique<QMouseEvent>(type, at, global,
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseMove || type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                            : Qt::LeftButton,
            Qt::NoModifier);
    }
    QApplication::sendEvent(target, event.get());
    QCOMPARE(shows_control(w), shows);
    QCOMPARE(w.exit_btn->isVisible(), shows);

    // A count still running starts over at every movement.
    if (shows) {
        w.hide_exit_timer->start(300);
        QApplication::sendEvent(target, event.get());
        QVERIFY(shows_control(w));
    }
}

void TestFullPrompt::tracked_mouse_shows_exit_button()
{
    FullPrompt w(&src(), &owner());
    w.resize(800, 450);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    rest(w);
    // No button held: only mouse tracking lets this movement through.
    QTest::mouseMove(w.v, QPoint(300, 200));
    QTRY_VERIFY(w.exit_btn->isVisible());
    QVERIFY(shows_control(w));

    // Movement over the button itself counts too.
    rest(w);
    w.exit_btn->show();
    QTest::mouseMove(w.exit_btn, QPoint(20, 20));
    QTRY_VERIFY(w.hide_exit_timer->isActive());
}

void TestFullPrompt::filter_passes_events_on()
{
    RecordingFullPrompt w(&src(), &owner());
    w.resize(800, 450);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPointF at(300, 200);
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent on_window(type, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(&w, &on_window);
        // The view ignores mouse events, so they travel on to the window.
        QMouseEvent on_view(type, at, w.v->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(w.v, &on_view);
    }
    QCOMPARE(w.seen,
        QList<QEvent::Type>({QEvent::MouseMove, QEvent::MouseMove, QEvent::MouseButtonPress,
            QEvent::MouseButtonPress}));
}

void TestFullPrompt::resize_keeps_button_in_corner_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("while shown") << true;
    QTest::newRow("while hidden") << false;
}

void TestFullPrompt::resize_keeps_button_in_corner()
{
    QFETCH(bool, shown);
    FullPrompt w(&src(), &owner());
    w.resize(800, 450);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Something newer in the view's corner, and the button moved away from it.
    auto *cover = new QWidget(w.v);
    cover->setGeometry(0, 0, 120, 120);
    cover->show();
    w.exit_btn->move(300, 300);
    if (shown) {
        w.hide_exit_timer->start(1000);
    } else {
        rest(w);
    }

    w.resize(1024, 600);
    QTRY_COMPARE(w.v->QWidget::size(), QSize(1024, 600));
    QCOMPARE(w.exit_btn->pos(), QPoint(18, 18));
    QCOMPARE(w.exit_btn->isVisible(), shown);
    QCOMPARE(w.hide_exit_timer->isActive(), shown);
    if (shown) {
        QVERIFY(w.hide_exit_timer->remainingTime() < 2000); // not started over
        QCOMPARE(w.v->childAt(QPoint(40, 40)), w.exit_btn);
    } else {
        w.exit_btn->show();
        QCOMPARE(w.v->childAt(QPoint(40, 40)), w.exit_btn);
    }
}

void TestFullPrompt::keys_go_to_owner_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("exits");
    QTest::addColumn<int>("toggles");

    QTest::newRow("Esc leaves") << int(Qt::Key_Escape) << 1 << 0;
    QTest::newRow("F11 leaves") << int(Qt::Key_F11) << 1 << 0;
    QTest::newRow("Space plays or pauses") << int(Qt::Key_Space) << 0 << 1;
    QTest::newRow("Left does nothing") << int(Qt::Key_Left) << 0 << 0;
    QTest::newRow("Return does nothing") << int(Qt::Key_Return) << 0 << 0;
}

void TestFullPrompt::keys_go_to_owner()
{
    QFETCH(int, key);
    QFETCH(int, exits);
    QFETCH(int, toggles);

    FullPrompt w(&src(), &owner());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key(key));
    QCOMPARE(owner().exits, exits);
    QCOMPARE(owner().toggles, toggles);
    // The window never acts on its own: it stays open until the owner closes it.
    QVERIFY(w.isVisible());

    // Window shortcuts: with another window active the keys are not this window's.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key(key));
    QCOMPARE(owner().exits, exits);
    QCOMPARE(owner().toggles, toggles);
}

void TestFullPrompt::exit_button_goes_to_owner()
{
    FullPrompt w(&src(), &owner());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.exit_btn, Qt::LeftButton);
    QCOMPARE(owner().exits, 1);
    QCOMPARE(owner().toggles, 0);
}

void TestFullPrompt::close_bookkeeping_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("has_button");

    QTest::newRow("closed while the owner holds it") << true << true;
    QTest::newRow("closed after the owner let it go") << false << true;
    QTest::newRow("owner without a button") << true << false;
}

void TestFullPrompt::close_bookkeeping()
{
    QFETCH(bool, held);
    QFETCH(bool, has_button);

    QPushButton button(QStringLiteral("\u26F6  Exit Fullscreen"));
    owner().fullbtn = has_button ? &button : nullptr;
    QPointer<FullPrompt> w = new FullPrompt(&src(), &owner());
    // A different window the owner holds must survive this one's close.
    auto other = std::make_unique<FullPrompt>(&src(), &owner());
    owner().full = held ? w.data() : other.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    QCOMPARE(owner().full.data(), held ? nullptr : other.get());
    QCOMPARE(button.text(),
        held && has_button ? kClosedCaption : QStringLiteral("\u26F6  Exit Fullscreen"));
    QCOMPARE(owner().exits, 0);
}

void TestFullPrompt::destroyed_after_own_close()
{
    QPushButton button;
    owner().fullbtn = &button;
    owner().close_on_exit = true;
    QPointer<FullPrompt> w = new FullPrompt(&src(), &owner());
    QPointer<PromptView> view = w->v;
    owner().full = w.data();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // Its own button closes it while the click is still being delivered.
    QTest::mouseClick(w->exit_btn, Qt::LeftButton);
    QVERIFY(!owner().full);
    QVERIFY(w);
    QVERIFY(!w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    QVERIFY(!view);
}

TELEPROMPTER_TEST_MAIN(TestFullPrompt)
#include "tst_full_prompt.moc"
