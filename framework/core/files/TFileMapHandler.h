// Mounted flat-file packages: the package list, one TFileMapHandler per
// mounted package file in mount order, and MountPackage, which enters a
// package's entries in the file-name map as slice locations
// "@index:offset,size" (index = position in the package list).
#ifndef VELM_FRAMEWORK_CORE_FILES_TFILEMAPHANDLER_H
#define VELM_FRAMEWORK_CORE_FILES_TFILEMAPHANDLER_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/core/files/TFileMapData.h"
#include "framework/core/str.h"

class TFileMapHandler {
public:
    // A handler with a new, closed mapping.
    TFileMapHandler();
    virtual ~TFileMapHandler();

    // Stores path and maps the file; true when that worked.
    bool Open(str path);
    // Lets go of the mapping. Slices opened earlier keep it alive until they
    // are closed.
    void Close();
    // Start of the mapped view (null when not mapped) and its size.
    const uint8_t* GetData() const;
    uint32_t GetSize() const;
    str GetPath() const { return mPath; }
    const std::shared_ptr<TFileMapData>& GetMapping() const { return mMap; }

private:
    std::shared_ptr<TFileMapData> mMap;
    str mPath;
};

// The package list (lives until program exit).
std::vector<TFileMapHandler>& GetPackageList();
// Empties the package list.
void ClearPackageList();

// Mounts one package file, named by a virtual name (the scan passes
// "::assets/" and the file name). A handler already mounted from the same
// path is replaced at its index. A file that does not open or lacks the magic
// mounts nothing and logs nothing; entries are entered lower-cased, later
// ones replacing earlier ones; a file that cannot be mapped logs
// "Failed to open flat file %s" and its entries then fail to open.
void MountPackage(std::map<str, str>& names, str path);

// The mount path of the package that a slice location's index names; "" when
// the index names no package.
str GetPackagePath(str sliceName);

#endif  // VELM_FRAMEWORK_CORE_FILES_TFILEMAPHANDLER_H
