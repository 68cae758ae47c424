#include "display/stage_geometry.h"

#include "display/fraction.h"

#include <algorithm>

namespace stage_geometry {

namespace {
// The frame picture always keeps this aspect; its own pixel size plays no part.
constexpr double kImageAspect = 1.5;

// Where the glass and the strip lie in the picture, as fractions of its size.
constexpr double kPromptLeft = 0.165;
constexpr double kPromptTop = 0.105;
constexpr double kPromptWidth = 0.67;
constexpr double kPromptHeight = 0.59;
constexpr double kPromptBottomInset = 0.105;
constexpr double kReflectionLeft = 0.235;
constexpr double kReflectionTop = 0.758;
constexpr double kReflectionWidth = 0.53;
constexpr double kReflectionHeight = 0.047;
constexpr double kReflectionTopInset = 0.095;

constexpr int kClipLeft = 5;
constexpr int kClipTop = 3;
constexpr int kClipRight = 5;
constexpr int kClipBottom = 5;
constexpr int kMinReflectionMargin = 10;
constexpr double kReflectionMarginFraction = 0.05;

} // namespace

StageLayout layout(int width, int height)
{
    // The leftovers halved below are never negative, so an odd pixel goes right or down.
    int x = 0;
    int y = 0;
    int iw = width;
    int ih = height;
    if (static_cast<double>(width) / height > kImageAspect) {
        iw = truncated(height, kImageAspect);
        x = (width - iw) / 2;
    } else {
        ih = static_cast<int>(width / kImageAspect);
        y = (height - ih) / 2;
    }

    StageLayout out;
    out.image = QRect(x, y, iw, ih);

    const int pw = truncated(iw, kPromptWidth);
    const int ph = truncated(ih, kPromptHeight);
    out.prompt = QRect(x + truncated(iw, kPromptLeft), y + truncated(ih, kPromptTop), pw, ph);
    const int inset = truncated(pw, kPromptBottomInset);
    out.prompt_mask =
        QPolygon({QPoint(0, 0), QPoint(pw, 0), QPoint(pw - inset, ph), QPoint(inset, ph)});

    const int rw = truncated(iw, kReflectionWidth);
    const int rh = truncated(ih, kReflectionHeight);
    out.reflection =
        QRect(x + truncated(iw, kReflectionLeft), y + truncated(ih, kReflectionTop), rw, rh);
    const int rinset = truncated(rw, kReflectionTopInset);
    out.reflection_mask =
        QPolygon({QPoint(rinset, 0), QPoint(rw - rinset, 0), QPoint(rw, rh), QPoint(0, rh)});
    return out;
}

QRect reflection_clip(QSize size)
{
    return QRect(QPoint(0, 0), size).adjusted(kClipLeft, kClipTop, -kClipRight, -kClipBottom);
}

int reflection_margin(int width)
{
    return std::max(kMinReflectionMargin, truncated(width, kReflectionMarginFraction));
}

} // namespace stage_geometry
