// ComputeMouseRects: where a software cursor image lands within a bounding
// rectangle of the screen, and which part of the image is drawn there.
#ifndef VELM_FRAMEWORK_GRAPHICS_MOUSERECTS_H
#define VELM_FRAMEWORK_GRAPHICS_MOUSERECTS_H

#include "framework/core/TRect.h"

struct TMouseRectInput {
    TPoint hotOffset;  // the negated hot spot (not scaled)
    int cursorWidth;   // the cursor surface's size
    int cursorHeight;
    float scale;       // the window scale s
};

// scaled(v): v x s + 0.5 truncated toward zero.
int ScaleMouseValue(int v, float s);

// position in play-area coordinates (scaled first when posScaled); the
// destination is placed at bounds' corner plus the position plus the hot
// offset, sized scaled(cursor) when posScaled, else the cursor's size; the
// source is (0, 0, scaled size) when srcScaled, else the cursor's size. False
// when nothing is visible; else each side of the destination beyond bounds is
// cut to it and the same side of the source by the excess times k (1/s when
// posScaled without srcScaled, else 1), truncated.
bool ComputeMouseRects(const TMouseRectInput& in, TPoint position, const TRect& bounds,
                       bool srcScaled, bool posScaled, TRect* source, TRect* destination);

#endif  // VELM_FRAMEWORK_GRAPHICS_MOUSERECTS_H
