// Particle effects built from the input: each byte pair is one statement
// of a straight-line effect script (no loops, so every input ends) over 16
// value slots - numbers, members, vectors, operators, named nodes with
// operands taken from other slots, so one expression may share another
// many times over - then member:Init/Anim, Init/Anim, CompileParam and
// SetNumParticles. The script is compiled through the system's compile
// path; particles are then spawned and animated. Every compiled parameter
// must stay within the step cap and every pool within the particle cap.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/TParticleCollection.h"
#include "framework/graphics/TParticleRenderer.h"

namespace {

class QuietRenderer : public TParticleRenderer {
public:
    void Draw(const TVec3&, float, const std::list<float*>&, int) override {}
    void SetTexture(std::shared_ptr<TTexture>) override {}
    void SetParameter(str, const float*) override {}
    const float* GetDefaultMembers() override { return mDefaults; }
    int GetDefaultMemberCount() override { return 10; }

private:
    float mDefaults[10] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
};

const int kSlots = 16;
// Statements that add programs: each adds at most one parameter's steps.
const int kMostPrograms = 8;
const char* const kMembers[] = {"pPosition", "pUp", "pScale", "pColor", "pFrame"};
const char* const kOperators[] = {"+", "-", "*", "/", "<", "<="};
const char* const kNodes[] = {"assign", "lt",     "le",          "add",   "mul",      "div",
                              "sub",    "index",  "newindex",    "fTimeScale", "fAge", "fPick",
                              "fFade",  "f2dRadius", "f2dRotation", "fVec", "fRange", "fExpire",
                              "fLess",  "fLessEqual", "unknown"};
const float kNumbers[] = {0, 1, -1, 0.5f, 2, 255, 1e30f, -1e30f, 3.4e38f, 1e-30f, 65536, 7};

std::string Slot(uint8_t b) { return "V[" + std::to_string(1 + b % kSlots) + "]"; }

std::string Number(uint8_t b) {
    char text[32];
    snprintf(text, sizeof text, "%.9g", kNumbers[b % (sizeof kNumbers / sizeof kNumbers[0])]);
    return text;
}

// The effect script of the input.
std::string Effect(const uint8_t* data, size_t size) {
    std::string script = "_ALERT = function() end V = {}\n";
    for (int i = 1; i <= kSlots; ++i) script += "V[" + std::to_string(i) + "] = " + std::to_string(i) + "\n";
    int programs = 0;
    for (size_t at = 0; at + 1 < size; at += 2) {
        const uint8_t op = data[at], arg = data[at + 1];
        const std::string target = Slot(op >> 4);
        switch (op % 10) {
            case 0: script += target + " = " + Number(arg); break;
            case 1: script += target + " = " + kMembers[arg % 5]; break;
            case 2:
                script += target + " = " + Slot(arg) + " " + kOperators[(arg >> 4) % 6] + " " + Slot(arg >> 4);
                break;
            case 3: script += target + " = -" + Slot(arg); break;
            case 4: {
                const size_t names = sizeof kNodes / sizeof kNodes[0];
                script += target + " = CreateValue('" + kNodes[arg % names] + "', {";
                for (int k = 0; k < (arg >> 5) + 1; ++k) script += (k ? ", " : "") + Slot(arg + k * 3);
                script += "})";
                break;
            }
            case 5:
                script += target + (arg % 3 == 0   ? " = Vec2(" + Number(arg) + ", 2)"
                                    : arg % 3 == 1 ? " = Vec3(1, " + Number(arg) + ", 3)"
                                                   : " = Color(1, 0.5, " + Number(arg) + ", 1)");
                break;
            case 6:
                if (++programs > kMostPrograms) continue;
                script += std::string(kMembers[arg % 5]) + (arg & 8 ? ":Anim(" : ":Init(") + target + ")";
                break;
            case 7:
                if (++programs > kMostPrograms) continue;
                script += std::string(arg & 1 ? "Anim(" : "Init(") + target + ")";
                break;
            case 8:
                if (++programs > kMostPrograms) continue;
                script += "CompileParam(" + target + ") AccumulateInitStream()";
                break;
            default: script += "SetNumParticles(" + std::to_string(int(arg) * 64 - 64) + ")"; break;
        }
        script += "\n";
    }
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    QuietRenderer renderer;
    TLuaParticleSystem system(&renderer);
    system.Load(str(Effect(data, size).c_str()));
    // Every parameter compiles to at most the cap.
    const size_t most = size_t(kMostPrograms) * kParticleMaxParamSteps;
    if (system.GetInitProgram().size() > most || system.GetAnimProgram().size() > most) __builtin_trap();
    if (system.GetCollection()->GetCapacity() > uint32_t(kParticleMaxCount)) __builtin_trap();
    for (int turn = 0; turn < 3; ++turn) {
        system.CreateParticles(4);
        system.Animate(16);
    }
    return 0;
}
