/*
 * Drives the main window with synthetic key clicks and checks which effects follow. Every test
 * function starts from the state init() sets up: a fresh, active window with a long script
 * scrolled to a fixed offset and one counter fed by all its shortcuts. The tests then compare that
 * counter, the play state, the full-screen view, the offset and the titles of the modal dialogs
 * seen. A ModalCloser has to exist before anything that may open a dialog, because the dialog
 * would otherwise hold up the test.
 */
#include "app/main_window.h"
#include "display/full_prompt.h"
#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"

#include "support/modal_watcher.h"
#include "test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QShortcut>
#include <QSlider>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Closes every modal dialog that comes up and records its title. Polling keeps a dialog opened
// by a stray shortcut from hanging the test.
class ModalCloser : public ModalWatcher
{
public:
    // `inside` runs once on the first dialog, queued, so that dialogs it opens are seen too.
    explicit ModalCloser(std::function<void(QWidget *)> inside = {})
        : m_inside(std::move(inside))
    { }

    // Titles in the order the dialogs came up, so the size also tells how many there were.
    QStringList titles;

protected:
    void on_modal(QWidget *w) override
    {
        titles << w->windowTitle();
        if (m_inside) {
            // Emptied before the call is queued: a second dialog, opened by `inside` itself, then
            // takes the other branch and is closed at once instead of running the callback again.
            auto inside = std::exchange(m_inside, {});
            // With the dialog as context object, the queued call is dropped if the dialog is
            // destroyed first.
            QMetaObject::invokeMethod(
                w,
                [inside, w] {
                    inside(w);
                    w->close();
                },
                Qt::QueuedConnection);
        } else {
            w->close();
        }
    }

private:
    std::function<void(QWidget *)> m_inside;
};

QString long_script()
{
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("Line %1 of a script long enough to scroll a long way.").arg(i);
    return lines.join(QLatin1Char('\n'));
}

struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The seven keys of the main window, Space last: in a message box it presses the button.
const QList<Key> kAllKeys = {
    {Qt::Key_O, Qt::ControlModifier},
    {Qt::Key_S, Qt::ControlModifier},
    {Qt::Key_N, Qt::ControlModifier},
    {Qt::Key_F11, Qt::NoModifier},
    {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Right, Qt::NoModifier},
    {Qt::Key_Space, Qt::NoModifier},
};

enum class Target { Play, OpenDialog, SaveDialog, EditorDialog, Fullscreen, Back, Forward };
enum class Blocker { EditorDialog, SettingsBox };

// Far enough from both ends for a jump of 180 either way: init() checks that the range exceeds
// 1000, so the jumps land on 320 and 680 without being clamped.
constexpr double kStartOffset = 500.0;

} // namespace

// Lets the enums be stored in test data columns. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Blocker)

class TestShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyReachesItsTarget_data();
    void keyReachesItsTarget();
    void noneWhileDialogIsActive_data();
    void noneWhileDialogIsActive();
    void escapeDoesNothing();
    void jumpAtEitherEndStillNotifies_data();
    void jumpAtEitherEndStillNotifies();

private:
    std::unique_ptr<Main> m_w;
    // Sum over all shortcuts of the window. It shows that exactly one fired, not which one; the
    // checks on the window's state tell that.
    int m_activations = 0;
};

void TestShortcuts::init()
{
    m_w = std::make_unique<Main>();
    m_activations = 0;
    // Direct children only, so shortcuts that belong to nested widgets are neither counted nor
    // connected.
    const QList<QShortcut *> shortcuts = m_w->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(shortcuts.size(), 7);
    for (QShortcut *s : shortcuts)
        connect(s, &QShortcut::activated, this, [this] { ++m_activations; });

    m_w->show();
    m_w->activateWindow();
    // Window shortcuts fire only in the active window, so no key may be sent before this.
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    m_w->stage->prompt->set_text(long_script());
    QVERIFY(m_w->stage->prompt->max_offset() > 2 * kStartOffset);
    // scroll() takes a distance, not a position; from offset 0 it lands on 500.
    m_w->stage->prompt->scroll(kStartOffset);
    QCOMPARE(m_w->stage->prompt->offset, kStartOffset);
    QVERIFY(!m_w->count->isChecked());
}

void TestShortcuts::cleanup()
{
    // The full-screen view is present only after a test has entered it, hence the null check.
    if (m_w->full)
        m_w->full->close();
    m_w.reset();
    // Objects handed to deleteLater() are destroyed now, not during the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestShortcuts::keyReachesItsTarget_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Target>("target");

    QTest::newRow("Space plays") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << Target::Play;
    QTest::newRow("Ctrl+O opens a script")
        << int(Qt::Key_O) << Qt::KeyboardModifiers(Qt::ControlModifier) << Target::OpenDialog;
    QTest::newRow("Ctrl+S saves the script")
        << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ControlModifier) << Target::SaveDialog;
    QTest::newRow("Ctrl+N writes a new script")
        << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::ControlModifier) << Target::EditorDialog;
    QTest::newRow("F11 enters full screen")
        << int(Qt::Key_F11) << Qt::KeyboardModifiers() << Target::Fullscreen;
    QTest::newRow("Left jumps back")
        << int(Qt::Key_Left) << Qt::KeyboardModifiers() << Target::Back;
    QTest::newRow("Right jumps forward")
        << int(Qt::Key_Right) << Qt::KeyboardModifiers() << Target::Forward;
}

