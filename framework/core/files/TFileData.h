// TFileData: the backend of an open file (a disk file, a slice of a mapped
// package, a block of memory). A TFile owns exactly one while it is open;
// callers never see which kind they have.
//
// Seek origins are NOT those of the standard stream library:
// kSeekCurrent = 0, kSeekStart = 1, kSeekEnd = 2. Every reader of the program
// depends on this numbering.
#ifndef VELM_FRAMEWORK_CORE_FILES_TFILEDATA_H
#define VELM_FRAMEWORK_CORE_FILES_TFILEDATA_H

#include <cstdint>

#include "framework/core/str.h"

// Open modes. Modes below kFileWriteBinary are read modes for name
// resolution; all others count as write modes.
enum TFileMode {
    kFileReadBinary = 0,    // "rb"
    kFileReadText = 1,      // "rt": carriage returns are dropped on reading
    kFileWriteBinary = 2,   // "wb": creates or truncates
    kFileWriteText = 3,     // "wt"
    kFileAppendBinary = 4,  // "ab"
    kFileAppendText = 5     // "at"
};

inline bool IsWriteMode(int32_t mode) {
    return mode >= kFileWriteBinary;
}

// Seek origins.
enum TSeekOrigin {
    kSeekCurrent = 0,
    kSeekStart = 1,
    kSeekEnd = 2
};

// The position Seek(offset, origin) asks for in a file of size bytes whose
// position is current; false for an origin that is none of the three (the
// seek then does nothing). The backend decides what a target outside the file
// means.
inline bool SeekTarget(int64_t current, int64_t size, int32_t offset, int32_t origin, int64_t* target) {
    switch (origin) {
    case kSeekCurrent: *target = current + offset; return true;
    case kSeekStart: *target = offset; return true;
    case kSeekEnd: *target = size + offset; return true;
    default: return false;
    }
}

class TFileData {
public:
    virtual ~TFileData() {}
    // Opens the resolved location (a disk path, "@..." slice or "&..." block).
    virtual bool Open(str name, int32_t mode) = 0;
    virtual void Close() = 0;
    // Steps back over the last byte read, so that it is read again.
    virtual void UngetLastChar() = 0;
    virtual void Seek(int32_t offset, int32_t origin) = 0;
    virtual int32_t Length() = 0;
    virtual int32_t Tell() = 0;
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual bool Eof() = 0;
};

#endif  // VELM_FRAMEWORK_CORE_FILES_TFILEDATA_H
