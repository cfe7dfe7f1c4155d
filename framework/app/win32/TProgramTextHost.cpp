/*
 * Answers the text drawing code's questions by passing them to the application object or to the
 * current renderer, and keeps no state beyond the application pointer. Both can be partly gone
 * during start and shutdown, so the renderer and the window manager are checked on each use and a
 * missing one turns the call into a no-op or a default answer. Drawing into a texture is a
 * bracket: a successful BeginDrawToTexture opens it and EndDrawToTexture closes it.
 */
#include "framework/app/win32/TProgramTextHost.h"

#include <algorithm>

#include "framework/app/win32/TWin32App.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TVertexList.h"
#include "framework/windows/TWindowManager.h"

namespace {
// The renderer's line-list primitive.
const int kLineList = 2;
// Drawing into a texture in its plain mode.
const int kDrawToTextureMode = 0;
// Render textures the text may be drawn into are at most this size, also
// when the display is smaller.
const int kLargestTarget = 4096;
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

bool TProgramTextHost::GetScreenRect(TRect& rect) {
    int width = 0, height = 0;
    bool fullscreen = false;
    TRenderer* renderer = TRenderer::Existing();
    if (renderer && renderer->GetPlatform()) renderer->GetPlatform()->GetDisplaySize(&width, &height, &fullscreen);
    // Each side is the larger of the display and the texture limit: a 1920 x 1080 display gives
    // 4096 x 4096, a 5120 x 2880 one gives 5120 x 4096. With no platform the size stays 0 and the
    // limit alone counts.
    rect = TRect(0, 0, std::max(width, kLargestTarget), std::max(height, kLargestTarget));
    return true;
}

void TProgramTextHost::SetNoTexture() {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->SetTexture(nullptr);
}

void TProgramTextHost::DrawLineList(const TVertexList& list) {
    if (TRenderer* renderer = TRenderer::Existing()) renderer->DrawVertices(kLineList, list);
}

void TProgramTextHost::SetDirty() {
    // The window manager is deleted before the font cache is cleared, while this host is still
    // installed, so it can be null here.
    if (TWindowManager* manager = mApp->GetWindowManager()) manager->SetDirty();
}

// On false no drawing was begun and EndDrawToTexture must not follow; on true it must. Only the
// top rows of the target are filled, across its full width, so anything below them keeps its old
// content.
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
        // Closes in the reverse order of BeginDrawToTexture: the 2D state first, then the texture
        // target.
        renderer->End2d();
        renderer->EndDrawToTexture();
    }
}
