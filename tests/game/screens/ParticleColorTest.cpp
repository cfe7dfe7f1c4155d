#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/TParticleCollection.h"
#include "framework/graphics/TParticleRenderer.h"
#include "game/screens/ParticleColor.h"

namespace {

// A renderer that draws nothing: the tests read the particles' floats.
class SilentParticleRenderer : public TParticleRenderer {
public:
    void Draw(const TVec3&, float, const std::list<float*>&, int) override {}
    void SetTexture(std::shared_ptr<TTexture>) override {}
    void SetParameter(str, const float*) override {}
    const float* GetDefaultMembers() override { return defaults; }
    int GetDefaultMemberCount() override { return 10; }

    float defaults[10] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
};

// The colour member (floats 5 to 8 of the standard layout) of every live
// particle, in list order.
std::vector<std::vector<float>> LiveColours(TLuaParticleSystem& system) {
    std::vector<std::vector<float>> out;
    for (const float* p : system.GetCollection()->LiveList()) out.emplace_back(p + 5, p + 9);
    return out;
}

TEST(ParticleColorTest, ClassIdentityAndWidth) {
    ParticleColor colour;
    EXPECT_STREQ("ParticleColor", colour.GetClassName());
    EXPECT_TRUE(colour.IsKindOf(ParticleColor::ClassId()));
    EXPECT_TRUE(colour.IsKindOf(TParticleFunction::ClassId()));
    EXPECT_EQ(4, colour.ResultWidth(0, nullptr));
    const uint8_t widths[2] = {1, 2};
    EXPECT_EQ(4, colour.ResultWidth(2, widths));
}

TEST(ParticleColorTest, EvaluatePushesTheCurrentColour) {
    ParticleColor colour(TVec4(1, 0, 0, 1));
    TParticleEvalStack eval;
    eval.Reset(true);
    TParticleContext particle{};
    TParticleEvalState state(nullptr, &eval.stack);
    ASSERT_TRUE(colour.Evaluate(particle, state));
    colour.SetColor(TVec4(0.2f, 0.4f, 0.6f, 0.8f));
    ASSERT_TRUE(colour.Evaluate(particle, state));
    ASSERT_EQ(2u, state.top);
    const float* first = eval.values + eval.stack.offsets[0];
    const float* second = eval.values + eval.stack.offsets[1];
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), std::vector<float>(first, first + 4));
    EXPECT_EQ((std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f}), std::vector<float>(second, second + 4));
    EXPECT_EQ(4, eval.stack.widths[0]);
    EXPECT_EQ(4, eval.stack.widths[1]);
}

// A particle script that takes its start colour from the bound global sees
// a colour changed between spawns.
TEST(ParticleColorTest, BoundColourIsReadLiveBySpawnedParticles) {
    SilentParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    ParticleColor start(TVec4(1, 0, 0, 1));
    system.BindParticleFunction("gSparkleColorStart", &start);
    ASSERT_TRUE(system.Load("pColor:Init(gSparkleColorStart)\nSetNumParticles(4)"));
    system.CreateParticles(1);
    start.SetColor(TVec4(0.25f, 0.5f, 0.75f, 1));
    system.CreateParticles(1);
    std::vector<std::vector<float>> colours = LiveColours(system);
    ASSERT_EQ(2u, colours.size());
    std::vector<float> red{1, 0, 0, 1};
    std::vector<float> blue{0.25f, 0.5f, 0.75f, 1};
    // The live list may hold the newer particle first; both colours appear once.
    EXPECT_TRUE((colours[0] == red && colours[1] == blue) || (colours[0] == blue && colours[1] == red));
}

}  // namespace
