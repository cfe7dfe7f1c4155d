/*
 * Holds one pointer for the whole program and routes each query through it. The helpers also test
 * the single function pointer they call, so a link may leave entries null; the link object itself
 * has to outlive its installation.
 */
#include "framework/graphics/TTextureLink.h"

namespace {
const TTextureLink* gLink = nullptr;
}

void SetTextureLink(const TTextureLink* link) { gLink = link; }

const TTextureLink* GetTextureLink() { return gLink; }

bool TextureIsSimple(const std::shared_ptr<TTexture>& texture) {
    return texture && gLink && gLink->isSimple && gLink->isSimple(*texture);
}

void* TextureSurface(const std::shared_ptr<TTexture>& texture) {
    return texture && gLink && gLink->getSurface ? gLink->getSurface(*texture) : nullptr;
}

int32_t TextureWidth(const std::shared_ptr<TTexture>& texture) {
    return texture && gLink && gLink->getWidth ? gLink->getWidth(*texture) : 0;
}

int32_t TextureHeight(const std::shared_ptr<TTexture>& texture) {
    return texture && gLink && gLink->getHeight ? gLink->getHeight(*texture) : 0;
}
