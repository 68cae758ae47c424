/*
 * Runs the display sliders and the colour dialog of a real Main window against the PromptView in
 * its stage. The tests place the view's offset, move a slider with setValue or call a method of
 * Main, then compare both sides. The link runs two ways: a slider move computes the offset from a
 * per-mille value, while sync_scrub computes that value from the offset, so its rounding must not
 * find its way back into the offset. Sliders are preset under a QSignalBlocker, which keeps the
 * preparation from triggering the handlers under test.
 */
#include "app/main_window.h"
#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"

#include "support/main_window_fixture.h"
#include "test_main.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

class TestDisplaySettings : public QObject
{
    Q_OBJECT

private slots:
    void size_and_spacing_keep_the_place_data();
    void size_and_spacing_keep_the_place();
    void scrub_slider_moves_the_prompt_data();
    void scrub_slider_moves_the_prompt();
    void sync_scrub_sets_per_mille_data();
    void sync_scrub_sets_per_mille();
    void held_handle_stays_until_release();
    void tick_offset_is_not_rederived_from_slider();
    void custom_colour_dialog_data();
    void custom_colour_dialog();
};

void TestDisplaySettings::size_and_spacing_keep_the_place_data()
{
    QTest::addColumn<double>("place"); // offset as a fraction of max_offset() before the change
    QTest::addColumn<bool>("resizedSince"); // the stage grew wider after the offset was set
    QTest::addColumn<int>("silentSpacing"); // set without a signal first; -1: left alone
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("newSpacing");
    QTest::addColumn<int>("scrubAfter");

    // 0.3705 keeps the per-mille figure clear of a whole number, so rounding cannot flip it.
    QTest::newRow("at the start, larger text") << 0.0 << false << -1 << 70 << 14 << 0;
    QTest::newRow("in the middle, larger text") << 0.3705 << false << -1 << 70 << 14 << 370;
    QTest::newRow("in the middle, smaller text") << 0.3705 << false << -1 << 30 << 14 << 370;
    QTest::newRow("in the middle, wider spacing") << 0.3705 << false << -1 << 46 << 50 << 370;
    QTest::newRow("at the end, larger text") << 1.0 << false << -1 << 70 << 14 << 1000;
    QTest::newRow("at the end, no spacing") << 1.0 << false << -1 << 46 << 0 << 1000;
    // Set at 1100 pixels wide, the offset exceeds the maximum once the stage is 1536 wide, so
    // progress is above 1 and must be held at the new end.
    QTest::newRow("beyond the maximum after a resize") << 1.0 << true << -1 << 50 << 14 << 1000;
    // Spacing is already 40 when the size changes, so the later setValue(40) emits nothing. The
    // view can get its 40 only from the size handler reading the spacing slider.
    QTest::newRow("a size change reads the spacing slider too")
        << 0.3705 << false << 40 << 60 << 40 << 370;
}

void TestDisplaySettings::size_and_spacing_keep_the_place()
{
    QFETCH(double, place);
    QFETCH(bool, resizedSince);
    QFETCH(int, silentSpacing);
    QFETCH(int, newSize);
    QFETCH(int, newSpacing);
    QFETCH(int, scrubAfter);

    Main w;
    QVERIFY(show_with_script(w, resizedSince ? 1100 : 1536));
    PromptView *p = w.stage->prompt;
    p->offset = place * p->max_offset();
    if (resizedSince) {
        // Wider lines hold more words, so the script gets shorter than the offset.
        w.resize(1536, 900);
        // The resize reaches the view through events, so the shorter maximum is waited for.
        QTRY_VERIFY(p->offset > p->max_offset());
    }
    {
        // A stale handle shows whether the change sets the slider afresh.
        const QSignalBlocker blocker(w.scrub);
        w.scrub->setValue(123);
    }
    // Taken after any resize and before the sliders move: this ratio is what the change has to
    // preserve.
    const double oldmax = p->max_offset();
    const double progress = p->offset / oldmax;
    if (silentSpacing >= 0) {
        const QSignalBlocker blocker(w.spacing);
        w.spacing->setValue(silentSpacing);
    }

    w.size->setValue(newSize);
    w.spacing->setValue(newSpacing);

    QCOMPARE(p->font_size, newSize);
    QCOMPARE(p->line_spacing, newSpacing);
    const double newmax = p->max_offset();
    // Without a different maximum, an offset that was never recomputed would pass as well.
    QVERIFY(newmax != oldmax);
    // At or past the end the offset must equal the new maximum exactly; elsewhere QCOMPARE
    // tolerates floating-point error.
    if (progress >= 1.0)
        QVERIFY(p->offset == newmax);
    else
        QCOMPARE(p->offset, progress * newmax);
    QCOMPARE(w.scrub->value(), scrubAfter);
}

