#include "app/main_window.h"

#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"

#include <QKeySequence>
#include <QShortcut>

namespace {
// Pixels of offset for one press of Left or Right, the same as the jump buttons.
constexpr double kJumpDistance = 180.0;
} // namespace

void Main::shortcuts()
{
    // The window owns them; they act only while it is the active window.
    const auto add = [this](const char *key, auto target) {
        auto *shortcut =
            new QShortcut(QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText), this);
        connect(shortcut, &QShortcut::activated, this, target);
    };
    add("Space", &Main::toggle_play);
    add("Ctrl+O", &Main::open_script);
    add("Ctrl+S", &Main::save_script);
    add("Ctrl+N", &Main::new_script);
    add("F11", &Main::fullscreen);
    add("Left", [this] { stage->prompt->scroll(-kJumpDistance); });
    add("Right", [this] { stage->prompt->scroll(kJumpDistance); });
}
