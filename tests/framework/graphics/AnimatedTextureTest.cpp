// TAnimatedTexture: getting one from its file and sheet (generated PNG sheets
// in memory files, texture data in memory), the registry, frames, and the
// quads its drawing hands to the recording renderer.
#include "framework/graphics/TAnimatedTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/core/TAssetManager.h"
#include "framework/core/files/FileSystem.h"
#include "framework/graphics/TDrawParams.h"
#include "tests/framework/graphics/AnmWriter.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/framework/graphics/doubles/GraphicsDoubles.h"

namespace {

using gfxtest::RendererLog;

imagefix::Bytes Text(const std::string& s) { return imagefix::Bytes(s.begin(), s.end()); }

std::string Xml(const std::string& image, const std::string& mask) {
    return "<sequence name=\"s\"><img name=\"" + image + "\" mask=\"" + mask +
           "\"/><framelist>"
           "<frame x=\"2\" y=\"3\" w=\"40\" h=\"20\" regx=\"15\" regy=\"5\" alpha=\"0.5\"/>"
           "<frame x=\"44\" y=\"0\" w=\"16\" h=\"30\" regx=\"8\" regy=\"30\" xform=\"2 0 0 2 0 0\"/>"
           "<frame x=\"0\" y=\"0\" w=\"0\" h=\"4\"/>"
           "</framelist></sequence>";
}

class AnimatedTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFileSystem();
        RendererLog().Reset();
        imagefix::Bytes sheet = imagefix::MakeRgbaPng(64, 32, [](uint32_t x, uint32_t y) {
            return 0xFF000000u | (x << 8) | y;
        });
        files.Add("anims/sheet.png", sheet);
        files.Add("loose.png", sheet);
        files.Add("anims/mask.png", sheet);
        files.Add("anims/walk.xml", Text(Xml("sheet.png", "")));
        files.Add("anims/bare.xml", Text(Xml("loose.png", "")));
        files.Add("anims/masked.xml", Text(Xml("sheet.png", "mask.png")));
        files.Add("anims/nosheet.xml", Text(Xml("missing.png", "")));
        anmtest::Anim anm;
        anm.image = "sheet.png";
        anm.frames.resize(2);
        anm.frames[1].w = 9;
        files.Add("anims/packed.anm", anmtest::Write(anm));
    }
    void TearDown() override {
        RendererLog().Reset();
        ResetFileSystem();
    }

    gfxtest::TFakeTextureScope link;
    TAssetManager assets;
    imagefix::MemoryFiles files;
};

TEST_F(AnimatedTextureTest, GetLoadsTheSheetBesideTheFileWithAlphaAndCachesByAllThreeNames) {
    TAnimatedTexturePtr walk = TAnimatedTexture::Get("anims/walk");
    ASSERT_TRUE(walk);
    ASSERT_TRUE(walk->GetData());
    EXPECT_EQ("anims/sheet.png", std::string(walk->GetData()->mFileName.CStr()));
    EXPECT_TRUE(walk->HasAlpha());
    EXPECT_EQ(3, walk->GetFrameCount());
    EXPECT_EQ("anims/", std::string(walk->GetRecord().folder.CStr()));
    EXPECT_EQ("anims/walk", std::string(walk->GetRecord().fileName.CStr()));
    EXPECT_TRUE(assets.HasEntry("anims/walk::"));
    EXPECT_EQ(walk, TAnimatedTexture::Get("anims/walk"));
    // Another image argument is another texture, with that sheet.
    TAnimatedTexturePtr other = TAnimatedTexture::Get("anims/walk", "loose.png");
    ASSERT_TRUE(other);
    EXPECT_NE(walk, other);
    EXPECT_EQ("loose.png", std::string(other->GetData()->mFileName.CStr()));
    EXPECT_TRUE(assets.HasEntry("anims/walk:loose.png:"));
}

