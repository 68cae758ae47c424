/*
 * Opens, closes and replaces the full-screen prompt window of a real Main and checks what both
 * windows show. A fresh Main is built before each test and held in m_main; open() then shows it
 * and its full-screen window and waits for both. Closing clears Main's full pointer at once, but
 * the window object lives on until its deferred deletion, so the tests deliver that event
 * themselves and watch the object through a QPointer. cleanup() closes leftover windows before it
 * destroys Main, and reports them only afterwards.
 */
#include "app/main_window.h"
#include "display/full_prompt.h"
#include "display/paths.h"
#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"

#include "support/modal_watcher.h"
#include "support/prompt_state.h"
#include "test_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {
// Compared literally with the button's text, so a change of caption in the main window has to be
// made here as well.
const QString kClosedCaption = QStringLiteral("\u26F6  Fullscreen");
const QString kOpenCaption = QStringLiteral("\u26F6  Exit Fullscreen");

// Counts the close events a window receives.
class CloseCounter : public QObject
{
public:
    int closes = 0;

protected:
    // Returning false passes the event on, so counting does not alter how the window closes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

// Rejects every modal dialog that comes up while it lives, and counts them.
class DialogGuard : public ModalWatcher
{
public:
    int dialogs = 0;

protected:
    void on_modal(QWidget *modal) override
    {
        if (auto *d = qobject_cast<QDialog *>(modal)) {
            ++dialogs;
            d->reject();
        }
    }
};
} // namespace

// QTest runs initTestCase once, and init and cleanup around each test function, or around each row
// where there is a _data slot.
class TestFullscreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opening_shows_current_state();
    void button_toggles();
    void window_keys_data();
    void window_keys();
    void countdown_from_window_shows_in_both();
    void main_shortcuts_inert_while_window_active_data();
    void main_shortcuts_inert_while_window_active();
    void main_f11_toggles();
    void closed_by_window_system_data();
    void closed_by_window_system();
    void hidden_window_is_replaced_without_close();
    void no_window_open();
    void sync_only_while_visible();
    void application_outlives_main_window();

private:
    QTemporaryDir m_root;
    std::unique_ptr<Main> m_main;
    // Valid between init and cleanup only, since m_main is empty outside them.
    Main &m() { return *m_main; }
    void open();
};

void TestFullscreen::initTestCase()
{
    // No pictures: the windows are built with empty ones.
    QVERIFY(m_root.isValid());
    // Both paths must be set before init builds the first Main. The assets folder is named but
    // never created.
    ROOT = m_root.path();
    ASSETS = m_root.filePath(QStringLiteral("assets"));
}

void TestFullscreen::init()
{
    m_main = std::make_unique<Main>();
}

void TestFullscreen::cleanup()
{
    // A QPointer turns null when its window is deleted, which is how the last loop recognises a
    // window that was not.
    QList<QPointer<FullPrompt>> left;
    bool stayed_open = false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (auto *full = qobject_cast<FullPrompt *>(w)) {
            left << full;
            stayed_open = stayed_open || full->isVisible();
            // Closed while its owner still lives, so that one failure does not spread.
            full->close();
        }
    }
    // Only windows still waiting for their deferred deletion may be left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comes before the checks because a failing QVERIFY2 returns at once and would leave this Main
    // alive into the next test.
    m_main.reset();
    QVERIFY2(!stayed_open, "a full-screen window stayed open");
    for (const QPointer<FullPrompt> &full : std::as_const(left))
        QVERIFY2(!full, "a closed full-screen window was not destroyed");
}

void TestFullscreen::open()
{
    // The main window is exposed before the full-screen one opens, and each is waited for because
    // the window system shows them asynchronously.
    m().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m()));
    m().fullscreen();
    QVERIFY(m().full);
    QVERIFY(QTest::qWaitForWindowExposed(m().full));
}

