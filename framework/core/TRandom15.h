// TRandom15: the 15-bit linear congruential generator every random choice of
// the program draws from. The state is 32 bits; each draw advances it to
// state x 214013 + 2531011 (modulo 2^32) and answers bits 16-30, so draws lie
// in 0 .. kRandom15Max. The same seed always gives the same sequence.
#ifndef VELM_FRAMEWORK_CORE_TRANDOM15_H
#define VELM_FRAMEWORK_CORE_TRANDOM15_H

#include <cstdint>

// The largest draw; code that scales a draw to [0, 1] divides by it.
constexpr int kRandom15Max = 0x7FFF;

class TRandom15 {
public:
    static constexpr uint32_t kMultiplier = 214013u;
    static constexpr uint32_t kIncrement = 2531011u;

    explicit TRandom15(uint32_t seed = 1) : mState(seed) {}

    void Seed(uint32_t seed) { mState = seed; }
    uint32_t GetState() const { return mState; }

    // 0 .. kRandom15Max.
    int Next() {
        mState = mState * kMultiplier + kIncrement;
        return static_cast<int>((mState >> 16) & kRandom15Max);
    }

private:
    uint32_t mState;
};

// The process-wide generator (one sequence shared by the framework, the
// script engine's math.random and the game). The program seeds it once at
// start-up; tests seed it to get known draws. Not for use from more than one
// thread.
TRandom15& ProcessRandom();

// Draws from / reseeds the process-wide generator.
int Random15();
void SeedRandom15(uint32_t seed);

#endif  // VELM_FRAMEWORK_CORE_TRANDOM15_H
