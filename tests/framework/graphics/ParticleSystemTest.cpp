#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/TMersenneTwister.h"
#include "framework/core/files/FileSystem.h"
#include "framework/graphics/T2dParticleRenderer.h"
#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/TParticleCollection.h"
#include "framework/graphics/TParticleRenderer.h"
#include "framework/script/TScript.h"

namespace {

// Records what the system asks of its renderer.
class RecordingParticleRenderer : public TParticleRenderer {
public:
    struct DrawCall {
        TVec3 origin;
        float alpha;
        size_t live;
        int capacity;
    };

    void Draw(const TVec3& origin, float alpha, const std::list<float*>& live, int capacity) override {
        draws.push_back({origin, alpha, live.size(), capacity});
    }
    void SetTexture(std::shared_ptr<TTexture> texture) override { textures.push_back(texture); }
    void SetParameter(str name, const float* values) override {
        parameters.push_back(std::string(name.CStr()) + "=" + std::to_string(values[0]));
    }
    const float* GetDefaultMembers() override { return defaults; }
    int GetDefaultMemberCount() override { return 10; }

    float defaults[10] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
    std::vector<DrawCall> draws;
    std::vector<std::shared_ptr<TTexture>> textures;
    std::vector<std::string> parameters;
};

// A host function that pushes a constant colour.
class ConstantColour : public TParticleFunction {
public:
    uint8_t ResultWidth(uint8_t, const uint8_t*) const override { return 4; }
    bool Evaluate(TParticleContext&, TParticleEvalState& state) const override {
        const float c[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        return state.Push(c, 4);
    }
};

double GlobalNumber(TLuaParticleSystem& system, const char* name) {
    lua_State* L = system.GetScript()->GetState();
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
    double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : std::nan("");
    lua_pop(L, 1);
    return v;
}

std::string GlobalText(TLuaParticleSystem& system, const char* name) {
    lua_State* L = system.GetScript()->GetState();
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
    std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return v;
}

// Alerts of the system's script go into the global "alerts".
void RecordAlerts(TLuaParticleSystem& system) {
    system.Load("alerts = '' _ALERT = function(m) alerts = alerts .. m .. '\\n' end");
}

// The live particles' floats, in list order.
std::vector<std::vector<float>> LiveParticles(const TLuaParticleSystem& system) {
    std::vector<std::vector<float>> out;
    for (const float* p : system.GetCollection()->LiveList())
        out.emplace_back(p, p + system.GetStride());
    return out;
}

TEST(ParticleSystemTest, StandardMembersAndScriptTextLoad) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    // The chunk allocates position, up, scale, colour and frame.
    EXPECT_EQ(10u, system.GetStride());
    EXPECT_EQ((std::vector<uint8_t>{2, 2, 1, 4, 1}), system.GetMemberSizes());
    EXPECT_EQ(0, GlobalNumber(system, "kBlendNormal"));
    EXPECT_EQ(2, GlobalNumber(system, "kBlendAdditiveAlpha"));
    ASSERT_TRUE(system.Load("base, size = GetParticleMemberParts(pColor)"));
    EXPECT_EQ(5, GlobalNumber(system, "base"));
    EXPECT_EQ(4, GlobalNumber(system, "size"));
    // A name without ".lua" is script text.
    EXPECT_TRUE(system.Load("SetNumParticles(10)"));
    EXPECT_EQ(10u, system.GetCollection()->GetCapacity());
    EXPECT_EQ(10u, system.GetCollection()->FreeList().size());
    EXPECT_FALSE(system.IsDone());
    // Done sets the flag; a load clears it.
    system.Load("function Update() Done() end");
    system.Update(1);
    EXPECT_TRUE(system.IsDone());
    system.Load("x = 1");
    EXPECT_FALSE(system.IsDone());
    // A missing effect file is refused.
    EXPECT_FALSE(system.Load("nowhere/missing.lua"));
}

TEST(ParticleSystemTest, EffectFileFolderAndTextureNames) {
    static const char kEffect[] =
        "SetNumParticles(4) SetTexture('money') loadedFrom = 'file'";
    std::map<str, str>& files = GetFileNameMap();
    files["glitz/sparkle.lua"] = str(("&" + std::to_string(reinterpret_cast<uintptr_t>(kEffect)) +
                                      "," + std::to_string(sizeof kEffect - 1)).c_str());
    RecordingParticleRenderer renderer;
    {
        TLuaParticleSystem system(&renderer);
        ASSERT_TRUE(system.Load("glitz/sparkle.lua"));
        EXPECT_EQ("glitz/", std::string(system.GetFolder().CStr()));
        EXPECT_EQ("file", GlobalText(system, "loadedFrom"));
        EXPECT_EQ(4u, system.GetCollection()->GetCapacity());
        // The texture was asked for (it does not load here: no device).
        EXPECT_EQ(1u, renderer.textures.size());
    }
    files.erase("glitz/sparkle.lua");

    struct Row {
        const char* folder;
        const char* name;
        const char* path;
        bool animated;
    };
    const Row rows[] = {
        {"glitz/", "money", "glitz/money", false},
        {"glitz/", "sparkle.xml", "glitz/sparkle.xml", true},
        {"", "sparkle.xml.png", "sparkle.xml.png", false},
        {"a.xml/", "b.png", "a.xml/b.png", false},
        {"a.xml/", "b.xml", "a.xml/b.xml", false},  // the first ".xml" is not at the end
        {"", "x.XML", "x.XML", false},
    };
    for (const Row& row : rows) {
        TParticleTexturePath where = ParticleTexturePath(row.folder, row.name);
        EXPECT_EQ(row.path, std::string(where.path.CStr()));
        EXPECT_EQ(row.animated, where.animated) << row.folder << row.name;
    }
}

TEST(ParticleSystemTest, SpawningCarriesFractionsAndStopsWhenFull) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    system.CreateParticles(3);  // no pool yet: nothing, nothing kept
    EXPECT_EQ(0.0f, system.GetSpawnAccumulator());
    system.Load("SetNumParticles(50)");
    system.CreateParticles(2.5f);
    EXPECT_EQ(3u, system.GetCollection()->Count());
    system.CreateParticles(0.5f);
    EXPECT_EQ(3u, system.GetCollection()->Count());
    system.CreateParticles(0.5f);
    EXPECT_EQ(4u, system.GetCollection()->Count());
    system.CreateParticles(60);
    EXPECT_EQ(50u, system.GetCollection()->Count());
    EXPECT_TRUE(system.GetCollection()->FreeList().empty());
    // New particles start with the renderer's default block.
    std::vector<float> first = LiveParticles(system).front();
    EXPECT_EQ((std::vector<float>{0, 0, 0, -1, 1, 1, 1, 1, 1, 0}), first);
}

