#pragma once

// Sizes inside the display are fractions of a widget's or the frame picture's size, formed in
// double precision and truncated toward zero to whole pixels.
inline int truncated(int whole, double fraction)
{
    return static_cast<int>(whole * fraction);
}
