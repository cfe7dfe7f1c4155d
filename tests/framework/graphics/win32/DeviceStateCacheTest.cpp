// The device state cache of the display back-end, over the Direct3D test
// double: a repeated state is not sent again, a changed one is, a refused
// one is sent again next time; after a restore or a new set-up everything
// is sent again; and draws see the same device state with the cache as
// without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/graphics/DeviceStateTables.h"
#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/win32/TDeviceStateCache.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

D3DMATRIX Scale(float s) {
    D3DMATRIX m;
    std::memset(&m, 0, sizeof(m));
    m._11 = m._22 = m._33 = s;
    m._44 = 1.0f;
    return m;
}

class DeviceStateCacheTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        SetUpWindowed();
        ASSERT_TRUE(Platform()->IsDeviceReady());
    }
    // State-setting calls in the journal from index from on.
    int StateCalls(size_t from = 0) const {
        int n = 0;
        for (size_t i = from; i < world->calls.size(); ++i) {
            const std::string& c = world->calls[i];
            if (c.compare(0, 9, "device.RS") == 0 || c.compare(0, 10, "device.TSS") == 0 ||
                c.compare(0, 17, "device.SetTexture") == 0 ||
                c.compare(0, 19, "device.SetTransform") == 0)
                ++n;
        }
        return n;
    }
    // A frame as the menu draws one: textured quads in two blend modes,
    // fills between them, the texture changing and coming back.
    void DrawFrame(const std::vector<TTexturePtr>& textures) {
        ASSERT_TRUE(Renderer()->BeginDraw());
        ASSERT_TRUE(Renderer()->Begin2d());
        for (int i = 0; i < 6; ++i) {
            Renderer()->SetBlendMode(i % 3 == 2 ? kBlendAdditiveAlpha : kBlendNormal);
            textures[i % textures.size()]->Draw(
                TDrawParams(TVec2(10.0f * i, 5.0f), 1.0f, 1.0f, TDrawParams::kUseOrigin));
            if (i % 2) Renderer()->FillRect(TRect(0, 0, 20, 20), TVec4(0, 0, 1, 1), nullptr);
        }
        Renderer()->End2d();
        Renderer()->EndDraw(true);
    }
};

// One kind of device state: how to set it to value a or b through a cache,
// the journal entry of a call that reached the device, and the injected
// failure's name.
struct Kind {
    const char* what;
    std::function<HRESULT(TDeviceStateCache&, IDirect3DDevice7*, bool second)> set;
    const char* journal;
    const char* failure;
};

