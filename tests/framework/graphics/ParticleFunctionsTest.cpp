#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "framework/core/TMersenneTwister.h"
#include "framework/graphics/ParticleFunctions.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A particle block of n floats and a fresh evaluation stack.
struct ProgramFixture {
    explicit ProgramFixture(uint32_t floats = 16) : block(floats, 0.0f), eval(new TParticleEvalStack()) {
        std::memset(&particle, 0, sizeof particle);
        particle.members.values = block.data();
        particle.floatCount = floats;
        particle.alive = 1;
    }

    TParticleEvalState NewState() { return TParticleEvalState(nullptr, &eval->stack); }

    // Runs the program; returns the steps that ran.
    size_t Run(const TParticleProgram& program) {
        TParticleEvalState state = NewState();
        size_t done = RunParticleProgram(program, particle, state);
        lastTop = state.top;
        return done;
    }

    // Entry k of the stack after a run.
    std::vector<float> Entry(uint32_t k) const {
        const TParticleStack& s = eval->stack;
        return std::vector<float>(s.values + s.offsets[k], s.values + s.offsets[k] + s.widths[k]);
    }

    std::vector<float> block;
    std::unique_ptr<TParticleEvalStack> eval;
    TParticleContext particle;
    uint8_t lastTop = 0;
};

TParticleInstruction Step(TParticleFunction* f, uint8_t operands = 0) {
    TParticleInstruction step;
    step.function.reset(f);
    step.operandCount = operands;
    std::memset(step.operandWidths, 0, sizeof step.operandWidths);
    return step;
}

TParticleInstruction Num(float v) { return Step(new FPush<float>(v)); }
TParticleInstruction V2(float x, float y) { return Step(new FPush<TVec2>(TVec2(x, y))); }
TParticleInstruction V4(float x, float y, float z, float w) {
    return Step(new FPush<TVec4>(TVec4(x, y, z, w)));
}
TParticleInstruction Member(int16_t base, uint16_t size) {
    return Step(new FGetParticleParam({base, size}));
}

TParticleProgram Program(std::initializer_list<TParticleInstruction> steps) {
    TParticleProgram p;
    for (const TParticleInstruction& s : steps) p.push_back(s);
    return p;
}

// Seeds the shared generator for the test's life.
struct SeededGenerator {
    explicit SeededGenerator(uint32_t seed) {
        generator.Seed(seed);
        SetParticleRandomGenerator(&generator);
    }
    ~SeededGenerator() { SetParticleRandomGenerator(nullptr); }
    TMersenneTwister generator;
};

