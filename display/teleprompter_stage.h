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
};
