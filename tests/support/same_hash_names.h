#pragma once
// Host names (UTF-8) of CJK characters that share one FNV-1a hash of their
// bytes, as the aliases of names a page cannot hold carry it, and random
// names of the same form. Found by meeting in the middle: the hash after
// two leading characters and a middle part, forward, against the hash
// three trailing characters and the extension need before them, worked
// backward from the target (each FNV-1a step can be undone).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace travonel_test {

inline constexpr uint32_t kFnvBasis = 2166136261u;
inline constexpr uint32_t kFnvPrime = 16777619u;

inline uint32_t Fnv1a(std::string_view bytes, uint32_t hash = kFnvBasis)
{
    for (char c : bytes)
        hash = (hash ^ static_cast<uint8_t>(c)) * kFnvPrime;
    return hash;
}

// The hash before bytes that lead to hash.
inline uint32_t Fnv1aBefore(std::string_view bytes, uint32_t hash)
{
    constexpr uint32_t inverse = [] {
        uint32_t x = kFnvPrime;  // Newton's steps: x * prime == 1 mod 2^32
        for (int i = 0; i < 5; ++i)
            x *= 2u - kFnvPrime * x;
        return x;
    }();
    static_assert(inverse * kFnvPrime == 1u);
    for (size_t i = bytes.size(); i-- > 0;)
        hash = (hash * inverse) ^ static_cast<uint8_t>(bytes[i]);
    return hash;
}

// The UTF-8 of CJK unified ideograph number index (U+4E00 on).
inline std::string CjkCharacter(uint32_t index)
{
    const uint32_t cp = 0x4E00u + index % 0x5200u;
    return {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
}

// count names of two CJK characters, middle, three CJK characters and
// extension, all of FNV-1a hash; in the order found.
inline std::vector<std::string> NamesOfOneHash(size_t count, std::string_view middle, std::string_view extension,
                                               uint32_t hash)
{
    constexpr uint32_t kAlphabet = 512;  // characters a position takes
    constexpr uint32_t kHeads = kAlphabet * kAlphabet;
    constexpr int kBucketShift = 14;     // 2^18 buckets for 2^18 heads
    std::vector<uint64_t> heads;  // hash after head and middle << 32 | head
    heads.reserve(kHeads);
    for (uint32_t a = 0; a < kAlphabet; ++a) {
        const uint32_t afterA = Fnv1a(CjkCharacter(a));
        for (uint32_t b = 0; b < kAlphabet; ++b) {
            const uint32_t state = Fnv1a(middle, Fnv1a(CjkCharacter(b), afterA));
            heads.push_back(uint64_t{state} << 32 | (a * kAlphabet + b));
        }
    }
    std::sort(heads.begin(), heads.end());
    std::vector<uint32_t> bucket((size_t{1} << (32 - kBucketShift)) + 1, 0);
    for (uint64_t h : heads)
        ++bucket[(h >> 32 >> kBucketShift) + 1];
    for (size_t i = 1; i < bucket.size(); ++i)
        bucket[i] += bucket[i - 1];

    std::vector<std::string> names;
    const uint32_t beforeExtension = Fnv1aBefore(extension, hash);
    // Tail characters from another stretch of the block than the head's.
    for (uint32_t z = 0; z < kAlphabet && names.size() < count; ++z) {
        const std::string cz = CjkCharacter(0x1000 + z);
        const uint32_t beforeZ = Fnv1aBefore(cz, beforeExtension);
        for (uint32_t y = 0; y < kAlphabet && names.size() < count; ++y) {
            const std::string cy = CjkCharacter(0x1000 + y);
            const uint32_t beforeY = Fnv1aBefore(cy, beforeZ);
            for (uint32_t x = 0; x < kAlphabet && names.size() < count; ++x) {
                const std::string cx = CjkCharacter(0x1000 + x);
                const uint32_t need = Fnv1aBefore(cx, beforeY);
                const uint32_t slot = need >> kBucketShift;
                for (uint32_t k = bucket[slot]; k < bucket[slot + 1] && names.size() < count; ++k) {
                    if (static_cast<uint32_t>(heads[k] >> 32) != need)
                        continue;
                    const uint32_t head = static_cast<uint32_t>(heads[k]);
                    std::string name = CjkCharacter(head / kAlphabet) + CjkCharacter(head % kAlphabet);
                    name.append(middle);
                    name += cx + cy + cz;
                    name.append(extension);
                    names.push_back(std::move(name));
                }
            }
        }
    }
    return names;
}

// count names of characters random CJK characters and extension, the same
// for a seed.
inline std::vector<std::string> RandomCjkNames(size_t count, size_t characters, std::string_view extension,
                                               uint32_t seed)
{
    std::vector<std::string> names;
    uint32_t state = seed;
    for (size_t n = 0; n < count; ++n) {
        std::string name;
        for (size_t i = 0; i < characters; ++i) {
            state = state * 1103515245u + 12345u;
            name += CjkCharacter(state >> 12);
        }
        name.append(extension);
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace travonel_test
