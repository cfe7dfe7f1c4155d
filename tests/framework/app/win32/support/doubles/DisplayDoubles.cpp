// Recording doubles of the display back-end and the renderer front.
#include <windows.h>

#include <memory>

#include "framework/core/TFramework.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TRenderer.h"
#include "framework/app/win32/hosts/TAppDisplayHost.h"
#include "framework/app/win32/hosts/TAppSpriteHost.h"
#include "framework/graphics/win32/TDXContext.h"
#include "tests/framework/app/win32/support/Fakes.h"
#include "tests/framework/app/win32/support/Journal.h"

namespace {
// The two have different lifetimes: Destroy deletes the renderer but leaves the platform, which
// the next TRenderer::Instance call takes up again.
TPlatform* gPlatform = nullptr;
TRenderer* gRenderer = nullptr;

// Gives the journal a 0 or 1 for whether the framework is still there, which lets a test check the
// order of shutting down.
int FrameworkExists() { return TFramework::Instance() ? 1 : 0; }
}  // namespace

bool IsWindowsVistaOrLater() { return gFakeVistaOrLater; }

void InstallProgramDisplayHost() { JournalAdd("InstallProgramDisplayHost"); }
// The sprite host holds no state the tests look at.
void InstallProgramSpriteHost() {}

// --- TPlatform --------------------------------------------------------------

TPlatform::TPlatform() : mData(nullptr) {}
TPlatform::~TPlatform() {}

TPlatform* TPlatform::Create() { return new TPlatform(); }

// The pointer stays set after the renderer is destroyed, so the exists flag decides: the display
// can be reached only between the renderer's creation and its destruction.
TPlatform* TPlatform::Instance() { return FakeDisplay().exists ? gPlatform : nullptr; }

void TPlatform::SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet,
                           bool keepPlacement) {
    JournalAdd("Platform.SetDisplay(%d,%d,%d,%d,%d,%d)", width, height, fullscreen, force, quiet,
               keepPlacement);
    // Remembered so that IsFullscreen and GetDisplaySize agree with the mode last asked for.
    FakeDisplay().fullscreen = fullscreen;
}

bool TPlatform::SetFullscreen(bool on) {
    JournalAdd("Platform.SetFullscreen(%d)", on);
    // A refused switch leaves the mode alone. With setFullscreenResult false, a windowed display
    // asked for full screen returns false and stays windowed, though the request is still in the
    // journal.
    if (FakeDisplay().setFullscreenResult) FakeDisplay().fullscreen = on;
    return FakeDisplay().setFullscreenResult;
}

bool TPlatform::IsFullscreen() { return FakeDisplay().fullscreen; }

void TPlatform::UpdateDesktopMode() { JournalAdd("Platform.UpdateDesktopMode"); }

TTextureData* TPlatform::CreateTextureData() { return nullptr; }

void TPlatform::SetVSync(bool on) { JournalAdd("Platform.SetVSync(%d)", on); }

bool TPlatform::IsFlipDone() { return true; }

TPoint TPlatform::UpdateMouse(int x, int y) {
    // The pair -1,-1 marks a call from the cursor thread. Such calls are counted and not recorded,
    // because their timing would put lines at unpredictable places in journals that tests compare
    // whole.
    if (x == -1 && y == -1) {
        // The cursor thread: must never run once the window manager is gone.
        ++FakeDisplay().cursorThreadCalls;
        if (FakeWindowSystem().managerDeleted) {
            JournalAdd("ERROR cursor thread ran after the window manager was deleted");
        }
        return TPoint(-1, -1);
    }
    JournalAdd("Platform.UpdateMouse(%d,%d)", x, y);
    return FakeDisplay().mouse;
}

TPoint TPlatform::GetMousePosition() { return FakeDisplay().mouse; }

TPoint TPlatform::GetScreenOrigin() { return FakeDisplay().screenOrigin; }

void TPlatform::HideMouse() { JournalAdd("Platform.HideMouse"); }

void TPlatform::UpdateScreenRect() { JournalAdd("Platform.UpdateScreenRect"); }

bool TPlatform::ApplyCursor() {
    JournalAdd("Platform.ApplyCursor");
    return FakeDisplay().applyCursor;
}

void TPlatform::ShowHardwareCursor(bool show) {
    JournalAdd("Platform.ShowHardwareCursor(%d)", show);
}

