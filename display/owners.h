#pragma once

#include <QPointer>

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
