// The movie player test double (see FlashDouble.h): one class with the OLE
// embedding interfaces a control host drives, an in-place window of its own
// and the eight automation members the movie window calls.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <olectl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/ComClient.h"
#include "platform/com/ComLayer.h"
#include "tests/framework/windows/win32/movie/flashdouble/FlashDouble.h"

namespace {

TFlashDoubleState gState = {10, -1, "", "", nullptr, 0, 0, 0};

const char kWindowClass[] = "VelmoraFlashDoubleWindow";
const wchar_t* const kProgIds[] = {L"ShockwaveFlash.ShockwaveFlash.6",
                                   L"ShockwaveFlash.ShockwaveFlash.4"};
const char* const kMembers[] = {"FlashVersion", "Movie", "Loop", "Playing",
                                "Stop", "GetVariable", "SetVariable", "Play"};
enum : DISPID { kFlashVersion = 1, kMovie, kLoop, kPlaying, kStop, kGetVariable, kSetVariable, kPlay };

void Log(const std::string& line) {
    const size_t used = strlen(gState.log);
    if (used + line.size() + 2 >= sizeof(gState.log)) return;
    memcpy(gState.log + used, line.c_str(), line.size());
    gState.log[used + line.size()] = '\n';
    gState.log[used + line.size() + 1] = 0;
}

LRESULT CALLBACK DoubleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) ++gState.rightButtonMessages;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) ++gState.leftButtonMessages;
    if (message == WM_NCDESTROY && gState.window == window) gState.window = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string Text(const VARIANT& value) {
    return value.vt == VT_BSTR ? velmcom::TBstr::ToUtf8(value.bstrVal) : std::string("(not text)");
}

