#include "framework/app/win32/TProgramTextHost.h"

#include "framework/app/win32/TWin32App.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TVertexList.h"
#include "framework/windows/TWindowManager.h"

namespace {
// The renderer's line-list primitive.
const int kLineList = 2;
// Drawing into a texture in its plain mode.
const int kDrawToTextureMode = 0;
}  // namespace

TFontCache* TProgramTextHost::GetFontCache() { return mApp->GetFontCache(); }

TQvMiniVecDraw* TProgramTextHost::GetVectorDrawer() { return mApp->GetVectorDrawer(); }

bool TProgramTextHost::GetEmbeddedScale(float* scale) { return mApp->GetEmbeddedScale(scale); }

void TProgramTextHost::GetViewport(TRect& rect) {
    if (TRenderer* renderer = TRenderer::Existing()) {
        renderer->GetViewport(rect);
    } else {
        rect = TRect();
    }
}

void TProgramTextHost::SetNoTexture() {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->SetTexture(nullptr);
}

void TProgramTextHost::DrawLineList(const TVertexList& list) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->DrawVertices(kLineList, list);
}

void TProgramTextHost::SetDirty() {
    if (TWindowManager* manager = mApp->GetWindowManager()) manager->SetDirty();
}

bool TProgramTextHost::BeginDrawToTexture(std::shared_ptr<TTexture> target, int rows) {
    TRenderer* renderer = TRenderer::Existing();
    if (!renderer || !target || !renderer->BeginDrawToTexture(target, kDrawToTextureMode)) {
        return false;
    }
    renderer->FillRect(TRect(0, 0, target->GetWidth(), rows), TVec4(0, 0, 0, 1), nullptr);
    renderer->Begin2d();
    return true;
}

void TProgramTextHost::EndDrawToTexture() {
    if (TRenderer* renderer = TRenderer::Existing()) {
        renderer->End2d();
        renderer->EndDrawToTexture();
    }
}
