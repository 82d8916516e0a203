#pragma once
// cWQRandom: a linear congruential generator seeded from the millisecond
// clock or from a given value.

#include <cstdint>

// The seed that stands for the millisecond clock's current value.
inline constexpr uint32_t kWQRandomSeedFromClock = 0xFFFFFFFF;

class cWQRandom {
public:
    explicit cWQRandom(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed);
    uint32_t Next();
    // 0 to n - 1; 0 for n = 0, without a draw.
    uint32_t NextRange(uint32_t n);

    uint32_t GetState() const { return mState; }

private:
    uint32_t mState = 0;
    uint32_t mSeed = 0;  // the seed last given; kept, not read
};
