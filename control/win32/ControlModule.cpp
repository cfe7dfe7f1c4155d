// The control library's entry points: the class factory, the unload test and
// self-registration under the classes root.
#include <windows.h>
#include <olectl.h>

#include <string>

#include "control/win32/CQuorvaneVelmorControl.h"

namespace {
// The versioned identifier. RegistryTable also writes it as the CurVer of the independent one, so
// the two must stay in step.
const wchar_t kProgId[] = L"activex.QuorvaneVelmorControl.1";
const wchar_t kIndependentProgId[] = L"activex.QuorvaneVelmorControl";
const wchar_t kObjectName[] = L"CQuorvaneVelmorControl Object";
const wchar_t kAppIdName[] = L"activex";
const wchar_t kAppIdModuleKey[] = L"AppID\\activex.DLL";
// MiscStatus of the content aspect, decimal text of kControlMiscStatus.
const wchar_t kMiscStatusText[] = L"131473";

#if defined(_WIN64)
// UnRegisterTypeLib removes the entry of one system kind only, so the kind follows the bitness of
// the build.
const SYSKIND kTypeLibSystem = SYS_WIN64;
#else
const SYSKIND kTypeLibSystem = SYS_WIN32;
#endif

// One row for DllRegisterServer. A null name together with an empty value asks for the key alone,
// with no value written.
struct TRegistryValue {
    std::wstring key;
    const wchar_t* name;  // null: the key's default value
    std::wstring value;
};

std::wstring ClassKey() { return L"CLSID\\" + velmcom::GuidText(kClsidQuorvaneVelmorControl); }
std::wstring AppIdKey() { return L"AppID\\" + velmcom::GuidText(kLibidActivex); }

// Every key and value the control writes, keys before their values.
std::vector<TRegistryValue> RegistryTable(const std::wstring& modulePath) {
    // The rows hold their own copies of these texts and of modulePath, so the table stays valid
    // after this function returns. The name pointers refer to literals.
    const std::wstring clsid = velmcom::GuidText(kClsidQuorvaneVelmorControl);
    const std::wstring libid = velmcom::GuidText(kLibidActivex);
    const std::wstring classKey = ClassKey();
    // With the module at C:\a.dll the ToolboxBitmap32 row reads "C:\a.dll, 1": the file, then the
    // resource number of the bitmap.
    return {
        {kProgId, nullptr, kObjectName},
        {std::wstring(kProgId) + L"\\CLSID", nullptr, clsid},
        {kIndependentProgId, nullptr, kObjectName},
        {std::wstring(kIndependentProgId) + L"\\CLSID", nullptr, clsid},
        {std::wstring(kIndependentProgId) + L"\\CurVer", nullptr, kProgId},
        {classKey, nullptr, kObjectName},
        {classKey, L"AppID", libid},
        {classKey + L"\\ProgID", nullptr, kProgId},
        {classKey + L"\\VersionIndependentProgID", nullptr, kIndependentProgId},
        {classKey + L"\\InprocServer32", nullptr, modulePath},
        {classKey + L"\\InprocServer32", L"ThreadingModel", L"apartment"},
        {classKey + L"\\Control", nullptr, std::wstring()},
        {classKey + L"\\ToolboxBitmap32", nullptr, modulePath + L", 1"},
        {classKey + L"\\MiscStatus", nullptr, L"0"},
        {classKey + L"\\MiscStatus\\1", nullptr, kMiscStatusText},
        {classKey + L"\\TypeLib", nullptr, libid},
        {classKey + L"\\Version", nullptr, L"1.0"},
        {AppIdKey(), nullptr, kAppIdName},
        {kAppIdModuleKey, L"AppID", libid},
    };
}

// Keys that unregistration deletes with all below them.
std::vector<std::wstring> RegistryRoots() {
    // Each key in RegistryTable is one of these or lies below one. A new row outside them needs
    // its root here, or unregistration leaves it behind.
    return {kProgId, kIndependentProgId, ClassKey(), AppIdKey(), kAppIdModuleKey};
}

// Serves both DllUnregisterServer and the rollback of a registration that failed halfway.
HRESULT Unregister() {
    // The type library first: its keys name the module.
    const HRESULT typeLib =
        UnRegisterTypeLib(kLibidActivex, kTypeLibMajor, kTypeLibMinor, LANG_NEUTRAL, kTypeLibSystem);
    bool removed = true;
    for (const std::wstring& key : RegistryRoots()) {
        // The call stands left of && so that a failure with one key does not keep the later keys
        // from being tried.
        removed = velmcom::DeleteRegistryTree(HKEY_CLASSES_ROOT, key) && removed;
    }
    if (!removed) return SELFREG_E_CLASS;
    // A library that was never registered is no failure here.
    (void)typeLib;
    return S_OK;
}
}  // namespace

// The out pointer is cleared before the class check, so a caller asking for another class gets
// null along with the error.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(clsid, kClsidQuorvaneVelmorControl)) return CLASS_E_CLASSNOTAVAILABLE;
    // QueryInterface takes the caller's reference and refuses interfaces that the factory lacks.
    return GetControlClassFactory()->QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() { return velmcom::TComModule::CanUnloadNow(); }

STDAPI DllRegisterServer() {
    const std::wstring path = velmcom::TComModule::GetPath();
    // Nothing has been written yet, so there is nothing to roll back.
    if (path.empty()) return SELFREG_E_CLASS;
    for (const TRegistryValue& entry : RegistryTable(path)) {
        // True for the Control row, whose mere presence marks the class as a control.
        const bool keyOnly = entry.name == nullptr && entry.value.empty();
        if (!velmcom::WriteRegistryText(HKEY_CLASSES_ROOT, entry.key, entry.name,
                                        keyOnly ? nullptr : entry.value.c_str())) {
            // Rolls back the rows already written. Its own result is dropped, because the caller
            // needs to hear of the failed registration.
            Unregister();
            return SELFREG_E_CLASS;
        }
    }
    ITypeLib* library = nullptr;
    HRESULT hr = velmcom::LoadModuleTypeLib(&library);
    if (SUCCEEDED(hr)) {
        // RegisterTypeLib takes a non-const path, hence the writable copy. The check above ensures
        // that it has a first character.
        std::wstring pathCopy = path;
        hr = RegisterTypeLib(library, &pathCopy[0], nullptr);
        library->Release();
    }
    // Covers a library that did not load as well as one that did not register. By now all rows are
    // written, so they are removed again.
    if (FAILED(hr)) {
        Unregister();
        return SELFREG_E_TYPELIB;
    }
    return S_OK;
}

STDAPI DllUnregisterServer() { return Unregister(); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    // The module does no work per thread, so it declines the thread attach and detach calls.
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
