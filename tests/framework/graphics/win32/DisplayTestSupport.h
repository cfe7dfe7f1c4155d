// The display tests' host (application state, clock, sleeps, message boxes,
// exits, trace lines, desktop record, DirectDraw creation: real or the
// doubles of FakeDx.h) and fixtures that make a real window, a temporary
// common folder (so no test touches a real "display.xml") and the renderer.
#ifndef VELM_TESTS_GRAPHICS_WIN32_DISPLAYTESTSUPPORT_H
#define VELM_TESTS_GRAPHICS_WIN32_DISPLAYTESTSUPPORT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/TAssetManager.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/win32/TDXContext.h"
#include "framework/graphics/win32/TDisplayHost.h"
#include "framework/graphics/win32/TPlatformData.h"
#include "tests/framework/graphics/win32/FakeDx.h"

// An RGB pixel format of the given depth and channel masks (an alpha mask of
// 0: no alpha channel).
inline DDPIXELFORMAT Format(DWORD bits, DWORD a, DWORD r, DWORD g, DWORD b) {
    DDPIXELFORMAT pf;
    ZeroMemory(&pf, sizeof(pf));
    pf.dwSize = sizeof(pf);
    pf.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    pf.dwRGBBitCount = bits;
    pf.dwRGBAlphaBitMask = a;
    pf.dwRBitMask = r;
    pf.dwGBitMask = g;
    pf.dwBBitMask = b;
    return pf;
}

struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

class TestDisplayHost : public TDisplayHost {
public:
    // Application state.
    bool hasApplication = true;
    HWND own = nullptr;
    HWND hostWindow = nullptr;
    bool embedded = false;
    bool testMode = false;
    float scale = 1.0f;
    bool visible = true;
    bool active = true;
    bool activationChanged = false;
    bool minimised = false;
    bool parentHostMode = false;
    bool vantro = false;
    bool hardwareCursor = false;
    // System version answers.
    bool vista = false;
    bool xp = true;
    // Framework state.
    uint32_t now = 5000;
    // Real time (GetRealTime); sleeps advance it even while appClockPaused
    // keeps the application clock still.
    uint32_t realNow = 90000;
    bool appClockPaused = false;
    // Extra milliseconds every sleep takes (a sleep that lasts a timer tick).
    uint32_t sleepOverrun = 0;
    bool hasAssets = true;
    bool hasWindowManager = true;
    bool drawingSuspended = false;
    // The system.
    HWND foreground = nullptr;  // null: the own window
    int desktopColours = -1;
    int desktopWidth = 1024;
    int desktopHeight = 768;
    POINT cursor = {0, 0};
    // null: real DirectDraw.
    FakeDx* fake = nullptr;

    // Records.
    std::vector<std::string> traces;
    std::vector<MessageBoxCall> boxes;
    std::vector<int> exits;
    std::vector<int> quits;
    std::vector<uint32_t> sleeps;
    int displayChanged = 0;
    int dirty = 0;
    int releaseWalks = 0;
    int restoreWalks = 0;
    int restoreListenerRuns = 0;
    int defaultCursors = 0;
    int memoryReports = 0;

    bool HasApplication() override { return hasApplication; }
    HWND GetOwnWindow() override { return own; }
    HWND GetHostWindow() override { return hostWindow; }
    bool IsEmbedded() override { return embedded; }
    bool IsTestMode() override { return testMode; }
    float GetWindowScale() override { return scale; }
    bool IsVisible() override { return visible; }
    bool IsActive() override { return active; }
    bool IsActivationChanged() override { return activationChanged; }
    bool IsMinimised() override { return minimised; }
    void SetDisplayChanged() override { ++displayChanged; }
    bool IsParentHostMode() override { return parentHostMode; }
    bool IsVantroMode() override { return vantro; }
    bool UseHardwareCursor() override { return hardwareCursor; }

