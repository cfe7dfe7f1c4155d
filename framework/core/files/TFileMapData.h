// TFileMapData: one disk file mapped whole and read-only into memory. The
// package handlers share it through a shared pointer; it is unmapped when the
// last holder lets it go.
#ifndef VELM_FRAMEWORK_CORE_FILES_TFILEMAPDATA_H
#define VELM_FRAMEWORK_CORE_FILES_TFILEMAPDATA_H

#include <cstdint>

#include "framework/core/str.h"

struct TFilePlatform;

class TFileMapData {
public:
    TFileMapData();
    ~TFileMapData();
    TFileMapData(const TFileMapData&) = delete;
    TFileMapData& operator=(const TFileMapData&) = delete;

    // Closes what was open; drops a leading "::" from path, makes it absolute
    // against the working folder and maps the whole file (read access shared
    // with others). False, with nothing open, on any failure; the caller logs.
    bool Open(str path);
    void Close();
    // Start of the mapped view; null when not open.
    const uint8_t* GetView() const { return mView; }
    uint32_t GetSize() const { return mSize; }

private:
    void* mHandle;  // the platform's mapping (file and mapping handles)
    const TFilePlatform* mPlatform;  // the one that made the mapping
    const uint8_t* mView;
    uint32_t mSize;
};

#endif  // VELM_FRAMEWORK_CORE_FILES_TFILEMAPDATA_H