TEST(ParticleSystemTest, InitAnimAndExpiry) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    ASSERT_TRUE(system.Load(
        "pVelocity = Allocate(2) pAge = Allocate(1)\n"
        "pPosition:Init(Vec2(1, 2))\n"
        "pVelocity:Init(Vec2(10, -20))\n"
        "pAge:Init(0)\n"
        "pPosition:Anim(pPosition + fTimeScale(pVelocity))\n"
        "pAge:Anim(pAge + fAge())\n"
        "Anim(fExpire(fGreater(pAge, 1000)))\n"
        "SetNumParticles(2)\n"));
    system.CreateParticles(1);
    std::vector<float> p = LiveParticles(system).front();
    EXPECT_EQ(1.0f, p[0]);
    EXPECT_EQ(2.0f, p[1]);
    EXPECT_EQ(10.0f, p[10]);
    float* block = system.GetCollection()->LiveList().front();
    system.Animate(500);  // half a second
    p = LiveParticles(system).front();
    EXPECT_FLOAT_EQ(6.0f, p[0]);
    EXPECT_FLOAT_EQ(-8.0f, p[1]);
    EXPECT_EQ(500.0f, p[12]);
    system.Animate(500);  // age 1000: not yet above
    EXPECT_EQ(1u, system.GetCollection()->Count());
    system.Animate(1);  // 1001: freed in this step
    EXPECT_EQ(0u, system.GetCollection()->Count());
    EXPECT_EQ(block, system.GetCollection()->FreeList().front());
    // The freed block is the next one spawned, started afresh.
    system.CreateParticles(1);
    EXPECT_EQ(block, system.GetCollection()->LiveList().front());
    EXPECT_EQ(0.0f, LiveParticles(system).front()[12]);
}

