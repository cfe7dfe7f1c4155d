/*
 * Maps a file through the platform's function table and holds the view until Close. The members
 * are filled only after mapping succeeded, so a failed Open leaves the object closed with size 0.
 */
#include "framework/core/files/TFileMapData.h"

#include "framework/core/files/FilePlatform.h"

TFileMapData::TFileMapData() : mHandle(nullptr), mPlatform(nullptr), mView(nullptr), mSize(0) {}

TFileMapData::~TFileMapData() {
    Close();
}

bool TFileMapData::Open(str path) {
    Close();
    if (path.CharAt(0) == ':' && path.CharAt(1) == ':') path = path.Substring(2, -1);
    if (path.IsEmpty()) return false;
    str full = MakeAbsolutePath(path);
    const uint8_t* view = nullptr;
    uint32_t size = 0;
    const TFilePlatform* platform = &GetFilePlatform();
    void* handle = platform->mapFile(full.CStr(), &view, &size);
    if (!handle) return false;
    mHandle = handle;
    // Unmapping must go through the table that created the handle, so the two are kept together.
    mPlatform = platform;
    mView = view;
    mSize = size;
    return true;
}

void TFileMapData::Close() {
    if (mHandle) mPlatform->unmapFile(mHandle);
    mHandle = nullptr;
    mPlatform = nullptr;
    mView = nullptr;
    mSize = 0;
}