void TestFullscreen::opening_shows_current_state()
{
    PromptView *prompt = m().stage->prompt;
    m().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m()));
    // These values are written straight into the main view, with nothing called to pass them on;
    // the new window has to pick them up by itself.
    prompt->set_text(QStringLiteral("One\nTwo\nThree\nFour"));
    prompt->font_size = 52;
    prompt->line_spacing = 30;
    prompt->fg = QColor(QStringLiteral("#2ecc71"));
    prompt->bg = QColor(QStringLiteral("#252d33"));
    prompt->offset = 123.5;
    prompt->guides = false;
    prompt->countdown_value = 3;

    m().fullscreen();
    FullPrompt *full = m().full;
    QVERIFY(full);
    QVERIFY(full->isVisible());
    QVERIFY(full->isFullScreen());
    QCOMPARE(full->owner, static_cast<FullscreenOwner *>(&m()));
    QCOMPARE(m().fullbtn->text(), kOpenCaption);
    // Copied by the constructor: no playback tick has run.
    QVERIFY(!m().timer->isActive());
    compare_state(*full->v, *prompt);
    // The copied state must not include on_change, which has to stay empty in the full-screen
    // view.
    QVERIFY(!full->v->on_change);

    QVERIFY(QTest::qWaitForWindowExposed(full));
    QCOMPARE(full->geometry(), full->screen()->geometry());
    // The view fills the whole window; the exit button sits 18 pixels in from the top left corner.
    QCOMPARE(full->v->geometry(), full->rect());
    QVERIFY(full->exit_btn->isVisible());
    QCOMPARE(full->exit_btn->mapTo(full, QPoint(0, 0)), QPoint(18, 18));
    const QImage shown = full->v->grab().toImage();
    // The sampled pixel is in the second row, one column in from the right edge, at the corner
    // opposite the exit button. It must have the #252d33 set above.
    QCOMPARE(shown.pixelColor(shown.width() - 2, 1), prompt->bg);
    m().exit_fullscreen();
}

void TestFullscreen::button_toggles()
{
    open();
    QPointer<FullPrompt> first = m().full;
    QCOMPARE(m().fullbtn->text(), kOpenCaption);

    QTest::mouseClick(m().fullbtn, Qt::LeftButton);
    QVERIFY(!m().full);
    QCOMPARE(m().fullbtn->text(), kClosedCaption);
    // Closing only hides the window at first: Main has already let go of it, while the object
    // waits for the deferred deletion delivered below.
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);

    // Every opening is a new window with a fresh hiding count.
    QTest::mouseClick(m().fullbtn, Qt::LeftButton);
    QVERIFY(m().full);
    QVERIFY(m().full->isVisible());
    // Right after opening, more than 2300 ms must be left before the exit button hides.
    QVERIFY(m().full->hide_exit_timer->remainingTime() > 2300);
    QCOMPARE(m().fullbtn->text(), kOpenCaption);
    m().exit_fullscreen();
}

void TestFullscreen::window_keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Esc closes") << int(Qt::Key_Escape) << true;
    QTest::newRow("F11 closes") << int(Qt::Key_F11) << true;
    QTest::newRow("Space plays") << int(Qt::Key_Space) << false;
}

void TestFullscreen::window_keys()
{
    QFETCH(int, key);
    QFETCH(bool, closes);

    open();
    QPointer<FullPrompt> full = m().full;
    // Keys go to the full-screen window itself, so it must be the active one before the click is
    // sent.
    full->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(full));
    QTest::keyClick(full, Qt::Key(key));

    QCOMPARE(m().full.isNull(), closes);
    QCOMPARE(m().fullbtn->text(), closes ? kClosedCaption : kOpenCaption);
    // A closing key must not start playback as well, and Space must start it without closing.
    QCOMPARE(m().playing, !closes);
    QVERIFY(full);
    QCOMPARE(full->isVisible(), !closes);
    // Delivered for all rows: it destroys a closed window and must leave the one that Space kept
    // open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(full.isNull(), closes);
    if (!closes) {
        m().stop();
        m().exit_fullscreen();
    }
}

