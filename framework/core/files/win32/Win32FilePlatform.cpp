/*
 * Supplies the file layer's Windows operations as a table of three functions, which
 * UseWin32FilePlatform installs. Mapping a file yields a read-only view plus an opaque handle.
 * That handle owns the view and both system handles, so the view stays valid until the handle is
 * passed to the unmap function.
 */
#include <windows.h>

#include "framework/core/files/win32/Win32FilePlatform.h"

namespace {

struct Mapping {
    HANDLE file;
    HANDLE mapping;
    const void* view;
};

// The new file takes the old one's place in one step, and the move is on
// disk before the call returns.
bool Win32ReplaceFile(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Also takes a half-built Mapping: each member is tested against its own unset value, since
// CreateFileA fails with INVALID_HANDLE_VALUE but CreateFileMappingA with null.
void CloseMapping(Mapping* m) {
    if (m->view) UnmapViewOfFile(m->view);
    if (m->mapping) CloseHandle(m->mapping);
    if (m->file != INVALID_HANDLE_VALUE) CloseHandle(m->file);
    delete m;
}

void* Win32MapFile(const char* path, const uint8_t** view, uint32_t* size) {
    *view = nullptr;
    *size = 0;
    Mapping* m = new Mapping{INVALID_HANDLE_VALUE, nullptr, nullptr};
    m->file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD high = 0;
    DWORD low = m->file != INVALID_HANDLE_VALUE ? GetFileSize(m->file, &high) : 0;
    // Windows cannot map an empty file, and sizes of 2 GB or more are refused, so low alone holds
    // the size.
    if (m->file == INVALID_HANDLE_VALUE || low == INVALID_FILE_SIZE || high != 0 || low == 0 ||
        low >= 0x80000000u) {
        CloseMapping(m);
        return nullptr;
    }
    m->mapping = CreateFileMappingA(m->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (m->mapping) m->view = MapViewOfFile(m->mapping, FILE_MAP_READ, 0, 0, 0);
    if (!m->view) {
        CloseMapping(m);
        return nullptr;
    }
    *view = static_cast<const uint8_t*>(m->view);
    *size = low;
    return m;
}

void Win32UnmapFile(void* handle) {
    if (handle) CloseMapping(static_cast<Mapping*>(handle));
}

const TFilePlatform kWin32Platform = {Win32ReplaceFile, Win32MapFile, Win32UnmapFile};

}  // namespace

const TFilePlatform& GetWin32FilePlatform() {
    return kWin32Platform;
}

void UseWin32FilePlatform() {
    SetFilePlatform(&kWin32Platform);
}
