// TClipStack: the renderer's stack of clipping rectangles. The bottom entry
// is never popped; each change reports the rectangle to apply to the device.
#ifndef VELM_FRAMEWORK_GRAPHICS_TCLIPSTACK_H
#define VELM_FRAMEWORK_GRAPHICS_TCLIPSTACK_H

#include <cstddef>
#include <vector>

#include "framework/core/TRect.h"

class TClipStack {
public:
    // Appends r; r is the rectangle to apply.
    const TRect& Push(const TRect& r);
    // Replaces the top with r (appends it when empty); returns the new top.
    const TRect& Set(const TRect& r);
    // With more than one entry: removes the top, stores the new top in
    // *apply and returns true. With one entry or none: false, nothing changes.
    bool Pop(TRect* apply);
    // The top entry; (0, 0, 0, 0) when the stack is empty.
    TRect GetTop() const;
    size_t GetSize() const { return mRects.size(); }

private:
    std::vector<TRect> mRects;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TCLIPSTACK_H
