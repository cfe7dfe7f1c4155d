/*
 * Holds the answers given while no host is installed, plus the one pointer that selects the host.
 * GetWindowHost returns the installed object or a static base-class instance, so its callers need
 * no null check. WindowTrace formats into a fixed buffer and hands the text to whichever host is
 * selected at that moment. The defaults draw nothing and mostly report failure, null or empty
 * values; the clock and the trace output still work.
 */
#include "framework/windows/TWindowHost.h"

#include <cstdarg>
#include <cstdio>

#include "framework/core/AppClock.h"
#include "framework/core/TraceLog.h"

namespace {
// The system's own defaults for a double click.
const uint32_t kDefaultDoubleClickTime = 500;
const int32_t kDefaultDoubleClickSize = 4;

TWindowHost gNoApplication;
TWindowHost* gHost = nullptr;
}  // namespace

TWindowHost::~TWindowHost() {}

bool TWindowHost::BeginDraw() { return false; }
void TWindowHost::EndDraw(bool) {}
bool TWindowHost::Begin2d() { return false; }
void TWindowHost::End2d() {}
void TWindowHost::PushViewport(const TRect&) {}
void TWindowHost::PopViewport() {}
TRect TWindowHost::GetViewport() { return TRect(); }
void TWindowHost::PushClipRect(const TRect&) {}
void TWindowHost::PopClipRect() {}
TRect TWindowHost::GetClipRect() { return TRect(); }
void TWindowHost::FillRect(const TRect&, const TVec4&, std::shared_ptr<TTexture>) {}
void TWindowHost::DrawTexture(const std::shared_ptr<TTexture>&, float, float, float) {}
TPoint TWindowHost::GetTextureSize(const std::shared_ptr<TTexture>&) { return TPoint(0, 0); }
bool TWindowHost::IsDeviceReady() { return false; }

bool TWindowHost::HasApplication() { return false; }
TWindowManager* TWindowHost::GetWindowManager() { return nullptr; }
uint32_t TWindowHost::GetTime() { return GetAppTime(); }
bool TWindowHost::IsForeground() { return false; }
bool TWindowHost::IsFullscreen() { return false; }
// True although there is no display, so code that waits for a flip is not held up.
bool TWindowHost::IsFlipDone() { return true; }
bool TWindowHost::IsHostedOrEmbedded() { return false; }
int32_t TWindowHost::GetMouseMode() { return 0; }
uint32_t TWindowHost::GetDoubleClickTime() { return kDefaultDoubleClickTime; }
// TWindowManager halves this size, so 4 lets the second press lie up to 2 pixels away on each
// axis.
TPoint TWindowHost::GetDoubleClickSize() {
    return TPoint(kDefaultDoubleClickSize, kDefaultDoubleClickSize);
}
void TWindowHost::PostQuit(int32_t) {}
TTaskList* TWindowHost::GetAppTaskList() { return nullptr; }
TStringTable* TWindowHost::GetStringTable() { return nullptr; }
bool TWindowHost::SetClipboardText(str) { return false; }
str TWindowHost::GetClipboardText() { return str(); }
std::shared_ptr<TTexture> TWindowHost::GetTexture(str, uint32_t) {
    return std::shared_ptr<TTexture>();
}
std::shared_ptr<TTexture> TWindowHost::GetTextureWithMask(str, str, uint32_t) {
    return std::shared_ptr<TTexture>();
}
std::shared_ptr<TTexture> TWindowHost::GetAnimatedTexture(str) {
    return std::shared_ptr<TTexture>();
}
bool TWindowHost::OpenUrl(str) { return false; }
void TWindowHost::Trace(const char* text) { TraceLogText(text); }

TWindowHost* GetWindowHost() { return gHost ? gHost : &gNoApplication; }

// Deletes nothing. The previous pointer may be null, and passing it back here restores the earlier
// state.
TWindowHost* SetWindowHost(TWindowHost* host) {
    TWindowHost* previous = gHost;
    gHost = host;
    return previous;
}

void WindowTrace(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text needs: 1024 or more means it was cut to 1023
    // characters, a negative value that it failed.
    const int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // MinGW's C runtime may leave the buffer unterminated when the text is cut.
    if (n < 0 || n >= static_cast<int>(sizeof(text))) text[sizeof(text) - 1] = '\0';
    GetWindowHost()->Trace(text);
}