TEST_F(AnimatedTextureTest, SheetAndMaskNamesAreTriedInTheFolderThenBare) {
    TAnimatedTexturePtr bare = TAnimatedTexture::Get("anims/bare.xml");
    ASSERT_TRUE(bare);
    EXPECT_EQ("loose.png", std::string(bare->GetData()->mFileName.CStr()));
    TAnimatedTexturePtr masked = TAnimatedTexture::Get("anims/masked");
    ASSERT_TRUE(masked);
    EXPECT_EQ("anims/mask.png", std::string(masked->GetData()->mMaskName.CStr()));
    TAnimatedTexturePtr packed = TAnimatedTexture::Get("anims/packed");
    ASSERT_TRUE(packed);
    EXPECT_EQ(2, packed->GetFrameCount());
    EXPECT_FALSE(TAnimatedTexture::Get("anims/nosheet"));
    EXPECT_FALSE(TAnimatedTexture::Get("anims/none"));
}

TEST_F(AnimatedTextureTest, KindFramesAndSizes) {
    TAnimatedTexturePtr walk = TAnimatedTexture::Get("anims/walk");
    ASSERT_TRUE(walk);
    EXPECT_STREQ("TAnimatedTexture", walk->GetClassName());
    EXPECT_TRUE(walk->IsKindOf(TAnimatedTexture::ClassId()));
    EXPECT_TRUE(walk->IsKindOf(TTexture::ClassId()));
    EXPECT_TRUE(walk->IsKindOf(TAsset::ClassId()));
    std::shared_ptr<TTexture> plain = gfxtest::MakeFakeTexture(4, 4);
    EXPECT_FALSE(KindCast<TAnimatedTexture>(plain));

    struct Case {
        int32_t set;
        int32_t frame, width, height;
    };
    const Case cases[] = {
        {0, 0, 40, 20}, {1, 1, 16, 30}, {3, 1, 16, 30},  // beyond the frames: ignored
        {-2, 1, 16, 30}, {-1, -1, 0, 0}, {2, 2, 0, 4},
    };
    for (const Case& c : cases) {
        walk->SetFrame(c.set);
        EXPECT_EQ(c.frame, walk->GetFrame()) << c.set;
        EXPECT_EQ(c.width, walk->GetWidth()) << c.set;
        EXPECT_EQ(c.height, walk->GetHeight()) << c.set;
    }
    TRect r;
    walk->GetFrameRect(r, 1);
    EXPECT_EQ(TRect(44, 0, 60, 30), r);
    for (int32_t n : {-1, 3}) {
        r = TRect(1, 1, 1, 1);
        walk->GetFrameRect(r, n);
        EXPECT_EQ(TRect(), r) << n;
        EXPECT_EQ(TPoint(0, 0), walk->GetFrameRegistration(n)) << n;
    }
    EXPECT_EQ(TPoint(8, 30), walk->GetFrameRegistration(1));
    int w = 0, h = 0;
    walk->GetSurfaceSize(&w, &h);
    EXPECT_EQ(64, w);
    EXPECT_EQ(32, h);
}

// The screen x range a quad covers, and the x where texture coordinate u
// (in sheet pixels) lies.
float MinX(const gfxtest::TQuad& q) {
    return std::fmin(std::fmin(q.v[0].x, q.v[1].x), std::fmin(q.v[2].x, q.v[3].x));
}
float MaxX(const gfxtest::TQuad& q) {
    return std::fmax(std::fmax(q.v[0].x, q.v[1].x), std::fmax(q.v[2].x, q.v[3].x));
}
float XAtU(const gfxtest::TQuad& q, float u) {
    // Vertices 0 and 1 run along the top edge.
    float t = (u - q.v[0].u) / (q.v[1].u - q.v[0].u);
    return q.v[0].x + t * (q.v[1].x - q.v[0].x);
}

