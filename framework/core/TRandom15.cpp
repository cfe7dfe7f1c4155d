/*
 * Draws and reseeds share one static generator, built on first use.
 */
#include "framework/core/TRandom15.h"

TRandom15& ProcessRandom() {
    static TRandom15 generator;
    return generator;
}

int Random15() {
    return ProcessRandom().Next();
}

void SeedRandom15(uint32_t seed) {
    ProcessRandom().Seed(seed);
}
