// Package directories and slices: the input is mounted as a package (served
// by a mapping that returns the input's bytes) and every entry is opened and
// read in both read modes, with seeks in between.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/files/FilePlatform.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/files/PackageDirectory.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/TFileMapHandler.h"
#include "framework/core/files/TMemoryFile.h"

namespace {

const uint8_t* gInput = nullptr;
uint32_t gInputSize = 0;
uint8_t gToken;

void* MapInput(const char*, const uint8_t** view, uint32_t* size) {
    if (gInputSize == 0) return nullptr;
    *view = gInput;
    *size = gInputSize;
    return &gToken;
}

void UnmapInput(void*) {}

bool NoReplace(const char*, const char*) {
    return false;
}

const TFilePlatform kInputPlatform = {NoReplace, MapInput, UnmapInput};

// Bytes all whole-entry reads of one input may take together.
const int64_t kReadBudgetPerInputByte = 4;
const int64_t kReadBudgetMin = 64 * 1024;
// Entries opened and read (one as any other beyond the paths they take).
const size_t kMaxEntriesOpened = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    ResetFileSystem();
    SetFilePlatform(&kInputPlatform);
    gInput = data;
    gInputSize = static_cast<uint32_t>(size);

    std::vector<TPackageEntry> entries;
    ReadPackageDirectory(data, size, entries);

    RegisterMemoryFile(str("input.qvp"), data, static_cast<int32_t>(size));
    MountPackage(GetFileNameMap(), str("input.qvp"));
    std::vector<str> names;
    for (const auto& entry : GetFileNameMap()) names.push_back(entry.first);
    char buffer[64];
    // Entries may overlap, each as long as the input: reading every one
    // whole costs entries x input, gigabytes from one megabyte. The reads
    // share a budget (the input's size a few times over); past it an entry
    // is still opened, sought and read at its ends and middle. Entries past
    // the first kMaxEntriesOpened only have their source looked up.
    int64_t readBudget = kReadBudgetPerInputByte * int64_t(size) + kReadBudgetMin;
    size_t opened = 0;
    for (const str& name : names) {
        if (opened++ >= kMaxEntriesOpened) {
            GetFileSource(name);
            continue;
        }
        for (int32_t mode : {kFileReadBinary, kFileReadText}) {
            TFile* file = FileOpen(name.CStr(), mode);
            if (!file) continue;
            int32_t length = FileLength(file);
            while (readBudget > 0) {
                const int32_t got = FileRead(file, buffer, sizeof buffer);
                if (got <= 0) break;
                readBudget -= sizeof buffer;
            }
            FileSeek(file, -3, kSeekEnd);
            FileGetChar(file);
            FileUngetChar(file);
            FileSeek(file, length / 2, kSeekStart);
            FileRead(file, buffer, sizeof buffer);
            FileClose(file);
        }
        GetFileSource(name);
    }
    ResetFileSystem();
    SetFilePlatform(nullptr);
    return 0;
}
