// TFontCache: the vector fonts loaded by name, each owned, held by the
// application object (TWin32App::GetFontCache) for the text code. The
// framework core uses only what is declared here; the font code of the
// graphics subsystem defines the operations.
#ifndef VELM_FRAMEWORK_GRAPHICS_TFONTCACHE_H
#define VELM_FRAMEWORK_GRAPHICS_TFONTCACHE_H

#include <map>

#include "framework/core/str.h"

class TVecFont;

class TFontCache {
public:
    // The cached font of that name, loading it on first use.
    TVecFont* GetFont(str name);

private:
    std::map<str, TVecFont*> mFonts;
};

// Deletes every font of the application object's cache and empties it;
// the application object calls it from its destructor.
void ClearFontCache();

#endif  // VELM_FRAMEWORK_GRAPHICS_TFONTCACHE_H
