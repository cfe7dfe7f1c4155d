/*
 * Implements the static factory: objects come from the create function, while references and
 * LockServer calls move the module's lock count. One reference plus one LockServer(TRUE) make two
 * locks, and both must go before the count is back at zero.
 */
#include "platform/com/ComLayer.h"

namespace velmcom {

HRESULT STDMETHODCALLTYPE TClassFactory::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The factory itself is never freed: the count only keeps the module.
ULONG STDMETHODCALLTYPE TClassFactory::AddRef() {
    TComModule::Lock();
    return static_cast<ULONG>(++mReferences);
}

ULONG STDMETHODCALLTYPE TClassFactory::Release() {
    // Kept in a local so that the result is this call's own count.
    const long left = --mReferences;
    TComModule::Unlock();
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE TClassFactory::CreateInstance(IUnknown* outer, REFIID iid,
                                                        void** object) {
    // Arguments go through unchecked; the create function must validate them.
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