TEST_F(AnimatedTextureTest, DrawPlacesTheRegistrationPointAndMirrorsAroundIt) {
    TAnimatedTexturePtr walk = TAnimatedTexture::Get("anims/walk");
    ASSERT_TRUE(walk);
    RendererLog().in2d = true;
    const float sw = static_cast<float>(walk->GetData()->mSurfaceWidth);
    struct Case {
        uint32_t flags;
        float left, right;  // screen span
        float yTop;         // screen y of the frame's top edge
    };
    // Frame 0: 40 x 20 at (2, 3), registration (15, 5), drawn at (100, 50).
    const Case cases[] = {
        {0, 85, 125, 45},
        {TDrawParams::kMirrorHorizontal, 75, 115, 45},
        {TDrawParams::kMirrorVertical, 85, 125, 55},
    };
    for (const Case& c : cases) {
        RendererLog().quads.clear();
        walk->SetFrame(0);
        walk->Draw(TDrawParams(TVec2(100, 50), 1.0f, 1.0f, c.flags));
        ASSERT_EQ(1u, RendererLog().quads.size()) << c.flags;
        const gfxtest::TQuad& q = RendererLog().quads[0];
        EXPECT_EQ(walk, q.texture);
        EXPECT_FLOAT_EQ(c.left, MinX(q)) << c.flags;
        EXPECT_FLOAT_EQ(c.right, MaxX(q)) << c.flags;
        EXPECT_FLOAT_EQ(c.yTop, q.v[0].y) << c.flags;
        // The frame's own registration column lands on the position.
        EXPECT_NEAR(100.0f, XAtU(q, (2 + 15) / sw), 1e-3f) << c.flags;
        // The frame's alpha (0.5) multiplies the opacity.
        EXPECT_EQ(127u, q.v[0].diffuse >> 24);
    }
    // With its own origin the parameters keep it, mirrored or not.
    RendererLog().quads.clear();
    TDrawParams own(TVec2(100, 50), 1.0f, 1.0f,
                    TDrawParams::kUseOrigin | TDrawParams::kMirrorHorizontal);
    own.origin = TVec2(0, 0);
    walk->Draw(own);
    ASSERT_EQ(1u, RendererLog().quads.size());
    EXPECT_FLOAT_EQ(100.0f, MinX(RendererLog().quads[0]));
}

TEST_F(AnimatedTextureTest, DrawAppliesTheFrameTransformFirstAndCutsAGivenSource) {
    TAnimatedTexturePtr walk = TAnimatedTexture::Get("anims/walk");
    ASSERT_TRUE(walk);
    RendererLog().in2d = true;
    const float sw = static_cast<float>(walk->GetData()->mSurfaceWidth);
    // Frame 1: 16 x 30 at (44, 0), registration (8, 30), scaled by 2, then
    // the parameters' quarter turn.
    walk->SetFrame(1);
    TDrawParams p(TVec2(200, 100), 1.0f, 1.0f, 0);
    p.transform.Rotate(1.5707964f);
    walk->Draw(p);
    ASSERT_EQ(1u, RendererLog().quads.size());
    const gfxtest::TQuad& q = RendererLog().quads[0];
    // Top-left corner (-8, -30) -> scaled (-16, -60) -> turned (60, -16).
    EXPECT_NEAR(260.0f, q.v[0].x, 1e-3f);
    EXPECT_NEAR(84.0f, q.v[0].y, 1e-3f);

    // A given source is relative to the frame and cut to it.
    RendererLog().quads.clear();
    walk->SetFrame(0);
    TDrawParams cut(TVec2(0, 0), 1.0f, 1.0f, TDrawParams::kUseSource);
    cut.source = TRect(30, -5, 60, 10);
    walk->Draw(cut);
    ASSERT_EQ(1u, RendererLog().quads.size());
    const gfxtest::TQuad& c = RendererLog().quads[0];
    EXPECT_FLOAT_EQ(32 / sw, c.v[0].u);  // (2 + 30) .. (2 + 40)
    EXPECT_FLOAT_EQ(42 / sw, c.v[1].u);
}

TEST_F(AnimatedTextureTest, NothingIsDrawnForFrameMinusOneOrAZeroWidthFrame) {
    TAnimatedTexturePtr walk = TAnimatedTexture::Get("anims/walk");
    ASSERT_TRUE(walk);
    RendererLog().in2d = true;
    for (int32_t frame : {-1, 2}) {
        walk->SetFrame(frame);
        walk->Draw(TDrawParams(TVec2(10, 10), 1.0f, 1.0f, 0));
        walk->DrawAt(10, 10, 1.0f, 1.0f, 0.0f, 0);
        EXPECT_TRUE(RendererLog().quads.empty()) << frame;
    }
    walk->SetFrame(0);
    walk->DrawAt(100, 50, 1.0f, 1.0f, 0.0f, TDrawParams::kMirrorHorizontal);
    ASSERT_EQ(1u, RendererLog().quads.size());
    EXPECT_FLOAT_EQ(75.0f, MinX(RendererLog().quads[0]));
}

}  // namespace
