// The renderer as the portable graphics code sees it when there is none:
// TRenderer::Existing answers null, so textures draw nothing on a screen.
// Linked by the portable graphics tests and fuzz targets, which make
// textures (software drawing targets) without a display back-end.
#include <memory>

#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TVertexList.h"

TRenderer* TRenderer::Existing() { return nullptr; }
bool TRenderer::IsIn2d() const { return false; }
bool TRenderer::IsDrawing() const { return false; }
void TRenderer::SetTexture(std::shared_ptr<TTexture>) {}
void TRenderer::SetBlendMode(int) {}
void TRenderer::DrawVertices(int, const TVertexList&) {}
