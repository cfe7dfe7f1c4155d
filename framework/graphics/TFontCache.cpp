#include "framework/graphics/TFontCache.h"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "framework/core/TraceLog.h"
#include "framework/core/files/TFile.h"
#include "framework/core/str.h"
#include "framework/graphics/BuiltinFont.h"
#include "framework/graphics/TTextDrawHost.h"
#include "framework/graphics/TVecFont.h"

const char kDefaultFontName[] = "__DEFAULT";
const char kFallbackFontFile[] = "fonts/default.mvec";

namespace {

// The whole file, or false when it cannot be opened.
bool ReadWholeFile(const char* name, std::vector<uint8_t>& out) {
    TFile* file = FileOpen(name, 0);
    if (!file) return false;
    FileSeek(file, 0, 2);
    const int32_t length = FileTell(file);
    FileSeek(file, 0, 1);
    out.assign(length > 0 ? static_cast<size_t>(length) : 0, 0);
    const int32_t got = out.empty() ? 0 : FileRead(file, out.data(), length);
    FileClose(file);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return true;
}

std::vector<uint8_t> BuiltinBytes() {
    return std::vector<uint8_t>(kBuiltinFont, kBuiltinFont + kBuiltinFontSize);
}

}  // namespace

TFontCache::TFontCache() {}

TFontCache::~TFontCache() { Clear(); }

TVecFont* TFontCache::GetFont(str name) {
    auto found = mFonts.find(name);
    if (found != mFonts.end()) return found->second;
    std::vector<uint8_t> data;
    if (name == str(kDefaultFontName)) {
        data = BuiltinBytes();
    } else if (!ReadWholeFile(name.CStr(), data) && !ReadWholeFile(kFallbackFontFile, data)) {
        data = BuiltinBytes();
    }
    TVecFont* font = new (std::nothrow) TVecFont(std::move(data));
    if (!font) TraceLog("Font not found: %s", name.CStr());
    mFonts[name] = font;
    return font;
}

void TFontCache::Clear() {
    for (auto& entry : mFonts) delete entry.second;
    mFonts.clear();
}

void ClearFontCache() {
    if (TFontCache* cache = GetTextDrawHost()->GetFontCache()) cache->Clear();
}
