// TMersenneTwister: the MT19937 generator, with the published seeding by one
// value and by an array and the published tempering, so its sequences match
// the reference outputs. A generator belongs to one thread.
#ifndef VELM_FRAMEWORK_CORE_TMERSENNETWISTER_H
#define VELM_FRAMEWORK_CORE_TMERSENNETWISTER_H

#include <cstdint>

class TMersenneTwister {
public:
    static const int32_t kStateSize = 624;

    // Seeded by array with a fixed key, so every default-made generator gives
    // the same sequence.
    TMersenneTwister();

    void Seed(uint32_t seed);
    void SeedByArray(const uint32_t* key, int32_t length);
    uint32_t Next();

private:
    void Regenerate();

    uint32_t mState[kStateSize];
    // kStateSize + 1: never seeded.
    int32_t mIndex;
};

#endif  // VELM_FRAMEWORK_CORE_TMERSENNETWISTER_H
