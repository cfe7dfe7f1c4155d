// The texture getters: cache keys, registration and the first load. Kept
// apart from TTexture.cpp, whose objects other code (test doubles of the
// loader) may use without the loading.
#include <cstdint>

#include "framework/core/TAssetManager.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TTextureData.h"

namespace {

str AddressKey(const TTexture* texture) {
    return str::Format("%x:tex:r",
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(texture)));
}

// Looks key up; a live texture under it is returned as it is.
std::shared_ptr<TTexture> FindTexture(str key) {
    TAssetManager* manager = GetAssetManager();
    return manager ? KindCast<TTexture>(manager->Find(key)) : std::shared_ptr<TTexture>();
}

void RegisterTexture(str key, const std::shared_ptr<TTexture>& texture) {
    if (TAssetManager* manager = GetAssetManager()) manager->Register(key, texture);
}

// A new texture under key, with flags set, loaded from name (and mask); empty
// when the load fails (the registry entry then expires with the texture).
std::shared_ptr<TTexture> LoadNew(str key, uint8_t flags, str name, const char* mask) {
    std::shared_ptr<TTexture> texture = TTexture::CreateRegistered(key);
    TTextureData* data = texture->GetData();
    if (!data) return std::shared_ptr<TTexture>();
    data->mFlags = flags;
    if (!data->Load(name.CStr(), mask)) return std::shared_ptr<TTexture>();
    return texture;
}

}  // namespace

std::shared_ptr<TTexture> TTexture::Get(str name, uint32_t flags) {
    str key = TextureFileKey(name, (flags & kGetAlpha) != 0, (flags & kGetMipmap) != 0, false);
    if (std::shared_ptr<TTexture> live = FindTexture(key)) return live;
    uint8_t textureFlags = (flags & kGetAlpha)     ? kTextureAlpha
                           : (flags & kGetNoAlpha) ? 0
                                                   : kTextureAlphaFromImage;
    if (flags & kGetMipmap) textureFlags |= kTextureMipmap;
    return LoadNew(key, textureFlags, name, nullptr);
}

std::shared_ptr<TTexture> TTexture::GetWithMask(str name, str maskName, uint32_t flags) {
    str key = TextureMaskKey(name, maskName, (flags & kGetMipmap) != 0);
    if (std::shared_ptr<TTexture> live = FindTexture(key)) return live;
    uint8_t textureFlags = kTextureAlpha;
    if (flags & kGetMipmap) textureFlags |= kTextureMipmap;
    return LoadNew(key, textureFlags, name, maskName.CStr());
}

std::shared_ptr<TTexture> TTexture::GetSimple(str name) {
    str key = TextureFileKey(name, false, false, true);
    if (std::shared_ptr<TTexture> live = FindTexture(key)) return live;
    return LoadNew(key, kTextureSimple | kTextureAlphaFromImage, name, nullptr);
}

std::shared_ptr<TTexture> TTexture::Create(int width, int height, bool alpha) {
    std::shared_ptr<TTexture> texture = CreateRegistered(str());
    TTextureData* data = texture->GetData();
    if (!data || width < 1 || height < 1) return std::shared_ptr<TTexture>();
    data->mFlags = kTextureRenderTarget | (alpha ? kTextureAlpha : 0);
    if (!data->CreateSurface(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return std::shared_ptr<TTexture>();
    return texture;
}

std::shared_ptr<TTexture> TTexture::CreateRegistered(str key) {
    std::shared_ptr<TTexture> texture = std::make_shared<TTexture>();
    RegisterTexture(key.IsEmpty() ? AddressKey(texture.get()) : key, texture);
    return texture;
}
