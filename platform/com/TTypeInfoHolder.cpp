#include "platform/com/ComLayer.h"

namespace velmcom {

HRESULT LoadModuleTypeLib(ITypeLib** library) {
    if (library == nullptr) return E_POINTER;
    *library = nullptr;
    const std::wstring path = TComModule::GetPath();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    // A module's path finds its TYPELIB 1 resource; nothing is registered.
    return LoadTypeLibEx(path.c_str(), REGKIND_NONE, library);
}

TTypeInfoHolder::~TTypeInfoHolder() {
    if (mInfo != nullptr) mInfo->Release();
}

HRESULT TTypeInfoHolder::Get(ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (mInfo == nullptr) {
        ITypeLib* library = nullptr;
        HRESULT hr = LoadModuleTypeLib(&library);
        if (FAILED(hr)) return hr;
        hr = library->GetTypeInfoOfGuid(mGuid, &mInfo);
        library->Release();
        if (FAILED(hr)) return hr;
    }
    *info = mInfo;
    return S_OK;
}

HRESULT TTypeInfoHolder::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT TTypeInfoHolder::GetTypeInfo(UINT index, ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    ITypeInfo* held = nullptr;
    const HRESULT hr = Get(&held);
    if (FAILED(hr)) return hr;
    held->AddRef();
    *info = held;
    return S_OK;
}

HRESULT TTypeInfoHolder::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    const HRESULT hr = Get(&info);
    if (FAILED(hr)) return hr;
    return DispGetIDsOfNames(info, names, count, ids);
}

HRESULT TTypeInfoHolder::Invoke(void* object, DISPID id, REFIID iid, WORD flags,
                                DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                UINT* argError) {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    const HRESULT hr = Get(&info);
    if (FAILED(hr)) return hr;
    return DispInvoke(object, info, id, flags, params, result, exception, argError);
}

}  // namespace velmcom
