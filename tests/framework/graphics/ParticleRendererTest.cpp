#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "framework/core/TAssetManager.h"
#include "framework/core/TPackedColor.h"
#include "framework/core/files/FileSystem.h"
#include "framework/graphics/TAnimatedTexture.h"
#include "framework/graphics/T2dParticleRenderer.h"
#include "framework/graphics/TParticleCollection.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/framework/graphics/doubles/GraphicsDoubles.h"

namespace {

// A texture that only has a size.
class SizedTexture : public TTexture {
public:
    SizedTexture(int32_t w, int32_t h) : mW(w), mH(h) {}
    int32_t GetWidth() const override { return mW; }
    int32_t GetHeight() const override { return mH; }

private:
    int32_t mW, mH;
};

std::vector<float> Particle(float x, float y, float alpha = 1.0f) {
    return {x, y, 0, -1, 1, 1, 1, 1, alpha, 0};
}

class ParticleRendererTest : public ::testing::Test {
protected:
    void SetUp() override { gfxtest::RendererLog().Reset(); }
    void TearDown() override { TRenderer::Destroy(); }
};

TEST_F(ParticleRendererTest, CollectionListsBlocksInOrder) {
    float buffer[45];
    TParticleCollection c;
    ASSERT_TRUE(c.SetCapacity(3, 15, buffer));
    EXPECT_EQ((std::list<float*>{buffer, buffer + 15, buffer + 30}), c.FreeList());
    EXPECT_EQ(60u, c.GetStride());
    EXPECT_TRUE(c.IsExternal());
    EXPECT_EQ(0u, c.Count());
    // An owned buffer, then a capacity below 1.
    ASSERT_TRUE(c.SetCapacity(4, 2, nullptr));
    EXPECT_FALSE(c.IsExternal());
    EXPECT_EQ(4u, c.FreeList().size());
    EXPECT_EQ(c.GetBuffer() + 2, *std::next(c.FreeList().begin()));
    ASSERT_TRUE(c.SetCapacity(-1, 2, nullptr));
    EXPECT_TRUE(c.FreeList().empty());
    c.Clear();
    EXPECT_EQ(nullptr, c.GetBuffer());
    EXPECT_EQ(0u, c.GetStride());
}

TEST_F(ParticleRendererTest, QuadCornersAlphaAndBlendMode) {
    T2dParticleRenderer renderer;
    EXPECT_EQ(1.0f, renderer.GetTextureSize().x);
    EXPECT_EQ(1.0f, renderer.GetTextureSize().y);
    renderer.SetTexture(std::shared_ptr<TTexture>());  // did not load: size kept
    EXPECT_EQ(1.0f, renderer.GetTextureSize().x);
    EXPECT_EQ(1.0f, renderer.GetTextureSize().y);
    renderer.SetTexture(std::make_shared<SizedTexture>(16, 16));
    EXPECT_EQ(16.0f, renderer.GetTextureSize().x);
    EXPECT_EQ(16.0f, renderer.GetTextureSize().y);
    float blend[4] = {2.9f, 0, 0, 0};
    renderer.SetParameter("blendmode", blend);
    float other[4] = {1, 0, 0, 0};
    renderer.SetParameter("color", other);
    EXPECT_EQ(2, renderer.GetBlendMode());

    std::vector<float> p = Particle(10, 20);
    std::list<float*> live = {p.data()};
    renderer.Draw(TVec3(100, 50, 0), 0.5f, live, 1);
    gfxtest::TRendererLog& r = gfxtest::RendererLog();
    ASSERT_EQ(1u, r.indexedDraws.size());
    EXPECT_EQ((std::vector<int>{2, 0}), r.blendModes);
    EXPECT_TRUE(r.texture != nullptr);
    const gfxtest::TIndexedDraw& d = r.indexedDraws[0];
    EXPECT_EQ(4, d.primitive);
    EXPECT_EQ(uint32_t(kVertexLit), d.format);
    ASSERT_EQ(4u, d.vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 1, 3, 2}), d.indices);
    const float xs[4] = {101.5f, 117.5f, 101.5f, 117.5f};
    const float ys[4] = {61.5f, 61.5f, 77.5f, 77.5f};
    const float us[4] = {0, 1, 0, 1};
    const float vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const TTransformedVertex& v = d.vertices[size_t(i)];
        EXPECT_FLOAT_EQ(xs[i], v.x) << i;
        EXPECT_FLOAT_EQ(ys[i], v.y) << i;
        EXPECT_EQ(us[i], v.u);
        EXPECT_EQ(vs[i], v.v);
        EXPECT_EQ(0.5f, v.rhw);
        EXPECT_EQ(0xFFFFFFFFu, v.specular);
        EXPECT_EQ(127, TPackedColor(v.diffuse).GetA());
        EXPECT_EQ(255, TPackedColor(v.diffuse).GetR());
    }
}

TEST_F(ParticleRendererTest, RotatedQuadTurnsAroundItsCentre) {
    T2dParticleRenderer renderer;
    renderer.SetTexture(std::make_shared<SizedTexture>(10, 4));
    // Up vector (1, 0): a quarter turn.
    std::vector<float> p = {0, 0, 1, 0, 1, 1, 1, 1, 1, 0};
    TTransformedVertex v[4];
    renderer.BuildQuad(p.data(), TVec3(0.5f, 0.5f, 0), 1.0f, 0, 0, 1, 1, v);
    // Corner (0, 0) at x = -4 * (0 - 0.5) ... : width and height swap.
    EXPECT_FLOAT_EQ(2.0f, v[0].x);
    EXPECT_FLOAT_EQ(-5.0f, v[0].y);
    EXPECT_FLOAT_EQ(2.0f, v[1].x);
    EXPECT_FLOAT_EQ(5.0f, v[1].y);
    EXPECT_FLOAT_EQ(-2.0f, v[2].x);
}

