/*
 * Builds a frameless start-up dialog that closes by itself after about half a second. The
 * constructor lays out picture, caption and bar, then starts a repeating timer; each timeout runs
 * tick(), which raises the count, moves the bar and, at the end, accepts the dialog after a short
 * delay. ASSETS has to be set beforehand, since the constructor looks the picture up there.
 */
#include "app/splash.h"

#include "app/palette.h"
#include "display/paths.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int tick_ms = 14;
// From 0 in steps of 3 the count first reaches 100 at 102, on the 34th tick, about 476 ms after
// the start.
constexpr int step = 3;
constexpr int full = 100;
constexpr int close_delay_ms = 100;

} // namespace

Splash::Splash()
    : QDialog(nullptr)
    , bar(new QProgressBar)
    , t(nullptr)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    resize(960, 570);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 18);
    setStyleSheet(QStringLiteral("background:#080a0c;color:white"));

    auto *picture = new QLabel;
    // A missing picture leaves the row blank; scaling the empty pixmap would only warn.
    const QPixmap pixmap(QDir(ASSETS).filePath(QStringLiteral("splash.png")));
    if (!pixmap.isNull())
        picture->setPixmap(
            pixmap.scaled(960, 500, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    lay->addWidget(picture, 1);

    auto *caption = new QLabel(QStringLiteral("LOADING..."));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("letter-spacing:4px;font-size:11px"));
    lay->addWidget(caption);

    bar->setRange(0, full);
    bar->setTextVisible(false);
    bar->setFixedSize(520, 12);
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:#11161a;border:1px solid "
                                      "#555;border-radius:6px}QProgressBar::chunk{background:")
        + ACCENT + QStringLiteral(";border-radius:5px}"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    // The bar was made without a parent; the layouts hand it to the dialog, which then deletes it.
    row->addWidget(bar);
    row->addStretch();
    lay->addLayout(row);

    n = 0;
    t = new QTimer(this);
    connect(t, &QTimer::timeout, this, &Splash::tick);
    t->start(tick_ms);
}

void Splash::tick()
{
    n += step;
    // The last step lands past the range, which the bar ignores: it stays at 99.
    bar->setValue(n);
    if (n >= full) {
        // Without the stop, each later tick would queue another accept.
        t->stop();
        QTimer::singleShot(close_delay_ms, this, &QDialog::accept);
    }
}