TEST(ParticleSystemTest, CompileParamResults) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    RecordAlerts(system);
    ASSERT_TRUE(system.Load(
        "w3 = CompileParam({1, 2, 3})\n"
        "local none = {CompileParam({5})} nNone = table.getn(none)\n"
        "wText = CompileParam('text')\n"
        "wNumber = CompileParam(7)\n"
        "wMember = CompileParam(pColor)\n"
        "wNode = CompileParam(fVec(1, 2))\n"
        "wUnknown = CompileParam(-pColor)\n"));
    EXPECT_EQ(3, GlobalNumber(system, "w3"));
    EXPECT_EQ(0, GlobalNumber(system, "nNone"));
    EXPECT_EQ(0, GlobalNumber(system, "wText"));
    EXPECT_EQ(1, GlobalNumber(system, "wNumber"));
    EXPECT_EQ(4, GlobalNumber(system, "wMember"));
    EXPECT_EQ(2, GlobalNumber(system, "wNode"));
    // "unm" has no factory: an alert, 0, and no step for the node.
    EXPECT_EQ(0, GlobalNumber(system, "wUnknown"));
    EXPECT_NE(std::string::npos, GlobalText(system, "alerts").find("Type not found: unm"));
    // Steps: vec3, number, member read, (1, 2, fVec), member read of -pColor.
    const TParticleProgram& buffer = system.GetCompileBuffer();
    ASSERT_EQ(7u, buffer.size());
    EXPECT_EQ(3, buffer[0].function->ResultWidth(0, nullptr));
    EXPECT_STREQ("FVec", buffer[5].function->GetClassName());
    EXPECT_EQ(2, buffer[5].operandCount);
    EXPECT_EQ(1, buffer[5].operandWidths[0]);
    system.AccumulateInitStream();
    EXPECT_EQ(7u, system.GetInitProgram().size());
    EXPECT_TRUE(system.GetCompileBuffer().empty());
}

// The class names and operand counts of a program, one "Name/n" a step.
std::vector<std::string> StepNames(const TParticleProgram& program) {
    std::vector<std::string> names;
    for (const TParticleInstruction& step : program)
        names.push_back(std::string(step.function->GetClassName()) + "/" + std::to_string(step.operandCount));
    return names;
}

// An effect that doubles one expression n times and stores it in pScale.
std::string DoublingEffect(int n) {
    return "x = pScale for i = 1, " + std::to_string(n) + " do x = x + x end pScale:Init(x)";
}

TEST(ParticleSystemTest, SharedNodesCompileOnceToTheTreesProgram) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem shared(&renderer);
    ASSERT_TRUE(shared.Load("y = pScale + 2 z = y * y CompileParam(z + y)"));
    TLuaParticleSystem tree(&renderer);
    ASSERT_TRUE(tree.Load("CompileParam((pScale + 2) * (pScale + 2) + (pScale + 2))"));
    EXPECT_EQ(StepNames(tree.GetCompileBuffer()), StepNames(shared.GetCompileBuffer()));
    EXPECT_EQ(11u, shared.GetCompileBuffer().size());
    // The memo lasts one call: a second call compiles its nodes again.
    ASSERT_TRUE(shared.Load("CompileParam(y)"));
    EXPECT_EQ(14u, shared.GetCompileBuffer().size());
}