void TestFullscreen::countdown_from_window_shows_in_both()
{
    m().count->setChecked(true);
    open();
    FullPrompt *full = m().full;
    full->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(full));
    QTest::keyClick(full, Qt::Key_Space);
    // Both views must show 3 straight after the key press, before any waiting.
    QCOMPARE(m().stage->prompt->countdown_value, std::optional<int>(3));
    QCOMPARE(full->v->countdown_value, std::optional<int>(3));
    m().stop();
    // stop() has to clear the countdown in the full-screen view too, without a further sync from
    // the test.
    QVERIFY(!full->v->countdown_value);
    m().exit_fullscreen();
}

void TestFullscreen::main_shortcuts_inert_while_window_active_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("opens_dialog"); // else it moves the prompt

    QTest::newRow("Left") << QKeyCombination(Qt::Key_Left) << false;
    QTest::newRow("Right") << QKeyCombination(Qt::Key_Right) << false;
    QTest::newRow("Ctrl+O") << QKeyCombination(Qt::ControlModifier, Qt::Key_O) << true;
    QTest::newRow("Ctrl+S") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << true;
    QTest::newRow("Ctrl+N") << QKeyCombination(Qt::ControlModifier, Qt::Key_N) << true;
}

void TestFullscreen::main_shortcuts_inert_while_window_active()
{
    QFETCH(QKeyCombination, key);
    QFETCH(bool, opens_dialog);

    PromptView *prompt = m().stage->prompt;
    open();
    // Halfway, so that a jump either way would show.
    prompt->offset = prompt->max_offset() / 2;
    const double offset = prompt->offset;
    FullPrompt *full = m().full;
    full->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(full));

    // Lives through both halves of the test: the count must still be 0 after the first key press
    // and, for the dialog rows, reach 1 after the second.
    DialogGuard guard;
    QTest::keyClick(full, key.key(), key.keyboardModifiers());
    // Leaves time for a dialog that would come up late, so that the zero count below means
    // something.
    QTest::qWait(60);
    QCOMPARE(prompt->offset, offset);
    QCOMPARE(guard.dialogs, 0);
    QCOMPARE(m().list->count(), 0);
    QVERIFY(m().full);
    QVERIFY(full->isActiveWindow());

    // The same key in the active main window does act, so the silence above is the context's.
    m().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m()));
    QTest::keyClick(&m(), key.key(), key.keyboardModifiers());
    // A dialog may need a moment to be noticed, so its count is retried; a jump must be done when
    // keyClick returns.
    if (opens_dialog)
        QTRY_COMPARE(guard.dialogs, 1);
    else
        QVERIFY(prompt->offset != offset);
    m().exit_fullscreen();
}

void TestFullscreen::main_f11_toggles()
{
    open();
    // The key must come from the main window, so activation is taken back from the full-screen
    // window.
    m().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m()));
    QPointer<FullPrompt> first = m().full;
    QTest::keyClick(&m(), Qt::Key_F11);
    QVERIFY(!m().full);
    QCOMPARE(m().fullbtn->text(), kClosedCaption);
    QVERIFY(!first->isVisible());

    m().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m()));
    QTest::keyClick(&m(), Qt::Key_F11);
    QVERIFY(m().full);
    // first may have become null during the wait; as full was just found to be set, the comparison
    // holds then too.
    QVERIFY(m().full != first.data());
    QVERIFY(m().full->isVisible());
    m().exit_fullscreen();
}

void TestFullscreen::closed_by_window_system_data()
{
    QTest::addColumn<bool>("through_window_system");
    QTest::newRow("close()") << false;
    QTest::newRow("close request of the window system") << true;
}

void TestFullscreen::closed_by_window_system()
{
    QFETCH(bool, through_window_system);

    open();
    QPointer<FullPrompt> old = m().full;
    if (through_window_system) {
        // What Alt+F4 delivers: a close event to the native window, not to the widget.
        QCloseEvent close;
        QApplication::sendEvent(old->windowHandle(), &close);
        // Acceptance means the widget behind the native window agreed to close.
        QVERIFY(close.isAccepted());
    } else {
        QVERIFY(old->close());
    }
    QVERIFY(!m().full);
    QCOMPARE(m().fullbtn->text(), kClosedCaption);
    QVERIFY(old);
    QVERIFY(!old->isVisible());

    // The next opening does not try to close the old one first: a new window, at once.
    CloseCounter closes;
    // Installed after the first close, so the counter sees only what the next opening does to the
    // old window.
    old->installEventFilter(&closes);
    m().fullscreen();
    QVERIFY(m().full);
    QVERIFY(m().full != old.data());
    QVERIFY(m().full->isVisible());
    QCOMPARE(m().fullbtn->text(), kOpenCaption);
    QCOMPARE(closes.closes, 0);

    // Just the old window may be waiting for deletion; the new one must survive this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
    QVERIFY(m().full);
    m().exit_fullscreen();
}

