// Doubles for the portable graphics tests: a renderer that records what the
// texture and sprite code asks of it instead of drawing (linked in place of
// the Windows renderer), and texture data in memory made through a texture
// link installed for the life of a TFakeTextureScope.
#ifndef VELM_TESTS_FRAMEWORK_GRAPHICS_DOUBLES_GRAPHICSDOUBLES_H
#define VELM_TESTS_FRAMEWORK_GRAPHICS_DOUBLES_GRAPHICSDOUBLES_H

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TTextureData.h"
#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/TVertexList.h"

namespace gfxtest {

// One DrawVertices call of four lit vertices (a textured quad).
struct TQuad {
    std::shared_ptr<TTexture> texture;
    TLitVertex v[4];
    int32_t blendMode;
};

// One DrawIndexedVertices call (particle systems draw this way).
struct TIndexedDraw {
    int primitive;
    uint32_t format;
    std::vector<TTransformedVertex> vertices;
    std::vector<uint16_t> indices;
};

// What the recording renderer saw; reset by RendererLog().Reset().
struct TRendererLog {
    // TRenderer::Existing answers the renderer only while this is set.
    bool exists = true;
    bool in2d = false;
    bool drawing = false;
    // What BeginDrawToTexture answers.
    bool drawToTextureResult = false;
    int32_t blendMode = -1;
    std::shared_ptr<TTexture> texture;
    std::vector<TQuad> quads;
    std::vector<TIndexedDraw> indexedDraws;
    // Primitive type, vertex format and count of every DrawVertices call.
    struct TVertexDraw {
        int primitive;
        uint32_t format;
        uint32_t count;
    };
    std::vector<TVertexDraw> vertexDraws;
    // Diffuse colour of every SetMaterial call.
    std::vector<TVec4> materials;
    // Colour of every FillRect call.
    std::vector<TVec4> fillColours;
    // Every SetBlendMode in order.
    std::vector<int32_t> blendModes;
    // Other calls in order ("Begin2d", "BeginDrawToTexture 4", "FillRect").
    std::vector<std::string> calls;
    // Hooks added with TRenderer::AddShutdownHook (kept by Reset).
    std::vector<TRendererShutdownHook> shutdownHooks;

    void Reset() {
        std::vector<TRendererShutdownHook> hooks = shutdownHooks;
        *this = TRendererLog();
        shutdownHooks = hooks;
    }
};

TRendererLog& RendererLog();

// Texture data held in memory: every surface is made as asked, pixels kept,
// Lock gives the pixels.
class TFakeTextureData : public TTextureData {
public:
    void ReleaseSurface() override {}
    void Restore() override {}
    bool SetPixels(uint32_t w, uint32_t h, const void* p) override;
    bool CreateSurface(uint32_t w, uint32_t h) override;
    void Blit(int, int, const TRect*, std::shared_ptr<TTexture>) override {}
    void Clear() override;
    bool Lock(void** pixels, int* pitch) override;
    void Unlock() override {}
    bool RequiresSquareTextures() const override { return false; }

    std::vector<uint32_t> pixels;
};

// Installs a texture link whose textures get TFakeTextureData, and restores
// the previous link when it goes.
class TFakeTextureScope {
public:
    TFakeTextureScope();
    ~TFakeTextureScope();

private:
    const TTextureLink* mPrevious;
};

// A texture of w x h (fake data, no file), drawn through TTexture::Draw.
std::shared_ptr<TTexture> MakeFakeTexture(uint32_t w, uint32_t h);

}  // namespace gfxtest

#endif  // VELM_TESTS_FRAMEWORK_GRAPHICS_DOUBLES_GRAPHICSDOUBLES_H