    uint32_t GetTime() override { return now; }
    uint32_t GetRealTime() override { return realNow; }
    void Sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        if (!appClockPaused) now += ms + sleepOverrun;
        realNow += ms + sleepOverrun;
    }
    // As the framework does: the back-end's switch to low-memory video.
    void ReportOutOfVideoMemory() override {
        ++memoryReports;
        if (TPlatform::Instance()) TPlatform::Instance()->OutOfVideoMemory();
    }
    void InstallDefaultCursor() override { ++defaultCursors; }
    bool HasAssets() override { return hasAssets; }
    void ReleaseAllAssets() override { ++releaseWalks; }
    void RestoreAllAssets() override { ++restoreWalks; }
    void RunRestoreListeners() override { ++restoreListenerRuns; }
    bool HasWindowManager() override { return hasWindowManager; }
    bool IsDrawingSuspended() override { return drawingSuspended; }
    void SetDirty() override { ++dirty; }
    void Trace(const char* text) override { traces.push_back(text); }

    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override {
        boxes.push_back({owner, text, caption, type});
        return IDOK;
    }
    void EndProcess(int code) override { exits.push_back(code); }
    void PostQuit(int code) override { quits.push_back(code); }
    HWND GetForegroundWindow() override { return foreground ? foreground : own; }
    void ReadDesktopMode(int* colours, int* width, int* height) override {
        *colours = desktopColours;
        *width = desktopWidth;
        *height = desktopHeight;
    }
    bool IsVistaOrLater() override { return vista; }
    bool IsXPOrLater() override { return xp; }
    BOOL GetCursorPos(POINT* point) override {
        *point = cursor;
        return TRUE;
    }
    HRESULT CreateDirectDraw(GUID* device, IDirectDraw7** out) override {
        return fake ? fake->CreateDirectDraw(device, out)
                    : TDisplayHost::CreateDirectDraw(device, out);
    }
    HRESULT EnumerateDisplayDevices(LPDDENUMCALLBACKEXA callback, void* context,
                                    DWORD flags) override {
        return fake ? fake->EnumerateDisplayDevices(callback, context)
                    : TDisplayHost::EnumerateDisplayDevices(callback, context, flags);
    }

    bool HasTrace(const std::string& text) const;
    int CountTrace(const std::string& text) const;
};

// A top-level test window of the given client size (hidden until shown).
HWND MakeTestWindow(const char* title, int width, int height, HWND parent = nullptr,
                    DWORD style = WS_OVERLAPPEDWINDOW);
// Handles waiting messages of the calling thread.
void PumpMessages();

// The common folder of this test process, made and removed by the fixtures.
class TempCommonFolder {
public:
    TempCommonFolder();
    ~TempCommonFolder();
    std::string Path(const char* name) const;
    const std::string& Folder() const { return mFolder; }

private:
    std::string mFolder;
};

// A renderer on the test host; fake DirectDraw unless realDevice.
class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the renderer (and back-end) now; the host and world can be set up
    // before.
    void MakeRenderer();
    TPlatform* Platform() { return TPlatform::Instance(); }
    TPlatformData* Data() { return Platform()->GetData(); }
    TDXContext* Context() { return Data()->mContext; }
    TRenderer* Renderer() { return TRenderer::Existing(); }
    // A windowed 480 x 360 set-up through the fake (a full journal of it).
    void SetUpWindowed(int width = 480, int height = 360);

    bool realDevice = false;
    TestDisplayHost host;
    std::unique_ptr<FakeDx> world;
    std::unique_ptr<TempCommonFolder> common;
    HWND window = nullptr;
};

// The real device of the test machine, windowed at 480 x 360, with a fresh
// asset manager over the test's files; subclasses add their own set-up
// after SetUp and undo it before TearDown.
class RealDeviceFixture : public DisplayFixture {
protected:
    RealDeviceFixture() { realDevice = true; }
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TAssetManager> assets;
};

#endif  // VELM_TESTS_GRAPHICS_WIN32_DISPLAYTESTSUPPORT_H
