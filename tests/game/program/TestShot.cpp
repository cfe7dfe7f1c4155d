// The one file of the program's test variant: the script function
// TestShot(name), which writes the screen as "<name>.bmp" (24-bit) into the
// user folder once the next frame has been drawn. Names are letters, digits,
// '_' and '-' only; TestShot answers false for any other name.
//
// For the page tests of the browser control, the test variant also reports
// what the host bridge made of each page command: every WM_USER its window
// receives appends "command <code> paused <0|1>" (the host pause after the
// bridge acted) to "hostreport.txt" in the user folder.
#include <windows.h>
#include <ddraw.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/app/win32/TWin32App.h"
#include "framework/core/TFramework.h"
#include "framework/core/TTask.h"
#include "framework/core/TraceLog.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/win32/TDXContext.h"
#include "framework/graphics/win32/TPlatformData.h"
#include "framework/script/LuaBinding.h"
#include "framework/windows/TWindowManager.h"
#include "game/GameMain.h"
#include "game/GameScriptGlobals.h"
#include "web/HostBridge.h"

namespace {

bool IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The back buffer holds the frame last presented (windowed presents copy it).
bool WriteScreen(const std::string& path) {
    TPlatform* platform = TPlatform::Instance();
    TPlatformData* data = platform ? platform->GetData() : nullptr;
    IDirectDrawSurface7* surface =
        data && data->mContext ? data->mContext->GetBackBuffer() : nullptr;
    if (surface == nullptr) return false;
    DDSURFACEDESC2 d;
    ZeroMemory(&d, sizeof(d));
    d.dwSize = sizeof(d);
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return false;
    const DWORD width = d.dwWidth, height = d.dwHeight;
    const DWORD bits = d.ddpfPixelFormat.dwRGBBitCount;
    std::vector<DWORD> pixels(width * height, 0);
    for (DWORD y = 0; y < height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch;
        for (DWORD x = 0; x < width; ++x) {
            DWORD px = 0;
            if (bits == 32) {
                px = reinterpret_cast<const DWORD*>(row)[x];
            } else if (bits == 16) {  // 5-6-5
                const WORD w = reinterpret_cast<const WORD*>(row)[x];
                px = ((w >> 11) & 0x1F) * 255 / 31 << 16 | ((w >> 5) & 0x3F) * 255 / 63 << 8 |
                     (w & 0x1F) * 255 / 31;
            }
            pixels[y * width + x] = px;
        }
    }
    surface->Unlock(nullptr);

    const DWORD rowBytes = (width * 3 + 3) & ~3u;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    ZeroMemory(&file, sizeof(file));
    ZeroMemory(&info, sizeof(info));
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + rowBytes * height;
    info.biSize = sizeof(info);
    info.biWidth = static_cast<LONG>(width);
    info.biHeight = static_cast<LONG>(height);
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = std::fwrite(&file, sizeof(file), 1, out) == 1 && std::fwrite(&info, sizeof(info), 1, out) == 1;
    std::vector<BYTE> row(rowBytes, 0);
    for (DWORD y = height; ok && y-- > 0;) {
        for (DWORD x = 0; x < width; ++x) {
            const DWORD px = pixels[y * width + x];
            row[x * 3] = static_cast<BYTE>(px & 0xFF);
            row[x * 3 + 1] = static_cast<BYTE>((px >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<BYTE>((px >> 16) & 0xFF);
        }
        ok = std::fwrite(row.data(), rowBytes, 1, out) == 1;
    }
    return std::fclose(out) == 0 && ok;
}

// Waits in the application task list for a frame drawn after the request,
// then writes the shot and ends.
class TTestShotTask : public TTask {
public:
    TTestShotTask(std::string path, uint32_t frameAtRequest)
        : mPath(std::move(path)), mFrameAtRequest(frameAtRequest) {}
    bool Ready(int32_t mode) override { return mode == 0; }
    bool Run() override {
        TWindowManager* manager = TWindowManager::Instance();
        if (manager == nullptr) return false;
        if (manager->GetLastFrameTime() == mFrameAtRequest) {
            manager->SetDirty();
            return true;
        }
        const bool ok = WriteScreen(mPath);
        TraceLog("TestShot %s: %s", mPath.c_str(), ok ? "written" : "failed");
        return false;
    }

private:
    std::string mPath;
    uint32_t mFrameAtRequest;
};

bool TestShot(str name) {
    const std::string text(name.CStr());
    TFramework* framework = TFramework::Instance();
    TWindowManager* manager = TWindowManager::Instance();
    if (!IsSafeName(text) || framework == nullptr || manager == nullptr) return false;
    std::string folder = framework->GetApplication()->GetUserFolder();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    manager->SetDirty();
    framework->AddTask(new TTestShotTask(folder + text + ".bmp", manager->GetLastFrameTime()));
    return true;
}

const TGameGlobal kFunctions[] = {
    {"TestShot", [](lua_State* L, void*) { PushLuaFunction(L, &TestShot); }},
};

const char kHostReportName[] = "hostreport.txt";
WNDPROC gGameWindowProc = nullptr;

void AppendHostReport(unsigned code) {
    TFramework* framework = TFramework::Instance();
    if (framework == nullptr || framework->GetApplication() == nullptr) return;
    std::string path = framework->GetApplication()->GetUserFolder();
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += kHostReportName;
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return;
    std::fprintf(file, "command %u paused %d\n", code, IsHostPaused() ? 1 : 0);
    std::fclose(file);
}

// The game's window procedure first, then the report of a page command.
LRESULT CALLBACK ReportingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcA(gGameWindowProc, window, message, wParam, lParam);
    if (message == WM_USER) AppendHostReport(static_cast<unsigned>(wParam));
    return result;
}

void ReportHostCommands() {
    TFramework* framework = TFramework::Instance();
    HWND window = framework && framework->GetApplication() ? framework->GetApplication()->GetWindow()
                                                           : nullptr;
    if (window == nullptr || gGameWindowProc != nullptr) return;
    gGameWindowProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReportingWindowProc)));
}

void RegisterTestFunctions() {
    SetGameGlobals(kFunctions, nullptr);
    ReportHostCommands();
}

const bool kRegistered = (SetGameStartHook(&RegisterTestFunctions), true);

}  // namespace
