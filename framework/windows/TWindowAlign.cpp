// TWindow::Align: places and sizes a window from its description.
//
// Encoding of "x" / "y" (P: the parent's extent, s: the window's own):
//   0..40000          plain
//   40001..106666     centred: P/2 - s/2 + (v - kCenter)
//   above 106666      from the far edge: v - kMax + P
//   negative          P + v without an "align" key; unchanged with one
// Encoding of "w" / "h":
//   0..80000          plain
//   above 80000       relative: s + P - position - kMax
//   -80000..-1        extent -s, the position names the far edge
// "align" bits (1 horizontal centre, 2 right, 4 vertical centre, 8 bottom)
// shift plain and far-edge positions only.
#include <cstdint>

#include "framework/windows/TWindow.h"
#include "framework/windows/TWindowStyle.h"

namespace {
const int64_t kCenter = 80000;
const int64_t kMax = 160000;
const int64_t kPlainPositionLimit = 40000;
const int64_t kCentredPositionLimit = 106666;
const int64_t kPlainExtentLimit = 80000;

const uint32_t kAlignHCenter = 1;
const uint32_t kAlignRight = 2;
const uint32_t kAlignVCenter = 4;
const uint32_t kAlignBottom = 8;
// "align" absent.
const int32_t kNoAlign = -1;

bool IsEncodedPosition(int64_t v) { return v < 0 || v > kPlainPositionLimit; }
bool IsEncodedExtent(int64_t v) { return v < 0 || v > kPlainExtentLimit; }

int32_t ClampToInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

struct TAxis {
    int64_t position;
    int64_t extent;
};

// A position with own size s in a parent of extent P.
int64_t Resolve(int64_t p, int64_t s, int64_t P, bool hasAlignKey) {
    if (p > kCentredPositionLimit) return p + P - kMax;
    if (p > kPlainPositionLimit) return P / 2 - s / 2 + p - kCenter;
    if (p < 0 && !hasAlignKey) return P + p;
    return p;
}

void AlignAxis(TAxis& axis, bool hasParent, int64_t P, bool centreBit, bool farBit,
               bool hasAlignKey) {
    int64_t& p = axis.position;
    int64_t& s = axis.extent;
    if (p < kPlainPositionLimit || p > kCentredPositionLimit) {
        if (centreBit) {
            p -= s / 2;
        } else if (farBit) {
            p -= s;
        }
        if ((centreBit || farBit) && s == 0) return;
    }
    if (!hasParent) return;
    if (s > kPlainExtentLimit) {
        if (p > kPlainPositionLimit) {
            // Centred span: a window kMax wide keeps |d| free on both sides.
            const int64_t d = p > kCentredPositionLimit ? p + P - kMax : p - kCenter;
            if (d >= 0) {
                p = 2 * d;
                s = s + P - 2 * d - kMax;
            } else {
                p = 0;
                s = s + P + 2 * d - kMax;
            }
        } else {
            p = Resolve(p, s, P, hasAlignKey);
            s = s + P - p - kMax;
        }
    } else if (s < 0 && s >= -kPlainExtentLimit) {
        s = -s;
        p = Resolve(p, s, P, hasAlignKey) - s;
    } else {
        p = Resolve(p, s, P, hasAlignKey);
    }
}
}  // namespace

void TWindow::Align(TWindowStyle* style) {
    TAxis x = {style->GetInt("x", 0), style->GetInt("w", GetWidth())};
    TAxis y = {style->GetInt("y", 0), style->GetInt("h", GetHeight())};
    const bool hasParent = mParent != nullptr;
    const int64_t parentWidth = hasParent ? mParent->GetWidth() : 0;
    const int64_t parentHeight = hasParent ? mParent->GetHeight() : 0;
    if (hasParent) {
        if ((IsEncodedPosition(x.position) || IsEncodedExtent(x.extent)) && parentWidth == 0) return;
        if ((IsEncodedPosition(y.position) || IsEncodedExtent(y.extent)) && parentHeight == 0) {
            return;
        }
    }
    if (IsEncodedPosition(x.position) && x.extent == 0) return;
    if (IsEncodedPosition(y.position) && y.extent == 0) return;

    const int32_t align = style->GetInt("align", kNoAlign);
    const bool hasAlignKey = align != kNoAlign;
    const uint32_t bits = hasAlignKey ? static_cast<uint32_t>(align) : 0;
    AlignAxis(x, hasParent, parentWidth, bits & kAlignHCenter, bits & kAlignRight, hasAlignKey);
    AlignAxis(y, hasParent, parentHeight, bits & kAlignVCenter, bits & kAlignBottom, hasAlignKey);

    const int32_t left = mRect.left == 0 ? ClampToInt32(x.position) : mRect.left;
    const int32_t top = mRect.top == 0 ? ClampToInt32(y.position) : mRect.top;
    if (left != mRect.left || top != mRect.top) SetPosition(left, top);
    const int32_t width = GetWidth() == 0 ? ClampToInt32(x.extent) : GetWidth();
    const int32_t height = GetHeight() == 0 ? ClampToInt32(y.extent) : GetHeight();
    if (width != GetWidth() || height != GetHeight()) SetSize(width, height);
}

int32_t ResolveWindowPosition(int32_t position, int32_t size, int32_t parentSize) {
    return ClampToInt32(Resolve(position, size, parentSize, false));
}
