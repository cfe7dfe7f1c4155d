// TFlatFileMap: one open slice of a mounted package, read straight out of the
// package's mapped view (no file reads, no buffering). Read-only.
#ifndef VELM_FRAMEWORK_CORE_FILES_TFLATFILEMAP_H
#define VELM_FRAMEWORK_CORE_FILES_TFLATFILEMAP_H

#include <cstdint>
#include <memory>

#include "framework/core/files/TFileData.h"

class TFileMapData;

class TFlatFileMap : public TFileData {
public:
    TFlatFileMap();
    // Opens a slice location "@index:offset,size". Fails for an index that
    // names no package, a package without a view (logged as
    // "error reading %s from flat file"), a location without ":" or ",", and
    // a slice that does not lie wholly inside the mapped file.
    bool Open(str name, int32_t mode) override;
    void Close() override;
    // Steps back one byte and clears the end flag.
    void UngetLastChar() override;
    // A position outside 0..size (compared unsigned) becomes size and leaves
    // the end flag as it is; any other position clears it.
    void Seek(int32_t offset, int32_t origin) override;
    int32_t Length() override;
    int32_t Tell() override;
    // A read that asks for more than is left gets what is left and sets the
    // end flag. In text mode carriage returns are skipped, so fewer bytes
    // than asked may come back.
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;  // always 0
    bool Eof() override;  // the end flag

private:
    int32_t mMode;
    const uint8_t* mData;
    int32_t mSize;
    int32_t mPosition;
    bool mEnd;
    // Keeps the package's view alive while the slice is open.
    std::shared_ptr<TFileMapData> mMapping;
};

#endif  // VELM_FRAMEWORK_CORE_FILES_TFLATFILEMAP_H