void TestShortcuts::keyReachesItsTarget()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Target, target);

    ModalCloser closer;
    // The titles are compared right after this click, so the closer must already be watching.
    QTest::keyClick(m_w.get(), Qt::Key(key), modifiers);

    QCOMPARE(m_activations, 1);
    // Every row checks all the effects, so a key that also triggers a second target fails. For
    // Ctrl+O that means one activation, no playing, no full screen, offset still 500 and the
    // single title "Open Script".
    QCOMPARE(m_w->playing, target == Target::Play);
    QCOMPARE(!m_w->full.isNull(), target == Target::Fullscreen);
    const double jump = target == Target::Back ? -180.0 : target == Target::Forward ? 180.0 : 0.0;
    QCOMPARE(m_w->stage->prompt->offset, kStartOffset + jump);
    QStringList dialogs;
    if (target == Target::OpenDialog)
        dialogs << QStringLiteral("Open Script");
    if (target == Target::SaveDialog)
        dialogs << QStringLiteral("Save Script");
    if (target == Target::EditorDialog)
        dialogs << QStringLiteral("New Script");
    QCOMPARE(closer.titles, dialogs);
    // The closed dialogs must not have left a file behind, whichever key was sent.
    QVERIFY(m_w->files.isEmpty());
}

void TestShortcuts::noneWhileDialogIsActive_data()
{
    QTest::addColumn<Blocker>("blocker");

    QTest::newRow("editor dialog") << Blocker::EditorDialog;
    QTest::newRow("settings box") << Blocker::SettingsBox;
}

void TestShortcuts::noneWhileDialogIsActive()
{
    QFETCH(Blocker, blocker);

    bool was_active = false;
    ModalCloser closer([&was_active](QWidget *dialog) {
        // Without this check the zero activations below would prove little, since the keys might
        // never have reached an active dialog.
        was_active = QTest::qWaitForWindowActive(dialog);
        // The focus is looked up again for each key, as an earlier key may have moved it; the
        // dialog itself stands in when nothing has focus.
        for (const Key &k : kAllKeys)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                k.key, k.modifiers);
    });
    // Opened by a direct call instead of a key, so m_activations stays 0 unless a shortcut gets
    // through the dialog.
    if (blocker == Blocker::EditorDialog)
        m_w->new_script();
    else
        m_w->settings();

    QVERIFY(was_active);
    QCOMPARE(closer.titles.size(), 1); // only the dialog itself, nothing opened from it
    QCOMPARE(m_activations, 0);
    QVERIFY(!m_w->playing);
    QVERIFY(m_w->full.isNull());
    QCOMPARE(m_w->stage->prompt->offset, kStartOffset);
    QVERIFY(m_w->files.isEmpty());
}

void TestShortcuts::escapeDoesNothing()
{
    ModalCloser closer;
    QTest::keyClick(m_w.get(), Qt::Key_Escape);

    QCOMPARE(m_activations, 0);
    // Escape closes a QDialog by default; here the main window has to stay open and unchanged.
    QVERIFY(m_w->isVisible());
    QVERIFY(!m_w->playing);
    QVERIFY(m_w->full.isNull());
    QCOMPARE(m_w->stage->prompt->offset, kStartOffset);
    QVERIFY(closer.titles.isEmpty());
}

void TestShortcuts::jumpAtEitherEndStillNotifies_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("at_end");

    QTest::newRow("Left at the start") << int(Qt::Key_Left) << false;
    QTest::newRow("Right at the end") << int(Qt::Key_Right) << true;
}

void TestShortcuts::jumpAtEitherEndStillNotifies()
{
    QFETCH(int, key);
    QFETCH(bool, at_end);

    PromptView *prompt = m_w->stage->prompt;
    // Relative to the 500 set by init(): the start is reached with -500, while the full range
    // overshoots the end by 500 and relies on scroll() clamping it.
    prompt->scroll(at_end ? prompt->max_offset() : -prompt->offset);
    const double edge = prompt->offset;
    QCOMPARE(edge, at_end ? prompt->max_offset() : 0.0);

    int notified = 0;
    // A copy of the installed handler, so the counting wrapper can pass the call on and the
    // original can be put back.
    const std::function<void()> stage_handler = prompt->on_change;
    QVERIFY(stage_handler);
    prompt->on_change = [&notified, stage_handler] {
        ++notified;
        stage_handler();
    };
    // Moved away behind the window's back, so that setting it again shows.
    m_w->scrub->blockSignals(true);
    // 500 differs from both expected results, 0 and 1000, so a slider that was not updated is
    // noticed.
    m_w->scrub->setValue(500);
    m_w->scrub->blockSignals(false);

    QTest::keyClick(m_w.get(), Qt::Key(key));
    // Put back before the checks, which return early on failure: the wrapper refers to the local
    // counter and must not outlive this function.
    prompt->on_change = stage_handler;

    QCOMPARE(prompt->offset, edge);
    // The offset cannot change at the edge, so this notification comes from the jump itself and
    // not from a movement.
    QCOMPARE(notified, 1);
    QCOMPARE(m_w->scrub->value(), at_end ? 1000 : 0);
}

TELEPROMPTER_TEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