// A script that hands the compiled steps on while a node is being compiled
// (here after every operand list) gets the same programs as with the shared
// node written out twice: the memo never keeps steps that were handed on.
TEST(ParticleSystemTest, StepsHandedOnMidwayAreNotReused) {
    const char* handOn =
        "local compile = CompileParameters "
        "CompileParameters = function(list) local w = compile(list) AccumulateInitStream() return w end ";
    RecordingParticleRenderer renderer;
    TLuaParticleSystem shared(&renderer);
    ASSERT_TRUE(shared.Load((std::string("y = pScale + 2 ") + handOn + "CompileParam(y * y)").c_str()));
    TLuaParticleSystem tree(&renderer);
    ASSERT_TRUE(tree.Load((std::string(handOn) + "CompileParam((pScale + 2) * (pScale + 2))").c_str()));
    EXPECT_EQ(StepNames(tree.GetInitProgram()), StepNames(shared.GetInitProgram()));
    EXPECT_EQ(StepNames(tree.GetCompileBuffer()), StepNames(shared.GetCompileBuffer()));
    EXPECT_EQ(7u, shared.GetInitProgram().size() + shared.GetCompileBuffer().size());
}

// Each doubling shares the previous expression twice: 20 of them in a
// one-line effect make a tree of two million nodes. Below the cap the
// program is the whole tree; above it the parameter is refused whole.
TEST(ParticleSystemTest, ExpressionsPastTheStepCapAreRefused) {
    struct Case {
        int doublings;
        size_t steps;  // of the init program; 0: refused
    };
    // The doubled expression, then the member's base, size and the assignment.
    const Case cases[] = {{8, 511 + 3}, {9, 0}, {12, 0}, {20, 0}};
    for (const Case& c : cases) {
        RecordingParticleRenderer renderer;
        TLuaParticleSystem system(&renderer);
        RecordAlerts(system);
        ASSERT_TRUE(system.Load(DoublingEffect(c.doublings).c_str())) << c.doublings;
        ASSERT_EQ(c.steps, system.GetInitProgram().size()) << c.doublings;
        EXPECT_TRUE(system.GetCompileBuffer().empty());
        const bool alerted = GlobalText(system, "alerts").find("more than 1024 steps") != std::string::npos;
        EXPECT_EQ(c.steps == 0, alerted) << c.doublings;
    }
}

TEST(ParticleSystemTest, WideNodesKeepEveryOperandWidth) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    ASSERT_TRUE(system.Load("CompileParam(fPick(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, pColor, 13))"));
    const TParticleProgram& buffer = system.GetCompileBuffer();
    ASSERT_FALSE(buffer.empty());
    const TParticleInstruction& pick = buffer.back();
    EXPECT_EQ(13, pick.operandCount);
    ASSERT_EQ(2u, pick.moreWidths.size());
    EXPECT_EQ(4, pick.moreWidths[0]);
    EXPECT_EQ(1, pick.moreWidths[1]);
}

TEST(ParticleSystemTest, UpdatePassesSecondsThenAnimates) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    ASSERT_TRUE(system.Load("function Update(s) seen = s CreateParticles(1) end SetNumParticles(5)"));
    system.Update(16);
    EXPECT_DOUBLE_EQ(0.016, GlobalNumber(system, "seen"));
    EXPECT_EQ(1u, system.GetCollection()->Count());
    system.Draw(TVec3(3, 4, 0));
    ASSERT_EQ(1u, renderer.draws.size());
    EXPECT_EQ(1u, renderer.draws[0].live);
    EXPECT_EQ(5, renderer.draws[0].capacity);
    EXPECT_EQ(1.0f, renderer.draws[0].alpha);
    EXPECT_EQ(3.0f, renderer.draws[0].origin.x);
}

TEST(ParticleSystemTest, DrawWithoutLiveParticlesDrawsNothing) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    system.Load("SetNumParticles(5)");
    system.Draw(TVec3(0, 0, 0));
    EXPECT_TRUE(renderer.draws.empty());
}

TEST(ParticleSystemTest, RendererOptionsAndBlendMode) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    system.Load("SetBlendMode(kBlendAdditiveAlpha) SetRendererOption1(3, 1) "
                "SetRendererOption1('color', 0.5)");
    EXPECT_EQ((std::vector<std::string>{"blendmode=2.000000", "=1.000000", "color=0.500000"}),
              renderer.parameters);
}

