#pragma once

#include <QPolygon>
#include <QRect>
#include <QSize>

// Where the stage puts the frame picture and its two views, as pure functions of the stage's
// size, so the layout can be checked without a window.
namespace stage_geometry {

struct StageLayout
{
    QRect image; // the centred 3:2 box the frame picture is stretched into
    QRect prompt; // the prompt's rectangle, in stage pixels
    QPolygon prompt_mask; // in the prompt's own pixels: full width on top, narrower below
    QRect reflection; // the reflection's rectangle, in stage pixels
    QPolygon reflection_mask; // in the reflection's own pixels: narrower on top, full width below
};

StageLayout layout(int width, int height);

// The part of a reflection of the given size that text may cover.
QRect reflection_clip(QSize size);

// Left and right text margin of a reflection of the given width.
int reflection_margin(int width);

} // namespace stage_geometry
