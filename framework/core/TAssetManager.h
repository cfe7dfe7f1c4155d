// TAssetManager: the registry of assets by key, holding weak references only,
// so a second request for a key finds the living asset while the registry
// never keeps one alive. It also runs the lost-device protocol: the release
// walk before the device goes away and the restore walk after it is back.
//
// Usage by an asset type: build the key; Find; when empty, load the asset
// under a shared pointer, Register it, and return it. Test the kind with
// IsKindOf (or KindCast) before using it as a subclass. Main thread only.
#ifndef VELM_FRAMEWORK_CORE_TASSETMANAGER_H
#define VELM_FRAMEWORK_CORE_TASSETMANAGER_H

#include <cstddef>
#include <map>
#include <memory>

#include "framework/core/TAsset.h"
#include "framework/core/str.h"

class TAssetManager {
public:
    // Becomes the registry that GetAssetManager answers when none is
    // installed yet.
    TAssetManager();
    // Uninstalls itself when it is the installed registry.
    virtual ~TAssetManager();

    // The living asset under key, or empty. A key not yet in the map is
    // entered with an empty reference (dropped by the next release walk).
    TAssetPtr Find(str key);
    // Stores a weak reference under key, replacing any earlier one.
    void Register(str key, const TAssetPtr& asset);
    // Erases the key (an asset's destructor may call this for its own key).
    void Remove(str key);
    // Calls Release on every living asset in key order and erases the dead
    // entries.
    void ReleaseAll();
    // Calls Restore on every living asset in key order; dead entries stay.
    void RestoreAll();

    // Entries in the map, dead ones included.
    size_t GetEntryCount() const { return mAssets.size(); }
    bool HasEntry(str key) const { return mAssets.count(key) != 0; }

private:
    TAssetManager(const TAssetManager&) = delete;
    TAssetManager& operator=(const TAssetManager&) = delete;

    typedef std::map<str, std::weak_ptr<TAsset>> TAssetMap;
    TAssetMap mAssets;
};

// The registry of the running framework, or null when there is none: the
// first registry made (the application object's) until it is deleted.
TAssetManager* GetAssetManager();
// Installs the registry that GetAssetManager answers; returns the previous
// one. Only needed to replace the one installed by construction.
TAssetManager* SetAssetManager(TAssetManager* manager);

#endif  // VELM_FRAMEWORK_CORE_TASSETMANAGER_H