void TestDisplaySettings::scrub_slider_moves_the_prompt_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("fraction");

    QTest::newRow("start") << 0 << 0.0;
    QTest::newRow("a third") << 333 << 0.333;
    QTest::newRow("half") << 500 << 0.5;
    QTest::newRow("end") << 1000 << 1.0;
}

void TestDisplaySettings::scrub_slider_moves_the_prompt()
{
    QFETCH(int, value);
    QFETCH(double, fraction);

    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;
    // Offset and slider start at 770, a value no row uses. QSlider emits valueChanged only for a
    // real change, so a slider already at 0 would leave the "start" row testing nothing.
    p->offset = 0.77 * p->max_offset();
    {
        const QSignalBlocker blocker(w.scrub);
        w.scrub->setValue(770);
    }

    w.scrub->setValue(value);

    if (fraction == 0.0 || fraction == 1.0)
        QVERIFY(p->offset == fraction * p->max_offset());
    else
        QCOMPARE(p->offset, fraction * p->max_offset());
    QCOMPARE(w.scrub->value(), value);
}

void TestDisplaySettings::sync_scrub_sets_per_mille_data()
{
    QTest::addColumn<double>("place"); // offset as a fraction of max_offset()
    QTest::addColumn<int>("expected");

    QTest::newRow("start") << 0.0 << 0;
    QTest::newRow("half") << 0.5 << 500;
    QTest::newRow("999.9 per mille is truncated") << 0.9999 << 999;
    QTest::newRow("end") << 1.0 << 1000;
    QTest::newRow("beyond the end is held at 1000") << 1.5 << 1000;
}

void TestDisplaySettings::sync_scrub_sets_per_mille()
{
    QFETCH(double, place);
    QFETCH(int, expected);

    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;
    {
        // 123 is no row's expected result, so a sync_scrub that did nothing would be noticed.
        const QSignalBlocker blocker(w.scrub);
        w.scrub->setValue(123);
    }
    p->offset = place * p->max_offset();
    // Kept to show that syncing is one-way. At 0.9999 of the maximum the slider gets 999; had its
    // signal gone out, the offset would have been rewritten as 0.999 of the maximum.
    const double offset = p->offset;
    QSignalSpy moved(w.scrub, &QSlider::valueChanged);

    w.sync_scrub();

    QCOMPARE(w.scrub->value(), expected);
    QCOMPARE(moved.count(), 0);
    QVERIFY(p->offset == offset);
}

