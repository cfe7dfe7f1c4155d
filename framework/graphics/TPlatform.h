// TPlatform: the display back-end, the one object that owns the DirectDraw 7
// and Direct3D 7 objects of the running program and drives them for the
// renderer front (TRenderer). It is created by the renderer, lives as long as
// it, and is reached through TPlatform::Instance. Its state is the
// TPlatformData record (framework/graphics/win32/TPlatformData.h), which also
// owns the device context.
//
// This header needs no Windows header; the implementation is Windows only.
// Everything runs on the main thread except UpdateMouse, which the cursor
// thread also calls (the device context serialises it with the present step).
#ifndef VELM_FRAMEWORK_GRAPHICS_TPLATFORM_H
#define VELM_FRAMEWORK_GRAPHICS_TPLATFORM_H

#include <cstdint>
#include <memory>

#include "framework/core/TMatrix4.h"
#include "framework/core/TRect.h"
#include "framework/core/TVec.h"

class TPlatformData;
class TTexture;
class TTextureData;
class TVertexList;
struct _D3DMATERIAL7;

class TPlatform {
public:
    // Allocates the back-end; called once by the renderer front.
    static TPlatform* Create();
    TPlatform();
    ~TPlatform();
    // null before the renderer exists and after it is gone.
    static TPlatform* Instance();

    // --- display set-up ---------------------------------------------------
    // Decides between a window and full screen, restyles or re-parents the
    // program's window, creates the display and device and puts the device
    // into its initial state, falling back between windowed and full screen
    // when creation fails. quiet suppresses the fallback message boxes;
    // keepPlacement keeps the window's style, size and position (a child of
    // a host window).
    void SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet,
                    bool keepPlacement);
    // A windowed request is refused (false, nothing changes) when the desktop
    // cannot hold a window of the display; otherwise a set-up follows and the
    // result is true, also when that set-up falls back.
    bool SetFullscreen(bool on);
    bool IsFullscreen();
    void GetDisplaySize(int* width, int* height, bool* fullscreen);
    // Records the desktop's colour count and size in the device context.
    void UpdateDesktopMode();
    bool RequiresSquareTextures();
    // A new texture-data object from the texture layer, owned by the caller.
    TTextureData* CreateTextureData();
    void SetVSync(bool on);
    void FlipToGDISurface();
    bool IsFlipDone();

    // --- cursor operations, passed to the device context ---------------------
    TPoint UpdateMouse(int x, int y);
    TPoint GetMousePosition();
    void HideMouse();
    void InvalidateMouseImage();
    void UpdateScreenRect();
    bool ApplyCursor();
    void ShowHardwareCursor(bool show);
    void SetMouseImage(std::shared_ptr<TTexture> image, int hotX, int hotY, bool hardware);
    TPoint GetScreenOrigin();

    // --- drawing into textures ------------------------------------------------
    bool BeginDrawToTexture(std::shared_ptr<TTexture> texture, int mode);
    void EndDrawToTexture();
    // The start-up calibration of the 2D pixel offset; runs once per run.
    void TestRenderToTexture();
    // The texture's device data (null for an empty pointer).
    TTextureData* GetTextureData(std::shared_ptr<TTexture> texture);
    // Alpha 255 over the image of a texture that keeps alpha.
    void MakeTextureOpaque(std::shared_ptr<TTexture> texture);
    // The area r of the render target into the texture, through GDI or, when
    // a device context is refused, by converting locked pixels.
    void CopyTargetToTexture(std::shared_ptr<TTexture> texture, const TRect& r);
    // The texture's alpha from the blue channel of the render target.
    void CopyTargetAlphaToTexture(std::shared_ptr<TTexture> texture);

    // --- lost-device recovery -----------------------------------------------
    // false while marked for restore; true when DirectDraw, Direct3D and the
    // device exist; otherwise marks for restore and answers false.
    bool IsDeviceReady();
    void MarkNeedsRestore();
    // Marks unless a mark was made in the last 250 ms; returns now.
    uint32_t MarkNeedsRestoreThrottled();
    void ResetWorkingCount();
    // The first report of a run switches to the low-memory video mode and
    // records it in "common:display.xml".
    void OutOfVideoMemory();
    void RestoreAssets();
    // Runs the recovery (TPlatformData::Restore); the event pump calls it.
    void Restore();

    // --- frames and sections ------------------------------------------------
    bool BeginDraw(bool prepareScreen);
    void EndDraw(bool present);
    bool Begin2d();
    bool Begin3d();
    void End2d();
    void End3d();

    // --- viewport and clipping ----------------------------------------------
    void SetViewport(int left, int top, int right, int bottom);
    void GetViewport(int* left, int* top, int* right, int* bottom);
    void PushViewport(int left, int top, int right, int bottom);
    // Restores the most recently pushed viewport; the device call's result.
    // An empty stack is ignored (traced) and answers 0.
    int32_t PopViewport();
    void SetClipRect(const TRect& rect);

    // --- device states ------------------------------------------------------
    void SetTexture(std::shared_ptr<TTexture> texture);
    void SetBlendMode(int mode);
    void SetFilterMode(int mode);
    void SetTextureAddress(int u, int v);
    void SetMaterial(const _D3DMATERIAL7* material);
    void SetTransform(const TMatrix4* matrix);
    void SetViewTransform(const TMatrix4* matrix);
    void SetProjection(const TMatrix4* matrix);
    void SetPerspective(float zNear, float zFar, float fieldOfView, float aspect);
    void SetAmbient(const TVec4& colour);
    void SetShadeMode(int mode);
    void SetCullMode(int mode);
    void SetZEnable(bool on);
    void SetZWriteEnable(bool on);
    // Writes the stage-0 states of the blend mode (after every blend-mode and
    // texture change).
    void ApplyTextureStages(int mode);

    // --- draws --------------------------------------------------------------
    void DrawVertices(int primitive, const TVertexList& list);
    void DrawIndexedVertices(int primitive, const TVertexList& list, const uint16_t* indices,
                             uint32_t indexCount);
    void FillRect(TRect rect, const TVec4* colour, std::shared_ptr<TTexture> texture);

    // The state record (Windows code and tests).
    TPlatformData* GetData() const { return mData; }

private:
    TPlatform(const TPlatform&) = delete;
    TPlatform& operator=(const TPlatform&) = delete;

    TPlatformData* mData;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TPLATFORM_H
