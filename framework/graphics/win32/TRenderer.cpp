/*
 * Keeps one renderer per process and passes its drawing calls to a platform back-end, while
 * holding the state the back-end does not track for it: open sections, current texture, clip stack
 * and frame rate. A frame runs from BeginDraw to EndDraw, with 2D or 3D sections inside it, and
 * vertices are accepted only within a section. EndDraw also records the frame time and, when the
 * overlay is on, draws it through the same public calls that other code uses. Destroy runs the
 * registered hooks first, then deletes the back-end and the state.
 */
#include "framework/graphics/TRenderer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/graphics/TClipStack.h"
#include "framework/graphics/TFrameRateRing.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TTextBlock.h"
#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/win32/TDisplayHost.h"

// The renderer's state record.
struct TRendererState {
    TFrameRateRing frameRate;
    bool overlay = false;
    // The overlay's text, made at the first overlay frame.
    TTextBlock* overlayText = nullptr;
    // Shared ownership keeps the texture alive for as long as it is current, even if the code that
    // set it lets go.
    std::shared_ptr<TTexture> currentTexture;
    TClipStack clipStack;
    // in2d and in3d are never both true: each Begin refuses while either section is open.
    bool in2d = false;
    bool in3d = false;
    // Also set while drawing to a texture, so one flag blocks a second target in both cases.
    bool frame = false;
    bool texture = false;

    ~TRendererState() { TTextBlock::Delete(overlayText); }
};

namespace {

// Set by the constructor itself, before Instance gets its result back.
TRenderer* gRenderer = nullptr;

// The framework version shown by the overlay.
const int kVersion[4] = {4, 0, 11, 6};
const TRect kOverlayBand(0, 0, 300, 40);
// The overlay's text block: its box, option, size and colour (the empty
// face is the built-in font).
const int32_t kOverlayBox = 512;
const int32_t kOverlaySize = 16;
const TVec4 kOverlayColour(1, 0, 0, 1);
// Takes four ints and then a double, in the order DrawOverlay passes them; a rate of 59.5 prints
// as 59.500000.
const char kOverlayFormat[] = "Tessary Version %d.%d.%d.%d<br>FPS<tab pos='200'>%f<br>";

void Trace(const char* text) { GetDisplayHost()->Trace(text); }

std::vector<TRendererShutdownHook>& ShutdownHooks() {
    // Built on first use, so a hook can be registered during static initialisation of another
    // source file.
    static std::vector<TRendererShutdownHook> hooks;
    return hooks;
}

}  // namespace

TRenderer* TRenderer::Instance() {
    if (!gRenderer) gRenderer = new TRenderer();
    return gRenderer;
}

// Null when no renderer exists; unlike Instance, it never creates one, which suits teardown code.
TRenderer* TRenderer::Existing() { return gRenderer; }

