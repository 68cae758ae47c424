/*
 * Fits the frame picture and its two child views into the window and repaints them. A resize
 * computes the layout, stores the picture's box in imgrect and places and masks both views;
 * painting then fills the background and copies a cached, scaled picture into that box. A change
 * in the prompt repaints the reflection and is passed on to the window.
 */
#include "display/teleprompter_stage.h"

#include "display/owners.h"
#include "display/paths.h"
#include "display/prompt_view.h"
#include "display/reflection_view.h"
#include "display/stage_geometry.h"

#include <QDir>
#include <QPainter>
#include <QRegion>

namespace {
const QColor kStageFill(QStringLiteral("#090c0f"));
} // namespace

TeleprompterStage::TeleprompterStage()
    : QWidget(nullptr)
    , frame(QDir(ASSETS).filePath(QStringLiteral("teleprompter_frame.png")))
    , prompt(new PromptView)
    , reflection(new ReflectionView(prompt))
{
    prompt->setParent(this);
    reflection->setParent(this);
    prompt->on_change = [this] { changed(); };
    setMinimumSize(700, 500);
    // The fill covers every pixel: a repaint of the prompt or the reflection, which show the
    // stage through them, need not paint the window's panels beneath the stage first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TeleprompterStage::changed()
{
    reflection->update();
    // A window that is no ScrubFollower gives null here and is skipped.
    if (auto *follower = dynamic_cast<ScrubFollower *>(window()))
        follower->sync_scrub();
}

void TeleprompterStage::resizeEvent(QResizeEvent *event)
{
    const stage_geometry::StageLayout l = stage_geometry::layout(width(), height());
    imgrect = l.image;
    prompt->setGeometry(l.prompt);
    prompt->setMask(QRegion(l.prompt_mask));
    reflection->setGeometry(l.reflection);
    reflection->setMask(QRegion(l.reflection_mask));
    prompt->raise();
    reflection->raise();
    QWidget::resizeEvent(event);
}

void TeleprompterStage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), kStageFill);
    // A null frame draws nothing.
    if (imgrect && !frame.isNull())
        p.drawPixmap(imgrect->topLeft(), scaled_frame());
}

// Dereferences imgrect, so call it only once a resize has set it. The copy is remade when the
// frame, the box or the pixel ratio changes.
const QPixmap &TeleprompterStage::scaled_frame()
{
    ScaledFrame &c = m_scaled_frame;
    const qreal ratio = devicePixelRatioF();
    if (!c.pixmap.isNull() && c.frame_key == frame.cacheKey() && c.rect == *imgrect
        && c.pixel_ratio == ratio)
        return c.pixmap;

    // Stretched into the 3:2 box whatever the picture's own proportions.
    c.pixmap = QPixmap(imgrect->size() * ratio);
    // Lets the drawing below use logical pixels: at ratio 2, a 900 by 600 box fills 1800 by 1200
    // device pixels.
    c.pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined content, which would show through transparent parts of
    // the frame.
    c.pixmap.fill(Qt::transparent);
    QPainter p(&c.pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(0, 0, imgrect->width(), imgrect->height(), frame);
    c.frame_key = frame.cacheKey();
    c.rect = *imgrect;
    c.pixel_ratio = ratio;
    return c.pixmap;
}
