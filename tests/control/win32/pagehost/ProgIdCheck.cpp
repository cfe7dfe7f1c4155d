// Creates the control the way a page does, by its ProgID through the
// registry, and reports what it found:
//   progid_check.exe            exit 0 when the control was made and its
//                               type library is registered; 1 otherwise
//   progid_check.exe --absent   exit 0 when neither can be found
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>

namespace {
// {16F08322-3128-40AE-A329-F8897F8A2965}: the control's type library.
const GUID kLibrary = {0x16F08322, 0x3128, 0x40AE, {0xA3, 0x29, 0xF8, 0x89, 0x7F, 0x8A, 0x29, 0x65}};
// {B35E21EC-33CF-427A-B54F-96756DF5AFCE}: its script interface.
const IID kInterface = {0xB35E21EC, 0x33CF, 0x427A, {0xB5, 0x4F, 0x96, 0x75, 0x6D, 0xF5, 0xAF, 0xCE}};
}  // namespace

int main(int argc, char** argv) {
    const bool absent = argc > 1 && std::strcmp(argv[1], "--absent") == 0;
    CoInitialize(nullptr);
    CLSID clsid;
    HRESULT byName = CLSIDFromProgID(L"activex.QuorvaneVelmorControl", &clsid);
    HRESULT created = E_FAIL;
    if (SUCCEEDED(byName)) {
        IUnknown* control = nullptr;
        created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kInterface,
                                   reinterpret_cast<void**>(&control));
        if (control != nullptr) control->Release();
    }
    ITypeLib* library = nullptr;
    const HRESULT typeLib = LoadRegTypeLib(kLibrary, 1, 0, LOCALE_NEUTRAL, &library);
    if (library != nullptr) library->Release();
    std::printf("progid %08lx create %08lx typelib %08lx\n", static_cast<unsigned long>(byName),
                static_cast<unsigned long>(created), static_cast<unsigned long>(typeLib));
    CoUninitialize();
    if (absent) return (FAILED(byName) && FAILED(typeLib)) ? 0 : 1;
    return (created == S_OK && typeLib == S_OK) ? 0 : 1;
}
