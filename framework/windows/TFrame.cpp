#include "framework/windows/TFrame.h"

#include <algorithm>
#include <cmath>

#include "framework/windows/GetTexture.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"

VELM_CLASS_IMPL_AS(TFrame, TAnimationWindow, "TFrame", &TFrame::Create)

namespace {
// The image of key when the description names one; else the image as it is.
void ReadImage(TWindowStyle* style, const char* key, std::shared_ptr<TTexture>* image) {
    const str name = style->GetString(key, str());
    if (!name.IsEmpty()) *image = GetTexture(name, str(kErrorTextureName));
}

// The draw walk pushed one viewport and one clip for this window and pops
// them afterwards: replacing the tops keeps those pops balanced.
void ReplaceViewport(TWindowHost* host, const TRect& rect) {
    host->PopViewport();
    host->PushViewport(rect);
}

// A coordinate worked out in 64 bits and held to the int range: a window
// placed or sized by absurd layout numbers reaches the range's ends, and
// the bands grow past them.
int32_t HoldToInt(int64_t v) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

void ReplaceClip(TWindowHost* host, const TRect& rect) {
    host->PopClipRect();
    host->PushClipRect(rect);
}

// Centres of the tiles along an edge: from first, step apart, while at
// most last; only the tiles that reach [from, to] (touching counts) are
// visited, so a window far wider than the screen costs no more than the
// screen. Each centre is computed from its index, never summed, so the
// walk cannot stall where a float stops growing by one step. A step of 0
// never advances: one tile.
template <class Draw>
void WalkTiles(float first, float last, float step, float from, float to, Draw draw) {
    if (!(first <= last)) return;
    if (!(step > 0)) {
        draw(first);
        return;
    }
    const double half = step / 2.0;
    // Tile k covers [first + k step - half, first + k step + half].
    const double lowest = std::max(0.0, std::ceil((from - half - first) / step));
    const double highest =
        std::min(std::floor((static_cast<double>(last) - first) / step),
                 std::floor((to + half - first) / step));
    for (double k = lowest; k <= highest; ++k) draw(static_cast<float>(first + k * step));
}
}  // namespace

TWindow* TFrame::Create() { return new TFrame(); }

TFrame::TFrame() : mColour(1, 1, 1, 1), mAlpha(1.0f), mEmpty(false) {}

TFrame::~TFrame() {
    mOrnament.reset();
    mLeft.reset();
    mTop.reset();
    mCorner.reset();
}

void TFrame::Init(TWindowStyle* style) {
    TAnimationWindow::Init(style);
    mColour = style->GetRect("color", mColour);
    ReadImage(style, "corner", &mCorner);
    ReadImage(style, "top", &mTop);
    ReadImage(style, "left", &mLeft);
    ReadImage(style, "ornament", &mOrnament);
    mAlpha = static_cast<float>(style->GetNumber("alpha", mAlpha));
    mEmpty = style->GetBool("empty", false);
}

void TFrame::Draw() {
    TWindowHost* host = GetWindowHost();
    const bool opened2d = host->Begin2d();
    const TPoint leftSize = host->GetTextureSize(mLeft);
    const TPoint topSize = host->GetTextureSize(mTop);
    const TPoint cornerSize = host->GetTextureSize(mCorner);
    const int32_t left = leftSize.x;
    const int32_t top = topSize.y;
    const int32_t ornament = mOrnament ? host->GetTextureSize(mOrnament).y : top;
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());

    if (!mEmpty) host->FillRect(TRect(0, 0, GetWidth(), GetHeight()), mColour, nullptr);

    // The drawing area grows by the bands around the window, but never past
    // the screen's left or top edge.
    const TRect window = host->GetViewport();
    const TRect area(std::max(HoldToInt(int64_t(window.left) - left), 0),
                     std::max(HoldToInt(int64_t(window.top) - ornament), 0),
                     HoldToInt(int64_t(window.right) + left), HoldToInt(int64_t(window.bottom) + top));
    ReplaceViewport(host, area);
    // The window's top-left corner in drawing coordinates: the bands' size,
    // or the part of them kept where the area was cut at the screen's edge.
    // Every position below is measured from it, so a cut band is cut off
    // rather than moving the frame over the window.
    const float x0 = static_cast<float>(window.left - area.left);
    const float y0 = static_cast<float>(window.top - area.top);
    const float l = static_cast<float>(left);
    const float t = static_cast<float>(top);

    // What can show of the edges, in drawing coordinates: their clip, cut
    // to the screen.
    TRect visible(area.left, area.top, HoldToInt(int64_t(area.right) - left),
                  HoldToInt(int64_t(area.bottom) - top));
    TWindowManager* manager = TWindowManager::Instance();
    if (TWindow* screen = manager ? manager->GetScreen() : nullptr) {
        TRect screenRect;
        screen->GetScreenRect(&screenRect);
        visible = TRect::Intersect(visible, screenRect);
    }
    const float visibleLeft = static_cast<float>(visible.left - area.left);
    const float visibleRight = static_cast<float>(visible.right - area.left);
    const float visibleTop = static_cast<float>(visible.top - area.top);
    const float visibleBottom = static_cast<float>(visible.bottom - area.top);

    if (mTop) {
        const float step = static_cast<float>(topSize.x);
        ReplaceClip(host, TRect(area.left, area.top, HoldToInt(int64_t(area.right) - left), area.bottom));
        WalkTiles(x0 + step / 2, x0 + width + step / 2, step, visibleLeft, visibleRight,
                  [&](float x) {
                      host->DrawTexture(mTop, x, y0 - t / 2, mAlpha);
                      host->DrawTexture(mTop, x, y0 + height + t / 2, mAlpha);
                  });
    }
    if (mLeft) {
        const float step = static_cast<float>(leftSize.y);
        ReplaceClip(host, TRect(area.left, area.top, area.right, HoldToInt(int64_t(area.bottom) - top)));
        WalkTiles(y0 + step / 2, y0 + height + step / 2, step, visibleTop, visibleBottom,
                  [&](float y) {
                      host->DrawTexture(mLeft, x0 - l / 2, y, mAlpha);
                      host->DrawTexture(mLeft, x0 + width + l / 2, y, mAlpha);
                  });
    }
    ReplaceClip(host, area);
    if (mCorner) {
        const float cw = static_cast<float>(cornerSize.x);
        const float ch = static_cast<float>(cornerSize.y);
        const float leftX = x0 - l + cw / 2;
        const float rightX = x0 + width + l - cw / 2;
        host->DrawTexture(mCorner, leftX, y0 - ch / 2, mAlpha);
        host->DrawTexture(mCorner, rightX, y0 - ch / 2, mAlpha);
        host->DrawTexture(mCorner, rightX, y0 + height + ch / 2, mAlpha);
        host->DrawTexture(mCorner, leftX, y0 + height + ch / 2, mAlpha);
    }
    if (mOrnament) {
        host->DrawTexture(mOrnament, x0 + width / 2, y0 - static_cast<float>(ornament) / 2, mAlpha);
    }
    if (opened2d) host->End2d();
}

void TFrame::SetAlpha(float alpha) {
    if (alpha == mAlpha) return;
    mAlpha = alpha;
    MarkFrameDirty();
}
