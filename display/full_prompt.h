#pragma once

#include <QMainWindow>

class FullscreenOwner;
class PromptView;
class QPushButton;
class QTimer;

// The prompt repeated, unflipped, on a whole screen for the speaker. Its state is copied from
// the main view whenever the owner pushes it; its keys and its exit button go to the owner.
class FullPrompt : public QMainWindow
{
    Q_OBJECT

public:
    FullPrompt(PromptView *src, FullscreenOwner *owner);

    FullscreenOwner *owner; // not owned
    PromptView *v = nullptr; // the window's own view, its central widget
    QPushButton *exit_btn = nullptr; // child of v
    QTimer *hide_exit_timer = nullptr; // single-shot; hides exit_btn

    void show_exit_control();
    void sync_from(const PromptView *src);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
};