void TPlatform::SetMouseImage(std::shared_ptr<TTexture> image, int hotX, int hotY,
                              bool hardware) {
    JournalAdd("Platform.SetMouseImage(%p,%d,%d,%d)", static_cast<void*>(image.get()), hotX, hotY,
               hardware);
}

void TPlatform::TestRenderToTexture() { JournalAdd("Platform.TestRenderToTexture"); }

bool TPlatform::IsDeviceReady() { return FakeDisplay().deviceReady; }

void TPlatform::ResetWorkingCount() { JournalAdd("Platform.ResetWorkingCount"); }

void TPlatform::OutOfVideoMemory() { JournalAdd("Platform.OutOfVideoMemory"); }

void TPlatform::Restore() { JournalAdd("Platform.Restore"); }

void TPlatform::GetViewport(int* left, int* top, int* right, int* bottom) {
    const TRect& v = FakeDisplay().viewport;
    *left = v.left;
    *top = v.top;
    *right = v.right;
    *bottom = v.bottom;
}

// The display shows the viewport's size.
void TPlatform::GetDisplaySize(int* width, int* height, bool* fullscreen) {
    // Right and bottom are exclusive, so the default viewport of 0,0,480,360 gives 480x360.
    const TRect& v = FakeDisplay().viewport;
    *width = v.right - v.left;
    *height = v.bottom - v.top;
    *fullscreen = FakeDisplay().fullscreen;
}

// --- TRenderer --------------------------------------------------------------

TRenderer::TRenderer() : mState(nullptr), mPlatform(nullptr) {}
TRenderer::~TRenderer() {}

// Creates the renderer on first use, and the platform too if there is none yet. The exists flag is
// set last, so TPlatform::Instance answers null until both are in place. Later calls return the
// same object and record nothing.
TRenderer* TRenderer::Instance() {
    if (gRenderer == nullptr) {
        JournalAdd("Renderer.Create");
        gRenderer = new TRenderer();
        if (gPlatform == nullptr) gPlatform = TPlatform::Create();
        gRenderer->mPlatform = gPlatform;
        FakeDisplay().exists = true;
    }
    return gRenderer;
}

// Never creates anything, unlike Instance: the answer is null before the first use and again after
// Destroy.
TRenderer* TRenderer::Existing() { return gRenderer; }

// The line is written first, with the framework's presence at that moment. Resetting the pointer
// makes a second call harmless and lets a later Instance build and record a new renderer.
void TRenderer::Destroy() {
    JournalAdd("Renderer.Destroy framework=%d", FrameworkExists());
    FakeDisplay().exists = false;
    delete gRenderer;
    gRenderer = nullptr;
}

bool TRenderer::ToggleFpsDisplay() {
    JournalAdd("Renderer.ToggleFpsDisplay");
    return false;
}

void TRenderer::GetViewport(TRect& rect) { rect = FakeDisplay().viewport; }

TRect TRenderer::GetViewport() { return FakeDisplay().viewport; }

void TRenderer::PushClipRect(const TRect& r) {
    JournalAdd("Renderer.PushClipRect(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
}

void TRenderer::PopClipRect() { JournalAdd("Renderer.PopClipRect"); }

// What a texture's drawing asks of the renderer: never in a section here.
bool TRenderer::IsIn2d() const { return false; }
bool TRenderer::IsDrawing() const { return false; }
// This call and the empty ones below leave no line, so drawing through them does not disturb a
// test's expected journal.
void TRenderer::SetTexture(std::shared_ptr<TTexture>) {}
void TRenderer::SetBlendMode(int) {}
void TRenderer::DrawVertices(int, const TVertexList&) {}
bool TRenderer::Begin2d() { return false; }
void TRenderer::End2d() {}
// No draws into textures: the vector drawer's calibration falls back.
bool TRenderer::BeginDrawToTexture(std::shared_ptr<TTexture>, int) { return false; }
void TRenderer::EndDrawToTexture() {}

// Colours are printed with %g, so 1.0f appears as 1 and 0.5f as 0.5. The texture is reduced to a
// word because its address would differ between runs. An opaque black fill of the default viewport
// reads Renderer.FillRect(0,0,480,360,0,0,0,1,none).
void TRenderer::FillRect(const TRect& r, const TVec4& c, std::shared_ptr<TTexture> texture) {
    JournalAdd("Renderer.FillRect(%d,%d,%d,%d,%g,%g,%g,%g,%s)", r.left, r.top, r.right, r.bottom,
               c.x, c.y, c.z, c.w, texture ? "texture" : "none");
}
