#include "display/full_prompt.h"

#include "display/owners.h"
#include "display/prompt_view.h"

#include <QPushButton>
#include <QTimer>

FullPrompt::FullPrompt(PromptView *src, FullscreenOwner *owner)
    : QMainWindow(nullptr)
    , owner(owner)
    , v(new PromptView)
    , exit_btn(new QPushButton(v))
    , hide_exit_timer(new QTimer(this))
{
    setCentralWidget(v);
    sync_from(src);
}

void FullPrompt::show_exit_control() { }

void FullPrompt::sync_from(const PromptView *) { }

bool FullPrompt::eventFilter(QObject *obj, QEvent *event)
{
    return QMainWindow::eventFilter(obj, event);
}

void FullPrompt::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
}

void FullPrompt::closeEvent(QCloseEvent *e)
{
    QMainWindow::closeEvent(e);
}
