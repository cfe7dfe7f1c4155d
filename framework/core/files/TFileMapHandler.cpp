/*
 * Keeps the mounted packages and publishes their entries as names that can be opened. MountPackage
 * maps a package, reads its directory and writes a slice location for each entry into the name
 * map, holding the package's index in the list. Opening such a name later looks the package up by
 * that index, so a package must keep its place while names refer to it. Copies of a handler share
 * one mapping.
 */
#include "framework/core/files/TFileMapHandler.h"

#include <cstring>

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/PackageDirectory.h"
#include "framework/core/files/TFile.h"
#include "framework/core/TraceLog.h"

namespace {

// When a package cannot be mapped its directory is read from a copy; a file
// larger than this is not copied (its entries are then missing).
const int32_t kMaxUnmappedPackageRead = 256 * 1024 * 1024;

}  // namespace

TFileMapHandler::TFileMapHandler() : mMap(std::make_shared<TFileMapData>()) {}

TFileMapHandler::~TFileMapHandler() {}

bool TFileMapHandler::Open(str path) {
    mPath = path;
    if (!mMap) mMap = std::make_shared<TFileMapData>();
    return mMap->Open(path);
}

void TFileMapHandler::Close() {
    // Open slices share the mapping; a fresh, closed one takes its place here.
    mMap = std::make_shared<TFileMapData>();
}

const uint8_t* TFileMapHandler::GetData() const {
    return mMap ? mMap->GetView() : nullptr;
}

uint32_t TFileMapHandler::GetSize() const {
    return mMap ? mMap->GetSize() : 0;
}

std::vector<TFileMapHandler>& GetPackageList() {
    static std::vector<TFileMapHandler> packages;
    return packages;
}

void ClearPackageList() {
    GetPackageList().clear();
}

void MountPackage(std::map<str, str>& names, str path) {
    std::vector<TFileMapHandler>& packages = GetPackageList();
    size_t index = packages.size();
    for (size_t i = 0; i < packages.size(); ++i) {
        if (packages[i].GetPath() == path) {
            // If the file then does not open, the closed handler stays in its slot, so the
            // packages after it keep their indexes.
            packages[i].Close();
            index = i;
            break;
        }
    }
    if (index > size_t(INT32_MAX)) return;

    TFile file;
    if (!file.Open(path, kFileReadBinary)) return;
    TFileMapHandler handler;
    bool mapped = handler.Open(path);
    std::vector<uint8_t> copy;
    const uint8_t* bytes = handler.GetData();
    size_t size = handler.GetSize();
    if (!mapped) {
        int32_t length = file.Length();
        if (length > 0 && length <= kMaxUnmappedPackageRead) {
            copy.resize(static_cast<size_t>(length));
            // The second resize cuts the copy to the bytes really read, so the directory reader
            // sees no zero padding.
            copy.resize(static_cast<size_t>(file.Read(copy.data(), length)));
        }
        bytes = copy.data();
        size = copy.size();
    }
    file.Close();

    std::vector<TPackageEntry> entries;
    if (!ReadPackageDirectory(bytes, size, entries)) return;
    for (const TPackageEntry& entry : entries) {
        str key = entry.name;
        key.ToLower();
        // In the third package, index 2, an entry of 50 bytes at offset 100 becomes "@2:100,50".
        names[key] = MakePackageSliceName(static_cast<int32_t>(index), entry.offset, entry.size);
    }
    if (!mapped) TraceLog("Failed to open flat file %s", path.CStr());

    if (index == packages.size()) {
        // The stored copy shares the mapping, which therefore outlives the local handler.
        packages.push_back(handler);
    } else {
        packages[index] = handler;
    }
}

str GetPackagePath(str sliceName) {
    const char* mark = std::strchr(sliceName.CStr(), kPackageSliceMark);
    if (!mark) return str();
    uint64_t index = ReadLocationNumber(mark + 1);
    std::vector<TFileMapHandler>& packages = GetPackageList();
    // Compared in 64 bits before narrowing, so a huge number cannot wrap round to a valid index.
    if (index >= packages.size()) return str();
    return packages[static_cast<size_t>(index)].GetPath();
}
