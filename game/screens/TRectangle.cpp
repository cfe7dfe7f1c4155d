/*
 * Draws a flat coloured panel by one of two routes chosen from mAlpha: a plain renderer fill or a
 * strip of four vertices. PostInit settles colour, size and alpha before it builds the strip,
 * because the corners are taken from the window's size at that moment. SetAlpha only stores the
 * new value and Draw copies it into the colour, so a fade needs no new vertices.
 */
#include "game/screens/TRectangle.h"

#include <memory>

#include "framework/graphics/TBegin2dScope.h"
#include "framework/graphics/TMaterial.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"

namespace {

// The device's triangle-strip primitive.
constexpr int kTriangleStrip = 5;

}  // namespace

VELM_CLASS_IMPL_AS(TRectangle, TWindow, "TRectangle", &TRectangle::Create)

TWindow* TRectangle::Create() {
    return new TRectangle();
}

TRectangle::TRectangle() : mColor(1, 1, 1, 1), mVertices(), mAlpha(1) {}

TRectangle::~TRectangle() {}

void TRectangle::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    mColor = style->GetRect("color", mColor);
    int32_t inset = style->GetInt("inset", -1);
    // The default of -1 skips the wrapping, while 0 still wraps, without a margin. If the fitted
    // size is 100 by 40, an inset of 8 gives 116 by 56, and the shift by 8 leaves an equal margin
    // on opposite sides.
    if (inset >= 0) {
        FitToChildren();
        SetSize(GetWidth() + 2 * inset, GetHeight() + 2 * inset);
        TShiftSpider shift(inset, inset);
        ForEachChild(&shift, false);
    }
    mAlpha = float(style->GetNumber("alpha", mColor.w));
    MakeVertices();
}

void TRectangle::MakeVertices() {
    const float w = float(GetWidth()), h = float(GetHeight());
    // Strip order, not outline order: the two triangles share the diagonal from (w, 0) to (0, h),
    // and walking round the outline would not fill the rectangle.
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        mVertices[i] = TUnlitVertex();
        mVertices[i].x = corners[i][0];
        mVertices[i].y = corners[i][1];
        mVertices[i].nz = 1;
    }
}

void TRectangle::Draw() {
    TWindow::Draw();
    mColor.w = mAlpha;
    if (mAlpha <= 0) return;
    TRenderer* renderer = TRenderer::Instance();
    TBegin2dScope scope;
    if (mAlpha == 1) {
        renderer->FillRect(TRect(0, 0, GetWidth(), GetHeight()), mColor, std::shared_ptr<TTexture>());
        return;
    }
    TMaterial material;
    material.diffuse = material.ambient = material.specular = material.emissive = mColor;
    material.power = 0;
    renderer->SetMaterial(material.AsD3D());
    renderer->DrawVertices(kTriangleStrip, TVertexList::MakeUnlit(mVertices, 4));
}

bool TRectangle::OnMouseMove(TPoint*) {
    return true;
}

void TRectangle::SetAlpha(float alpha) {
    if (alpha == mAlpha) return;
    mAlpha = alpha;
    MarkFrameDirty();
}
