/*
 * Produces 32-bit pseudo-random words from a 624-word state. Seeding fills the state and marks it
 * used up, so the first Next after it calls Regenerate. Next then hands out one tempered word per
 * call until the index reaches kN again.
 */
#include "framework/core/TMersenneTwister.h"

namespace {

const int32_t kN = TMersenneTwister::kStateSize;
const int32_t kM = 397;
const uint32_t kMatrixA = 0x9908B0DFu;
const uint32_t kUpperMask = 0x80000000u;
const uint32_t kLowerMask = 0x7FFFFFFFu;
const uint32_t kDefaultSeed = 5489u;
const uint32_t kArraySeed = 19650218u;
// The key of every default-made generator.
const uint32_t kDefaultKey[4] = {0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u};

}  // namespace

TMersenneTwister::TMersenneTwister() : mIndex(kN + 1) {
    SeedByArray(kDefaultKey, 4);
}

void TMersenneTwister::Seed(uint32_t seed) {
    mState[0] = seed;
    for (int32_t i = 1; i < kN; ++i) {
        uint32_t prev = mState[i - 1];
        mState[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    mIndex = kN;
}

void TMersenneTwister::SeedByArray(const uint32_t* key, int32_t length) {
    Seed(kArraySeed);
    // A null or empty key leaves the state that Seed(kArraySeed) made.
    if (key == nullptr || length <= 0) return;
    int32_t i = 1;
    int32_t j = 0;
    // The larger count lets every key word take part and the whole state be reached: a 4-word key
    // is cycled 156 times.
    for (int32_t k = (kN > length ? kN : length); k > 0; --k) {
        uint32_t prev = mState[i - 1];
        mState[i] = (mState[i] ^ ((prev ^ (prev >> 30)) * 1664525u)) + key[j] +
                    static_cast<uint32_t>(j);
        ++i;
        ++j;
        if (i >= kN) {
            // Word 0 takes the last word, since the next step reads it as its predecessor.
            mState[0] = mState[kN - 1];
            i = 1;
        }
        if (j >= length) j = 0;
    }
    for (int32_t k = kN - 1; k > 0; --k) {
        uint32_t prev = mState[i - 1];
        mState[i] = (mState[i] ^ ((prev ^ (prev >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= kN) {
            mState[0] = mState[kN - 1];
            i = 1;
        }
    }
    // Makes the initial state non-zero whatever the key.
    mState[0] = 0x80000000u;
    mIndex = kN;
}

void TMersenneTwister::Regenerate() {
    for (int32_t k = 0; k < kN; ++k) {
        uint32_t y = (mState[k] & kUpperMask) | (mState[(k + 1) % kN] & kLowerMask);
        // Updating in place relies on ascending k: from k = 227 on, this index wraps to words
        // already renewed in this pass.
        uint32_t next = mState[(k + kM) % kN] ^ (y >> 1);
        if (y & 1u) next ^= kMatrixA;
        mState[k] = next;
    }
    mIndex = 0;
}

uint32_t TMersenneTwister::Next() {
    if (mIndex > kN) Seed(kDefaultSeed);
    if (mIndex >= kN) Regenerate();
    uint32_t y = mState[mIndex++];
    // Tempering changes only the local copy; Regenerate works on the untempered words.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
