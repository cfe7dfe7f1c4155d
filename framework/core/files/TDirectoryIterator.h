// TDirectoryIterator: lists the entries of one folder, without "." and "..".
// Entries come in the order the system lists them. A folder that does not
// exist, or whose name is longer than kMaxFolderName, lists nothing.
//
//   TDirectoryIterator it("assets");
//   str name; bool isFolder;
//   while (it.Next(&name, &isFolder)) { ... }
#ifndef VELM_FRAMEWORK_CORE_FILES_TDIRECTORYITERATOR_H
#define VELM_FRAMEWORK_CORE_FILES_TDIRECTORYITERATOR_H

#include <cstdint>

#include "framework/core/str.h"

class TDirectoryIterator {
public:
    static const int32_t kMaxFolderName = 255;

    explicit TDirectoryIterator(const char* folder);
    ~TDirectoryIterator();
    TDirectoryIterator(const TDirectoryIterator&) = delete;
    TDirectoryIterator& operator=(const TDirectoryIterator&) = delete;

    // Ends a listing in progress; with a folder (not null) starts listing it.
    void Open(const char* folder);
    // The next entry: its name to *name and, when isFolder is given, whether
    // it is a folder. With isFolder null, folders are skipped. False when the
    // listing is over (it then ends; later calls keep returning false).
    bool Next(str* name, bool* isFolder);

private:
    void Close();

    // The system's listing state (find handle and current entry).
    struct Listing;
    Listing* mListing;
};

#endif  // VELM_FRAMEWORK_CORE_FILES_TDIRECTORYITERATOR_H