void TestDisplaySettings::held_handle_stays_until_release()
{
    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;

    // setSliderDown emits the pressed and released signals as a mouse would, which is what
    // switches scrubbing on and off.
    w.scrub->setSliderDown(true);
    QVERIFY(w.scrubbing);
    w.scrub->setValue(400);
    const double handlePlace = p->max_offset() * 0.4;
    QCOMPARE(p->offset, handlePlace);

    // A jump while held moves the prompt but not the handle.
    p->scroll(180);
    QCOMPARE(p->offset, handlePlace + 180);
    QCOMPARE(w.scrub->value(), 400);
    // An explicit sync must respect the held handle too, not just the one that a scroll causes.
    w.sync_scrub();
    QCOMPARE(w.scrub->value(), 400);

    w.scrub->setSliderDown(false);
    QVERIFY(!w.scrubbing);
    // Letting go applies the handle's 400 once more, which discards the 180 pixels scrolled
    // meanwhile.
    QCOMPARE(p->offset, handlePlace);

    // Released, the slider follows the prompt again.
    p->scroll(180);
    // The slider counts whole per mille, so 180 pixels show as a step as long as the maximum
    // offset is below 180000.
    QVERIFY(w.scrub->value() > 400);
}

void TestDisplaySettings::tick_offset_is_not_rederived_from_slider()
{
    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;
    p->offset = 0.3705 * p->max_offset();
    // One tick adds the speed divided by 45. The sum is built before the tick from the same
    // doubles, so it can be compared exactly below.
    const double expected = p->offset + w.speed->value() / 45.0;

    // Called directly instead of through the timer, so exactly one tick runs.
    w.advance();

    QVERIFY(p->offset == expected);
    QVERIFY(w.scrub->value() > 0);
    // Proves that the check above can tell the two apart: the offset lies between slider steps, so
    // deriving it from the slider would have given another number.
    QVERIFY(p->offset != p->max_offset() * (w.scrub->value() / 1000.0));
}

void TestDisplaySettings::custom_colour_dialog_data()
{
    QTest::addColumn<bool>("bg");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("title");

    QTest::newRow("text colour chosen") << false << true << "Choose Text Color";
    QTest::newRow("text colour cancelled") << false << false << "Choose Text Color";
    QTest::newRow("background chosen") << true << true << "Choose Background Color";
    QTest::newRow("background cancelled") << true << false << "Choose Background Color";
}

void TestDisplaySettings::custom_colour_dialog()
{
    QFETCH(bool, bg);
    QFETCH(bool, accept);
    QFETCH(QString, title);

    Main w;
    QVERIFY(show_with_script(w));
    PromptView *p = w.stage->prompt;
    p->fg = QColor(QStringLiteral("#406080"));
    p->bg = QColor(QStringLiteral("#102030"));
    // The dialog has to open on start; other belongs to the choice not being made and must come
    // through unchanged.
    const QColor start = bg ? p->bg : p->fg;
    const QColor other = bg ? p->fg : p->bg;
    const QColor chosen(QStringLiteral("#ff9f43"));

    bool seen = false;
    QString seenTitle;
    QColor seenColour;
    QWidget *seenParent = nullptr;
    // Starts as true so that the final check cannot pass unless the dialog was really asked.
    bool alpha = true;
    // Queued before the call because choose_custom_color blocks in the dialog's own event loop,
    // and the lambda runs inside that loop. The locals it captures by reference are still alive
    // then.
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        // An unexpected modal window is closed, otherwise the blocking call would never return;
        // seen stays false and the test fails.
        if (!dialog) {
            if (modal)
                modal->close();
            return;
        }
        seen = true;
        seenTitle = dialog->windowTitle();
        seenColour = dialog->currentColor();
        seenParent = dialog->parentWidget();
        alpha = dialog->testOption(QColorDialog::ShowAlphaChannel);
        if (accept) {
            dialog->setCurrentColor(chosen);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });

    w.choose_custom_color(bg);

    QVERIFY(seen);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenColour, start);
    QCOMPARE(seenParent, static_cast<QWidget *>(&w));
    QVERIFY(!alpha);
    // Accepting stores the chosen colour, cancelling leaves the one from before.
    QCOMPARE(bg ? p->bg : p->fg, accept ? chosen : start);
    QCOMPARE(bg ? p->fg : p->bg, other);
}

TELEPROMPTER_TEST_MAIN(TestDisplaySettings)
#include "tst_display_settings.moc"
