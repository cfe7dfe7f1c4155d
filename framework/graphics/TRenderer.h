// TRenderer: the one object through which windows, textures, sprites,
// particles, text and the vector drawer draw. A thin, checking front over the
// display back-end (TPlatform): it keeps the state of the current frame
// (frame open, 2D section, 3D section, drawing into a texture), refuses calls
// that break the frame protocol with a line in the trace log, keeps the clip
// stack and the current texture, measures the frame rate and, on request,
// draws a frame-rate overlay in the top-left corner of every frame.
//
// Main thread only. This header needs no Windows header; the implementation
// is Windows only.
#ifndef VELM_FRAMEWORK_GRAPHICS_TRENDERER_H
#define VELM_FRAMEWORK_GRAPHICS_TRENDERER_H

#include <cstdint>
#include <memory>

#include "framework/core/TRect.h"
#include "framework/core/TVec.h"

class TPlatform;
class TTextBlock;
class TTexture;
class TVertexList;
struct TRendererState;
struct _D3DMATERIAL7;

// Gives up device textures that outlive every window (see AddShutdownHook).
typedef void (*TRendererShutdownHook)();

class TRenderer {
public:
    // The singleton, created (with its back-end) on first use. The program
    // installs its display host first (InstallProgramDisplayHost, in the
    // application layer); without one the back-end sees no application and
    // sets no display up.
    static TRenderer* Instance();
    // The singleton when it exists, else null (never creates it).
    static TRenderer* Existing();
    // Deletes the singleton: runs the shutdown hooks, then deletes the
    // back-end, then the state record.
    static void Destroy();
    // Adds hook (once; a hook already added is not added again). Destroy runs
    // the hooks in the order added, while the device still exists; they stay
    // for a later renderer. For holders of device textures kept in globals.
    static void AddShutdownHook(TRendererShutdownHook hook);

    // --- frame protocol -----------------------------------------------------
    // Opens a screen frame through the back-end; the result becomes the frame
    // flag. No checks here: the back-end may refuse the frame.
    bool BeginDraw(bool flag = false);
    // Records the frame time, draws the overlay when it is on, then ends the
    // frame in the back-end (presenting when present is true).
    void EndDraw(bool present);
    bool Begin2d();
    void End2d();
    bool Begin3d();
    void End3d();
    bool BeginDrawToTexture(std::shared_ptr<TTexture> target, int mode);
    void EndDrawToTexture();
    bool IsIn2d() const;
    bool IsIn3d() const;
    // A screen frame or a draw into a texture is open.
    bool IsDrawing() const;
    // Flips the overlay flag; returns its value before the flip.
    bool ToggleFpsDisplay();

    // --- viewport (passed through) ----------------------------------------------
    void SetViewport(const TRect& rect);
    void GetViewport(TRect& rect);
    TRect GetViewport();
    void PushViewport(const TRect& rect);
    void PopViewport();

    // --- clipping -----------------------------------------------------------
    void PushClipRect(const TRect& rect);
    void SetClipRect(const TRect& rect);
    // Keeps the bottom entry; with more than one entry re-applies the new top.
    void PopClipRect();
    // The top of the clip stack; (0, 0, 0, 0) when it is empty.
    TRect GetClipRect() const;

    // --- drawing ------------------------------------------------------------
    // Without a texture the rectangle is relative to the viewport and cut to
    // it; with a texture it is the texture's own pixels.
    void FillRect(const TRect& rect, const TVec4& colour, std::shared_ptr<TTexture> texture);
    // A "simple" texture is replaced by none; the result becomes current.
    void SetTexture(std::shared_ptr<TTexture> texture);
    std::shared_ptr<TTexture> GetCurrentTexture() const;
    void SetBlendMode(int mode);
    void SetFilterMode(int mode);
    void SetMaterial(const _D3DMATERIAL7* material);
    bool RequiresSquareTextures();
    // Outside a 2D or 3D section: a trace line, nothing drawn.
    void DrawVertices(int primitive, const TVertexList& list);
    void DrawIndexedVertices(int primitive, const TVertexList& list, const uint16_t* indices,
                             uint32_t indexCount);

    // The last computed frame rate.
    float GetFramesPerSecond() const;
    // The overlay's mark-up text of the last overlay frame ("" before).
    const char* GetOverlayText() const;
    // The overlay's text block (null before the first overlay frame).
    TTextBlock* GetOverlayBlock() const;
    TPlatform* GetPlatform() const { return mPlatform; }

private:
    TRenderer();
    ~TRenderer();
    TRenderer(const TRenderer&) = delete;
    TRenderer& operator=(const TRenderer&) = delete;

    void DrawOverlay();

    TRendererState* mState;
    TPlatform* mPlatform;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TRENDERER_H
