/*
 * Keeps the renderer's 2D mode open for the lifetime of an object: the constructor stores what
 * Begin2d answers, and the destructor calls End2d only if that was true, so a refused Begin2d is
 * never closed.
 */
#include "framework/graphics/TBegin2dScope.h"

#include <windows.h>
#include <d3d.h>

#include <cstddef>

#include "framework/graphics/TMaterial.h"
#include "framework/graphics/TRenderer.h"

// TMaterial is handed to the device as its own material record.
static_assert(sizeof(TMaterial) == sizeof(D3DMATERIAL7), "TMaterial must match D3DMATERIAL7");
static_assert(offsetof(TMaterial, power) == offsetof(D3DMATERIAL7, power),
              "TMaterial's power must sit where the device reads it");

TBegin2dScope::TBegin2dScope() : mOpen(TRenderer::Instance()->Begin2d()) {}

TBegin2dScope::~TBegin2dScope() {
    if (mOpen) TRenderer::Instance()->End2d();
}
