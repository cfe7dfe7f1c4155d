/*
 * Implements the lifetime and interface lookup of an aggregatable object. The inner unknown
 * changes the reference count and searches the owner's table, while references on the interfaces
 * found go through the controlling unknown.
 */
#include "platform/com/ComLayer.h"

namespace velmcom {

// The count starts at 0, so the creator must take a reference first. The outer object is stored
// without AddRef: it owns this one, and a reference back would keep both alive.
TComObjectRoot::TComObjectRoot(IUnknown* outer)
    : mInner(this), mOuter(outer != nullptr ? outer : &mInner), mReferences(0) {
    TComModule::ObjectCreated();
}

TComObjectRoot::~TComObjectRoot() { TComModule::ObjectDestroyed(); }

bool TComObjectRoot::Implements(REFIID iid) const {
    if (IsEqualIID(iid, IID_IUnknown)) return true;
    for (const TInterfaceEntry* entry = GetInterfaceTable(); entry->iid != nullptr; ++entry) {
        if (IsEqualIID(iid, *entry->iid)) return true;
    }
    return false;
}

HRESULT STDMETHODCALLTYPE TComObjectRoot::TInnerUnknown::QueryInterface(REFIID iid,
                                                                        void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        // The identity: the non-delegating unknown itself.
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    for (const TInterfaceEntry* entry = mOwner->GetInterfaceTable(); entry->iid != nullptr;
         ++entry) {
        if (IsEqualIID(iid, *entry->iid)) {
            // Table offsets are added to the root's address, so they must be measured from there.
            IUnknown* found =
                reinterpret_cast<IUnknown*>(reinterpret_cast<char*>(mOwner) + entry->offset);
            *object = found;
            found->AddRef();  // through the controlling unknown
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TComObjectRoot::TInnerUnknown::AddRef() {
    return static_cast<ULONG>(++mOwner->mReferences);
}

ULONG STDMETHODCALLTYPE TComObjectRoot::TInnerUnknown::Release() {
    const long left = --mOwner->mReferences;
    if (left == 0) {
        // Guard against a release of a reference taken during FinalRelease.
        mOwner->mReferences = 1;
        // With the count at 1, an AddRef and Release pair in here goes to 2 and back, not to a
        // second delete.
        mOwner->FinalRelease();
        // Destroys this inner unknown too, as it is a member of the owner; only the local is used
        // afterwards.
        delete mOwner;
    }
    return static_cast<ULONG>(left);
}

}  // namespace velmcom
