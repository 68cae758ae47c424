#include "app/main_window.h"

#include "display/prompt_view.h"
#include "display/reflection_view.h"
#include "display/teleprompter_stage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <optional>

namespace {
const QString kPlayCaption = QStringLiteral("\u25B6");
const QString kPauseCaption = QStringLiteral("\u2161");
constexpr int kCountdownSeconds = 3;
constexpr int kCountdownStepMs = 1000;
// A slider value v moves the prompt by v / 45 pixels per playback tick.
constexpr double kSpeedDivisor = 45.0;

void cancel_countdown(QPointer<QTimer> &ct)
{
    if (!ct)
        return;
    ct->stop();
    ct->deleteLater();
    ct = nullptr;
}

// The countdown digit lives in the prompt alone; the reflection does not show it.
void show_digit(Main &w, std::optional<int> digit)
{
    w.stage->prompt->countdown_value = digit;
    w.stage->prompt->update();
    w.sync_fullscreen();
}
} // namespace

void Main::toggle_play()
{
    if (playing) {
        timer->stop();
        playing = false;
        playbtn->setText(kPlayCaption);
        return;
    }
    if (count->isChecked()) {
        // Pressed again during a countdown: a full three seconds start over.
        cancel_countdown(ct);
        countdown = kCountdownSeconds;
        show_digit(*this, countdown);
        ct = new QTimer(this);
        ct->setSingleShot(false);
        connect(ct, &QTimer::timeout, this, &Main::count_tick);
        ct->start(kCountdownStepMs);
        return;
    }
    if (ct) {
        cancel_countdown(ct);
        show_digit(*this, std::nullopt);
    }
    begin_play();
}

void Main::count_tick()
{
    --countdown;
    if (countdown <= 0) {
        cancel_countdown(ct);
        show_digit(*this, std::nullopt);
        begin_play();
        return;
    }
    show_digit(*this, countdown);
}

void Main::begin_play()
{
    playing = true;
    playbtn->setText(kPauseCaption);
    timer->start();
}

void Main::stop()
{
    PromptView *prompt = stage->prompt;
    timer->stop();
    playing = false;
    playbtn->setText(kPlayCaption);
    cancel_countdown(ct);
    countdown = 0;
    prompt->countdown_value.reset();
    // Written directly, so no change notice: the slider is set below instead.
    prompt->offset = 0.0;
    prompt->update();
    stage->reflection->update();
    sync_scrub();
    sync_fullscreen();
}

void Main::advance()
{
    // No end test: at the end the prompt's scroll holds the offset at its maximum.
    stage->prompt->scroll(speed->value() / kSpeedDivisor);
    sync_fullscreen();
}
