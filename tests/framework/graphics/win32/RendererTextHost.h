// The program's text host over the real renderer, for tests that draw vector
// text on the real device: a font cache of its own and the drawer the test
// makes (and calibrates).
#pragma once

#include <memory>

#include "framework/graphics/TFontCache.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTextDrawHost.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TRenderer.h"

class RendererTextHost : public TTextDrawHost {
public:
    TFontCache* GetFontCache() override { return &cache; }
    TQvMiniVecDraw* GetVectorDrawer() override { return drawer; }
    void GetViewport(TRect& rect) override { TRenderer::Existing()->GetViewport(rect); }
    void SetNoTexture() override { TRenderer::Existing()->SetTexture(nullptr); }
    void DrawLineList(const TVertexList& list) override {
        TRenderer::Existing()->DrawVertices(2, list);
    }
    bool BeginDrawToTexture(std::shared_ptr<TTexture> target, int rows) override {
        TRenderer* r = TRenderer::Existing();
        if (!r->BeginDrawToTexture(target, 0)) return false;
        r->FillRect(TRect(0, 0, target->GetWidth(), rows), TVec4(0, 0, 0, 1), nullptr);
        r->Begin2d();
        return true;
    }
    void EndDrawToTexture() override {
        TRenderer::Existing()->End2d();
        TRenderer::Existing()->EndDrawToTexture();
    }
    TFontCache cache;
    TQvMiniVecDraw* drawer = nullptr;
};
