// TTexture: the shared, cached image asset of the framework (window pictures,
// sprites, particles, the cursor, render targets). A texture is found by a
// file name that may carry load options, decoded from a PNG or JPEG of the
// file layer, kept on a device surface (its TTextureData) and reloaded from
// its file after the display lost its surfaces. Textures without a file
// (blank textures, render targets) are made by size.
//
// Names: a file name, optionally followed by "?" and an option text; the text
// after the last "?" holds option words found anywhere in it (case-sensitive
// substrings): "slow" (kTextureSlow | kTextureSimple), "simple", "alpha"
// (sets kTextureAlpha, clears kTextureAlphaFromImage), "mipmap". A name
// without ".png" or ".jpg" tries ".png" and then ".jpg".
//
// Cache keys in the asset registry: a file texture "name[:a][:m][:s]:tex"
// (every "\" of the name turned into "/"), a masked texture
// "name:mask[:m]:tex", a blank texture or render target "%x:tex:r" of its own
// address. A live entry is returned whatever flags it was made with.
//
// Every getter gives an empty pointer when the image cannot be loaded;
// callers substitute their own fallback. Main thread only.
#ifndef VELM_FRAMEWORK_GRAPHICS_TTEXTURE_H
#define VELM_FRAMEWORK_GRAPHICS_TTEXTURE_H

#include <cstdint>
#include <memory>

#include "framework/core/TAsset.h"
#include "framework/core/TRect.h"
#include "framework/core/str.h"

class TTextureData;
struct TDrawParams;

// Texture flags (one byte held by the texture data).
enum : uint8_t {
    kTextureRenderTarget = 0x01,    // the surface can be drawn into
    kTextureAlpha = 0x02,           // the surface keeps an alpha channel
    kTextureAlphaFromImage = 0x04,  // a PNG decides kTextureAlpha
    kTextureMipmap = 0x08,          // the surface gets mipmap levels
    kTextureSimple = 0x10,          // a plain surface never drawn through Direct3D
    kTextureSlow = 0x20             // may exceed kMaxTextureSide; system memory
};

// Largest side of a texture surface unless the texture is "slow".
const uint32_t kMaxTextureSide = 1024;

class TTexture : public TAsset {
    VELM_CLASS_DECL(TTexture)
public:
    // Flags of Get.
    enum : uint32_t { kGetMipmap = 1, kGetAlpha = 2, kGetNoAlpha = 4 };

    // Makes the texture data through the application's factory (none when
    // no display back-end exists: such a texture draws nothing).
    TTexture();
    // Removes the "%x:tex:r" entry of a texture without a file name.
    ~TTexture() override;

    // Gives up the device surface (device lost or display changing).
    void Release() override;
    // Recreates the surface and reloads it from the stored names.
    void Restore() override;
    // Draws the image as a quad inside a 2D section of the renderer (nothing
    // for a simple texture or outside a 2D section).
    virtual void Draw(const TDrawParams& params);
    // Draws centred at (x, y), turned by angle (radians).
    virtual void DrawAt(float x, float y, float alpha, float scale, float angle, uint32_t flags);
    // Copies pixels (source clamped to the image, or all of it) to target's
    // surface, or to the screen when target is empty; nothing while the
    // renderer is drawing.
    virtual void DrawRect(int x, int y, const TRect* source, std::shared_ptr<TTexture> target);
    // The image size in pixels (0 without data).
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;

    // flags: kGetMipmap, kGetAlpha, kGetNoAlpha; with neither alpha flag the
    // image decides.
    static std::shared_ptr<TTexture> Get(str name, uint32_t flags);
    // Alpha always on, taken from the red channel of mask when both images
    // have the same side; kGetMipmap honoured.
    static std::shared_ptr<TTexture> GetWithMask(str name, str maskName, uint32_t flags);
    // A "simple" texture (a plain surface, never drawn through Direct3D)
    // with its alpha taken from the image.
    static std::shared_ptr<TTexture> GetSimple(str name);
    // A blank render target (kTextureRenderTarget, alpha as asked), its
    // surface made at once; empty when the surface cannot be made.
    static std::shared_ptr<TTexture> Create(int width, int height, bool alpha);
    // A new texture registered under key, or under "%x:tex:r" when key is
    // empty; its surface is made by the caller (GetData()->CreateSurface).
    static std::shared_ptr<TTexture> CreateRegistered(str key);

    // (width + 2 offsetX + 1) and (height + 2 offsetY + 1), each rounded
    // down to even: the size of the surface the image was centred in.
    void GetSurfaceSize(int* width, int* height) const;
    // A 32-bit view (bytes blue, green, red, alpha) of the whole surface;
    // pitch in pixels. Every successful Lock needs its Unlock.
    bool Lock(void** pixels, int* pitchInPixels);
    void Unlock();
    bool IsSimple() const;
    bool HasAlpha() const;

    // The device data (null when no back-end made one).
    TTextureData* GetData() const { return mData; }

private:
    TTextureData* mData;
};

typedef std::shared_ptr<TTexture> TTexturePtr;

// The registry key of a file texture, and of a masked texture (see above).
str TextureFileKey(str name, bool alpha, bool mipmap, bool simple);
str TextureMaskKey(str name, str maskName, bool mipmap);

#endif  // VELM_FRAMEWORK_GRAPHICS_TTEXTURE_H
