#pragma once

#include <QPointer>
#include <QString>

class FullPrompt;
class QPushButton;

// What the display asks of the windows it lives in, without naming the application's classes.

// Offered by a top-level window that moves a scrub slider after each change of the prompt.
class ScrubFollower
{
public:
    virtual ~ScrubFollower() = default;
    virtual void sync_scrub() = 0;
};

// The owner's full-screen button shows this while no full-screen window is open. The owner and
// the window each put it back, whichever of them ends the full screen.
inline const QString kFullscreenCaption = QStringLiteral("\u26F6  Fullscreen");

// The owner of a full-screen prompt window.
class FullscreenOwner
{
public:
    virtual ~FullscreenOwner() = default;
    virtual void exit_fullscreen() = 0;
    virtual void toggle_play() = 0;

    QPointer<FullPrompt> full; // the open full-screen window, empty when none
    QPushButton *fullbtn = nullptr; // the owner's full-screen button, when it has one
};
