/*
 * Carries out the disk operations of the file layer with C runtime calls, picking the Windows or
 * POSIX form at compile time. Replacing and mapping go through the table that gPlatform points at,
 * which starts as the portable one and can be swapped at run time; the other helpers call the
 * runtime directly. The pointer has no lock, so install a table before other threads use it, and
 * unmap a view with the table that mapped it.
 */
#include "framework/core/files/FilePlatform.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Without the Windows seam installed there is no one-step replace: remove the
// old file, then rename. The Windows program installs MoveFileEx instead.
bool PortableReplaceFile(const char* from, const char* to) {
    // On Windows the C runtime's rename fails when the target exists, so this first try covers a
    // target that is not there yet.
    if (std::rename(from, to) == 0) return true;
    std::remove(to);
    return std::rename(from, to) == 0;
}
#else
// rename replaces the target atomically.
bool PortableReplaceFile(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}
#endif

// A private copy of the whole file stands in for a mapping.
void* PortableMapFile(const char* path, const uint8_t** view, uint32_t* size) {
    *view = nullptr;
    *size = 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    uint8_t* data = nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    // A failed seek or ftell leaves -1 and an empty file gives 0; both skip the read, so the
    // caller gets null with *size still 0.
    if (length > 0 && length < 0x7FFFFFFFL && std::fseek(f, 0, SEEK_SET) == 0) {
        data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
        // A short read counts as failure, so a view never holds bytes that were not read.
        if (data && std::fread(data, 1, static_cast<size_t>(length), f) !=
                        static_cast<size_t>(length)) {
            std::free(data);
            data = nullptr;
        }
    }
    std::fclose(f);
    if (!data) return nullptr;
    *view = data;
    *size = static_cast<uint32_t>(length);
    // Handle and view are the same block, so PortableUnmapFile needs only the handle to free it.
    return data;
}

void PortableUnmapFile(void* handle) {
    std::free(handle);
}

const TFilePlatform kPortablePlatform = {PortableReplaceFile, PortableMapFile,
                                         PortableUnmapFile};
const TFilePlatform* gPlatform = &kPortablePlatform;

}  // namespace

const TFilePlatform& GetFilePlatform() {
    return *gPlatform;
}

void SetFilePlatform(const TFilePlatform* platform) {
    gPlatform = platform ? platform : &kPortablePlatform;
}

TPathKind GetPathKind(const char* path) {
    if (!path || !*path) return kPathMissing;
    struct stat st;
    if (stat(path, &st) != 0) return kPathMissing;
    return S_ISDIR(st.st_mode) ? kPathFolder : kPathFile;
}

bool IsPathWritable(const char* path) {
    if (!path || !*path) return false;
#ifdef _WIN32
    return _access(path, 2) == 0;
#else
    return access(path, W_OK) == 0;
#endif
}

bool MakeFolder(const char* path) {
    if (!path || !*path) return false;
#ifdef _WIN32
    int rc = _mkdir(path);
#else
    int rc = mkdir(path, 0777);
#endif
    // mkdir also fails when the folder already exists, which counts as success here; a file of
    // that name, or a missing parent folder, still gives false.
    return rc == 0 || GetPathKind(path) == kPathFolder;
}

bool DeleteDiskFile(const char* path) {
    return path && std::remove(path) == 0;
}

str GetWorkingFolder() {
    char buffer[4096];
#ifdef _WIN32
    if (!_getcwd(buffer, sizeof buffer)) return str();
#else
    if (!getcwd(buffer, sizeof buffer)) return str();
#endif
    str folder(buffer);
    int32_t n = folder.Length();
    // Keep a root's separator ("/", "c:\"); strip any other trailing one.
    if (n > 1 && (folder.CharAt(n - 1) == '/' || folder.CharAt(n - 1) == '\\') &&
        folder.CharAt(n - 2) != ':') {
        folder.Erase(n - 1, 1);
    }
    return folder;
}

bool IsAbsolutePath(const char* path) {
    if (!path || !*path) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    // For a one-character path this reads the terminator, so "a" is relative.
    return path[1] == ':';
}

str MakeAbsolutePath(str path) {
    if (IsAbsolutePath(path.CStr())) return path;
    str folder = GetWorkingFolder();
    if (folder.IsEmpty()) return path;
    int32_t n = folder.Length();
    char last = folder.CharAt(n - 1);
    // A root keeps its separator: "/" and "a.txt" give "/a.txt", with no second slash added.
    if (last == '/' || last == '\\') return folder + path;
    return folder + '/' + path;
}

bool CommitStream(std::FILE* stream) {
    // The flush must come first: the sync below covers only bytes the stream has already handed to
    // the system.
    if (!stream || std::fflush(stream) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(stream)) == 0;
#else
    return fsync(fileno(stream)) == 0;
#endif
}
