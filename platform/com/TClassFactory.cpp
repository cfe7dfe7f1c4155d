#include "platform/com/ComLayer.h"

namespace velmcom {

HRESULT STDMETHODCALLTYPE TClassFactory::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TClassFactory::AddRef() { return 2; }
ULONG STDMETHODCALLTYPE TClassFactory::Release() { return 1; }

HRESULT STDMETHODCALLTYPE TClassFactory::CreateInstance(IUnknown* outer, REFIID iid,
                                                        void** object) {
    return mCreate(outer, iid, object);
}

HRESULT STDMETHODCALLTYPE TClassFactory::LockServer(BOOL lock) {
    if (lock) {
        TComModule::Lock();
    } else {
        TComModule::Unlock();
    }
    return S_OK;
}

}  // namespace velmcom
