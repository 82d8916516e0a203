#include "foundation/runtime/random.h"

#include <bit>

#include "platform/threads/threads.h"

namespace {
// Below this limit a draw is reduced modulo n; from it on by masking.
constexpr uint32_t kMaskedRangeLimit = 0xFFFFFF;
}  // namespace

void cWQRandom::Seed(uint32_t seed)
{
    if (seed == kWQRandomSeedFromClock)
        seed = plat::TimeGetTime();
    mState = seed;
    mSeed = seed;
}

uint32_t cWQRandom::Next()
{
    // The high half of the 64-bit product feeds the result's upper bits.
    const uint64_t product = static_cast<uint64_t>(mState) * 1103515245u + 12345u;
    mState = static_cast<uint32_t>(product);
    return static_cast<uint32_t>(product >> 16);
}

uint32_t cWQRandom::NextRange(uint32_t n)
{
    if (n == 0)
        return 0;
    if (n < kMaskedRangeLimit)
        return Next() % n;
    // Mask to the bits n needs and draw again until the value is below n,
    // so the range matches the modulo branch.
    const int width = std::bit_width(n);
    const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    for (;;) {
        const uint32_t value = Next() & mask;
        if (value < n)
            return value;
    }
}