TEST(ParticleSystemTest, HostFunctionsAreReadableMembers) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    ConstantColour colour;
    system.AddFunction("ParticleColor", &colour);
    RecordAlerts(system);
    ASSERT_TRUE(system.Load("base, size = GetParticleMemberParts(ParticleColor)\n"
                            "pColor:Init(ParticleColor)\n"
                            "ParticleColor:Init(Color(1, 1, 1, 1))\n"  // write into a host handle
                            "SetNumParticles(1)"));
    EXPECT_EQ(-1, GlobalNumber(system, "base"));
    EXPECT_EQ(4, GlobalNumber(system, "size"));
    system.CreateParticles(1);
    std::vector<float> p = LiveParticles(system).front();
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}), std::vector<float>(p.begin() + 5, p.begin() + 9));
}

TEST(ParticleSystemTest, AllocateLimitsAndLateMembers) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    RecordAlerts(system);
    // A pool made before a new member is made again with the new stride.
    ASSERT_TRUE(system.Load("SetNumParticles(3) CreateParticles(2) pExtra = Allocate(4) "
                            "pExtra:Init(Color(5, 6, 7, 8))"));
    EXPECT_EQ(14u, system.GetStride());
    EXPECT_EQ(3u, system.GetCollection()->GetCapacity());
    EXPECT_EQ(0u, system.GetCollection()->Count());
    EXPECT_EQ(14u * 4, system.GetCollection()->GetStride());
    system.CreateParticles(3);
    for (const std::vector<float>& p : LiveParticles(system))
        EXPECT_EQ((std::vector<float>{5, 6, 7, 8}), std::vector<float>(p.begin() + 10, p.end()));
    // 242 more floats pass the 255-float particle: refused with nil.
    ASSERT_TRUE(system.Load("big = Allocate(242) bigIsNil = (big == nil) and 1 or 0 "
                            "fits = Allocate(240) fitsIsNil = (fits == nil) and 1 or 0"));
    EXPECT_EQ(1, GlobalNumber(system, "bigIsNil"));
    EXPECT_EQ(0, GlobalNumber(system, "fitsIsNil"));
    EXPECT_EQ(254u, system.GetStride());
    EXPECT_NE(std::string::npos, GlobalText(system, "alerts").find("at most 255 floats"));
    // Only the low 8 bits of the size count.
    ASSERT_TRUE(system.Load("wrapped = Allocate(257)"));
    EXPECT_EQ(255u, system.GetStride());
}

TEST(ParticleSystemTest, PoolsPastTheMaximumAreRefused) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    RecordAlerts(system);
    const std::string most = std::to_string(kParticleMaxCount);
    ASSERT_TRUE(system.Load(("SetNumParticles(" + most + ")").c_str()));
    EXPECT_EQ(static_cast<uint32_t>(kParticleMaxCount), system.GetCollection()->GetCapacity());
    EXPECT_EQ("", GlobalText(system, "alerts"));
    ASSERT_TRUE(system.Load("SetNumParticles(3) SetNumParticles(2147483647) SetNumParticles(10001)"));
    EXPECT_EQ(3u, system.GetCollection()->GetCapacity());
    EXPECT_NE(std::string::npos,
              GlobalText(system, "alerts").find("at most " + most + " particles (2147483647 asked)"));
    EXPECT_NE(std::string::npos, GlobalText(system, "alerts").find("(10001 asked)"));
}

TEST(ParticleSystemTest, ScriptsCannotReachOutsideTheirParticles) {
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    ASSERT_TRUE(system.Load(
        "SetNumParticles(2)\n"
        "pColor:Init(Color(0.5, 0.5, 0.5, 0.5))\n"
        "Init(CreateValue('newindex', {200, 1, 9}))\n"      // far past the block
        "Init(CreateValue('assign', {Color(1, 1, 1, 1), 8, 4}))\n"  // runs over the end
        "Init(CreateValue('index', {-50, 1}))\n"));
    system.CreateParticles(2);
    for (const std::vector<float>& p : LiveParticles(system)) {
        EXPECT_EQ(0.5f, p[5]);
        EXPECT_EQ(0.0f, p[9]);
    }
    // The blocks are next to each other: the second one is untouched too.
    ASSERT_EQ(2u, system.GetCollection()->Count());
}

