// Particle programs: the value stack they run on, the cursor of a run, the
// particle being run and the base class of every program step.
//
// A particle effect's expressions are compiled (TLuaParticleSystem) into
// postfix programs of steps {function, operand count}. RunParticleProgram
// runs one program over one particle's float block: each step replaces its
// operands on the evaluation stack by its result (or drops them), and a step
// whose operands do not fit ends the program for that particle.
//
// Values are 1 to 4 floats wide. Everything here works in place on
// preallocated arrays: no allocation while a program runs.
#ifndef VELM_FRAMEWORK_GRAPHICS_TPARTICLEFUNCTION_H
#define VELM_FRAMEWORK_GRAPHICS_TPARTICLEFUNCTION_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/ClassId.h"

class TLuaParticleSystem;
class TParticleFunction;
class TMersenneTwister;

// Entries of the evaluation stack and floats they may hold in all.
constexpr uint32_t kParticleStackEntries = 255;
constexpr uint32_t kParticleStackFloats = 1020;
// The widest value a step computes (a colour).
constexpr uint32_t kParticleMaxWidth = 4;

// A run of entries of given widths over contiguous floats. Serves as the
// evaluation stack of a run (own arrays) and as the member layout of one
// particle (values = the particle, widths = the system's member sizes).
struct TParticleStack {
    float* values;
    uint8_t* widths;
    uint32_t offsets[256];
    uint32_t count;
    // Number of floats values may hold from its start; a write past it fails.
    uint32_t floatCapacity;
    // Number of width bytes widths may hold.
    uint32_t widthCapacity;

    // Copies n widths into the width array from entry first on (unless src is
    // that array itself) and chains the offsets after offsets[first];
    // count = first + n. False (nothing changed) when the entries or their
    // floats would not fit.
    bool SetEntries(uint8_t first, const uint8_t* src, uint32_t n);
};

// The evaluation stack with its own arrays.
struct TParticleEvalStack {
    TParticleEvalStack();
    // Widths and offsets back to 0, count 255; the floats are left as they
    // are unless clearFloats.
    void Reset(bool clearFloats);

    TParticleStack stack;
    float values[kParticleStackFloats];
    uint8_t widths[kParticleStackEntries + 3];
};

// The particle being run.
struct TParticleContext {
    TParticleStack members;  // values = the particle's floats
    uint32_t memberCount;
    uint32_t elapsed;        // ms of the current step; 0 while spawning
    uint8_t alive;           // set before a run; FExpire clears it
    // Floats in the particle's block: reads and writes outside fail.
    uint32_t floatCount;
};

// The cursor of one run.
struct TParticleEvalState {
    TLuaParticleSystem* system;
    TParticleStack* stack;
    uint8_t top;    // where the next result goes; the step's first operand
    uint8_t mark;   // entries in use
    uint32_t entryLimit;
    uint8_t operandCount;
    // The running system's host functions (number i at index i); null: none.
    const std::vector<TParticleFunction*>* hostFunctions;

    TParticleEvalState(TLuaParticleSystem* owner, TParticleStack* evalStack,
                       const std::vector<TParticleFunction*>* hosts = nullptr)
        : system(owner), stack(evalStack), top(0), mark(0), entryLimit(kParticleStackEntries),
          operandCount(0), hostFunctions(hosts) {}

    // The host function registered as number index, or null.
    const TParticleFunction* HostFunction(int32_t index) const {
        return (hostFunctions && index >= 0 && size_t(index) < hostFunctions->size())
                   ? (*hostFunctions)[size_t(index)]
                   : nullptr;
    }

    // Writes a value of the given width at entry top; top and mark move past
    // it. False (nothing written) when the entry or its floats do not fit.
    bool Push(const float* v, uint8_t width);

    // Operand i of the running step (0 = the first).
    uint8_t OperandWidth(uint32_t i) const { return stack->widths[top + i]; }
    const float* Operand(uint32_t i) const { return stack->values + stack->offsets[top + i]; }
};

// One program step. Function objects carry no state of their own beyond
// their constant; one object may be shared by several steps.
class TParticleFunction {
    VELM_ROOT_CLASS_DECL(TParticleFunction)
public:
    virtual ~TParticleFunction();
    // Never called; kept so that every class has the same slots.
    virtual void Hook();
    // Width of the result for operands of the given widths; 0: no result.
    virtual uint8_t ResultWidth(uint8_t operandCount, const uint8_t* operandWidths) const = 0;
    // Runs the step; false when the operands are not acceptable (nothing
    // changed then).
    virtual bool Evaluate(TParticleContext& particle, TParticleEvalState& state) const = 0;
};

// Most operand widths a program step records; wider nodes keep the rest in
// the step's overflow array.
constexpr uint32_t kParticleRecordedWidths = 11;

// One step of a program.
struct TParticleInstruction {
    std::shared_ptr<TParticleFunction> function;
    uint8_t operandCount;
    uint8_t operandWidths[kParticleRecordedWidths];
    // Widths beyond the recorded ones (nodes with more operands).
    std::vector<uint8_t> moreWidths;
};

using TParticleProgram = std::vector<TParticleInstruction>;

// Runs program over the particle with a fresh cursor (top 0, mark 0) on the
// evaluation stack. Stops at the first step that fails. Returns the number of
// steps run successfully.
size_t RunParticleProgram(const TParticleProgram& program, TParticleContext& particle,
                          TParticleEvalState& state);

// --- the particle random generator -----------------------------------------

// The generator shared by all particle systems (null while no system lives).
TMersenneTwister* ParticleRandomGenerator();
// Used by TLuaParticleSystem to create and delete the shared generator.
void SetParticleRandomGenerator(TMersenneTwister* generator);
// The next output as a fraction n / 2^32 rounded to float (0..1 inclusive).
// Without a generator: 0.
float ParticleRandomFraction();
// lo + floor((hi - lo + 1) * n / 2^32) in double precision.
uint32_t ParticleRandomRange(uint32_t lo, uint32_t hi);

#endif  // VELM_FRAMEWORK_GRAPHICS_TPARTICLEFUNCTION_H
