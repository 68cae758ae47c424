#include "display/full_prompt.h"

#include "display/owners.h"
#include "display/prompt_view.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {
const QString kExitButtonSheet = QStringLiteral(
    "QPushButton{background:rgba(12,15,18,205);color:white;border:1px solid "
    "rgba(255,255,255,85);border-radius:23px;font-size:27px;font-weight:400;padding:0} "
    "QPushButton:hover{background:rgba(239,43,51,235);border-color:#ff646a} "
    "QPushButton:pressed{background:rgba(195,28,35,245)}");

constexpr int kExitButtonSide = 46;
// The button's distance from the screen's left and top edges.
constexpr int kExitButtonInset = 18;
// The button hides itself this long after the last mouse movement or press.
constexpr int kExitButtonHideMs = 2500;
} // namespace

FullPrompt::FullPrompt(PromptView *src, FullscreenOwner *fullscreen_owner)
    : QMainWindow(nullptr)
    , owner(fullscreen_owner)
{
    // Every opening makes a new window, so a closed one is destroyed once its close is over;
    // the deletion is deferred because the close usually comes from its own button or shortcut.
    setAttribute(Qt::WA_DeleteOnClose);

    v = new PromptView;
    setCentralWidget(v);

    sync_from(src);

    setMouseTracking(true);
    v->setMouseTracking(true);
    installEventFilter(this);
    v->installEventFilter(this);

    exit_btn = new QPushButton(v);
    exit_btn->setText(QStringLiteral("\u00D7"));
    exit_btn->setToolTip(QStringLiteral("Exit Fullscreen"));
    exit_btn->setCursor(Qt::PointingHandCursor);
    exit_btn->setFixedSize(kExitButtonSide, kExitButtonSide);
    exit_btn->setStyleSheet(kExitButtonSheet);
    connect(exit_btn, &QPushButton::clicked, this,
        [fullscreen_owner] { fullscreen_owner->exit_fullscreen(); });
    exit_btn->move(kExitButtonInset, kExitButtonInset);
    exit_btn->raise();

    hide_exit_timer = new QTimer(this);
    hide_exit_timer->setSingleShot(true);
    connect(hide_exit_timer, &QTimer::timeout, exit_btn, &QWidget::hide);

    show_exit_control();

    const auto add_shortcut = [this, fullscreen_owner](
                                  const char *key, void (FullscreenOwner::*target)()) {
        auto *shortcut =
            new QShortcut(QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText), this);
        connect(shortcut, &QShortcut::activated, this,
            [fullscreen_owner, target] { (fullscreen_owner->*target)(); });
    };
    add_shortcut("Esc", &FullscreenOwner::exit_fullscreen);
    add_shortcut("F11", &FullscreenOwner::exit_fullscreen);
    add_shortcut("Space", &FullscreenOwner::toggle_play);
}

void FullPrompt::show_exit_control()
{
    exit_btn->show();
    exit_btn->raise();
    hide_exit_timer->start(kExitButtonHideMs);
}

void FullPrompt::sync_from(const PromptView *src)
{
    // Plain assignments: no rewind, no clamp to this view's own range, and on_change stays empty.
    v->text = src->text;
    v->font_size = src->font_size;
    v->line_spacing = src->line_spacing;
    v->fg = src->fg;
    v->bg = src->bg;
    v->offset = src->offset;
    v->guides = src->guides;
    v->countdown_value = src->countdown_value;
    v->update();
}

bool FullPrompt::eventFilter(QObject *obj, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)
        show_exit_control();
    return QMainWindow::eventFilter(obj, event);
}

void FullPrompt::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    exit_btn->move(kExitButtonInset, kExitButtonInset);
    exit_btn->raise();
}

void FullPrompt::closeEvent(QCloseEvent *e)
{
    if (owner->full == this) {
        owner->full = nullptr;
        if (owner->fullbtn)
            owner->fullbtn->setText(kFullscreenCaption);
    }
    QMainWindow::closeEvent(e);
}
