#include "game/screens/TSpriteWidget.h"

#include <cmath>

#include "framework/core/TMatrix3.h"
#include "framework/graphics/TAnimatedSprite.h"
#include "framework/graphics/TBegin2dScope.h"
#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TTexture.h"
#include "framework/windows/GetTexture.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"

namespace {

const double kTwoPi = 6.283185307179586;
// The animation function every sprite starts with.
const char kAnimationFunction[] = "DoAnim";

}  // namespace

VELM_CLASS_IMPL_AS(TSpriteWidget, TWindow, "TSpriteWidget", &TSpriteWidget::Create)

TWindow* TSpriteWidget::Create() {
    return new TSpriteWidget();
}

TSpriteWidget::TSpriteWidget() {}

TSpriteWidget::~TSpriteWidget() {
    // The animation may hold the sprite longer than the widget lives.
    if (mSprite) mSprite->SetWatcher(nullptr);
    mSprite.reset();
}

void TSpriteWidget::TFrameWatcher::OnSpriteChanged() { MarkFrameDirty(); }

void TSpriteWidget::Init(TWindowStyle* style) {
    TWindow::Init(style);
    if (mSprite) mSprite->SetWatcher(nullptr);
    mSprite = TAnimatedSprite::Create(0);
    mSprite->SetWatcher(&mWatcher);
    if (TModalWindow* root = GetModalRoot()) mSprite->SetClock(&root->GetClock());

    int32_t w = 0, h = 0;
    str image = style->GetString("image", "");
    if (!image.IsEmpty()) {
        if (std::shared_ptr<TTexture> texture = GetTexture(image, kErrorTextureName)) {
            mSprite->SetImage(texture);
            w = int32_t(texture->GetWidth());
            h = int32_t(texture->GetHeight());
        }
    }
    const bool center = style->GetBool("center", true);
    w = style->GetInt("w", w);
    h = style->GetInt("h", h);
    float cx = float(w) * 0.5f, cy = float(h) * 0.5f;
    if (center) {
        // x and y name the sprite's centre in the parent, without encodings.
        const int32_t x = style->GetInt("x", 0), y = style->GetInt("y", 0);
        SetPosition(x - int32_t(std::trunc(cx + 0.5f)), y - int32_t(std::trunc(cy + 0.5f)));
        SetSize(w, h);
        // An odd size puts the centre on the half pixel the position rounded
        // away, so the picture's centre lies exactly on (x, y).
        if (w % 2 != 0) cx += 0.5f;
        if (h % 2 != 0) cy += 0.5f;
    }
    const TVec4 tint = style->GetRect("tint", TVec4(1, 1, 1, 1));
    const double rotation = style->GetNumber("rotation", 0) * kTwoPi / 360.0;

    TDrawParams& params = mSprite->GetParams();
    params.transform = TMatrix3::MakeRotation(float(rotation));
    params.transform.m[2][0] = cx;
    params.transform.m[2][1] = cy;
    params.transform.m[2][2] = 1;
    params.colour = tint;
    // The tint's fourth factor is the sprite's opacity.
    params.alpha = tint.w;
    mSprite->Play(kAnimationFunction);
}

void TSpriteWidget::Draw() {
    if (!mSprite) return;
    TBegin2dScope scope;
    mSprite->Draw(TDrawParams(TVec2(0, 0), 1, 1, 0), -1);
}
