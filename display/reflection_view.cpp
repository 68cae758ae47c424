#include "display/reflection_view.h"

#include "display/prompt_view.h"

ReflectionView::ReflectionView(PromptView *source)
    : QWidget(nullptr)
    , source(source)
{ }

void ReflectionView::paintEvent(QPaintEvent *) { }
