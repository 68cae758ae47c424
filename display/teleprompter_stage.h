#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <optional>

class PromptView;
class ReflectionView;

// The teleprompter picture fitted at 3:2, with the live prompt masked into its glass and the
// prompt's reflection masked into the strip below it.
class TeleprompterStage : public QWidget
{
    Q_OBJECT

public:
    TeleprompterStage();

    QPixmap frame;
    PromptView *const prompt; // child of the stage
    ReflectionView *const reflection; // child of the stage
    std::optional<QRect> imgrect; // where the picture is drawn; absent until the first resize

    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const QPixmap &scaled_frame();

    // `frame` stretched into `imgrect` at the stage's pixel ratio, so that a repaint of the
    // prompt, which shows the stage through its background, costs a copy and not a scaling.
    struct ScaledFrame
    {
        QPixmap pixmap;
        qint64 frame_key = 0; // QPixmap::cacheKey() of the frame it was made from
        QRect rect;
        qreal pixel_ratio = 0;
    };
    ScaledFrame m_scaled_frame;
};
