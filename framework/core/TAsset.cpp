/*
 * Gives assets without device resources release and restore steps that do nothing.
 */
#include "framework/core/TAsset.h"

VELM_ROOT_CLASS_IMPL(TAsset)

TAsset::TAsset() {}

TAsset::~TAsset() {}

void TAsset::Release() {}

void TAsset::Restore() {}