class TFlashDouble final : public IOleObject,
                     public IOleInPlaceObject,
                     public IDispatch,
                     public IPersistStreamInit {
public:
    TFlashDouble() : mReferences(1), mSite(nullptr) {
        mExtent.cx = 0;
        mExtent.cy = 0;
        velmcom::TComModule::ObjectCreated();
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject)) {
            *object = static_cast<IOleObject*>(this);
        } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
            *object = static_cast<IOleInPlaceObject*>(this);
        } else if (IsEqualIID(iid, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
        } else if (IsEqualIID(iid, IID_IPersistStreamInit) || IsEqualIID(iid, IID_IPersist)) {
            *object = static_cast<IPersistStreamInit*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mReferences; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --mReferences;
        if (left == 0) delete this;
        return left;
    }

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
        Log("SetClientSite");
        if (site) site->AddRef();
        if (mSite) mSite->Release();
        mSite = site;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
        if (site == nullptr) return E_POINTER;
        *site = mSite;
        if (mSite) mSite->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD) override {
        Log("Close");
        DestroyOwnWindow();
        if (mSite) mSite->Release();
        mSite = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                     LPCRECT rect) override {
        Log("DoVerb " + std::to_string(verb));
        if (parent == nullptr && site != nullptr) {
            IOleInPlaceSite* inPlace = nullptr;
            if (SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
                inPlace->GetWindow(&parent);
                inPlace->Release();
            }
        }
        if (parent != nullptr && gState.window == nullptr && !gState.windowless) {
            MakeOwnWindow(parent, rect);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override {
        if (id == nullptr) return E_POINTER;
        *id = kFlashDoubleClsid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL* size) override {
        if (size) mExtent = *size;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL* size) override {
        if (size == nullptr) return E_POINTER;
        *size = mExtent;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
        if (status == nullptr) return E_POINTER;
        *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                  OLEMISC_SETCLIENTSITEFIRST;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (window == nullptr) return E_POINTER;
        *window = gState.window;
        return gState.window ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
        DestroyOwnWindow();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
        if (position && gState.window) {
            MoveWindow(gState.window, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

    // IPersistStreamInit
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override { return GetUserClassID(id); }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override {
        if (size) size->QuadPart = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        if (!IsEqualIID(iid, IID_NULL) || count != 1 || locale != LOCALE_USER_DEFAULT) {
            Log("bad call GetIDsOfNames");
            return E_INVALIDARG;
        }
        const std::string name = velmcom::TBstr::ToUtf8(names[0]);
        for (DISPID i = 0; i < static_cast<DISPID>(sizeof(kMembers) / sizeof(kMembers[0])); ++i) {
            if (name == kMembers[i]) {
                ids[0] = i + 1;
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        if (params == nullptr || locale != LOCALE_USER_DEFAULT) return E_INVALIDARG;
        const bool put = flags == DISPATCH_PROPERTYPUT && params->cArgs == 1 &&
                         params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        const bool method = (flags & DISPATCH_METHOD) != 0 && params->cNamedArgs == 0;
        switch (id) {
            case kFlashVersion:
                if (!method || result == nullptr) return Bad("FlashVersion");
                Log("FlashVersion");
                result->vt = VT_I4;
                result->lVal = gState.version << 16;
                return S_OK;
            case kMovie:
                if (!put || params->rgvarg[0].vt != VT_BSTR) return Bad("Movie");
                Log("put Movie " + Text(params->rgvarg[0]));
                return S_OK;
            case kLoop:
                if (!put || params->rgvarg[0].vt != VT_BOOL) return Bad("Loop");
                Log(std::string("put Loop ") + (params->rgvarg[0].boolVal ? "1" : "0"));
                return S_OK;
            case kPlaying:
                if (flags != DISPATCH_PROPERTYGET || result == nullptr) return Bad("Playing");
                Log("get Playing");
                result->vt = VT_BOOL;
                result->boolVal = gState.playingReads != 0 ? VARIANT_TRUE : VARIANT_FALSE;
                if (gState.playingReads > 0) --gState.playingReads;
                return S_OK;
            case kStop:
            case kPlay:
                if (!method || params->cArgs != 0) return Bad(kMembers[id - 1]);
                Log(kMembers[id - 1]);
                return S_OK;
            case kGetVariable:
                if (!method || params->cArgs != 1 || result == nullptr) return Bad("GetVariable");
                Log("GetVariable " + Text(params->rgvarg[0]));
                if (Text(params->rgvarg[0]) != "textvarnames") return E_FAIL;
                result->vt = VT_BSTR;
                result->bstrVal = velmcom::TBstr::FromUtf8(gState.textVariableNames);
                return S_OK;
            case kSetVariable:
                // The last argument comes first.
                if (!method || params->cArgs != 2) return Bad("SetVariable");
                Log("SetVariable " + Text(params->rgvarg[1]) + "=" + Text(params->rgvarg[0]));
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    ~TFlashDouble() {
        DestroyOwnWindow();
        if (mSite) mSite->Release();
        velmcom::TComModule::ObjectDestroyed();
    }

    HRESULT Bad(const char* member) {
        Log(std::string("bad call ") + member);
        return DISP_E_BADPARAMCOUNT;
    }

    void MakeOwnWindow(HWND parent, LPCRECT rect) {
        static bool registered = false;
        HINSTANCE instance = velmcom::TComModule::GetHandle();
        if (!registered) {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = DoubleWindowProc;
            windowClass.hInstance = instance;
            windowClass.lpszClassName = kWindowClass;
            registered = RegisterClassA(&windowClass) != 0;
        }
        RECT area = {0, 0, 0, 0};
        if (rect) {
            area = *rect;
        } else {
            GetClientRect(parent, &area);
        }
        gState.window = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE, area.left, area.top,
                                        area.right - area.left, area.bottom - area.top, parent, nullptr,
                                        instance, nullptr);
        mOwnWindow = gState.window;
    }
    void DestroyOwnWindow() {
        if (mOwnWindow && IsWindow(mOwnWindow)) DestroyWindow(mOwnWindow);
        mOwnWindow = nullptr;
    }

    ULONG mReferences;
    IOleClientSite* mSite;
    SIZEL mExtent;
    HWND mOwnWindow = nullptr;
};

HRESULT CreateFlashDouble(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    TFlashDouble* created = new TFlashDouble();
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

velmcom::TClassFactory gFactory(&CreateFlashDouble);

const wchar_t kClassesRoot[] = L"Software\\Classes\\";

}  // namespace

extern "C" {

__declspec(dllexport) TFlashDoubleState* FlashDoubleState() { return &gState; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(clsid, kFlashDoubleClsid)) return CLASS_E_CLASSNOTAVAILABLE;
    return gFactory.QueryInterface(iid, object);
}

// The tests read the state of a loaded module: it stays loaded.
STDAPI DllCanUnloadNow() { return S_FALSE; }

// Machine-wide classes of the test prefix (per-user classes may be ignored).
STDAPI DllRegisterServer() {
    const std::wstring clsid = std::wstring(kClassesRoot) + L"CLSID\\" + kFlashDoubleClsidText;
    const std::wstring path = velmcom::TComModule::GetPath();
    bool ok = !path.empty() &&
              velmcom::WriteRegistryText(HKEY_LOCAL_MACHINE, clsid, nullptr, L"Movie player test double") &&
              velmcom::WriteRegistryText(HKEY_LOCAL_MACHINE, clsid + L"\\InprocServer32", nullptr,
                                         path.c_str()) &&
              velmcom::WriteRegistryText(HKEY_LOCAL_MACHINE, clsid + L"\\InprocServer32",
                                         L"ThreadingModel", L"Apartment");
    for (const wchar_t* progId : kProgIds) {
        ok = ok && velmcom::WriteRegistryText(HKEY_LOCAL_MACHINE,
                                              std::wstring(kClassesRoot) + progId + L"\\CLSID", nullptr,
                                              kFlashDoubleClsidText);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer() {
    velmcom::DeleteRegistryTree(HKEY_LOCAL_MACHINE,
                                std::wstring(kClassesRoot) + L"CLSID\\" + kFlashDoubleClsidText);
    for (const wchar_t* progId : kProgIds) {
        velmcom::DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::wstring(kClassesRoot) + progId);
    }
    return S_OK;
}

}  // extern "C"
