/*
 * Turns a virtual name into an open backend and forwards the file operations to it. TFile::Open
 * resolves the name to a location, whose first character picks a package slice, a memory block or,
 * failing both, a disk file. The free functions wrap this for heap handles: FileOpen creates one,
 * FileClose frees it, and the others accept null and answer as a closed file would.
 */
#include "framework/core/files/TFile.h"

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TDiskFileData.h"
#include "framework/core/files/TFlatFileMap.h"
#include "framework/core/files/TMemoryFile.h"

TFile::TFile() : mData(nullptr) {}

TFile::~TFile() {
    Close();
}

bool TFile::Open(str name, int32_t mode) {
    Close();
    str location = ResolveFileName(name, !IsWriteMode(mode));
    if (location.IsEmpty()) return false;

    TFileData* data;
    char first = location.CharAt(0);
    if (first == kPackageSliceMark) {
        data = new TFlatFileMap();
    } else if (first == kMemoryBlockMark) {
        data = new TMemoryFile();
    } else {
        data = new TDiskFileData();
        // fopen can create a missing file but not its folders, so they are made before the backend
        // opens.
        if (IsWriteMode(mode)) CreateFoldersFor(location);
    }
    if (!data->Open(location, mode)) {
        delete data;
        return false;
    }
    // Stored only after a successful open, so IsOpen needs no more than a null test.
    mData = data;
    return true;
}

void TFile::Close() {
    // The backend's destructor releases its stream or mapping; a pointer obtained from GetData is
    // invalid from here on.
    delete mData;
    mData = nullptr;
}

bool TFile::Eof() {
    return mData ? mData->Eof() : true;
}

void TFile::Seek(int32_t offset, int32_t origin) {
    if (mData) mData->Seek(offset, origin);
}

int32_t TFile::Length() {
    return mData ? mData->Length() : 0;
}

int32_t TFile::Tell() {
    return mData ? mData->Tell() : -1;
}

int32_t TFile::Read(void* buffer, int32_t count) {
    return mData ? mData->Read(buffer, count) : 0;
}

int32_t TFile::Write(const void* buffer, int32_t count) {
    return mData ? mData->Write(buffer, count) : 0;
}

void TFile::UngetLastChar() {
    if (mData) mData->UngetLastChar();
}

TFile* FileOpen(const char* name, int32_t mode) {
    TFile* file = new TFile();
    if (!file->Open(str(name), mode)) {
        delete file;
        return nullptr;
    }
    return file;
}

void FileClose(TFile* file) {
    delete file;
}

void FileSeek(TFile* file, int32_t offset, int32_t origin) {
    if (file) file->Seek(offset, origin);
}

int32_t FileTell(TFile* file) {
    return file ? file->Tell() : -1;
}

int32_t FileLength(TFile* file) {
    return file ? file->Length() : 0;
}

int32_t FileRead(TFile* file, void* buffer, int32_t count) {
    return file ? file->Read(buffer, count) : 0;
}

int32_t FileWrite(TFile* file, const void* buffer, int32_t count) {
    return file ? file->Write(buffer, count) : 0;
}

bool FileEof(TFile* file) {
    return file ? file->Eof() : true;
}

int32_t FileGetChar(TFile* file) {
    if (!file || file->Eof()) return -1;
    unsigned char c;
    // Eof can still be false at the end, since a disk stream or package slice notices it on the
    // read that finds nothing, so the count is checked too.
    if (file->Read(&c, 1) != 1) return -1;
    return c;
}

void FileUngetChar(TFile* file) {
    if (file) file->UngetLastChar();
}

bool FileNotOpen(TFile* file) {
    return !file || !file->IsOpen();
}
