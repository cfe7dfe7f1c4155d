// TFontCache: the vector fonts loaded by name, each owned, held by the
// application object (TWin32App::GetFontCache) for the text code.
//
// GetFont loads a name once: "__DEFAULT" is a private copy of the built-in
// font; any other name is a file of the file layer, else
// "fonts/default.mvec", else the built-in font. The font is cached under the
// requested name, so a missing name keeps answering with its fallback.
// Pointers handed out stay valid until the cache is cleared.
#ifndef VELM_FRAMEWORK_GRAPHICS_TFONTCACHE_H
#define VELM_FRAMEWORK_GRAPHICS_TFONTCACHE_H

#include <cstddef>
#include <map>

#include "framework/core/str.h"

class TVecFont;

// The built-in font's name and the package font every missing name falls
// back to.
extern const char kDefaultFontName[];   // "__DEFAULT"
extern const char kFallbackFontFile[];  // "fonts/default.mvec"

class TFontCache {
public:
    TFontCache();
    ~TFontCache();
    TFontCache(const TFontCache&) = delete;
    TFontCache& operator=(const TFontCache&) = delete;

    // The cached font of that name, loading it on first use.
    TVecFont* GetFont(str name);
    // Deletes every font and empties the cache.
    void Clear();
    size_t GetCount() const { return mFonts.size(); }

private:
    std::map<str, TVecFont*> mFonts;
};

// Clears the application's font cache (the text host's); the application
// object calls it from its destructor.
void ClearFontCache();

#endif  // VELM_FRAMEWORK_GRAPHICS_TFONTCACHE_H
