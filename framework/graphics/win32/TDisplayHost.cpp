#include "framework/graphics/win32/TDisplayHost.h"

#include <mmsystem.h>

#include <cstdio>

#include "framework/core/TraceLog.h"
#include "framework/core/win32/AppSeams.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/win32/TDXContext.h"

namespace {

TDisplayHost gNoApplication;
TDisplayHost* gHost = nullptr;

}  // namespace

TDisplayHost::~TDisplayHost() {}

bool TDisplayHost::HasApplication() { return false; }
HWND TDisplayHost::GetOwnWindow() { return nullptr; }
HWND TDisplayHost::GetHostWindow() { return nullptr; }
bool TDisplayHost::IsEmbedded() { return false; }
bool TDisplayHost::IsTestMode() { return false; }
float TDisplayHost::GetWindowScale() { return 1.0f; }
bool TDisplayHost::IsVisible() { return false; }
bool TDisplayHost::IsActive() { return false; }
bool TDisplayHost::IsActivationChanged() { return false; }
bool TDisplayHost::IsMinimised() { return false; }
void TDisplayHost::SetDisplayChanged() {}
bool TDisplayHost::IsParentHostMode() { return false; }
bool TDisplayHost::IsVantroMode() { return false; }
bool TDisplayHost::UseHardwareCursor() { return false; }

uint32_t TDisplayHost::GetTime() { return timeGetTime(); }
uint32_t TDisplayHost::GetRealTime() { return timeGetTime(); }
bool TDisplayHost::IsVistaOrLater() { return IsWindowsVistaOrLater(); }
bool TDisplayHost::IsXPOrLater() { return IsWindowsXPOrLater(); }
bool TDisplayHost::AddRestoreListener(TTask*) { return false; }

void TDisplayHost::GetScreenWindowEdges(int* right, int* bottom) {
    int width = 0, height = 0;
    bool fullscreen = false;
    if (TPlatform* platform = TPlatform::Instance())
        platform->GetDisplaySize(&width, &height, &fullscreen);
    *right = width;
    *bottom = height;
}
void TDisplayHost::Sleep(uint32_t ms) { ::Sleep(ms); }
void TDisplayHost::ReportOutOfVideoMemory() {}
void TDisplayHost::InstallDefaultCursor() {}
bool TDisplayHost::HasAssets() { return false; }
void TDisplayHost::ReleaseAllAssets() {}
void TDisplayHost::RestoreAllAssets() {}
void TDisplayHost::RunRestoreListeners() {}
bool TDisplayHost::HasWindowManager() { return false; }
bool TDisplayHost::IsDrawingSuspended() { return false; }
void TDisplayHost::SetDirty() {}
void TDisplayHost::Trace(const char* text) { TraceLogText(text); }

int TDisplayHost::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return ::ShowMessageBox(owner, text, caption, type);
}

void TDisplayHost::EndProcess(int code) { ::EndProcess(code); }

void TDisplayHost::PostQuit(int code) { PostQuitMessage(code); }

HWND TDisplayHost::GetForegroundWindow() { return ::GetForegroundWindow(); }

void TDisplayHost::ReadDesktopMode(int* colours, int* width, int* height) {
    HDC screen = GetDC(nullptr);
    *colours = GetDeviceCaps(screen, NUMCOLORS);
    *width = GetDeviceCaps(screen, HORZRES);
    *height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
}

BOOL TDisplayHost::GetCursorPos(POINT* point) { return ::GetCursorPos(point); }

HRESULT TDisplayHost::CreateDirectDraw(GUID* device, IDirectDraw7** out) {
    return DirectDrawCreateEx(device, reinterpret_cast<void**>(out), IID_IDirectDraw7, nullptr);
}

HRESULT TDisplayHost::EnumerateDisplayDevices(LPDDENUMCALLBACKEXA callback, void* context,
                                              DWORD flags) {
    return DirectDrawEnumerateExA(callback, context, flags);
}

TDisplayHost* GetDisplayHost() { return gHost ? gHost : &gNoApplication; }

TDisplayHost* SetDisplayHost(TDisplayHost* host) {
    TDisplayHost* previous = gHost;
    gHost = host;
    return previous;
}

void DisplayTrace(TDisplayHost* host, const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // MinGW's C runtime may leave the buffer unterminated when the text is cut.
    if (n < 0 || n >= static_cast<int>(sizeof(text))) text[sizeof(text) - 1] = '\0';
    host->Trace(text);
}
