// TDiskFileData: a file on disk, read and written through a buffered
// standard stream.
#ifndef VELM_FRAMEWORK_CORE_FILES_TDISKFILEDATA_H
#define VELM_FRAMEWORK_CORE_FILES_TDISKFILEDATA_H

#include <cstdio>

#include "framework/core/files/TFileData.h"

class TDiskFileData : public TFileData {
public:
    TDiskFileData();
    ~TDiskFileData() override;
    TDiskFileData(const TDiskFileData&) = delete;
    TDiskFileData& operator=(const TDiskFileData&) = delete;

    // Fails for an empty name or when the stream cannot be opened. Any mode
    // outside 0..5 opens as text for reading.
    bool Open(str name, int32_t mode) override;
    void Close() override;
    // Pushes the last byte read back into the stream; a second call pushes
    // nothing.
    void UngetLastChar() override;
    void Seek(int32_t offset, int32_t origin) override;
    int32_t Length() override;
    int32_t Tell() override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    bool Eof() override;

    // Pushes written bytes through to the storage device (not only out of the
    // stream's buffer); false when that fails or nothing is open.
    bool Commit();

    // The standard mode text of an open mode.
    static const char* ModeText(int32_t mode);

private:
    std::FILE* mStream;
    int32_t mLastChar;  // -1 when none
};

#endif  // VELM_FRAMEWORK_CORE_FILES_TDISKFILEDATA_H