TEST(ParticleFunctionTest, ClassNamesAndIdsAreTheCreationFunctions) {
    struct Row {
        TParticleFunction* (*create)();
        const char* name;
    };
    const Row rows[] = {
        {&FTimeScale::Create, "FTimeScale"}, {&FExpire::Create, "FExpire"}, {&FAge::Create, "FAge"},
        {&FVec::Create, "FVec"},             {&FAdd::Create, "FAdd"},       {&FSub::Create, "FSub"},
        {&FMul::Create, "FMul"},             {&FDiv::Create, "FDiv"},       {&FLt::Create, "FLt"},
        {&FLe::Create, "FLe"},               {&FIndex::Create, "FIndex"},   {&FNewIndex::Create, "FNewIndex"},
        {&FAssign::Create, "FAssign"},       {&FRange::Create, "FRange"},   {&FPick::Create, "FPick"},
        {&FFade::Create, "FFade"},           {&F2dRadius::Create, "F2dRadius"},
        {&F2dRotation::Create, "F2dRotation"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<TParticleFunction> f(row.create());
        EXPECT_STREQ(row.name, f->GetClassName());
        EXPECT_TRUE(f->IsKindOf(MakeClassId(row.create))) << row.name;
        EXPECT_TRUE(f->IsKindOf(TParticleFunction::ClassId())) << row.name;
        if (row.create != &FAge::Create) EXPECT_FALSE(f->IsKindOf(MakeClassId(&FAge::Create)));
    }
    // Constants and member reads answer as the base class only.
    FPush<TVec3> push(TVec3(1, 2, 3));
    FGetParticleParam read({0, 2});
    EXPECT_STREQ("TParticleFunction", push.GetClassName());
    EXPECT_STREQ("TParticleFunction", read.GetClassName());
    EXPECT_TRUE(push.IsKindOf(TParticleFunction::ClassId()));
    EXPECT_EQ(3, push.ResultWidth(0, nullptr));
    EXPECT_EQ(2, read.ResultWidth(0, nullptr));
}

TEST(ParticleFunctionTest, ResultWidthsFollowTheOperands) {
    const uint8_t widths[] = {3, 4, 1, 4};
    EXPECT_EQ(3, FVec().ResultWidth(3, widths));
    EXPECT_EQ(3, FAdd().ResultWidth(2, widths));
    EXPECT_EQ(3, FTimeScale().ResultWidth(1, widths));
    EXPECT_EQ(4, FFade().ResultWidth(4, widths));  // the width of K0
    EXPECT_EQ(0, FFade().ResultWidth(1, widths));
    EXPECT_EQ(0, FAssign().ResultWidth(3, widths));
    EXPECT_EQ(2, F2dRotation().ResultWidth(1, widths));
    EXPECT_EQ(1, FLt().ResultWidth(2, widths));
    EXPECT_EQ(0, FTimeScale().ResultWidth(0, nullptr));
}

TEST(ParticleProgramTest, ArithmeticAndComparisonTable) {
    struct Row {
        const char* what;
        TParticleProgram program;
        std::vector<float> result;  // entry 0 after the run; empty: the last step fails
    };
    std::vector<Row> rows = {
        {"add vectors", Program({V2(1, 2), V2(10, 20), Step(new FAdd, 2)}), {11, 22}},
        {"sub vectors", Program({V2(1, 2), V2(10, 20), Step(new FSub, 2)}), {-9, -18}},
        {"mul by scalar", Program({V2(1, 2), Num(3), Step(new FMul, 2)}), {3, 6}},
        {"div by scalar", Program({V4(2, 4, 6, 8), Num(2), Step(new FDiv, 2)}), {1, 2, 3, 4}},
        {"mul by vector fails", Program({V2(1, 2), V2(3, 3), Step(new FMul, 2)}), {}},
        // b's width is not compared: b is the two floats after a (5 and the
        // fresh stack's 0).
        {"add of a wider a", Program({V2(1, 2), Num(5), Step(new FAdd, 2)}), {6, 2}},
        {"lt true", Program({Num(1), Num(2), Step(new FLt, 2)}), {1}},
        {"lt equal", Program({Num(2), Num(2), Step(new FLt, 2)}), {0}},
        {"le equal", Program({Num(2), Num(2), Step(new FLe, 2)}), {1}},
        {"lt NaN", Program({Num(kNaN), Num(2), Step(new FLt, 2)}), {0}},
        {"le vector fails", Program({V2(1, 1), Num(2), Step(new FLe, 2)}), {}},
        {"vec of three scalars", Program({Num(1), Num(2), Num(3), Step(new FVec, 3)}), {1, 2, 3}},
        {"vec of five fails", Program({Num(1), Num(2), Num(3), Num(4), Num(5), Step(new FVec, 5)}), {}},
        {"rotation 0", Program({Num(0), Step(new F2dRotation, 1)}), {1, 0}},
        {"rotation of a vector fails", Program({V2(0, 0), Step(new F2dRotation, 1)}), {}},
    };
    for (Row& row : rows) {
        ProgramFixture f;
        size_t done = f.Run(row.program);
        if (row.result.empty()) {
            EXPECT_EQ(row.program.size() - 1, done) << row.what;
        } else {
            ASSERT_EQ(row.program.size(), done) << row.what;
            EXPECT_EQ(row.result, f.Entry(0)) << row.what;
        }
    }
}

TEST(ParticleProgramTest, RotationOfAQuarterTurn) {
    ProgramFixture f;
    ASSERT_EQ(2u, f.Run(Program({Num(1.5707964f), Step(new F2dRotation, 1)})));
    std::vector<float> r = f.Entry(0);
    ASSERT_EQ(2u, r.size());
    EXPECT_NEAR(0.0f, r[0], 1e-6);
    EXPECT_NEAR(1.0f, r[1], 1e-6);
}

TEST(ParticleProgramTest, FadeWalksItsCurve) {
    // (age, start colour, 1000, end colour)
    struct Row {
        float age;
        std::vector<float> expected;
    };
    const Row rows[] = {
        {0, {0, 0, 0, 1}},        {500, {0.5f, 1, 0.25f, 1}}, {1000, {1, 2, 0.5f, 1}},
        {5000, {1, 2, 0.5f, 1}},  {-500, {-0.5f, -1, -0.25f, 1}},
    };
    for (const Row& row : rows) {
        ProgramFixture f;
        ASSERT_EQ(5u, f.Run(Program({Num(row.age), V4(0, 0, 0, 1), Num(1000), V4(1, 2, 0.5f, 1),
                                    Step(new FFade, 4)})))
            << row.age;
        std::vector<float> r = f.Entry(0);
        ASSERT_EQ(4u, r.size());
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(row.expected[i], r[i], 1e-6) << row.age;
    }
    // Two segments: 0 -> 10 over 100, 10 -> 30 over 200.
    ProgramFixture two;
    ASSERT_EQ(7u, two.Run(Program({Num(200), Num(0), Num(100), Num(10), Num(200), Num(30),
                                   Step(new FFade, 6)})));
    EXPECT_NEAR(20.0f, two.Entry(0)[0], 1e-5);
    // Only (x, K0): K0.
    ProgramFixture single;
    ASSERT_EQ(3u, single.Run(Program({Num(700), V2(3, 4), Step(new FFade, 2)})));
    EXPECT_EQ((std::vector<float>{3, 4}), single.Entry(0));
    // A NaN duration counts as passed.
    ProgramFixture nan;
    ASSERT_EQ(5u, nan.Run(Program({Num(10), Num(1), Num(kNaN), Num(9), Step(new FFade, 4)})));
    EXPECT_EQ(9.0f, nan.Entry(0)[0]);
    // Fewer than two operands, and a curve ending in a passed duration, fail.
    ProgramFixture lone;
    EXPECT_EQ(1u, lone.Run(Program({Num(10), Step(new FFade, 1)})));
    ProgramFixture dangling;
    EXPECT_EQ(3u, dangling.Run(Program({Num(10), Num(1), Num(5), Step(new FFade, 3)})));
}

TEST(ParticleProgramTest, MemberReadsAndWrites) {
    ProgramFixture f(8);
    for (int i = 0; i < 8; ++i) f.block[size_t(i)] = float(10 + i);
    // FIndex: key 1 is the member's first float, key 2 its second.
    ASSERT_EQ(3u, f.Run(Program({Num(4), Num(1), Step(new FIndex, 2)})));
    EXPECT_EQ(14.0f, f.Entry(0)[0]);
    ASSERT_EQ(3u, f.Run(Program({Num(4.9f), Num(2), Step(new FIndex, 2)})));
    EXPECT_EQ(15.0f, f.Entry(0)[0]);
    // Only the low 8 bits of the base count: 260 is 4.
    ASSERT_EQ(3u, f.Run(Program({Num(260), Num(1), Step(new FIndex, 2)})));
    EXPECT_EQ(14.0f, f.Entry(0)[0]);
    // FNewIndex writes and pushes the value.
    ASSERT_EQ(4u, f.Run(Program({Num(0), Num(3), Num(-1), Step(new FNewIndex, 3)})));
    EXPECT_EQ(-1.0f, f.block[2]);
    EXPECT_EQ(-1.0f, f.Entry(0)[0]);
    // FAssign copies the value's own width whatever the size operand says.
    ASSERT_EQ(4u, f.Run(Program({V4(1, 2, 3, 4), Num(3), Num(1), Step(new FAssign, 3)})));
    EXPECT_EQ((std::vector<float>{10, 11, -1, 1, 2, 3, 4, 17}), f.block);
    EXPECT_EQ(0, f.lastTop);  // nothing pushed
    // A member read pushes the member.
    ASSERT_EQ(1u, f.Run(Program({Member(3, 2)})));
    EXPECT_EQ((std::vector<float>{1, 2}), f.Entry(0));
}

TEST(ParticleProgramTest, ReadsAndWritesOutsideTheParticleFail) {
    struct Row {
        const char* what;
        TParticleProgram program;
    };
    std::vector<Row> rows;
    rows.push_back({"index past the end", Program({Num(7), Num(2), Step(new FIndex, 2)})});
    rows.push_back({"index before the start", Program({Num(0), Num(0), Step(new FIndex, 2)})});
    rows.push_back({"newindex past the end", Program({Num(8), Num(1), Num(5), Step(new FNewIndex, 3)})});
    rows.push_back({"assign past the end", Program({V4(1, 1, 1, 1), Num(5), Num(4), Step(new FAssign, 3)})});
    rows.push_back({"assign at a negative base", Program({Num(1), Num(-1), Num(1), Step(new FAssign, 3)})});
    rows.push_back({"assign at a NaN base", Program({Num(1), Num(kNaN), Num(1), Step(new FAssign, 3)})});
    rows.push_back({"member past the end", Program({Member(6, 4)})});
    rows.push_back({"host function without a system", Program({Member(-1, 1)})});
    for (Row& row : rows) {
        ProgramFixture f(8);
        std::vector<float> before = f.block;
        EXPECT_EQ(row.program.size() - 1, f.Run(row.program)) << row.what;
        EXPECT_EQ(before, f.block) << row.what;
    }
}

TEST(ParticleProgramTest, WideOperandsFailComputedSteps) {
    // A six-float member used in arithmetic, time scaling, ranges and fades.
    ProgramFixture f(8);
    f.particle.elapsed = 100;
    EXPECT_EQ(2u, f.Run(Program({Member(0, 6), Num(2), Step(new FMul, 2)})));
    EXPECT_EQ(1u, f.Run(Program({Member(0, 6), Step(new FTimeScale, 1)})));
    EXPECT_EQ(2u, f.Run(Program({Member(0, 6), Member(0, 6), Step(new FRange, 2)})));
    EXPECT_EQ(2u, f.Run(Program({Num(0), Member(0, 6), Step(new FFade, 2)})));
    // FPick and FAssign move a wide value as it is.
    ProgramFixture g(16);
    for (int i = 0; i < 6; ++i) g.block[size_t(i)] = float(i + 1);
    EXPECT_EQ(4u, g.Run(Program({Member(0, 6), Num(8), Num(6), Step(new FAssign, 3)})));
    EXPECT_EQ(6.0f, g.block[13]);
}

TEST(ParticleProgramTest, StackLimitsFailTheStep) {
    // 255 entries fit; the 256th push fails.
    TParticleProgram entries;
    for (int i = 0; i < 256; ++i) entries.push_back(Num(float(i)));
    ProgramFixture f;
    EXPECT_EQ(255u, f.Run(entries));
    // 1,020 floats fit: five reads of a 200-float member take 1,000, the
    // sixth would need 1,200.
    TParticleProgram floats;
    for (int i = 0; i < 6; ++i) floats.push_back(Member(0, 200));
    ProgramFixture g(200);
    EXPECT_EQ(5u, g.Run(floats));
}

TEST(ParticleProgramTest, FailedStepStopsOnlyThatRun) {
    // An anim-like program: write 5 into float 0, multiply by a vector
    // (fails), then write 9 into float 1 (never reached).
    TParticleProgram program = Program({Num(5), Num(0), Num(1), Step(new FAssign, 3),
                                        V2(1, 2), V2(3, 4), Step(new FMul, 2),
                                        Num(9), Num(1), Num(1), Step(new FAssign, 3)});
    ProgramFixture first(4);
    EXPECT_EQ(6u, first.Run(program));
    EXPECT_EQ(5.0f, first.block[0]);
    EXPECT_EQ(0.0f, first.block[1]);
    // The next particle runs the same program from the start.
    ProgramFixture second(4);
    EXPECT_EQ(6u, second.Run(program));
    EXPECT_EQ(5.0f, second.block[0]);
}

TEST(ParticleProgramTest, StepWithTooFewEntriesKeepsThePreviousCursor) {
    // FAdd after a single entry: it runs with the cursor of the push before
    // it (top 0, no operands) and fails on the operand count.
    ProgramFixture f;
    EXPECT_EQ(1u, f.Run(Program({Num(1), Step(new FAdd, 2)})));
    // FAge needs no operands and runs at top 1 after the push.
    ProgramFixture g;
    g.particle.elapsed = 40;
    EXPECT_EQ(2u, g.Run(Program({Num(1), Step(new FAge, 0)})));
    EXPECT_EQ(40.0f, g.Entry(1)[0]);
}

TEST(ParticleProgramTest, TimeAndExpiry) {
    ProgramFixture f;
    f.particle.elapsed = 250;
    ASSERT_EQ(2u, f.Run(Program({V2(4, -8), Step(new FTimeScale, 1)})));
    EXPECT_EQ((std::vector<float>{1, -2}), f.Entry(0));

    struct Row {
        float x;
        float pushed;
        uint8_t alive;
    };
    const Row rows[] = {{0, 0, 1}, {1, 1, 0}, {-3, 1, 0}, {kNaN, 1, 0}};
    for (const Row& row : rows) {
        ProgramFixture g;
        ASSERT_EQ(2u, g.Run(Program({Num(row.x), Step(new FExpire, 1)}))) << row.x;
        EXPECT_EQ(row.pushed, g.Entry(0)[0]) << row.x;
        EXPECT_EQ(row.alive, g.particle.alive) << row.x;
    }
    ProgramFixture wide;
    EXPECT_EQ(1u, wide.Run(Program({V2(1, 1), Step(new FExpire, 1)})));
    EXPECT_EQ(1, wide.particle.alive);
}

TEST(ParticleRandomTest, PickRangeAndRadius) {
    SeededGenerator seeded(5489);
    // FPick of three scalars: every operand, about equally often, never
    // anything else.
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        ProgramFixture f;
        ASSERT_EQ(4u, f.Run(Program({Num(0), Num(1), Num(2), Step(new FPick, 3)})));
        float v = f.Entry(0)[0];
        ASSERT_TRUE(v == 0 || v == 1 || v == 2) << v;
        ++counts[int(v)];
    }
    for (int c : counts) EXPECT_NEAR(1000, c, 150);
    // FPick keeps the picked operand's width.
    ProgramFixture w;
    ASSERT_EQ(3u, w.Run(Program({V4(1, 2, 3, 4), V4(1, 2, 3, 4), Step(new FPick, 2)})));
    EXPECT_EQ(4u, w.Entry(0).size());
    // FPick without operands fails.
    ProgramFixture none;
    EXPECT_EQ(0u, none.Run(Program({Step(new FPick, 0)})));
    // FRange stays between its bounds per component; unequal widths fail.
    for (int i = 0; i < 200; ++i) {
        ProgramFixture f;
        ASSERT_EQ(3u, f.Run(Program({V2(-1, 10), V2(1, 20), Step(new FRange, 2)})));
        std::vector<float> r = f.Entry(0);
        EXPECT_TRUE(r[0] >= -1 && r[0] <= 1 && r[1] >= 10 && r[1] <= 20);
    }
    ProgramFixture unequal;
    EXPECT_EQ(2u, unequal.Run(Program({V2(0, 0), Num(1), Step(new FRange, 2)})));
    // F2dRadius lands on its circle; a second operand must be a 2-vector.
    ProgramFixture circle;
    ASSERT_EQ(2u, circle.Run(Program({Num(5), Step(new F2dRadius, 1)})));
    std::vector<float> p = circle.Entry(0);
    EXPECT_NEAR(5.0f, std::sqrt(p[0] * p[0] + p[1] * p[1]), 1e-4);
    ProgramFixture bad;
    EXPECT_EQ(2u, bad.Run(Program({Num(5), Num(1), Step(new F2dRadius, 2)})));
}

TEST(ParticleRandomTest, FractionAndRangeFormulas) {
    // The generator's next word n gives n / 2^32 and lo + floor(span * n / 2^32).
    TMersenneTwister reference;
    reference.Seed(7);
    SeededGenerator seeded(7);
    for (int i = 0; i < 50; ++i) {
        uint32_t n = reference.Next();
        EXPECT_EQ(float(double(n) / 4294967296.0), ParticleRandomFraction());
    }
    for (int i = 0; i < 50; ++i) {
        uint32_t n = reference.Next();
        EXPECT_EQ(uint32_t(10 + std::floor(11.0 * n / 4294967296.0)), ParticleRandomRange(10, 20));
    }
    EXPECT_EQ(0u, ParticleRandomRange(0, 0));
}

}  // namespace
