#include "app/main_window.h"

#include "display/full_prompt.h"
#include "display/owners.h"
#include "display/teleprompter_stage.h"

#include <QPushButton>

namespace {
const QString kOpenCaption = QStringLiteral("\u26F6  Exit Fullscreen");
} // namespace

void Main::sync_fullscreen()
{
    if (full && full->isVisible())
        full->sync_from(stage->prompt);
}

void Main::fullscreen()
{
    if (full && full->isVisible()) {
        exit_fullscreen();
        return;
    }
    // A window still held here was hidden without a close: it is dropped without one, and
    // deleted later so that nothing that is delivering one of its events is cut short.
    FullPrompt *stale = full;
    full = new FullPrompt(stage->prompt, this);
    if (stale)
        stale->deleteLater();
    full->showFullScreen();
    fullbtn->setText(kOpenCaption);
}

void Main::exit_fullscreen()
{
    if (FullPrompt *window = full) {
        // Cleared first, so the window's close handler leaves the bookkeeping to us.
        full = nullptr;
        window->close();
    }
    if (fullbtn)
        fullbtn->setText(kFullscreenCaption);
}
