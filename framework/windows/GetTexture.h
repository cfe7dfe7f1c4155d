// GetTexture: the image loader of the game's windows. It picks animated,
// masked or plain textures by the name and substitutes a fallback picture
// for a missing one, so a missing file shows as a visible error image
// rather than as nothing. Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_GETTEXTURE_H
#define VELM_FRAMEWORK_WINDOWS_GETTEXTURE_H

#include <memory>

#include "framework/core/str.h"

class TTexture;

// The picture shown when a window's image cannot be loaded.
extern const char kErrorTextureName[];  // "temp/error"

// In this order: a name containing ".xml" (case-sensitive) gives the
// animated texture of that file; a name whose mask name + "_mask" exists
// as it stands or with ".png" or ".jpg" gives the texture with that alpha
// mask; anything else the plain texture with default flags. When that
// fails: the plain texture of fallback, which may be empty too.
std::shared_ptr<TTexture> GetTexture(str name, str fallback);

#endif  // VELM_FRAMEWORK_WINDOWS_GETTEXTURE_H
