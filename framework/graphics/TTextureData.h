// TTextureData: the device side of one texture (TTexture): its surface, the
// names it was loaded from (for a reload after a lost device), its sizes and
// flags. TDxTextureData (win32/TDxTextureData.h) is the implementation over a
// DirectDraw 7 surface; the display back-end makes them
// (TPlatform::CreateTextureData).
//
// Pixel buffers handed to SetPixels and out of Lock are 32-bit pixels with
// bytes blue, green, red, alpha, rows of the given width (pitch for Lock).
#ifndef VELM_FRAMEWORK_GRAPHICS_TTEXTUREDATA_H
#define VELM_FRAMEWORK_GRAPHICS_TTEXTUREDATA_H

#include <cstdint>
#include <memory>

#include "framework/core/TRect.h"
#include "framework/core/str.h"

class TTexture;

class TTextureData {
public:
    TTextureData();
    virtual ~TTextureData();

    // Releases the surface; names and sizes stay for Restore.
    virtual void ReleaseSurface() = 0;
    // Remakes the surface and reloads it from the stored names.
    virtual void Restore() = 0;
    // Fills the top-left width x height of the surface from pixels (rows of
    // width pixels).
    virtual bool SetPixels(uint32_t width, uint32_t height, const void* pixels) = 0;
    // Makes the surface for an image of width x height.
    virtual bool CreateSurface(uint32_t width, uint32_t height) = 0;
    // Copies source (or the whole image) to (x, y) of target's surface, or
    // of the screen when target is empty.
    virtual void Blit(int x, int y, const TRect* source, std::shared_ptr<TTexture> target) = 0;
    // Fills the surface with 0.
    virtual void Clear() = 0;
    virtual bool Lock(void** pixels, int* pitchInPixels) = 0;
    virtual void Unlock() = 0;

    // Loads name (options after its last "?", ".png" then ".jpg" when it has
    // no extension) into a new surface; with maskName the mask's red channel
    // becomes the alpha. The names are stored as received.
    bool Load(const char* name, const char* maskName);

    // A surface deferred by a coming restore: CreateSurface succeeded
    // without making one, so Load keeps the names and leaves the filling to
    // the restore walk. The default says a surface exists.
    virtual bool HasSurface() const { return true; }
    // Whether the device only takes square textures (the back-end's answer).
    virtual bool RequiresSquareTextures() const = 0;

    // The image name as the last successful load received it (extension and
    // option text included); empty for blank textures and render targets.
    str mFileName;
    // The mask image name; empty when none.
    str mMaskName;
    // The image size (for blank textures the size they were made with).
    uint32_t mWidth;
    uint32_t mHeight;
    // The size of the surface actually made.
    uint32_t mSurfaceWidth;
    uint32_t mSurfaceHeight;
    // Half the room of the surface beyond the image, stored by Load.
    int32_t mOffsetX;
    int32_t mOffsetY;
    // Texture flags (kTexture* in TTexture.h).
    uint8_t mFlags;

private:
    TTextureData(const TTextureData&) = delete;
    TTextureData& operator=(const TTextureData&) = delete;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TTEXTUREDATA_H