void TRenderer::AddShutdownHook(TRendererShutdownHook hook) {
    std::vector<TRendererShutdownHook>& hooks = ShutdownHooks();
    // A hook registered twice runs once per Destroy. The list is not emptied afterwards, so a
    // later Destroy runs the same hooks again.
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void TRenderer::Destroy() {
    // A hook may add another: walk by index.
    for (size_t i = 0; i < ShutdownHooks().size(); ++i) ShutdownHooks()[i]();
    delete gRenderer;
    gRenderer = nullptr;
}

TRenderer::TRenderer() : mState(new TRendererState()), mPlatform(nullptr) {
    // Visible to the back-end while it is made (it asks for the current
    // texture and the sections).
    gRenderer = this;
    mPlatform = TPlatform::Create();
}

TRenderer::~TRenderer() {
    // The back-end goes before the state, so its destructor can still query sections and the
    // current texture; gRenderer is cleared only after this destructor returns.
    delete mPlatform;
    mPlatform = nullptr;
    delete mState;
}

// --- frame protocol ----------------------------------------------------------

bool TRenderer::BeginDraw(bool flag) {
    // A refused frame leaves the flag false, so BeginDrawToTexture is not blocked by it.
    mState->frame = mPlatform->BeginDraw(flag);
    return mState->frame;
}

void TRenderer::EndDraw(bool present) {
    mState->frame = false;
    // Recorded whether or not the overlay shows, so the rate is already meaningful when it is
    // switched on.
    mState->frameRate.Record(GetDisplayHost()->GetTime());
    // Must come before the back-end's EndDraw, or the overlay would miss the frame being finished.
    if (mState->overlay) DrawOverlay();
    mPlatform->EndDraw(present);
}

void TRenderer::DrawOverlay() {
    if (!mState->overlayText) {
        mState->overlayText = TTextBlock::Create(str(), kOverlayBox, kOverlayBox, 0, str(),
                                                 kOverlaySize, kOverlayColour);
    }
    const str text = str::Format(kOverlayFormat, kVersion[0], kVersion[1], kVersion[2], kVersion[3],
                                 static_cast<double>(mState->frameRate.GetFramesPerSecond()));
    // False when the caller left a 2D section open; the overlay then draws inside that section and
    // does not close it, since only a section opened here is ended here.
    const bool ok = Begin2d();
    FillRect(kOverlayBand, TVec4(0, 0, 0, 1), std::shared_ptr<TTexture>());
    mState->overlayText->SetText(text);
    mState->overlayText->Draw(TRect(0, 0, kOverlayBox, kOverlayBox), 1.0f, 0, 1.0f,
                              std::shared_ptr<TTexture>());
    if (ok) End2d();
}

const char* TRenderer::GetOverlayText() const {
    return mState->overlayText ? mState->overlayText->GetText().CStr() : "";
}

TTextBlock* TRenderer::GetOverlayBlock() const { return mState->overlayText; }

bool TRenderer::Begin2d() {
    if (mState->in2d) {
        Trace("Begin2d called when already in Begin2d state");
        return false;
    }
    if (mState->in3d) {
        Trace("Begin2d called when already in Begin3d state");
        return false;
    }
    // Stores the back-end's answer: after a failure the section counts as closed, and End2d only
    // traces.
    mState->in2d = mPlatform->Begin2d();
    return mState->in2d;
}

void TRenderer::End2d() {
    if (!mState->in2d) {
        Trace("End2d called when not in Begin2d state");
        return;
    }
    mPlatform->End2d();
    mState->in2d = false;
}

bool TRenderer::Begin3d() {
    if (mState->in2d) {
        Trace("Begin3d called when already in Begin2d state");
        return false;
    }
    if (mState->in3d) {
        Trace("Begin3d called when already in Begin3d state");
        return false;
    }
    mState->in3d = mPlatform->Begin3d();
    return mState->in3d;
}

void TRenderer::End3d() {
    if (!mState->in3d) {
        Trace("End3d called when not in Begin3d state");
        return;
    }
    mPlatform->End3d();
    mState->in3d = false;
}

bool TRenderer::BeginDrawToTexture(std::shared_ptr<TTexture> target, int mode) {
    if (TextureIsSimple(target) || mState->frame || mState->texture) return false;
    mState->texture = mPlatform->BeginDrawToTexture(target, mode);
    // Marks a frame as open too, so a nested call is refused; if the back-end fails, both flags
    // stay false.
    mState->frame = mState->texture;
    return mState->texture;
}

// Call only after BeginDrawToTexture returned true: nothing is checked here, and the frame flag is
// cleared along with the texture flag.
void TRenderer::EndDrawToTexture() {
    mPlatform->EndDrawToTexture();
    mState->texture = false;
    mState->frame = false;
}

bool TRenderer::IsIn2d() const { return mState->in2d; }

bool TRenderer::IsIn3d() const { return mState->in3d; }

bool TRenderer::IsDrawing() const { return mState->frame || mState->texture; }

bool TRenderer::ToggleFpsDisplay() {
    const bool before = mState->overlay;
    mState->overlay = !before;
    // Returns the setting before the switch, so a caller can tell whether the overlay was on.
    return before;
}

float TRenderer::GetFramesPerSecond() const { return mState->frameRate.GetFramesPerSecond(); }

// --- viewport ----------------------------------------------------------------

void TRenderer::SetViewport(const TRect& rect) {
    mPlatform->SetViewport(rect.left, rect.top, rect.right, rect.bottom);
}

void TRenderer::GetViewport(TRect& rect) {
    mPlatform->GetViewport(&rect.left, &rect.top, &rect.right, &rect.bottom);
}

TRect TRenderer::GetViewport() {
    TRect rect;
    GetViewport(rect);
    return rect;
}

void TRenderer::PushViewport(const TRect& rect) {
    mPlatform->PushViewport(rect.left, rect.top, rect.right, rect.bottom);
}

void TRenderer::PopViewport() { mPlatform->PopViewport(); }

// --- clipping ----------------------------------------------------------------

void TRenderer::PushClipRect(const TRect& rect) {
    // The back-end gets the rectangle the stack answers with, not the argument, so both agree on
    // the clip in force.
    mPlatform->SetClipRect(mState->clipStack.Push(rect));
}

void TRenderer::SetClipRect(const TRect& rect) {
    mPlatform->SetClipRect(mState->clipStack.Set(rect));
}

void TRenderer::PopClipRect() {
    TRect top;
    // When Pop reports false, the back-end keeps its present clip rectangle.
    if (mState->clipStack.Pop(&top)) mPlatform->SetClipRect(top);
}

TRect TRenderer::GetClipRect() const { return mState->clipStack.GetTop(); }

// --- drawing -----------------------------------------------------------------

void TRenderer::FillRect(const TRect& rect, const TVec4& colour,
                         std::shared_ptr<TTexture> texture) {
    TRect r = rect;
    // Without a texture the rectangle is relative to the viewport and is clipped to it. With a
    // viewport of (100, 50, 300, 200), the rectangle (0, 0, 300, 40) moves to (100, 50, 400, 90)
    // and is cut to (100, 50, 300, 90). A textured rectangle goes to the back-end unchanged.
    if (!texture) {
        const TRect viewport = GetViewport();
        r.left += viewport.left;
        r.right += viewport.left;
        r.top += viewport.top;
        r.bottom += viewport.top;
        r = TRect::Intersect(r, viewport);
    }
    mPlatform->FillRect(r, &colour, texture);
}

void TRenderer::SetTexture(std::shared_ptr<TTexture> texture) {
    // A simple texture is treated as none, so GetCurrentTexture then answers null.
    if (TextureIsSimple(texture)) texture.reset();
    mState->currentTexture = texture;
    mPlatform->SetTexture(texture);
}

std::shared_ptr<TTexture> TRenderer::GetCurrentTexture() const { return mState->currentTexture; }

void TRenderer::SetBlendMode(int mode) { mPlatform->SetBlendMode(mode); }

void TRenderer::SetFilterMode(int mode) { mPlatform->SetFilterMode(mode); }

void TRenderer::SetMaterial(const _D3DMATERIAL7* material) { mPlatform->SetMaterial(material); }

bool TRenderer::RequiresSquareTextures() { return mPlatform->RequiresSquareTextures(); }

void TRenderer::DrawVertices(int primitive, const TVertexList& list) {
    // Outside a section the vertices are dropped with a trace, and the back-end is not called.
    if (!mState->in2d && !mState->in3d) {
        Trace("DrawVertices called when not in Begin2d or Begin3d state");
        return;
    }
    mPlatform->DrawVertices(primitive, list);
}

void TRenderer::DrawIndexedVertices(int primitive, const TVertexList& list, const uint16_t* indices,
                                    uint32_t indexCount) {
    if (!mState->in2d && !mState->in3d) {
        Trace("DrawIndexedVertices called when not in Begin2d or Begin3d state");
        return;
    }
    mPlatform->DrawIndexedVertices(primitive, list, indices, indexCount);
}
