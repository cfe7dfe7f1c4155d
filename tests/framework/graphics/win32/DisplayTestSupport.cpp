#include "tests/framework/graphics/win32/DisplayTestSupport.h"

#include <process.h>

#include <algorithm>
#include <filesystem>

#include "framework/core/files/FileSystem.h"

bool TestDisplayHost::HasTrace(const std::string& text) const { return CountTrace(text) > 0; }

int TestDisplayHost::CountTrace(const std::string& text) const {
    return static_cast<int>(std::count(traces.begin(), traces.end(), text));
}

namespace {

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* TestWindowClass() {
    static char name[64] = {0};
    if (!name[0]) {
        snprintf(name, sizeof(name), "VelmDisplayTest%d", _getpid());
        WNDCLASSA wc;
        ZeroMemory(&wc, sizeof(wc));
        wc.lpfnWndProc = TestWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
    return name;
}

}  // namespace

HWND MakeTestWindow(const char* title, int width, int height, HWND parent, DWORD style) {
    RECT r = {0, 0, width, height};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return CreateWindowExA(0, TestWindowClass(), title, style, 0, 0, r.right - r.left,
                           r.bottom - r.top, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TempCommonFolder::TempCommonFolder() {
    const std::filesystem::path folder =
        std::filesystem::current_path() / ("common_" + std::to_string(_getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    mFolder = folder.string();
    SetFileFolders("", mFolder.c_str(), "");
}

TempCommonFolder::~TempCommonFolder() {
    SetFileFolders("", "", "");
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
}

std::string TempCommonFolder::Path(const char* name) const {
    return (std::filesystem::path(mFolder) / name).string();
}

void DisplayFixture::SetUp() {
    common.reset(new TempCommonFolder());
    window = MakeTestWindow("display test", 480, 360);
    host.own = window;
    if (!realDevice) {
        world.reset(new FakeDx());
        host.fake = world.get();
    }
    SetDisplayHost(&host);
}

void DisplayFixture::MakeRenderer() { TRenderer::Instance(); }

void DisplayFixture::SetUpWindowed(int width, int height) {
    if (!Renderer()) MakeRenderer();
    Platform()->SetDisplay(width, height, false, false, false, false);
}

void DisplayFixture::TearDown() {
    TRenderer::Destroy();
    SetDisplayHost(nullptr);
    if (world) {
        // Every double made during the test has been released again.
        EXPECT_EQ(0, world->alive);
        world.reset();
    }
    if (window) DestroyWindow(window);
    PumpMessages();
    common.reset();
}

void RealDeviceFixture::SetUp() {
    DisplayFixture::SetUp();
    ResetFileSystem();
    assets.reset(new TAssetManager());
    SetAssetManager(assets.get());
    SetUpWindowed();
    ASSERT_TRUE(Platform()->IsDeviceReady());
}

void RealDeviceFixture::TearDown() {
    SetAssetManager(nullptr);
    assets.reset();
    DisplayFixture::TearDown();
    ResetFileSystem();
}
