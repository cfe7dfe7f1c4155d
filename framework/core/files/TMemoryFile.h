// TMemoryFile: a read-only file over a block of memory that the program
// already holds (built-in data such as the default cursor image).
//
// RegisterMemoryFile enters the block in the file-name map under a memory
// block location "&address,size"; opening that name gives a TMemoryFile. The
// block belongs to whoever registered it and must outlive every open file on
// it.
#ifndef VELM_FRAMEWORK_CORE_FILES_TMEMORYFILE_H
#define VELM_FRAMEWORK_CORE_FILES_TMEMORYFILE_H

#include <cstdint>

#include "framework/core/files/TFileData.h"
#include "framework/core/str.h"

// With data: the lower-cased name maps to the block (replacing an entry of
// that name). With null data, or a negative size: the lower-cased name is
// removed.
void RegisterMemoryFile(str name, const void* data, int32_t size);
// The location "&address,size" of a block.
str MakeMemoryBlockName(const void* data, uint32_t size);

class TMemoryFile : public TFileData {
public:
    TMemoryFile();
    // Write modes fail; so do locations without an address or without ",".
    bool Open(str name, int32_t mode) override;
    void Close() override;
    void UngetLastChar() override;
    // A position outside 0..size (compared unsigned) becomes size.
    void Seek(int32_t offset, int32_t origin) override;
    int32_t Length() override;
    int32_t Tell() override;
    // At most what is left. In text mode carriage returns are skipped, so
    // fewer bytes than asked may come back before the end.
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;  // always 0
    bool Eof() override;  // position == size

private:
    const uint8_t* mBase;
    uint32_t mPosition;
    uint32_t mSize;
    int32_t mMode;
};

#endif  // VELM_FRAMEWORK_CORE_FILES_TMEMORYFILE_H