TEST_F(DeviceStateCacheTest, ARepeatedStateIsNotSentAndAChangedOneIs) {
    IDirectDrawSurface7* first = world->front;
    IDirectDrawSurface7* second = world->back;
    const Kind kinds[] = {
        {"render state",
         [](TDeviceStateCache& c, IDirect3DDevice7* d, bool b) {
             return c.SetRenderState(d, D3DRENDERSTATE_ZENABLE, b ? 0 : 1);
         },
         "device.RS 7=", "device.SetRenderState"},
        {"texture stage state",
         [](TDeviceStateCache& c, IDirect3DDevice7* d, bool b) {
             return c.SetTextureStageState(d, 0, D3DTSS_MINFILTER, b ? D3DTFN_POINT
                                                                     : D3DTFN_LINEAR);
         },
         "device.TSS 0 17=", "device.SetTextureStageState"},
        {"texture",
         [&](TDeviceStateCache& c, IDirect3DDevice7* d, bool b) {
             return c.SetTexture(d, 0, b ? second : first);
         },
         "device.SetTexture 0", "device.SetTexture"},
        {"transform",
         [](TDeviceStateCache& c, IDirect3DDevice7* d, bool b) {
             return c.SetTransform(d, D3DTRANSFORMSTATE_PROJECTION, Scale(b ? 2.0f : 1.0f));
         },
         "device.SetTransform 3", "device.SetTransform"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        TDeviceStateCache cache;
        IDirect3DDevice7* device = world->device;
        auto sent = [&](bool b) {
            const int before = world->Count(k.journal);
            k.set(cache, device, b);
            return world->Count(k.journal) - before;
        };
        EXPECT_EQ(1, sent(false));
        EXPECT_EQ(0, sent(false));  // the device holds it already
        EXPECT_EQ(0, sent(false));
        EXPECT_EQ(1, sent(true));   // changed
        EXPECT_EQ(1, sent(false));  // and back
        EXPECT_EQ(0, sent(false));
        // Invalidated: sent again once.
        cache.Invalidate();
        EXPECT_EQ(1, sent(false));
        EXPECT_EQ(0, sent(false));
        // A call the device refuses leaves the state unknown.
        world->Inject(k.failure, DDERR_GENERIC);
        EXPECT_EQ(1, sent(true));
        EXPECT_EQ(1, sent(true));
        EXPECT_EQ(0, sent(true));
        // Another device knows nothing of what this one holds.
        FakeDevice* other = new FakeDevice(world.get(), world->back);
        device = other;
        EXPECT_EQ(1, sent(true));
        EXPECT_EQ(0, sent(true));
        device = world->device;
        EXPECT_EQ(1, sent(true));
        other->Release();
        // Switched off: everything is sent, and counted.
        cache.SetEnabled(false);
        EXPECT_EQ(1, sent(true));
        EXPECT_EQ(1, sent(true));
        // Every call that reached the device was counted, the refused one too.
        EXPECT_EQ(10u, cache.GetCounts().StateCalls());
    }
}

TEST_F(DeviceStateCacheTest, AReleasedTextureSurfaceIsNotTakenForTheBoundOne) {
    TDeviceStateCache cache;
    IDirect3DDevice7* device = world->device;
    cache.SetTexture(device, 0, world->back);
    cache.ForgetTexture(world->front);  // not the bound one: still known
    const int before = world->Count("device.SetTexture");
    cache.SetTexture(device, 0, world->back);
    EXPECT_EQ(before, world->Count("device.SetTexture"));
    cache.ForgetTexture(world->back);
    cache.SetTexture(device, 0, world->back);
    EXPECT_EQ(before + 1, world->Count("device.SetTexture"));
}

// The same frames drawn with the cache off and on: every draw is made with
// the same render states, stage states, texture and transforms, while the
// cache sends far fewer calls, after the first frame no more than two a draw.
TEST_F(DeviceStateCacheTest, DrawsSeeTheSameDeviceStateWithAndWithoutTheCache) {
    struct Run {
        std::vector<FakeDraw> draws;
        std::vector<int> textureIndex;  // which texture each draw had (-1: none)
        int stateCalls[3];              // per frame
        int drawsPerFrame;
    } runs[2];
    for (int on = 0; on < 2; ++on) {
        if (on) {
            TRenderer::Destroy();
            world.reset(new FakeDx());
            host.fake = world.get();
            SetUpWindowed();
        }
        Data()->mStateCache.SetEnabled(on == 1);
        std::vector<TTexturePtr> textures = {TTexture::Create(32, 32, true),
                                             TTexture::Create(16, 16, false)};
        ASSERT_TRUE(textures[0] && textures[1]);
        world->draws.clear();
        for (int frame = 0; frame < 3; ++frame) {
            const size_t from = world->calls.size();
            const size_t drawsBefore = world->draws.size();
            DrawFrame(textures);
            runs[on].stateCalls[frame] = StateCalls(from);
            runs[on].drawsPerFrame = static_cast<int>(world->draws.size() - drawsBefore);
        }
        runs[on].draws = world->draws;
        for (const FakeDraw& d : world->draws) {
            int index = -1;
            for (size_t t = 0; t < textures.size(); ++t)
                if (d.texture == TextureSurface(textures[t])) index = static_cast<int>(t);
            runs[on].textureIndex.push_back(index);
        }
    }
    ASSERT_EQ(runs[0].draws.size(), runs[1].draws.size());
    ASSERT_FALSE(runs[0].draws.empty());
    for (size_t i = 0; i < runs[0].draws.size(); ++i) {
        const FakeDraw& off = runs[0].draws[i];
        const FakeDraw& on = runs[1].draws[i];
        EXPECT_EQ(off.renderStates, on.renderStates) << "draw " << i;
        EXPECT_EQ(off.stageStates, on.stageStates) << "draw " << i;
        EXPECT_EQ(runs[0].textureIndex[i], runs[1].textureIndex[i]) << "draw " << i;
        ASSERT_EQ(off.transforms.size(), on.transforms.size()) << "draw " << i;
        for (const auto& t : off.transforms) {
            ASSERT_TRUE(on.transforms.count(t.first)) << "draw " << i;
            EXPECT_EQ(0, std::memcmp(&t.second, &on.transforms.at(t.first), sizeof(D3DMATRIX)))
                << "draw " << i << " transform " << t.first;
        }
    }
    // Both textures and both blend modes were drawn with.
    EXPECT_NE(runs[1].textureIndex.end(),
              std::find(runs[1].textureIndex.begin(), runs[1].textureIndex.end(), 1));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_LT(runs[1].stateCalls[frame], runs[0].stateCalls[frame]) << "frame " << frame;
    EXPECT_LE(runs[1].stateCalls[2], 2 * runs[1].drawsPerFrame);
}

// After a lost device's surfaces are restored, and after a new set-up,
// every state is sent again.
TEST_F(DeviceStateCacheTest, EverythingIsSentAgainAfterARestoreOrANewSetUp) {
    std::vector<TTexturePtr> textures = {TTexture::Create(32, 32, true)};
    ASSERT_TRUE(textures[0]);
    // A frame with nothing known, then three with everything known (three
    // frames make the restore below restore surfaces only).
    Data()->mStateCache.Invalidate();
    size_t from = world->calls.size();
    DrawFrame(textures);
    const int cold = StateCalls(from);
    for (int i = 0; i < 3; ++i) {
        from = world->calls.size();
        DrawFrame(textures);
    }
    const int warm = StateCalls(from);
    ASSERT_LT(warm, cold);
    Data()->Restore();
    ASSERT_TRUE(world->Has("dd.RestoreAllSurfaces"));
    from = world->calls.size();
    DrawFrame(textures);
    EXPECT_EQ(cold, StateCalls(from));

    // A new set-up sends its whole initial state, as the first one did.
    textures.clear();
    world->calls.clear();
    Platform()->SetDisplay(480, 360, false, true, false, false);
    const int setUp = StateCalls();
    TRenderer::Destroy();
    world.reset(new FakeDx());
    host.fake = world.get();
    SetUpWindowed();
    EXPECT_EQ(StateCalls(), setUp);
    EXPECT_GT(setUp, 20);
}

}  // namespace