TEST_F(ParticleRendererTest, SharedArraysGrowOnlyWhenTooSmall) {
    auto renderer = std::make_unique<T2dParticleRenderer>();
    std::list<float*> none;
    struct Row {
        int capacity;
        uint32_t vertices;
    };
    const Row rows[] = {{200, 1600}, {50, 1600}, {300, 1600}, {500, 4000}};
    for (const Row& row : rows) {
        renderer->Draw(TVec3(0, 0, 0), 1, none, row.capacity);
        EXPECT_EQ(row.vertices, T2dParticleRenderer::SharedVertexCapacity()) << row.capacity;
    }
    const uint16_t* idx = T2dParticleRenderer::SharedIndices();
    // 6,000 indices: the last quad (999) gives 3996.. 3999.
    EXPECT_EQ(3996, idx[5994]);
    EXPECT_EQ(3997, idx[5997]);
    EXPECT_EQ(3998, idx[5999]);
    const TTransformedVertex* v = T2dParticleRenderer::SharedVertices();
    EXPECT_EQ(1.0f, v[3999].u);
    EXPECT_EQ(1.0f, v[3999].v);
    EXPECT_EQ(0.5f, v[3998].rhw);
    // A second renderer shares the arrays; the last one frees them.
    auto second = std::make_unique<T2dParticleRenderer>();
    EXPECT_EQ(2, T2dParticleRenderer::LiveRendererCount());
    renderer.reset();
    EXPECT_EQ(4000u, T2dParticleRenderer::SharedVertexCapacity());
    second.reset();
    EXPECT_EQ(0u, T2dParticleRenderer::SharedVertexCapacity());
}

TEST_F(ParticleRendererTest, LargeDrawsSplitAtSixteenBitIndices) {
    T2dParticleRenderer renderer;
    std::vector<std::vector<float>> blocks(20000, Particle(1, 2));
    std::list<float*> live;
    for (std::vector<float>& b : blocks) live.push_back(b.data());
    renderer.Draw(TVec3(0, 0, 0), 1, live, 20000);
    gfxtest::TRendererLog& r = gfxtest::RendererLog();
    ASSERT_EQ(2u, r.indexedDraws.size());
    EXPECT_EQ(4u * 16384, r.indexedDraws[0].vertices.size());
    EXPECT_EQ(6u * 16384, r.indexedDraws[0].indices.size());
    EXPECT_EQ(4u * (20000 - 16384), r.indexedDraws[1].vertices.size());
    EXPECT_EQ(6u * (20000 - 16384), r.indexedDraws[1].indices.size());
    // Every index stays inside its own draw's vertices.
    for (const gfxtest::TIndexedDraw& d : r.indexedDraws)
        for (uint16_t i : d.indices) ASSERT_LT(i, d.vertices.size());
}

TEST_F(ParticleRendererTest, AnimationFramesPickTheirSheetRectangles) {
    ResetFileSystem();
    gfxtest::TFakeTextureScope link;
    TAssetManager assets;
    imagefix::MemoryFiles files;
    files.Add("fx/sheet.png", imagefix::MakeRgbaPng(64, 32, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
    const std::string xml =
        "<sequence name=\"s\"><img name=\"sheet.png\" mask=\"\"/><framelist>"
        "<frame x=\"2\" y=\"3\" w=\"40\" h=\"20\"/><frame x=\"44\" y=\"0\" w=\"16\" h=\"30\"/>"
        "</framelist></sequence>";
    files.Add("fx/spark.xml", imagefix::Bytes(xml.begin(), xml.end()));
    std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get("fx/spark.xml");
    ASSERT_TRUE(animation);
    T2dParticleRenderer renderer;
    renderer.SetTexture(animation);
    std::vector<float> second = Particle(0, 0);
    second[9] = 1.7f;  // frame 1
    std::vector<float> outside = Particle(0, 0);
    outside[9] = 7;
    std::list<float*> live = {second.data(), outside.data()};
    renderer.Draw(TVec3(0, 0, 0), 1, live, 2);
    gfxtest::TRendererLog& r = gfxtest::RendererLog();
    ASSERT_EQ(1u, r.indexedDraws.size());
    const std::vector<TTransformedVertex>& v = r.indexedDraws[0].vertices;
    ASSERT_EQ(8u, v.size());
    EXPECT_FLOAT_EQ(44.0f / 64, v[0].u);
    EXPECT_FLOAT_EQ(0.0f, v[0].v);
    EXPECT_FLOAT_EQ(60.0f / 64, v[3].u);
    EXPECT_FLOAT_EQ(30.0f / 32, v[3].v);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(0.0f, v[size_t(i)].u);
        EXPECT_EQ(0.0f, v[size_t(i)].v);
    }
    animation.reset();
    ResetFileSystem();
}

TEST_F(ParticleRendererTest, NoCapacityDrawsNothing) {
    T2dParticleRenderer renderer;
    std::vector<float> p = Particle(0, 0);
    renderer.Draw(TVec3(0, 0, 0), 1, {p.data()}, 0);
    EXPECT_TRUE(gfxtest::RendererLog().indexedDraws.empty());
    EXPECT_TRUE(gfxtest::RendererLog().blendModes.empty());
}

}  // namespace
