#pragma once

#include <QFont>
#include <QtGlobal>

#include <utility>

// The prompt's layout as pure functions of what it depends on, so that every caller (the views,
// their tests, a cache) computes exactly the same thing from the same inputs.
namespace prompt_layout {

// Upper and lower guide line of a view of the given height: (top, bottom).
std::pair<int, int> guide_bounds(int height);

// "Segoe UI" at max(8, trunc(font_size * scale)) points, weight Medium.
QFont prompt_font(int font_size, double scale);

// Distance from one line to the next: font height plus the scaled spacing, at least 1.
int line_step(const QFont &font, int line_spacing, double scale);

// Left and right text margin of a view of the given width.
int text_margin(int width);

// How far the ink of a set of lines may reach past their boxes: above a box's top and below its
// bottom, in the lines' own units, never negative.
struct InkReach
{
    double above;
    double below;
};

// The lines [first, end) of `count` lines whose boxes, `box_height` tall with the first box's top
// at `first_top` and each next one `step` (at least 1) lower, can put ink between `clip_top` and
// `clip_bottom` when their ink reaches as far as `reach` past them. Every line outside the range
// has all of its ink at least one step clear of the clip.
std::pair<qsizetype, qsizetype> visible_lines(qsizetype count, double first_top, int step,
    int box_height, InkReach reach, double clip_top, double clip_bottom);

// The offset at which the last of `line_count` lines has left the band.
double max_offset(qsizetype line_count, int step, int top, int bottom);

// Point size of the countdown digit in a view of the given height.
int countdown_point_size(int height);

} // namespace prompt_layout
