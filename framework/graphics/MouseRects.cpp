#include "framework/graphics/MouseRects.h"

int ScaleMouseValue(int v, float s) { return static_cast<int>(v * s + 0.5f); }

bool ComputeMouseRects(const TMouseRectInput& in, TPoint position, const TRect& bounds,
                       bool srcScaled, bool posScaled, TRect* source, TRect* destination) {
    const float s = in.scale;
    const TPoint p = posScaled ? TPoint(ScaleMouseValue(position.x, s),
                                        ScaleMouseValue(position.y, s))
                               : position;
    const int sw = ScaleMouseValue(in.cursorWidth, s);
    const int sh = ScaleMouseValue(in.cursorHeight, s);
    TRect dst;
    dst.left = bounds.left + p.x + in.hotOffset.x;
    dst.top = bounds.top + p.y + in.hotOffset.y;
    dst.right = dst.left + (posScaled ? sw : in.cursorWidth);
    dst.bottom = dst.top + (posScaled ? sh : in.cursorHeight);
    TRect src = srcScaled ? TRect(0, 0, sw, sh) : TRect(0, 0, in.cursorWidth, in.cursorHeight);
    if (dst.right <= bounds.left || dst.bottom <= bounds.top || dst.left > bounds.right ||
        dst.top > bounds.bottom)
        return false;
    const float k = (posScaled && !srcScaled && s != 0.0f) ? 1.0f / s : 1.0f;
    if (dst.left < bounds.left) {
        src.left += static_cast<int>((bounds.left - dst.left) * k);
        dst.left = bounds.left;
    }
    if (dst.top < bounds.top) {
        src.top += static_cast<int>((bounds.top - dst.top) * k);
        dst.top = bounds.top;
    }
    if (dst.right > bounds.right) {
        src.right -= static_cast<int>((dst.right - bounds.right) * k);
        dst.right = bounds.right;
    }
    if (dst.bottom > bounds.bottom) {
        src.bottom -= static_cast<int>((dst.bottom - bounds.bottom) * k);
        dst.bottom = bounds.bottom;
    }
    *source = src;
    *destination = dst;
    return true;
}
