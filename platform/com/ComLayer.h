// A small in-process COM server layer: module counts, an aggregatable object
// root with its interface table, a class factory, type-library access for
// IDispatch, and registry helpers for self-registration. Windows only.
//
// Object identity: every object has a non-delegating unknown (its identity
// when it stands alone, its inner unknown when aggregated). The interfaces
// an object implements forward QueryInterface, AddRef and Release to its
// controlling unknown: the outer object when aggregated, else the
// non-delegating unknown.
#ifndef VELM_PLATFORM_COM_COMLAYER_H
#define VELM_PLATFORM_COM_COMLAYER_H

#include <windows.h>
#include <oaidl.h>
#include <ole2.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmcom {

// --- module ------------------------------------------------------------------

// The counts that decide whether the server may be unloaded: live objects,
// LockServer locks and running workers (threads that still need the code).
class TComModule {
public:
    static void ObjectCreated();
    static void ObjectDestroyed();
    static void Lock();
    static void Unlock();
    static long GetObjectCount();
    static long GetLockCount();
    // S_OK when nothing counted is alive, else S_FALSE.
    static HRESULT CanUnloadNow();
    // The module (DLL or program) that holds this code, found by address.
    static HMODULE GetHandle();
    // Full path of that module; empty on failure.
    static std::wstring GetPath();

private:
    static std::atomic<long> sObjects;
    static std::atomic<long> sLocks;
};

// --- objects -----------------------------------------------------------------

// One row of an object's interface table: the interface's IID and the offset
// of that interface's base within the object. A table ends in a null iid.
struct TInterfaceEntry {
    const IID* iid;
    std::ptrdiff_t offset;
};

// Offset of interface base I within object type T.
template <class I, class T>
std::ptrdiff_t InterfaceOffset() {
    // Any suitably aligned non-null address works: only the difference counts.
    T* object = reinterpret_cast<T*>(static_cast<std::uintptr_t>(0x1000));
    return reinterpret_cast<char*>(static_cast<I*>(object)) - reinterpret_cast<char*>(object);
}

// The reference count, outer unknown and identity of an aggregatable object.
// The derived class lists its interfaces in GetInterfaceTable and forwards
// its interfaces' IUnknown methods to OuterQueryInterface, OuterAddRef and
// OuterRelease.
class TComObjectRoot {
public:
    // The non-delegating unknown: the object's own identity.
    IUnknown* GetInnerUnknown() { return &mInner; }
    // The controlling unknown (outer object, or the inner unknown).
    IUnknown* GetControllingUnknown() const { return mOuter; }
    bool IsAggregated() const { return mOuter != &mInner; }

    // The interface table of the object (ends in a null iid).
    virtual const TInterfaceEntry* GetInterfaceTable() const = 0;
    // True when the object implements the interface (IUnknown included).
    bool Implements(REFIID iid) const;

protected:
    explicit TComObjectRoot(IUnknown* outer);
    virtual ~TComObjectRoot();

    // Runs once when the last reference goes, before the object is deleted.
    virtual void FinalRelease() {}

    HRESULT OuterQueryInterface(REFIID iid, void** object) {
        return mOuter->QueryInterface(iid, object);
    }
    ULONG OuterAddRef() { return mOuter->AddRef(); }
    ULONG OuterRelease() { return mOuter->Release(); }

private:
    class TInnerUnknown : public IUnknown {
    public:
        explicit TInnerUnknown(TComObjectRoot* owner) : mOwner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;

    private:
        TComObjectRoot* mOwner;
    };

    TInnerUnknown mInner;
    IUnknown* mOuter;
    std::atomic<long> mReferences;
};

// Creates an object: (outer unknown or null, requested iid, out pointer).
typedef HRESULT (*TCreateObjectFunction)(IUnknown* outer, REFIID iid, void** object);

// Creates a T on the heap and hands out the requested interface, obeying
// the aggregation rule (an outer object may only ask for IUnknown).
template <class T>
HRESULT CreateComObject(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    T* created = new (std::nothrow) T(outer);
    if (created == nullptr) return E_OUTOFMEMORY;
    IUnknown* inner = created->GetInnerUnknown();
    inner->AddRef();
    const HRESULT hr = inner->QueryInterface(iid, object);
    inner->Release();  // deletes the object when the query failed
    return hr;
}

// A class factory for one class, a static object. Every reference a client
// holds on it and every LockServer(TRUE) counts as one lock of the module,
// so a container that keeps the factory keeps the server's code loaded
// (DllCanUnloadNow answers S_FALSE until it lets go).
class TClassFactory : public IClassFactory {
public:
    explicit TClassFactory(TCreateObjectFunction create) : mCreate(create), mReferences(0) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    TCreateObjectFunction mCreate;
    // References clients hold (the module lock counts them too).
    std::atomic<long> mReferences;
};

// --- type library ----------------------------------------------------------

// The type library embedded in this module (resource TYPELIB 1).
// S_OK and a new reference, or the loader's error.
HRESULT LoadModuleTypeLib(ITypeLib** library);

// Type information of one interface or class of the module's type library,
// loaded on first use and held until destruction.
class TTypeInfoHolder {
public:
    explicit TTypeInfoHolder(const GUID& guid) : mGuid(guid), mInfo(nullptr) {}
    ~TTypeInfoHolder();
    TTypeInfoHolder(const TTypeInfoHolder&) = delete;
    TTypeInfoHolder& operator=(const TTypeInfoHolder&) = delete;

    // S_OK with a borrowed pointer (valid while the holder lives).
    HRESULT Get(ITypeInfo** info);

    // The four IDispatch operations over this type information for the
    // dual interface object.
    HRESULT GetTypeInfoCount(UINT* count);
    HRESULT GetTypeInfo(UINT index, ITypeInfo** info);
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids);
    HRESULT Invoke(void* object, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argError);

private:
    GUID mGuid;
    ITypeInfo* mInfo;
};

// --- registration ----------------------------------------------------------

// Text form of a GUID with braces, "{XXXXXXXX-...}".
std::wstring GuidText(const GUID& guid);

// Creates root\path (and the keys above it) and sets one string value; a null
// name sets the key's default value, a null value creates the key only.
bool WriteRegistryText(HKEY root, const std::wstring& path, const wchar_t* name,
                       const wchar_t* value);
// Reads one string value; false when the key or value is missing.
bool ReadRegistryText(HKEY root, const std::wstring& path, const wchar_t* name,
                      std::wstring* value);
// Deletes root\path with every key below it; true when it is gone.
bool DeleteRegistryTree(HKEY root, const std::wstring& path);
// True when root\path exists.
bool RegistryKeyExists(HKEY root, const std::wstring& path);

}  // namespace velmcom

#endif  // VELM_PLATFORM_COM_COMLAYER_H
