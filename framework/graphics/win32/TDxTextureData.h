// TDxTextureData: the texture data over a DirectDraw 7 surface. Ordinary
// textures are made through the DirectX 7 utilities (platform/d3dx), render
// targets and simple textures directly through DirectDraw. It fills its
// surface from 32-bit pixels (converting per channel mask where D3DX is not
// used), hands out a 32-bit view for software drawing, copies rectangles to
// other surfaces and rebuilds itself after the device lost its surfaces.
//
// Every DDERR_OUTOFVIDEOMEMORY met is reported to the display host. Main
// thread only, except that the cursor thread blits from a cursor image's
// surface (under the device context's mouse mutex).
#ifndef VELM_FRAMEWORK_GRAPHICS_WIN32_TDXTEXTUREDATA_H
#define VELM_FRAMEWORK_GRAPHICS_WIN32_TDXTEXTUREDATA_H

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <cstdint>

#include "framework/graphics/TTextureData.h"

class TDxTextureData : public TTextureData {
public:
    TDxTextureData();
    // Frees the pixel copy, detaches the surface's z-buffer and releases it.
    ~TDxTextureData() override;

    void ReleaseSurface() override;
    void Restore() override;
    // D3DX surfaces go through D3DXLoadTextureFromMemory (false when it
    // fails); others are converted per channel mask for 15, 16, 24 and 32
    // bits per pixel.
    bool SetPixels(uint32_t width, uint32_t height, const void* pixels) override;
    // True also without a surface while a restore is pending (the restore
    // walk makes it); see HasSurface.
    bool CreateSurface(uint32_t width, uint32_t height) override;
    void Blit(int x, int y, const TRect* source, std::shared_ptr<TTexture> target) override;
    void Clear() override;
    // An exact A8R8G8B8 surface is locked directly; any other gives a 32-bit
    // copy of the whole surface that Unlock converts back.
    bool Lock(void** pixels, int* pitchInPixels) override;
    void Unlock() override;
    bool HasSurface() const override { return mSurface != nullptr; }
    bool RequiresSquareTextures() const override;

    // Reads at most width x height pixels of the surface (rows of width
    // pixels) into destination as 32-bit pixels; alpha 255 unless the
    // texture keeps alpha. Pixels beyond the surface are left as they are.
    bool ReadPixels(uint32_t width, uint32_t height, void* destination);
    IDirectDrawSurface7* GetSurface() const { return mSurface; }
    bool IsMadeByD3DX() const { return mMadeByD3DX; }

    // The name before its first "?" exists as it stands, with ".png" or with
    // ".jpg".
    static bool ImageFileExists(const char* name);
    // Forgets the alpha texture format chosen for the previous device (each
    // display set-up).
    static void ResetAlphaFormat();
    // Installs the texture layer's link for the back-end and the renderer
    // (unless another link is installed).
    static void InstallTextureLink();

protected:
    // Fills the surface by converting per channel mask (never through D3DX).
    bool SetPixelsConverted(uint32_t width, uint32_t height, const void* pixels);

    // The surface (one reference, owned).
    IDirectDrawSurface7* mSurface;
    uint32_t mMipArgument;
    bool mMadeByD3DX;
    uint32_t* mPixelCopy;

private:
    HRESULT CreateDirectSurface(DDSURFACEDESC2& desc);
};

#endif  // VELM_FRAMEWORK_GRAPHICS_WIN32_TDXTEXTUREDATA_H
