/*
 * Drives the main window through playing, pausing, counting down, jumping and pushing to the
 * fullscreen view, then reads its public fields to judge the outcome. Each test builds its own
 * Main and lets show_with_script() prepare it, so no state passes between tests. The table-driven
 * tests bring the window into a starting state, perform one operation and compare what changed
 * with what had to stay. Ticks are mostly made by calling count_tick() or advance() directly,
 * which keeps the results exact; the countdown and end-of-script tests let the real timers run
 * instead.
 */
#include "app/main_window.h"
#include "display/full_prompt.h"
#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"

#include "support/main_window_fixture.h"
#include "test_main.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTimer>

#include <functional>

namespace {

// The captions double as lookup keys for button(), so they must equal the button texts exactly.
// kForward is the kPlay symbol twice, which is why a prefix or substring match would not do.
const QString kPlay = QStringLiteral("\u25B6");
const QString kPause = QStringLiteral("\u2161");
const QString kBack = QStringLiteral("\u25C0\u25C0");
const QString kForward = QStringLiteral("\u25B6\u25B6");

// Returns the first button in the window whose whole text equals the caption, or null when there
// is none. The play button answers to kPlay or kPause depending on the state, so look it up by the
// caption it has at that moment.
QPushButton *button(Main &w, const QString &caption)
{
    for (QPushButton *b : w.findChildren<QPushButton *>()) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

// QFAIL returns from this helper alone: the failure is recorded, but the calling test carries on
// with its next statement.
void click(Main &w, const QString &caption)
{
    if (QPushButton *b = button(w, caption))
        b->click();
    else
        QFAIL(qPrintable(QStringLiteral("no button ") + caption));
}

// An absent countdown_value reads as 0, so the tables can use one int for both a shown number and
// no number.
int digit(const Main &w)
{
    return w.stage->prompt->countdown_value.value_or(0);
}

// An object released with deleteLater() lives until its deferred delete event is delivered.
// Sending just that kind of event lets a QPointer show the deletion at once, without an event loop
// in which the playback or countdown timer could also fire.
void flush_deferred_deletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The three counting values must stay adjacent and in falling order, because enter() walks from
// Counting3 to the wanted one by adding 1.
enum class From { Idle, Counting3, Counting2, Counting1, Playing };
enum class Event { PlayWithoutBox, PlayWithBox, Tick, Stop };
enum class To { Idle, Counting, Playing };

// Expects a freshly prepared, idle window. The states are reached through the window's own
// toggle_play() and count_tick(), so its timers and captions are set up as in real use, and no
// time has to pass.
void enter(Main &w, From from)
{
    switch (from) {
    case From::Idle:
        break;
    case From::Counting3:
    case From::Counting2:
    case From::Counting1:
        w.count->setChecked(true);
        w.toggle_play();
        // Ticks once for each number below 3: Counting3 needs no tick, Counting2 one, and
        // Counting1 two, which takes the display from 3 to 2 to 1.
        for (From f = From::Counting3; f != from; f = static_cast<From>(static_cast<int>(f) + 1))
            w.count_tick();
        break;
    case From::Playing:
        w.count->setChecked(false);
        w.toggle_play();
        break;
    }
}

// The box is set before toggle_play() because its state is read at that press. Both play events
// make the same call and differ in the box alone.
void apply(Main &w, Event event)
{
    switch (event) {
    case Event::PlayWithoutBox:
        w.count->setChecked(false);
        w.toggle_play();
        break;
    case Event::PlayWithBox:
        w.count->setChecked(true);
        w.toggle_play();
        break;
    case Event::Tick:
        w.count_tick();
        break;
    case Event::Stop:
        w.stop();
        break;
    }
}

using Step = std::function<void(Main &)>;

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace is closed. Without it these types could not be stored in test-data columns and fetched
// again.
Q_DECLARE_METATYPE(From)
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(To)
Q_DECLARE_METATYPE(Step)

class TestPlayback : public QObject
{
    Q_OBJECT

private slots:
    void state_table_data();
    void state_table();
    void countdown_runs_on_its_own_timer();
    void slow_speed_accumulates_fractions();
    void speed_change_applies_at_next_tick();
    void end_of_script_holds_the_last_position();
    void jumps_data();
    void jumps();
    void pushes_to_fullscreen_data();
    void pushes_to_fullscreen();
};

void TestPlayback::state_table_data()
{
    QTest::addColumn<From>("from");
    QTest::addColumn<Event>("event");
    QTest::addColumn<To>("to");
    QTest::addColumn<int>("digit"); // 0: no number shown
    QTest::addColumn<bool>("offsetKept"); // else back at 0

    QTest::newRow("idle, play without countdown starts playing")
        << From::Idle << Event::PlayWithoutBox << To::Playing << 0 << true;
    QTest::newRow("idle, play with countdown shows 3")
        << From::Idle << Event::PlayWithBox << To::Counting << 3 << true;
    QTest::newRow("tick from 3 shows 2")
        << From::Counting3 << Event::Tick << To::Counting << 2 << true;
    QTest::newRow("tick from 2 shows 1")
        << From::Counting2 << Event::Tick << To::Counting << 1 << true;
    QTest::newRow("tick from 1 clears the number and plays")
        << From::Counting1 << Event::Tick << To::Playing << 0 << true;
    // A press during a countdown with the box ticked restarts it rather than pausing it: from 1
    // the display goes back to 3.
    QTest::newRow("play with countdown at 1 starts again at 3")
        << From::Counting1 << Event::PlayWithBox << To::Counting << 3 << true;
    QTest::newRow("play without countdown during a countdown plays at once")
        << From::Counting2 << Event::PlayWithoutBox << To::Playing << 0 << true;
    // While playing, a press pauses whichever way the box stands; this row and the next differ
    // only in the box.
    QTest::newRow("play while playing pauses where it is")
        << From::Playing << Event::PlayWithoutBox << To::Idle << 0 << true;
    QTest::newRow("pause ignores the countdown box")
        << From::Playing << Event::PlayWithBox << To::Idle << 0 << true;
    QTest::newRow("stop when idle rewinds") << From::Idle << Event::Stop << To::Idle << 0 << false;
    QTest::newRow("stop during a countdown clears the number and rewinds")
        << From::Counting2 << Event::Stop << To::Idle << 0 << false;
    QTest::newRow("stop while playing rewinds")
        << From::Playing << Event::Stop << To::Idle << 0 << false;
}

// One row is one transition: enter a state, move the script off its start, apply the event, then
// check playing flag, timer, caption, number and offset together, since they have to agree.
void TestPlayback::state_table()
{
    QFETCH(From, from);
    QFETCH(Event, event);
    QFETCH(To, to);
    QFETCH(int, digit);
    QFETCH(bool, offsetKept);

    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;
    enter(w, from);
    // 40% of the way down is neither the start nor the end, so a kept offset and a rewind cannot
    // be confused. No timer event is handled between here and the checks, so a running playback
    // timer cannot move it either.
    const double mid = 0.4 * p->max_offset();
    p->offset = mid;
    // A QPointer turns null when its timer is destroyed, so it can later tell a timer that was
    // kept from one that was replaced.
    const QPointer<QTimer> countdownBefore = w.ct;

    apply(w, event);
    flush_deferred_deletes();

    QCOMPARE(w.playing, to == To::Playing);
    QCOMPARE(w.timer->isActive(), to == To::Playing);
    QCOMPARE(w.playbtn->text(), to == To::Playing ? kPause : kPlay);
    // The fetched column hides the helper of the same name, hence the global scope prefix.
    QCOMPARE(::digit(w), digit);
    QCOMPARE(!w.ct.isNull(), to == To::Counting);
    if (to == To::Counting) {
        QVERIFY(w.ct->isActive());
        QCOMPARE(w.countdown, digit);
    }
    // A tick keeps its countdown timer; every other way out of a countdown disposes of it, so
    // no stale timer can tick later.
    if (countdownBefore || event == Event::Tick) {
        // Pressing play at 1 with the box ticked takes the second branch: w.ct then holds a new
        // active timer, while the old one must already be gone.
        if (event == Event::Tick && to == To::Counting)
            QVERIFY(w.ct == countdownBefore);
        else
            QVERIFY(countdownBefore.isNull());
    }
    if (offsetKept) {
        QCOMPARE(p->offset, mid);
    } else {
        QCOMPARE(p->offset, 0.0);
        QCOMPARE(w.scrub->value(), 0);
        QCOMPARE(w.countdown, 0);
    }
}

// Lets the countdown run in real time, which the state table does not: it proves that the window's
// own timer makes the steps, one second apart, and that playback then starts by itself.
void TestPlayback::countdown_runs_on_its_own_timer()
{
    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;
    const double paused = 0.5 * p->max_offset();
    p->offset = paused;
    w.count->setChecked(true);

    QElapsedTimer clock;
    clock.start();
    w.toggle_play();
    QCOMPARE(digit(w), 3);
    QVERIFY(w.ct);
    // As a child of the window, the timer is destroyed with it, even in the middle of a countdown.
    QCOMPARE(w.ct->parent(), &w);
    QCOMPARE(w.ct->interval(), 1000);
    QVERIFY(!w.ct->isSingleShot());
    QVERIFY(!w.playing);
    QCOMPARE(w.playbtn->text(), kPlay);

    // The box is read only when Play is pressed: clearing it now does not stop the countdown.
    w.count->setChecked(false);

    // Coarse timers may fire up to 5% early.
    QTRY_COMPARE_WITH_TIMEOUT(digit(w), 2, 2000);
    // With 1000 ms steps, 5% early means 950, 1900 and 2850 ms; the lower bounds of 900, 1800 and
    // 2700 leave a little more room. The clock starts before the press, so setup time can only
    // lengthen the measured span.
    QVERIFY(clock.elapsed() >= 900);
    QTRY_COMPARE_WITH_TIMEOUT(digit(w), 1, 2000);
    QVERIFY(clock.elapsed() >= 1800);
    QTRY_VERIFY_WITH_TIMEOUT(w.playing, 2000);
    QVERIFY(clock.elapsed() >= 2700);
    QCOMPARE(digit(w), 0);
    QVERIFY(w.ct.isNull());
    QCOMPARE(w.playbtn->text(), kPause);

    // Playback continues from the paused place, not from the start.
    QTRY_VERIFY(p->offset > paused);
}

// One tick moves the script by speed / 45 pixels. At speed 1 that is about 0.022, so an offset
// rounded to whole pixels on each tick would never leave 0.
void TestPlayback::slow_speed_accumulates_fractions()
{
    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;
    w.speed->setValue(1);

    w.advance();
    QCOMPARE(p->offset, 1 / 45.0);
    // One tick has been made already, so 44 more bring the total to 45 and the offset to one
    // pixel. QCOMPARE on doubles tolerates the rounding that the additions gather.
    for (int i = 1; i < 45; ++i)
        w.advance();
    QCOMPARE(p->offset, 1.0);
}

// Moving the speed slider must not shift the text by itself. The expected offset is 50/45, about
// 1.11, after the first tick and about 3.33 after the second, which adds 100/45. The first figure
// relies on the prepared window having speed 50.
void TestPlayback::speed_change_applies_at_next_tick()
{
    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;

    w.advance();
    QCOMPARE(p->offset, 50 / 45.0);
    w.speed->setValue(100);
    QCOMPARE(p->offset, 50 / 45.0);
    w.advance();
    QCOMPARE(p->offset, 50 / 45.0 + 100 / 45.0);
}

void TestPlayback::end_of_script_holds_the_last_position()
{
    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;
    const double end = p->max_offset();
    w.speed->setValue(100);
    // At speed 100 a tick moves about 2.22 pixels, so 20 pixels take about nine ticks of 16 ms.
    // The end is reached quickly, yet by real playback.
    p->offset = end - 20;

    w.toggle_play();
    QCOMPARE(w.timer->interval(), 16);
    QTRY_COMPARE(p->offset, end);
    QTest::qWait(100); // several more ticks at the end
    QCOMPARE(p->offset, end);
    // The slider's 1000 stands for the end of the script, whatever its length in pixels.
    QCOMPARE(w.scrub->value(), 1000);
    QVERIFY(w.playing);
    QVERIFY(w.timer->isActive());
    QCOMPARE(w.playbtn->text(), kPause);

    // Play pressed at the end enters the playing state and nothing moves.
    w.toggle_play();
    QVERIFY(!w.playing);
    w.toggle_play();
    QVERIFY(w.playing);
    QTest::qWait(50);
    QCOMPARE(p->offset, end);
}

void TestPlayback::jumps_data()
{
    QTest::addColumn<From>("state");
    QTest::addColumn<QString>("caption");
    // The jump starts at start × max_offset() + startPixels.
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("startPixels");
    QTest::addColumn<double>("delta"); // the move that results, after clamping
    QTest::addColumn<int>("scrubAfter"); // -1: not checked

    const struct
    {
        From state;
        const char *name;
    } states[] = {
        {From::Idle, "idle"}, {From::Counting2, "counting down"}, {From::Playing, "playing"}};
    // Four jumps in three states give twelve rows. A jump is 180 pixels before clamping: back from
    // 100 would land at -80, so it stops at 0 and the move is -100; forward from 100 before the
    // end moves just 100.
    for (const auto &s : states) {
        QTest::addRow("%s: back near the start stops at 0", s.name)
            << s.state << kBack << 0.0 << 100.0 << -100.0 << 0;
        QTest::addRow("%s: back from the middle moves 180", s.name)
            << s.state << kBack << 0.5 << 0.0 << -180.0 << -1;
        QTest::addRow("%s: forward from the middle moves 180", s.name)
            << s.state << kForward << 0.5 << 0.0 << 180.0 << -1;
        QTest::addRow("%s: forward near the end stops at the end", s.name)
            << s.state << kForward << 1.0 << -100.0 << 100.0 << 1000;
    }
}

// A jump may change the offset and the slider and nothing else, so the rest of the playback state
// is noted beforehand and compared afterwards. click() runs the handler directly, so no timer tick
// can slip in between.
void TestPlayback::jumps()
{
    QFETCH(From, state);
    QFETCH(QString, caption);
    QFETCH(double, start);
    QFETCH(double, startPixels);
    QFETCH(double, delta);
    QFETCH(int, scrubAfter);

    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;
    QPushButton *jump = button(w, caption);
    QVERIFY(jump);
    enter(w, state);
    p->offset = start * p->max_offset() + startPixels;
    const double before = p->offset;
    const bool playing = w.playing;
    const bool timerActive = w.timer->isActive();
    const QPointer<QTimer> countdownTimer = w.ct;
    const int shown = digit(w);
    const QString playCaption = w.playbtn->text();

    jump->click();

    QCOMPARE(p->offset, before + delta);
    if (scrubAfter >= 0)
        QCOMPARE(w.scrub->value(), scrubAfter);
    QCOMPARE(w.playing, playing);
    QCOMPARE(w.timer->isActive(), timerActive);
    QVERIFY(w.ct == countdownTimer);
    QCOMPARE(digit(w), shown);
    QCOMPARE(w.playbtn->text(), playCaption);
}

// arrange runs once the fullscreen window is open but before the marker is set, so pushes it
// causes do not count. operation is the step under test, and pushed says whether it must carry the
// prompt's state over.
void TestPlayback::pushes_to_fullscreen_data()
{
    QTest::addColumn<Step>("arrange");
    QTest::addColumn<Step>("operation");
    QTest::addColumn<bool>("pushed");

    const Step nothing = [](Main &) {};
    const Step countingDown = [](Main &w) {
        w.count->setChecked(true);
        w.toggle_play();
    };
    const Step playing = [](Main &w) { w.begin_play(); };
    const Step toggle = [](Main &w) { w.toggle_play(); };

    QTest::newRow("playback tick") << nothing << Step([](Main &w) { w.advance(); }) << true;
    QTest::newRow("playback tick, window hidden")
        << Step([](Main &w) { w.full->hide(); }) << Step([](Main &w) { w.advance(); }) << false;
    QTest::newRow("countdown start")
        << Step([](Main &w) { w.count->setChecked(true); }) << toggle << true;
    // countingDown is captured by copy because the stored step runs after this function has
    // returned and its locals are gone.
    QTest::newRow("play without countdown during a countdown") << Step([countingDown](Main &w) {
        countingDown(w);
        w.count->setChecked(false);
    }) << toggle << true;
    QTest::newRow("countdown step")
        << countingDown << Step([](Main &w) { w.count_tick(); }) << true;
    // Two ticks in the arrangement bring the number to 1, so the tick under test is the one that
    // ends the countdown.
    QTest::newRow("countdown end") << Step([countingDown](Main &w) {
        countingDown(w);
        w.count_tick();
        w.count_tick();
    }) << Step([](Main &w) { w.count_tick(); })
                                   << true;
    QTest::newRow("stop") << Step([](Main &w) { w.stage->prompt->offset = 500; })
                          << Step([](Main &w) { w.stop(); }) << true;
    QTest::newRow("colour") << nothing
                            << Step([](Main &w) { w.set_color(QStringLiteral("#ffd43b"), true); })
                            << true;
    QTest::newRow("text size") << nothing << Step([](Main &w) { w.size->setValue(60); }) << true;
    QTest::newRow("line spacing") << nothing << Step([](Main &w) { w.spacing->setValue(30); })
                                  << true;

    QTest::newRow("new text") << nothing
                              << Step([](Main &w) { w.stage->prompt->set_text("Short."); })
                              << false;
    // A list row and the files entry of the same index belong together, so both are added before
    // load_item() is called on the row.
    QTest::newRow("script chosen from the list") << Step([](Main &w) {
        w.files.append({QStringLiteral("/tmp/other.txt"), QStringLiteral("Other.")});
        w.list->addItem(QStringLiteral("other.txt"));
    }) << Step([](Main &w) { w.load_item(w.list->item(0)); })
                                                 << false;
    QTest::newRow("jump back") << Step([](Main &w) { w.stage->prompt->offset = 500; })
                               << Step([](Main &w) { click(w, kBack); }) << false;
    QTest::newRow("jump forward") << nothing << Step([](Main &w) { click(w, kForward); }) << false;
    QTest::newRow("scrub slider") << nothing << Step([](Main &w) { w.scrub->setValue(500); })
                                  << false;
    QTest::newRow("guide-lines box")
        << nothing << Step([](Main &w) { w.guides->setChecked(false); }) << false;
    QTest::newRow("begin play") << nothing << playing << false;
    QTest::newRow("pause") << playing << toggle << false;
}

// The prompt's text colour is set directly on the field, without a push, so the fullscreen view
// can have it only if the operation copied the state over. This shows a push even where the
// operation changes nothing visible.
void TestPlayback::pushes_to_fullscreen()
{
    QFETCH(Step, arrange);
    QFETCH(Step, operation);
    QFETCH(bool, pushed);

    Main w;
    QVERIFY(show_with_script(w));
    w.fullscreen();
    QVERIFY(w.full);
    // Deletes the fullscreen window on each way out, including a failed check. Being declared
    // after w, the guard runs before w is destroyed.
    const auto closeFull = qScopeGuard([&w] { delete w.full.data(); });
    QVERIFY(QTest::qWaitForWindowExposed(w.full));
    PromptView *p = w.stage->prompt;
    PromptView *shown = w.full->v;
    arrange(w);

    // A change that only a push can carry over.
    const QColor marker(QStringLiteral("#123456"));
    p->fg = marker;
    operation(w);

    // Compares both ways: a missing push fails the rows with true, an extra one the rows with
    // false. The colour row also needs set_color() with true to leave fg alone, or the marker
    // would be lost; its effect is covered by the bg comparison.
    QCOMPARE(shown->fg == marker, pushed);
    if (pushed) {
        // The push comes after the operation's own change.
        QCOMPARE(shown->offset, p->offset);
        QCOMPARE(shown->countdown_value.value_or(0), p->countdown_value.value_or(0));
        QCOMPARE(shown->bg, p->bg);
        QCOMPARE(shown->font_size, p->font_size);
        QCOMPARE(shown->line_spacing, p->line_spacing);
    }
}

TELEPROMPTER_TEST_MAIN(TestPlayback)
#include "tst_playback.moc"
