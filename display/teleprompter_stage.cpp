#include "display/teleprompter_stage.h"

#include "display/prompt_view.h"
#include "display/reflection_view.h"

TeleprompterStage::TeleprompterStage()
    : prompt(new PromptView)
    , reflection(new ReflectionView(prompt))
{
    prompt->setParent(this);
    reflection->setParent(this);
}

void TeleprompterStage::changed() { }

void TeleprompterStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void TeleprompterStage::paintEvent(QPaintEvent *) { }
