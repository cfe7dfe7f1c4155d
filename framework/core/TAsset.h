// TAsset: the base of named, shared, cached resources (textures, sounds,
// compiled scripts). Assets are always created under a std::shared_ptr and
// cached by name in the TAssetManager through weak references.
#ifndef VELM_FRAMEWORK_CORE_TASSET_H
#define VELM_FRAMEWORK_CORE_TASSET_H

#include <memory>

#include "framework/core/ClassId.h"

class TAsset : public std::enable_shared_from_this<TAsset> {
    VELM_ROOT_CLASS_DECL(TAsset)

public:
    TAsset();
    virtual ~TAsset();
    // Give up device resources: the display device was lost. Must not create
    // or destroy assets of the registry.
    virtual void Release();
    // Rebuild device resources: the display device is usable again. Must not
    // create or destroy assets of the registry.
    virtual void Restore();

private:
    TAsset(const TAsset&) = delete;
    TAsset& operator=(const TAsset&) = delete;
};

typedef std::shared_ptr<TAsset> TAssetPtr;

#endif  // VELM_FRAMEWORK_CORE_TASSET_H
