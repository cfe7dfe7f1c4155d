// TTextureLink: how the display back-end and the renderer reach a texture's
// device data without depending on the texture layer's classes. The texture
// layer installs its link when it starts (SetTextureLink); until then no
// texture has device data: binding one binds none, filling one fills
// nothing, and the back-end makes no texture data.
#ifndef VELM_FRAMEWORK_GRAPHICS_TTEXTURELINK_H
#define VELM_FRAMEWORK_GRAPHICS_TTEXTURELINK_H

#include <cstdint>
#include <memory>

class TTexture;
class TTextureData;

struct TTextureLink {
    // Texture flag 0x10: a plain surface never drawn through Direct3D.
    bool (*isSimple)(const TTexture& texture);
    // The texture's DirectDraw surface (an IDirectDrawSurface7*), or null.
    void* (*getSurface)(const TTexture& texture);
    // The image size in pixels.
    int32_t (*getWidth)(const TTexture& texture);
    int32_t (*getHeight)(const TTexture& texture);
    // A new texture-data object for the back-end's factory, or null.
    TTextureData* (*createTextureData)();
    // Forgets the texture pixel format chosen for the previous device (each
    // display set-up calls it).
    void (*resetFormatCache)();
};

// Installs link (kept by pointer; null removes it).
void SetTextureLink(const TTextureLink* link);
const TTextureLink* GetTextureLink();

// Null-safe helpers over the link: an empty pointer or a missing link gives
// false, null or 0.
bool TextureIsSimple(const std::shared_ptr<TTexture>& texture);
void* TextureSurface(const std::shared_ptr<TTexture>& texture);
int32_t TextureWidth(const std::shared_ptr<TTexture>& texture);
int32_t TextureHeight(const std::shared_ptr<TTexture>& texture);

#endif  // VELM_FRAMEWORK_GRAPHICS_TTEXTURELINK_H
