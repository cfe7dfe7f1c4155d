// The operating-system side of the file layer.
//
// Existence tests and folder creation use the C runtime and work in both
// builds (folders are listed by TDirectoryIterator). Two operations differ on Windows and go through one
// named seam, TFilePlatform: replacing a file in one step and mapping a file
// read-only. The portable defaults (rename; a private copy of the file in
// memory) serve the native build and tests; the Windows program installs the
// real ones at start-up with UseWin32FilePlatform
// (framework/core/files/win32/Win32FilePlatform.h).
#ifndef VELM_FRAMEWORK_CORE_FILES_FILEPLATFORM_H
#define VELM_FRAMEWORK_CORE_FILES_FILEPLATFORM_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "framework/core/str.h"

struct TFilePlatform {
    // Makes "to" the file "from" in one step: a reader sees the old file or
    // the new one, never neither nor a mix. "from" is gone afterwards.
    bool (*replaceFile)(const char* from, const char* to);
    // Maps the whole file read-only and shared. Returns an opaque handle
    // (null on failure) and sets *view and *size; the view stays valid until
    // unmapFile. A file of 0 bytes or of 2 GiB or more is not mapped.
    void* (*mapFile)(const char* path, const uint8_t** view, uint32_t* size);
    void (*unmapFile)(void* handle);
};

// The operations in use.
const TFilePlatform& GetFilePlatform();
// Installs platform (kept by pointer; it must outlive its use); null
// restores the portable defaults.
void SetFilePlatform(const TFilePlatform* platform);

// --- portable helpers (C runtime) ---

enum TPathKind { kPathMissing = 0, kPathFile = 1, kPathFolder = 2 };
TPathKind GetPathKind(const char* path);
// True when the path exists and may be written (not marked read-only).
bool IsPathWritable(const char* path);
// Creates one folder; true when it exists afterwards.
bool MakeFolder(const char* path);
// Deletes a file; true when it was deleted.
bool DeleteDiskFile(const char* path);
// The current working folder, without a trailing separator ("" when unknown).
str GetWorkingFolder();
// path made absolute against the current working folder (unchanged when it
// is already absolute).
str MakeAbsolutePath(str path);
// True for "/x", "\x", "c:..." and "\\server\...".
bool IsAbsolutePath(const char* path);
// Pushes a stream's written bytes to the storage device.
bool CommitStream(std::FILE* stream);

#endif  // VELM_FRAMEWORK_CORE_FILES_FILEPLATFORM_H
