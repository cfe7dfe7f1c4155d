#include <windows.h>

#include "framework/windows/win32/TMovieHost.h"

namespace {
TMovieHost gNoApplication;
TMovieHost* gHost = nullptr;

// The player with translated texts needs major version 6.
const char kProgIdTranslated[] = "ShockwaveFlash.ShockwaveFlash.6";
const char kProgIdPlain[] = "ShockwaveFlash.ShockwaveFlash.4";
}  // namespace

TMovieHost::~TMovieHost() {}
HWND TMovieHost::GetMainWindow() { return nullptr; }
bool TMovieHost::IsSystemCursorShown() { return true; }
void TMovieHost::ShowSystemCursor(bool) {}
void TMovieHost::InvalidateMouseImage() {}
void TMovieHost::FlipToGDISurface() {}

const char* TMovieHost::GetProgId(bool translate) {
    return translate ? kProgIdTranslated : kProgIdPlain;
}

TMovieHost* GetMovieHost() { return gHost ? gHost : &gNoApplication; }

TMovieHost* SetMovieHost(TMovieHost* host) {
    TMovieHost* previous = gHost;
    gHost = host;
    return previous;
}
