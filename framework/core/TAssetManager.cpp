#include "framework/core/TAssetManager.h"

namespace {

TAssetManager* gAssetManager = nullptr;

}  // namespace

TAssetManager* GetAssetManager() { return gAssetManager; }

TAssetManager* SetAssetManager(TAssetManager* manager) {
    TAssetManager* previous = gAssetManager;
    gAssetManager = manager;
    return previous;
}

TAssetManager::TAssetManager() {
    if (!gAssetManager) gAssetManager = this;
}

TAssetManager::~TAssetManager() {
    if (gAssetManager == this) gAssetManager = nullptr;
}

TAssetPtr TAssetManager::Find(str key) { return mAssets[key].lock(); }

void TAssetManager::Register(str key, const TAssetPtr& asset) { mAssets[key] = asset; }

void TAssetManager::Remove(str key) { mAssets.erase(key); }

// Both walks find their next entry by key after each call into an asset: a
// Release, a Restore or the destructor of an asset whose last holder let go
// may remove its own or any other key, which would leave a held iterator
// dangling.
void TAssetManager::ReleaseAll() {
    for (TAssetMap::iterator it = mAssets.begin(); it != mAssets.end();) {
        TAssetPtr asset = it->second.lock();
        if (!asset) {
            it = mAssets.erase(it);
            continue;
        }
        str key = it->first;
        asset->Release();
        asset.reset();
        it = mAssets.upper_bound(key);
    }
}

void TAssetManager::RestoreAll() {
    for (TAssetMap::iterator it = mAssets.begin(); it != mAssets.end();) {
        TAssetPtr asset = it->second.lock();
        if (!asset) {
            ++it;
            continue;
        }
        str key = it->first;
        asset->Restore();
        asset.reset();
        it = mAssets.upper_bound(key);
    }
}
