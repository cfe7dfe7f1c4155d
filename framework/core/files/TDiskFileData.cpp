/*
 * Serves reads and writes from a C standard stream, which keeps the position itself. Beside the
 * stream stands one remembered byte, taken from the end of a read that returned something and
 * spent by UngetLastChar; seeking and closing forget it. With no stream open, lengths, positions
 * and counts come back as 0 and Eof is true.
 */
#include "framework/core/files/TDiskFileData.h"

#include "framework/core/files/FilePlatform.h"

TDiskFileData::TDiskFileData() : mStream(nullptr), mLastChar(-1) {}

TDiskFileData::~TDiskFileData() {
    Close();
}

const char* TDiskFileData::ModeText(int32_t mode) {
    switch (mode) {
    case kFileReadBinary: return "rb";
    case kFileReadText: return "rt";
    case kFileWriteBinary: return "wb";
    case kFileWriteText: return "wt";
    case kFileAppendBinary: return "ab";
    case kFileAppendText: return "at";
    default: return "rt";
    }
}

bool TDiskFileData::Open(str name, int32_t mode) {
    Close();
    if (name.IsEmpty()) return false;
    mStream = std::fopen(name.CStr(), ModeText(mode));
    return mStream != nullptr;
}

void TDiskFileData::Close() {
    if (mStream) std::fclose(mStream);
    mStream = nullptr;
    mLastChar = -1;
}

void TDiskFileData::UngetLastChar() {
    if (!mStream || mLastChar < 0) return;
    std::ungetc(mLastChar, mStream);
    // Standard streams promise room for one pushed-back byte, so it is forgotten once pushed.
    mLastChar = -1;
}

void TDiskFileData::Seek(int32_t offset, int32_t origin) {
    if (!mStream) return;
    int whence;
    switch (origin) {
    case kSeekCurrent: whence = SEEK_CUR; break;
    case kSeekStart: whence = SEEK_SET; break;
    case kSeekEnd: whence = SEEK_END; break;
    default: return;
    }
    std::fseek(mStream, offset, whence);
    mLastChar = -1;
}

int32_t TDiskFileData::Length() {
    if (!mStream) return 0;
    long here = std::ftell(mStream);
    if (here < 0 || std::fseek(mStream, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(mStream);
    // Goes back before the result is judged, so a size above 0x7FFFFFFF returns 0 with the
    // position still restored.
    std::fseek(mStream, here, SEEK_SET);
    if (end < 0 || end > 0x7FFFFFFFL) return 0;
    return static_cast<int32_t>(end);
}

int32_t TDiskFileData::Tell() {
    if (!mStream) return 0;
    long here = std::ftell(mStream);
    if (here < 0 || here > 0x7FFFFFFFL) return 0;
    return static_cast<int32_t>(here);
}

int32_t TDiskFileData::Read(void* buffer, int32_t count) {
    if (!mStream || !buffer || count <= 0) return 0;
    size_t n = std::fread(buffer, 1, static_cast<size_t>(count), mStream);
    // Taken as unsigned, a byte of 0xFF is kept as 255 and cannot be mistaken for the -1 that
    // means none.
    if (n > 0) mLastChar = static_cast<const unsigned char*>(buffer)[n - 1];
    return static_cast<int32_t>(n);
}

int32_t TDiskFileData::Write(const void* buffer, int32_t count) {
    if (!mStream || !buffer || count <= 0) return 0;
    return static_cast<int32_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), mStream));
}

bool TDiskFileData::Eof() {
    // feof turns true after a read has run into the end: reading exactly 4 bytes of a 4-byte file
    // leaves it false.
    return !mStream || std::feof(mStream) != 0;
}

bool TDiskFileData::Commit() {
    return CommitStream(mStream);
}
