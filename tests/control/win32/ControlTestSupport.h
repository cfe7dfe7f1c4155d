// Shared pieces of the control's Windows tests: an apartment per test, a host
// window, the control made through its class factory, message pumping with
// bounds, and the launcher's test seams.
#ifndef VELM_TESTS_CONTROL_CONTROLTESTSUPPORT_H
#define VELM_TESTS_CONTROL_CONTROLTESTSUPPORT_H

#include <windows.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control/win32/CQuorvaneVelmorControl.h"
#include "FakeContainer.h"

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object);
STDAPI DllCanUnloadNow();

namespace controltest {

// Pumps this thread's messages until done() or the time is up; true when done.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

// A unique name for files, folders and kernel objects of this test process.
// Process numbers come back from run to run, so the name also carries the
// clock at the process's first call: a later run never meets an earlier
// run's leftovers.
inline std::string UniqueName(const char* stem) {
    static LONG serial = 0;
    static const DWORD start = GetTickCount();
    return std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(start) + "-" + std::to_string(InterlockedIncrement(&serial));
}

inline bool PathExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string ReadFileText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// Full path of a name in the working folder.
inline std::string WorkPath(const std::string& name) {
    char folder[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    std::string path(folder, length);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + name;
}

// The launcher's temporary folder in tests; empty: no temporary folder.
inline std::string& TestTempFolder() {
    static std::string folder;
    return folder;
}

inline DWORD WINAPI TestGetTempPath(DWORD size, LPSTR buffer) {
    const std::string& folder = TestTempFolder();
    if (folder.empty() || folder.size() + 1 > size) return 0;
    memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<DWORD>(folder.size());
}

// One apartment, a host window and the launcher's seams per test; the seams
// are restored afterwards.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = L"VelmControlTestHost";
        RegisterClassW(&windowClass);
        mHost = CreateWindowExW(0, L"VelmControlTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                0, 0, 640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(mHost, nullptr);
        mSavedSystem = GetLauncherSystem();
        TLauncherSystem system = RealLauncherSystem();
        // No game unless a test gives the launcher a temporary folder.
        TestTempFolder().clear();
        system.getTempPath = &TestGetTempPath;
        SetLauncherSystem(system);
    }

    void TearDown() override {
        if (mHost != nullptr) DestroyWindow(mHost);
        SetLauncherSystem(mSavedSystem);
        CoUninitialize();
    }

    // A new control through the class factory, as its IUnknown.
    IUnknown* CreateControl() {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(DllGetClassObject(kClsidQuorvaneVelmorControl, IID_IClassFactory,
                                    reinterpret_cast<void**>(&factory)),
                  S_OK);
        if (factory == nullptr) return nullptr;
        IUnknown* control = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&control)),
                  S_OK);
        factory->Release();
        return control;
    }

    template <class I>
    I* Query(IUnknown* object, REFIID iid) {
        I* result = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&result)), S_OK);
        return result;
    }

    static CQuorvaneVelmorControl* Implementation(IUnknown* control) {
        IQuorvaneVelmorControl* script = nullptr;
        control->QueryInterface(kIidQuorvaneVelmorControl, reinterpret_cast<void**>(&script));
        if (script == nullptr) return nullptr;
        script->Release();
        return static_cast<CQuorvaneVelmorControl*>(script);
    }

    // Site, activation in the host window; answers the container.
    TFakeContainer* Activate(IUnknown* control, const RECT& position = {10, 20, 330, 260}) {
        TFakeContainer* container = new TFakeContainer(mHost, position);
        IOleObject* object = Query<IOleObject>(control, IID_IOleObject);
        EXPECT_EQ(object->SetClientSite(container), S_OK);
        RECT place = position;
        EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, container, 0, mHost, &place), S_OK);
        object->Release();
        return container;
    }

    HWND mHost = nullptr;
    TLauncherSystem mSavedSystem;
};

}  // namespace controltest

#endif  // VELM_TESTS_CONTROL_CONTROLTESTSUPPORT_H
