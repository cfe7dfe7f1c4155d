// T2dParticleRenderer: draws every live particle as one textured, coloured,
// rotated screen-space quad. All quads of a system go to the renderer as one
// indexed triangle list (in draws of at most kMaxQuadsPerDraw quads, the
// reach of 16-bit indices) built in vertex and index arrays shared by all 2D
// particle renderers of the process.
//
// The particle block as drawn: floats 0-1 position, 2-3 up vector, 4 scale,
// 5-8 colour r, g, b, a, 9 frame number of an animated texture.
#ifndef VELM_FRAMEWORK_GRAPHICS_T2DPARTICLERENDERER_H
#define VELM_FRAMEWORK_GRAPHICS_T2DPARTICLERENDERER_H

#include <cstdint>

#include "framework/graphics/TParticleRenderer.h"
#include "framework/graphics/TVertexList.h"

class T2dParticleRenderer : public TParticleRenderer {
public:
    static constexpr int kDefaultMemberCount = 10;
    static constexpr uint32_t kMaxQuadsPerDraw = 16384;

    T2dParticleRenderer();
    ~T2dParticleRenderer() override;

    void Draw(const TVec3& origin, float alpha, const std::list<float*>& live,
              int capacity) override;
    // Keeps the texture and takes its size; an empty texture (one that did
    // not load) keeps the previous size and draws untextured.
    void SetTexture(std::shared_ptr<TTexture> texture) override;
    // "blendmode": values[0] truncated toward zero; other names are ignored.
    void SetParameter(str name, const float* values) override;
    const float* GetDefaultMembers() override { return mDefaults; }
    int GetDefaultMemberCount() override { return kDefaultMemberCount; }

    int GetBlendMode() const { return mBlendMode; }
    TVec2 GetTextureSize() const { return mTextureSize; }

    // Makes room in the shared arrays for n particles: kept while they hold
    // 4n vertices, else replaced by 8n vertices and 12n indices.
    static void ReserveQuads(uint32_t n);
    // The shared arrays (for tests and the draw).
    static uint32_t SharedVertexCapacity();
    static TTransformedVertex* SharedVertices();
    static const uint16_t* SharedIndices();
    static int LiveRendererCount();

    // Writes the quad of particle p at origin into vertices[0..3].
    void BuildQuad(const float* p, const TVec3& origin, float alpha, float uL, float vT,
                   float uR, float vB, TTransformedVertex* vertices) const;

private:
    int mBlendMode;
    TVec2 mTextureSize;
    float mDefaults[kDefaultMemberCount];
    std::shared_ptr<TTexture> mTexture;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_T2DPARTICLERENDERER_H
