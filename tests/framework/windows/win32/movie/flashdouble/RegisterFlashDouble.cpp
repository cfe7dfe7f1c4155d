// Registers the movie player test double: loads the DLL named on the
// command line and calls its DllRegisterServer. Exit code 0 on success.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: register_flash_double <dll>\n");
        return 2;
    }
    char path[MAX_PATH];
    if (GetFullPathNameA(argv[1], MAX_PATH, path, nullptr) == 0) return 3;
    HMODULE library = LoadLibraryA(path);
    if (library == nullptr) {
        fprintf(stderr, "cannot load %s (%lu)\n", path, GetLastError());
        return 4;
    }
    typedef HRESULT(STDAPICALLTYPE * TRegister)();
    TRegister registerServer =
        reinterpret_cast<TRegister>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    const HRESULT hr = registerServer ? registerServer() : E_FAIL;
    if (FAILED(hr)) fprintf(stderr, "DllRegisterServer failed: 0x%08lx\n", static_cast<unsigned long>(hr));
    return FAILED(hr) ? 1 : 0;
}