void TestFullscreen::hidden_window_is_replaced_without_close()
{
    open();
    QPointer<FullPrompt> stale = m().full;
    CloseCounter closes;
    stale->installEventFilter(&closes);
    // hide() sends no close event, so unlike a closed window this one gives Main no chance to let
    // go of it. fullscreen() has to notice that it is not visible and open a new one.
    stale->hide();

    m().fullscreen();
    QVERIFY(m().full);
    QVERIFY(m().full != stale.data());
    QVERIFY(m().full->isVisible());
    QCOMPARE(m().fullbtn->text(), kOpenCaption);
    QCOMPARE(closes.closes, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!stale);
    QVERIFY(m().full);
    // Counted again after the deletion, since destroying the stale window must not send a close
    // event either.
    QCOMPARE(closes.closes, 0);
    m().exit_fullscreen();
}

void TestFullscreen::no_window_open()
{
    // With no window open there is nothing to copy to, and the call must neither fail nor create
    // one.
    m().sync_fullscreen();
    QVERIFY(!m().full);
    // A made-up caption shows that exit_fullscreen() sets the text again even when it has no
    // window to close.
    m().fullbtn->setText(QStringLiteral("anything"));
    m().exit_fullscreen();
    QVERIFY(!m().full);
    QCOMPARE(m().fullbtn->text(), kClosedCaption);
}

void TestFullscreen::sync_only_while_visible()
{
    PromptView *prompt = m().stage->prompt;
    open();
    FullPrompt *full = m().full;
    // Far beyond the main view's end: the copy keeps it as it is.
    prompt->offset = prompt->max_offset() + 4321.0;
    prompt->fg = QColor(Qt::yellow);
    m().sync_fullscreen();
    compare_state(*full->v, *prompt);

    // From here the copy must stand still: yellow and the far offset remain, although the main
    // view moves on to cyan and 7.
    full->hide();
    prompt->fg = QColor(Qt::cyan);
    prompt->offset = 7.0;
    m().sync_fullscreen();
    QCOMPARE(full->v->fg, QColor(Qt::yellow));
    QCOMPARE(full->v->offset, prompt->max_offset() + 4321.0);
    QVERIFY(!full->v->on_change);
    m().exit_fullscreen();
}

void TestFullscreen::application_outlives_main_window()
{
    // The application's own event loop: it alone reports the last window closed and quits.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    open();
    QSignalSpy last(qApp, &QGuiApplication::lastWindowClosed);
    bool ran_on = false;
    bool gave_up = false;
    // The main window closes once the event loop runs. m_main still owns it, so the timers that
    // use it as their context keep working.
    QTimer::singleShot(0, &m(), [this] { m().close(); });
    QTimer::singleShot(150, &m(), [this, &ran_on, &last] {
        // Looked at after 150 ms: the main window is gone from the screen, the full-screen one is
        // still there, and the application has not reported its last window closed. Closing the
        // remaining window should then end the loop.
        ran_on = last.isEmpty() && !m().isVisible() && m().full && m().full->isVisible();
        m().full->close();
    });
    // Ends the loop with code 1 after five seconds if nothing else does, so the test fails instead
    // of hanging.
    QTimer::singleShot(5000, &m(), [&gave_up] {
        gave_up = true;
        QCoreApplication::exit(1);
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!gave_up);
    QVERIFY(ran_on);
    // One report in all, caused by the second window; the main window's close must not have added
    // another.
    QCOMPARE(last.count(), 1);
    QVERIFY(!m().full);
}

TELEPROMPTER_TEST_MAIN(TestFullscreen)
#include "tst_fullscreen.moc"