void ReseedForTest(TMersenneTwister& generator) { generator.Seed(1234); }

TEST(ParticleSystemTest, SharedGeneratorLivesWithTheSystems) {
    SetParticleSeedHook(&ReseedForTest);
    RecordingParticleRenderer renderer;
    EXPECT_EQ(nullptr, ParticleRandomGenerator());
    auto first = std::make_unique<TLuaParticleSystem>(&renderer);
    TMersenneTwister* shared = ParticleRandomGenerator();
    ASSERT_NE(nullptr, shared);
    TMersenneTwister expected;
    expected.Seed(1234);
    EXPECT_EQ(expected.Next(), shared->Next());
    auto second = std::make_unique<TLuaParticleSystem>(&renderer);
    EXPECT_EQ(shared, ParticleRandomGenerator());
    EXPECT_EQ(2, TLuaParticleSystem::LiveSystemCount());
    first.reset();
    EXPECT_EQ(shared, ParticleRandomGenerator());
    second.reset();
    EXPECT_EQ(nullptr, ParticleRandomGenerator());
    auto third = std::make_unique<TLuaParticleSystem>(&renderer);
    EXPECT_NE(nullptr, ParticleRandomGenerator());
    third.reset();
    SetParticleSeedHook(nullptr);
}

TEST(ParticleSystemTest, TypicalEffectRunsManySteps) {
    SetParticleSeedHook(&ReseedForTest);
    RecordingParticleRenderer renderer;
    TLuaParticleSystem system(&renderer);
    ASSERT_TRUE(system.Load(
        "local v = Allocate(2) pAge = Allocate(1) local spin = Allocate(1)\n"
        "SetTexture('spark') SetBlendMode(kBlendAdditiveAlpha) SetNumParticles(200)\n"
        "pPosition:Init(fRange(Vec2(-10, -10), Vec2(10, 10)))\n"
        "v:Init(f2dRadius(50))\n"
        "spin:Init(fRange(0, 6.28))\n"
        "pAge:Init(0)\n"
        "pColor:Init(Color(1, 0.8, 0.2, 1))\n"
        "pPosition:Anim(pPosition + fTimeScale(v))\n"
        "v:Anim(v + fTimeScale(Vec2(0, 30)))\n"
        "pColor:Anim(fFade(pAge, Color(1, 0.8, 0.2, 1), 1000, Color(1, 0, 0, 0)))\n"
        "pUp:Anim(f2dRotation(spin))\n"
        "pAge:Anim(pAge + fAge())\n"
        "pFrame:Anim(fPick(0, 1, 2))\n"
        "Anim(fExpire(fGreater(pAge, 1000)))\n"
        "local rate = NewParticleGenerator()\n"
        "function Update(s) CreateParticles(rate(100, s * 1000)) end\n"));
    size_t most = 0;
    for (int step = 0; step < 300; ++step) {
        system.Update(16);
        most = std::max<size_t>(most, system.GetCollection()->Count());
        for (const std::vector<float>& p : LiveParticles(system)) {
            ASSERT_LE(p[12], 1000.0f + 16.0f);
            ASSERT_TRUE(p[9] == 0 || p[9] == 1 || p[9] == 2);
            ASSERT_NEAR(1.0f, p[2] * p[2] + p[3] * p[3], 1e-4);
        }
    }
    // 100 per second living about a second.
    EXPECT_GT(most, 80u);
    EXPECT_LT(most, 120u);
    EXPECT_EQ("blendmode=2.000000", renderer.parameters.at(0));
    SetParticleSeedHook(nullptr);
}

}  // namespace
