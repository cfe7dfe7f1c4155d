/*
 * Keeps the counts of live objects and locks as atomics, so threads may change them without a
 * mutex, and locates the module that holds this code.
 */
#include "platform/com/ComLayer.h"

namespace velmcom {

std::atomic<long> TComModule::sObjects(0);
std::atomic<long> TComModule::sLocks(0);

void TComModule::ObjectCreated() { ++sObjects; }
void TComModule::ObjectDestroyed() { --sObjects; }
void TComModule::Lock() { ++sLocks; }
void TComModule::Unlock() { --sLocks; }
long TComModule::GetObjectCount() { return sObjects.load(); }
long TComModule::GetLockCount() { return sLocks.load(); }

HRESULT TComModule::CanUnloadNow() {
    // Both counts must be zero: no objects but one lock still gives S_FALSE.
    return (sObjects.load() == 0 && sLocks.load() == 0) ? S_OK : S_FALSE;
}

HMODULE TComModule::GetHandle() {
    HMODULE module = nullptr;
    // Found by an address inside this module, without taking a reference.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&TComModule::GetHandle), &module);
    return module;
}

std::wstring TComModule::GetPath() {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(GetHandle(), path, MAX_PATH + 1);
    // A path that does not fit is cut and returns the buffer size, 261, which is above MAX_PATH
    // (260) and so counts as failure.
    if (length == 0 || length > MAX_PATH) return std::wstring();
    return std::wstring(path, length);
}

}  // namespace velmcom
