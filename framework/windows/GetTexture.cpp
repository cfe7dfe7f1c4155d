/*
 * Picks one of the host's texture loaders from the name and the mask files present, then tries the
 * fallback if that loader gives nothing.
 */
#include "framework/windows/GetTexture.h"

#include "framework/core/files/FileSystem.h"
#include "framework/windows/TWindowHost.h"

const char kErrorTextureName[] = "temp/error";

namespace {
const char kAnimationMark[] = ".xml";
const char kMaskSuffix[] = "_mask";

// The mask file may be named with or without its image extension.
bool MaskExists(str mask) {
    return FileExists(mask) || FileExists(mask + str(".png")) || FileExists(mask + str(".jpg"));
}
}  // namespace

std::shared_ptr<TTexture> GetTexture(str name, str fallback) {
    TWindowHost* host = GetWindowHost();
    std::shared_ptr<TTexture> texture;
    // The suffix goes after the whole name: "ok" looks for "ok_mask", "ok_mask.png" and
    // "ok_mask.jpg", but "ok.png" looks for "ok.png_mask" and so on.
    const str mask = name + str(kMaskSuffix);
    if (name.Find(str(kAnimationMark), 0, 0) >= 0) {
        texture = host->GetAnimatedTexture(name);
    } else if (MaskExists(mask)) {
        texture = host->GetTextureWithMask(name, mask, 0);
    } else {
        texture = host->GetTexture(name, 0);
    }
    if (!texture) texture = host->GetTexture(fallback, 0);
    return texture;
}
