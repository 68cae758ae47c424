#include "app/main_window.h"

#include "display/prompt_view.h"
#include "display/reflection_view.h"
#include "display/teleprompter_stage.h"

#include <QColorDialog>
#include <QSlider>

#include <algorithm>

void Main::choose_custom_color(bool bg)
{
    const PromptView *prompt = stage->prompt;
    const QColor start = bg ? prompt->bg : prompt->fg;
    const QString title =
        bg ? QStringLiteral("Choose Background Color") : QStringLiteral("Choose Text Color");
    const QColor chosen = QColorDialog::getColor(start, this, title);
    // A cancelled dialog hands back an invalid colour and leaves everything as it was.
    if (chosen.isValid())
        set_color(chosen.name(), bg);
}

void Main::set_color(const QString &c, bool bg)
{
    PromptView *prompt = stage->prompt;
    if (bg)
        prompt->bg = QColor(c);
    else
        prompt->fg = QColor(c);
    // The reflection draws no background, but it is repainted for either colour all the same.
    prompt->update();
    stage->reflection->update();
    sync_fullscreen();
}

void Main::update_display()
{
    PromptView *prompt = stage->prompt;
    // Keep the same fraction of the script at the reading band while the text is laid out anew.
    const double oldmax = std::max(1.0, prompt->max_offset());
    const double progress = prompt->offset / oldmax;
    prompt->font_size = size->value();
    prompt->line_spacing = spacing->value();
    const double newmax = prompt->max_offset();
    prompt->offset = std::min(newmax, progress * newmax);
    prompt->update();
    stage->reflection->update();
    sync_scrub();
    sync_fullscreen();
}

void Main::scrub_pressed()
{
    scrubbing = true;
}

void Main::scrub_released()
{
    scrubbing = false;
    // Ticks and jumps may have moved the prompt on while the handle was held still.
    scrub_changed(scrub->value());
}

void Main::scrub_changed(int v)
{
    if (!stage)
        return;
    PromptView *prompt = stage->prompt;
    // A direct write: no change notice, so the slider is not re-derived from this offset.
    prompt->offset = prompt->max_offset() * (v / 1000.0);
    prompt->update();
    stage->reflection->update();
}

void Main::sync_scrub()
{
    if (scrubbing)
        return;
    const PromptView *prompt = stage->prompt;
    const double m = prompt->max_offset();
    const int value = static_cast<int>(std::clamp(prompt->offset / m * 1000.0, 0.0, 1000.0));
    // Blocked, so that moving the handle from here never writes the offset back.
    scrub->blockSignals(true);
    scrub->setValue(value);
    scrub->blockSignals(false);
}
