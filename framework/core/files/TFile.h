// TFile: an open file of the virtual file system, and the free File*
// functions over heap handles that most callers use.
//
// A name is resolved through the file-name map and the folder prefixes
// (FileSystem.h); the handle then holds one backend: a disk file, a slice of
// a mounted package or a registered memory block. Without a backend every
// operation returns a neutral value (see each one).
//
// Seek origins: kSeekCurrent = 0, kSeekStart = 1, kSeekEnd = 2.
#ifndef VELM_FRAMEWORK_CORE_FILES_TFILE_H
#define VELM_FRAMEWORK_CORE_FILES_TFILE_H

#include <cstdint>

#include "framework/core/files/TFileData.h"
#include "framework/core/str.h"

class TFile {
public:
    TFile();
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Resolves name (read modes require an existing file), picks the backend
    // by the location, creates missing folders below the user and common
    // folders for write modes, and opens. On failure the handle is left
    // without backend and the result is false.
    bool Open(str name, int32_t mode);
    // Deletes the backend.
    void Close();
    bool IsOpen() const { return mData != nullptr; }

    bool Eof();                                  // true without backend
    void Seek(int32_t offset, int32_t origin);   // nothing without backend
    int32_t Length();                            // 0 without backend
    int32_t Tell();                              // -1 without backend
    int32_t Read(void* buffer, int32_t count);   // 0 without backend
    int32_t Write(const void* buffer, int32_t count);  // 0 without backend
    void UngetLastChar();                        // nothing without backend

    // The backend, for code that needs more than the common operations.
    TFileData* GetData() const { return mData; }

private:
    TFileData* mData;
};

// A new handle opened with TFile::Open; null (and no handle) on failure.
TFile* FileOpen(const char* name, int32_t mode);
// Closes and frees the handle; null is accepted.
void FileClose(TFile* file);
void FileSeek(TFile* file, int32_t offset, int32_t origin);
// Callers get a size by seeking to the end, FileTell, and seeking back.
int32_t FileTell(TFile* file);
// The size of the open file; the position is unchanged. 0 for null.
int32_t FileLength(TFile* file);
int32_t FileRead(TFile* file, void* buffer, int32_t count);
int32_t FileWrite(TFile* file, const void* buffer, int32_t count);
bool FileEof(TFile* file);
// The next byte (0..255), or -1 at the end or when no byte could be read.
int32_t FileGetChar(TFile* file);
// Steps back over the last byte read (the script loader reads one byte ahead).
void FileUngetChar(TFile* file);
// True when the handle has no backend.
bool FileNotOpen(TFile* file);

#endif  // VELM_FRAMEWORK_CORE_FILES_TFILE_H
