/*
 * Turns rectangles into the numbers for a device viewport and for the 2D and 3D projections. The
 * functions share no state and touch no device. Both projections start from the same visible part,
 * the viewport cut by the display and the clipping rectangle, and subtract edges in 64 bits so
 * that far-apart edges cannot overflow before the change to float.
 */
#include "framework/graphics/ViewportMath.h"

#include <cmath>

namespace {

// v * s + 0.5 truncated, for the non-negative values of a viewport.
int64_t ScaleRound(int64_t v, float s) {
    const double scaled = static_cast<double>(v) * s + 0.5;
    // Negated so that NaN gives 0 as well; with the cap below, the cast stays in range. For
    // example 3 * 0.5 + 0.5 gives 2.
    if (!(scaled > 0.0)) return 0;
    if (scaled >= 4294967295.0) return 4294967295LL;
    return static_cast<int64_t>(scaled);
}

uint32_t ToDword(int64_t v) {
    if (v < 0) return 0;
    if (v > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

}  // namespace

TDeviceViewport ComputeDeviceViewport(const TRect& rect, int32_t displayWidth,
                                      int32_t displayHeight, bool embedded, float scale) {
    // Right and bottom are raised to at least left and top, so an inverted rectangle becomes
    // empty, not negative.
    int64_t left = rect.left > 0 ? rect.left : 0;
    int64_t top = rect.top > 0 ? rect.top : 0;
    int64_t right = rect.right > left ? rect.right : left;
    int64_t bottom = rect.bottom > top ? rect.bottom : top;
    const int64_t w = displayWidth;
    const int64_t h = displayHeight;
    // Left moves back before right is cut: a rectangle from 700 to 800 on a display 640 wide
    // becomes 639 to 640, one pixel.
    if (left >= w) left = w - 1;
    if (top >= h) top = h - 1;
    if (right > w) right = w;
    if (bottom > h) bottom = h;

    int64_t x = left, y = top, width = right - left, height = bottom - top;
    if (embedded) {
        x = ScaleRound(x, scale);
        y = ScaleRound(y, scale);
        width = ScaleRound(width, scale);
        height = ScaleRound(height, scale);
        if (scale != 0.0f) {
            // Start and size are rounded separately, so their sum can pass the scaled display. At
            // scale 0.5 on a display 4 wide, x 1 and width 3 become 1 and 2; 3 / 0.5 = 6 exceeds
            // 4, so width becomes 2 - 1 = 1.
            if (static_cast<double>(x + width) / scale > static_cast<double>(w))
                width = ScaleRound(w, scale) - x;
            if (static_cast<double>(y + height) / scale > static_cast<double>(h))
                height = ScaleRound(h, scale) - y;
        }
    }
    TDeviceViewport vp;
    vp.x = ToDword(x);
    vp.y = ToDword(y);
    vp.width = ToDword(width);
    vp.height = ToDword(height);
    vp.minZ = 0.0f;
    vp.maxZ = 1.0f;
    return vp;
}

TOrthoBounds Compute2dOrtho(const TRect& viewport, const TRect& displayRect, const TRect& clipRect,
                            float pixelOffset) {
    // A clip that cuts the left edge moves the bounds along, so drawing coordinates still count
    // from the viewport's corner. Viewport 0 to 100 and clip 20 to 80 with pixelOffset 0.5 give
    // left 19.5 and right 79.5.
    const float offX = viewport.left < clipRect.left
                           ? static_cast<float>(clipRect.left) - static_cast<float>(viewport.left)
                           : 0.0f;
    const float offY = viewport.top < clipRect.top
                           ? static_cast<float>(clipRect.top) - static_cast<float>(viewport.top)
                           : 0.0f;
    const TRect r = TRect::Intersect(TRect::Intersect(viewport, displayRect), clipRect);
    const float w = static_cast<float>(static_cast<int64_t>(r.right) - r.left);
    const float h = static_cast<float>(static_cast<int64_t>(r.bottom) - r.top);
    TOrthoBounds b;
    b.left = offX - pixelOffset;
    b.right = offX + w - pixelOffset;
    b.bottom = offY + h - pixelOffset;
    b.top = offY - pixelOffset;
    b.visible = w > 0.0f && h > 0.0f;
    return b;
}

void PatchZPassThrough(TMatrix4& m) {
    m.m[2][2] = 1.0f;
    m.m[2][3] = 0.0f;
    m.m[3][2] = 0.0f;
    m.m[3][3] = 1.0f;
}

TPerspectiveTerms ComputePerspective(const TRect& viewport, const TRect& displayRect,
                                     const TRect& clipRect, float fov, float aspect) {
    const TRect r = TRect::Intersect(TRect::Intersect(viewport, displayRect), clipRect);
    const float rw = static_cast<float>(static_cast<int64_t>(r.right) - r.left);
    const float rh = static_cast<float>(static_cast<int64_t>(r.bottom) - r.top);
    const float vw = static_cast<float>(static_cast<int64_t>(viewport.right) - viewport.left);
    const float vh = static_cast<float>(static_cast<int64_t>(viewport.bottom) - viewport.top);
    TPerspectiveTerms t;
    t.fov = fov;
    t.aspect = aspect;
    // An empty visible part or viewport leaves the neutral term instead of a
    // division by zero.
    if (t.aspect == 0.0f) t.aspect = rw > 0.0f ? rh / rw : 1.0f;
    if (vh > 0.0f) {
        const float ratio = rh / vh;
        // The tangent of the half angle scales with height, not the angle itself: 90 degrees at
        // half height gives 2 * atan(0.5), about 53 degrees. A ratio of 1 skips this and keeps fov
        // exact.
        if (ratio != 1.0f) t.fov = 2.0f * std::atan(std::tan(fov / 2.0f) * ratio);
    }
    // Adds the shifts of both edges, so equal cuts on opposite sides cancel. A viewport 200 wide
    // with 50 cut from its left gives 50 / 200 = 0.25.
    const float cx = static_cast<float>((static_cast<int64_t>(r.right) - viewport.right) +
                                        (static_cast<int64_t>(r.left) - viewport.left));
    const float cy = static_cast<float>((static_cast<int64_t>(r.bottom) - viewport.bottom) +
                                        (static_cast<int64_t>(r.top) - viewport.top));
    t.offset = TVec2(vw > 0.0f ? cx / vw : 0.0f, vh > 0.0f ? cy / vh : 0.0f);
    return t;
}
