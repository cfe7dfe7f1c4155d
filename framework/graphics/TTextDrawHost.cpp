#include "framework/graphics/TTextDrawHost.h"

#include "framework/core/Settings.h"
#include "framework/core/TraceLog.h"

namespace {
TTextDrawHost gBaseHost;
TTextDrawHost* gHost = nullptr;
}  // namespace

TTextDrawHost::~TTextDrawHost() {}

TFontCache* TTextDrawHost::GetFontCache() { return nullptr; }

TQvMiniVecDraw* TTextDrawHost::GetVectorDrawer() { return nullptr; }

bool TTextDrawHost::GetEmbeddedScale(float* scale) {
    if (scale) *scale = 1.0f;
    return false;
}

void TTextDrawHost::GetViewport(TRect& rect) { rect = TRect(); }

bool TTextDrawHost::GetScreenRect(TRect& rect) {
    rect = TRect();
    return false;
}

bool TTextDrawHost::IsLegacyLineWrap() { return ::IsLegacyLineWrap(); }

void TTextDrawHost::Trace(const char* text) { TraceLogText(text); }

void TTextDrawHost::SetNoTexture() {}

void TTextDrawHost::DrawLineList(const TVertexList&) {}

void TTextDrawHost::SetDirty() {}

bool TTextDrawHost::BeginDrawToTexture(std::shared_ptr<TTexture>, int) { return false; }

void TTextDrawHost::EndDrawToTexture() {}

TTextDrawHost* GetTextDrawHost() { return gHost ? gHost : &gBaseHost; }

TTextDrawHost* SetTextDrawHost(TTextDrawHost* host) {
    TTextDrawHost* previous = gHost;
    gHost = host;
    return previous;
}
