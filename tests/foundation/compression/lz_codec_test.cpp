#include "foundation/compression/lz_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/runtime/large_table_block.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// The encoder written out step by step, without any speed-up: fresh tables
// per call, candidates measured byte by byte. The real encoder must produce
// exactly these bytes.
Bytes ReferenceCompress(const Bytes& in, bool quick)
{
    const int32_t size = static_cast<int32_t>(in.size());
    Bytes out;
    auto put = [&](uint32_t b) { out.push_back(static_cast<uint8_t>(b)); };
    auto putLiterals = [&](int32_t from, int32_t count) {
        out.insert(out.end(), in.begin() + from, in.begin() + from + count);
    };
    put(0x10);
    put(0xFB);
    put(size >> 16);
    put(size >> 8);
    put(size);

    std::vector<int32_t> head(65536, -1);
    std::vector<int32_t> chain(131072, -1);
    auto hash = [&](int32_t p) { return (in[p + 1] << 4) ^ ((in[p] << 8) | in[p + 2]); };
    auto link = [&](int32_t p) {
        const int32_t h = hash(p);
        chain[p & 0x1FFFF] = head[h];
        head[h] = p;
    };
    auto flushRuns = [&](int32_t pos, int32_t& pending) {
        while (pending > 3) {
            const int32_t n = std::min(pending & ~3, 112);
            put(0xE0 + n / 4 - 1);
            putLiterals(pos - pending, n);
            pending -= n;
        }
    };

    int32_t pos = 0;
    int32_t pending = 0;
    while (pos < size) {
        const int32_t remaining = size - pos;
        if (remaining < 3) {
            // No hash of three bytes; nothing searches the tables after this.
            ++pending;
            ++pos;
            continue;
        }
        const int32_t longest = std::min(remaining, 1028);
        const int32_t oldest = std::max(pos - 131071, 0);
        int32_t bestLength = 2;
        int32_t bestCost = 2;
        int32_t bestDistance = -1;
        for (int32_t c = head[hash(pos)]; c != -1 && c >= oldest; c = chain[c & 0x1FFFF]) {
            // At the end of the input no candidate can be longer than the best.
            if (pos + bestLength >= size || in[c + bestLength] != in[pos + bestLength])
                continue;
            int32_t length = 0;
            while (length < longest && in[c + length] == in[pos + length])
                ++length;
            if (length > bestLength) {
                const int32_t distance = pos - c;
                int32_t cost;
                if (distance - 1 < 1024 && length <= 10)
                    cost = 2;
                else if (distance - 1 < 16384 && length <= 67)
                    cost = 3;
                else
                    cost = 4;
                if (length - cost > bestLength - bestCost) {
                    bestLength = length;
                    bestCost = cost;
                    bestDistance = distance;
                    if (length >= 1028)
                        break;
                }
            }
        }
        if (bestLength <= bestCost) {
            link(pos);
            ++pending;
            ++pos;
            continue;
        }
        flushRuns(pos, pending);
        const int32_t d = bestDistance - 1;
        if (bestCost == 2) {
            put(((d >> 3) & 0x60) + ((bestLength - 3) << 2) + pending);
            put(d & 0xFF);
        } else if (bestCost == 3) {
            put(0x80 + (bestLength - 4));
            put((d >> 8) + (pending << 6));
            put(d & 0xFF);
        } else {
            put(0xC0 + ((d >> 16) << 4) + (((bestLength - 5) >> 8) << 2) + pending);
            put((d >> 8) & 0xFF);
            put(d & 0xFF);
            put((bestLength - 5) & 0xFF);
        }
        putLiterals(pos - pending, pending);
        if (quick) {
            link(pos);
        } else {
            for (int32_t p = pos; p < pos + bestLength; ++p)
                if (size - p >= 3)
                    link(p);
        }
        pos += bestLength;
        pending = 0;
    }
    flushRuns(pos, pending);
    put(0xFC + pending);
    putLiterals(pos - pending, pending);
    return out;
}

// ---------------------------------------------------------------------------
// Inputs.

Bytes RandomBytes(size_t n, uint32_t seed, uint32_t alphabet = 256)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng() % alphabet);
    return b;
}

Bytes Filled(size_t n, uint8_t value)
{
    return Bytes(n, value);
}

Bytes Periodic(size_t n, size_t period, uint32_t seed)
{
    Bytes pattern = RandomBytes(period, seed);
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = pattern[i % period];
    return b;
}

Bytes TextLike(size_t n, uint32_t seed)
{
    static const char* const words[] = {"the",    "building", "block",   "plug-in", "landmark", "city",
                                        "editor", "colour",   "part",    "of",      "and",      "a",
                                        "render", "sprite",   "window",  "tower",   "roof",     "wall",
                                        "stone",  "glass",    "street",  "park",    "bridge",   "light"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        s += words[rng() % std::size(words)];
        const uint32_t r = rng() % 16;
        s += r == 0 ? ".\n" : r == 1 ? ", " : " ";
    }
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

// Rows of 16-bit pixels: runs of a key colour, short repeated patterns and
// some noise, as in rendered building sprites.
Bytes SpriteLike(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(n + 4096);
    const uint16_t key = 0xF81F;
    uint16_t palette[16];
    for (auto& p : palette)
        p = static_cast<uint16_t>(rng());
    auto pixel = [&](uint16_t p) {
        b.push_back(static_cast<uint8_t>(p));
        b.push_back(static_cast<uint8_t>(p >> 8));
    };
    while (b.size() < n) {
        const uint32_t kind = rng() % 4;
        const uint32_t count = 1 + rng() % 40;
        for (uint32_t i = 0; i < count; ++i) {
            if (kind == 0)
                pixel(key);
            else if (kind == 1)
                pixel(palette[i % 4]);
            else if (kind == 2)
                pixel(palette[rng() % 16]);
            else
                pixel(static_cast<uint16_t>(rng()));
        }
    }
    b.resize(n);
    return b;
}

// A random block, random filler, and the block again at exactly distance.
Bytes RepeatAt(size_t blockLength, size_t distance, uint32_t seed)
{
    Bytes b = RandomBytes(distance + blockLength + 16, seed);
    std::copy(b.begin(), b.begin() + blockLength, b.begin() + distance);
    return b;
}

// Copies of one block, each cut short at its own point (one byte changed),
// with filler between them, then the whole block: the last copy sees
// candidates of many lengths at many distances, newest first.
Bytes LayeredRepeats(const std::vector<size_t>& cuts, const std::vector<size_t>& gaps, uint32_t seed)
{
    std::mt19937 rng(seed);
    const Bytes block = RandomBytes(1100, seed + 1);
    Bytes b;
    for (size_t i = 0; i < cuts.size(); ++i) {
        Bytes copy = block;
        if (cuts[i] < copy.size())
            copy[cuts[i]] ^= 0xFF;
        b.insert(b.end(), copy.begin(), copy.end());
        const Bytes filler = RandomBytes(gaps[i % gaps.size()], static_cast<uint32_t>(rng()));
        b.insert(b.end(), filler.begin(), filler.end());
    }
    b.insert(b.end(), block.begin(), block.end());
    return b;
}

// Copies of one block, each sharing a different number of leading bytes
// with it (one bit changed after them, the top or the lowest), then the
// block again: its candidates differ from it in every byte of the first 24
// and in both directions.
Bytes OneBitChanges(uint32_t seed)
{
    std::mt19937 rng(seed);
    const Bytes block = RandomBytes(40, seed + 1);
    Bytes b;
    for (size_t shared = 3; shared < 24; ++shared) {
        for (uint8_t bit : {uint8_t{0x80}, uint8_t{0x01}}) {
            Bytes copy = block;
            copy[shared] ^= bit;
            b.insert(b.end(), copy.begin(), copy.end());
            // Drawn in turn: the order of a call's arguments is the compiler's.
            const auto fillerSeed = static_cast<uint32_t>(rng());
            const Bytes filler = RandomBytes(1 + rng() % 9, fillerSeed);
            b.insert(b.end(), filler.begin(), filler.end());
        }
    }
    b.insert(b.end(), block.begin(), block.end());
    return b;
}

// Random bytes with a motif of four bytes twice before the end, once whole
// far back and once with only its first three bytes nearer, then whole
// again: the three-byte candidate (gain 1 up to distance 1024) against the
// four-byte one (gain 1 past distance 1024, 2 within it).
Bytes ThreeAgainstFour(size_t nearDistance, size_t farDistance, uint32_t seed)
{
    Bytes b = RandomBytes(farDistance + 64, seed);
    const uint8_t motif[] = {0xA5, 0x3C, 0x5A, 0x0F};
    const size_t at = b.size() - 16;
    auto put = [&](size_t from, size_t count) { std::copy(motif, motif + count, b.begin() + from); };
    put(at - farDistance, 4);
    put(at - nearDistance, 3);
    b[at - nearDistance + 3] = static_cast<uint8_t>(motif[3] ^ 0x40);
    put(at, 4);
    return b;
}

// Random pieces: fresh bytes, runs, and copies of earlier stretches at
// random distances and lengths, so candidates of every cost compete.
Bytes Pieces(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const uint32_t kind = rng() % 4;
        if (kind == 0 || b.size() < 16) {
            for (uint32_t i = 1 + rng() % 20; i > 0; --i)
                b.push_back(static_cast<uint8_t>(rng() % (kind == 0 ? 256 : 4)));
        } else if (kind == 1) {
            // Drawn in turn: the order of a call's arguments is the compiler's.
            const auto value = static_cast<uint8_t>(rng() % 3);
            b.insert(b.end(), 1 + rng() % 40, value);
        } else {
            const size_t distance = 1 + rng() % std::min<size_t>(b.size(), kind == 2 ? 1100 : 20000);
            const size_t length = 3 + (rng() % 4 == 0 ? rng() % 1100 : rng() % 24);
            for (size_t i = 0; i < length; ++i)
                b.push_back(b[b.size() - distance]);
            if (rng() % 2 == 0)
                b.back() ^= static_cast<uint8_t>(1 + rng() % 255);
        }
    }
    b.resize(n);
    return b;
}

// Stretches repeating a pattern of 1 to maxPeriod bytes, drawn from three
// letters so that patterns of different periods share their first bytes.
// Lengths come from the given list (give or take 2), the points where run
// handling changes course: around 8 to 16 bytes, the longest match and twice
// that. A stretch ends in one of two closing bytes, in random bytes, or runs
// straight into the next one, which may repeat the same pattern at another
// phase; so many stretches end alike and many begin where another ends.
Bytes Stretches(size_t n, uint32_t seed, uint32_t maxPeriod, const std::vector<uint32_t>& lengths)
{
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const uint32_t period = 1 + rng() % maxPeriod;
        Bytes pattern(period);
        for (auto& x : pattern)
            x = static_cast<uint8_t>('a' + rng() % 3);
        const uint32_t pieces = 1 + rng() % 3;
        for (uint32_t piece = 0; piece < pieces; ++piece) {
            const int listed = static_cast<int>(lengths[rng() % lengths.size()]);
            const int drawn = listed + static_cast<int>(rng() % 5) - 2;
            const uint32_t length = static_cast<uint32_t>(std::max(drawn, 1));
            const uint32_t phase = rng() % period;
            for (uint32_t i = 0; i < length; ++i)
                b.push_back(pattern[(phase + i) % period]);
            switch (rng() % 4) {
            case 0:
                break;
            case 1:
                b.push_back(rng() % 2 == 0 ? 0xC0 : 0xC1);
                break;
            default:
                for (uint32_t i = 1 + rng() % 3; i > 0; --i)
                    b.push_back(static_cast<uint8_t>(rng()));
                break;
            }
        }
    }
    b.resize(n);
    return b;
}

// A period repeated with one byte changed every 5 to 60 bytes, to one of two
// values: stretches of the same length and the same closing bytes, many times.
Bytes BrokenPeriodic(size_t n, size_t period, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b = Periodic(n, period, seed);
    for (size_t i = rng() % 60; i < n; i += 5 + rng() % 56)
        b[i] = rng() % 2 == 0 ? 0xC0 : 0xC1;
    return b;
}

// Runs of the given lengths, each with its own closing bytes, in random
// filler; each appears once more at distance (and once a byte before that),
// so the candidate that only a run's closing bytes find lies just inside or
// just outside the window.
Bytes RunsAtDistance(const std::vector<uint32_t>& lengths, uint32_t period, uint32_t distance, uint32_t seed)
{
    std::vector<Bytes> runs;
    size_t total = 0;
    for (uint32_t length : lengths) {
        Bytes run = Periodic(length, period, seed + length);
        const Bytes closing = RandomBytes(4, seed + length + 1);
        run.insert(run.end(), closing.begin(), closing.end());
        total += 2 * run.size() + 50;
        runs.push_back(run);
    }
    Bytes b = RandomBytes(distance + total + 64, seed);
    size_t at = 0;
    for (const Bytes& run : runs) {
        std::copy(run.begin(), run.end(), b.begin() + at);
        std::copy(run.begin(), run.end(), b.begin() + at + distance - 1);
        std::copy(run.begin(), run.end(), b.begin() + at + distance);
        at += 2 * run.size() + 50;
    }
    return b;
}

// A stretch whose first byte is the last of another stretch of the same
// period (2 or more), closing on some bytes; a longer copy of it that closes
// differently; and a copy of the same length that closes the same. The last
// copy's best candidate is the first, found only through its closing bytes
// past the longer copy, and only if the first stretch's length was measured
// from its own start, not from the stretch before it.
Bytes StretchInsideAnother(uint32_t period, uint32_t length, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes pattern(period);
    Bytes before(period);
    do {
        for (auto& x : pattern)
            x = static_cast<uint8_t>('a' + rng() % 4);
        for (auto& x : before)
            x = static_cast<uint8_t>('a' + rng() % 4);
        before[period - 1] = pattern[0];
    } while (before[0] == pattern[1]);  // the stretch before must end where this one starts
    auto stretch = [&](uint32_t n) {
        Bytes b(n);
        for (uint32_t i = 0; i < n; ++i)
            b[i] = pattern[i % period];
        return b;
    };
    const Bytes closing = {0xC0, 0xC1, 0xC2, 0xC3};
    Bytes b;
    for (uint32_t i = 0; i < 3 * period; ++i)
        b.push_back(before[i % period]);
    const Bytes first = stretch(length);
    b.insert(b.end(), first.begin() + 1, first.end());
    b.insert(b.end(), closing.begin(), closing.end());
    for (const auto& [n, close] : {std::pair<uint32_t, uint8_t>{length + 10, 0xD0}, {length, 0xC0}}) {
        const Bytes filler = RandomBytes(200, static_cast<uint32_t>(rng()));
        b.insert(b.end(), filler.begin(), filler.end());
        const Bytes copy = stretch(n);
        b.insert(b.end(), copy.begin(), copy.end());
        if (close == 0xC0)
            b.insert(b.end(), closing.begin(), closing.end());
        else
            b.push_back(close);
    }
    const Bytes filler = RandomBytes(100, seed + 1);
    b.insert(b.end(), filler.begin(), filler.end());
    return b;
}

// A run, its closing bytes and random filler, then the same run ending the
// input, with or without its closing bytes.
Bytes RunAtTheEnd(uint32_t length, uint32_t period, bool closed, uint32_t seed)
{
    Bytes run = Periodic(length, period, seed);
    const Bytes closing = RandomBytes(4, seed + 1);
    run.insert(run.end(), closing.begin(), closing.end());
    Bytes b = run;
    const Bytes filler = RandomBytes(3000, seed + 2);
    b.insert(b.end(), filler.begin(), filler.end());
    b.insert(b.end(), run.begin(), run.end() - (closed ? 0 : closing.size()));
    return b;
}

// A run in random filler, and before it stretches of the same pattern and
// phase, each closing on a byte of its own and shorter than the run: the
// oldest begins distance + shift - 1 bytes before the run (with shift 0, the
// distance falls in its middle), one in between lies nearer. The run's
// search measures the positions of a shorter stretch from their distances,
// so there the cost changes, or the window ends, partway through a stretch
// or at its first byte.
Bytes ShorterStretches(uint32_t period, uint32_t runLength, uint32_t distance, uint32_t shift, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes pattern(period);
    for (uint32_t i = 0; i < period; ++i)
        pattern[i] = static_cast<uint8_t>('a' + i);
    const uint32_t at = distance + runLength + 100;
    Bytes b = RandomBytes(at + runLength + 100, seed);
    auto stretch = [&](uint32_t from, uint32_t length) {
        for (uint32_t i = 0; i < length; ++i)
            b[from + i] = pattern[(from + i) % period];
        b[from + length] = static_cast<uint8_t>(0xC0 + rng() % 64);
    };
    const uint32_t farLength = runLength - 1 - rng() % std::min(runLength - 9, 3 * period);
    stretch(at - distance - (shift != 0 ? shift - 1 : farLength / 2), farLength);
    stretch(at - 40 - runLength, runLength / 2 + 1);
    stretch(at, runLength);
    return b;
}

Bytes Compress(const Bytes& in, bool quick)
{
    Bytes out(in.size() * 10 / 9 + 1000);
    const uint32_t option = quick ? 1 : 0;
    const int32_t n = WQLZCompress(in.data(), static_cast<int32_t>(in.size()), out.data(), &option);
    EXPECT_GT(n, 0);
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return out;
}

Bytes Decompress(const Bytes& stream, uint32_t* consumed = nullptr)
{
    const uint32_t size = WQLZGetUncompressedSize(stream.data(), static_cast<uint32_t>(stream.size()));
    Bytes out(size);
    const uint32_t n =
        WQLZDecompress(stream.data(), static_cast<uint32_t>(stream.size()), consumed, out.data(), size);
    EXPECT_EQ(n, size);
    return out;
}

std::string Hex(const Bytes& b)
{
    std::string s;
    char buf[4];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

Bytes H(std::initializer_list<int> bytes)
{
    Bytes b;
    for (int x : bytes)
        b.push_back(static_cast<uint8_t>(x));
    return b;
}

// ---------------------------------------------------------------------------
// Worked examples.

struct GoldenCase {
    const char* name;
    Bytes input;
    bool quick;
    Bytes expected;
};

TEST(LZCodec, WorkedExamplesGiveTheirExactBytes)
{
    const GoldenCase cases[] = {
        {"empty", {}, true, H({0x10, 0xFB, 0, 0, 0, 0xFC})},
        {"empty full", {}, false, H({0x10, 0xFB, 0, 0, 0, 0xFC})},
        {"three literals", H({0x41, 0x42, 0x43}), true, H({0x10, 0xFB, 0, 0, 3, 0xFF, 0x41, 0x42, 0x43})},
        {"eight 41", Filled(8, 0x41), true, H({0x10, 0xFB, 0, 0, 8, 0x11, 0x00, 0x41, 0xFC})},
        {"eight 41 full", Filled(8, 0x41), false, H({0x10, 0xFB, 0, 0, 8, 0x11, 0x00, 0x41, 0xFC})},
        // Four literals are a run of their own, then a stop with none.
        {"four literals", H({1, 2, 3, 4}), true, H({0x10, 0xFB, 0, 0, 4, 0xE0, 1, 2, 3, 4, 0xFC})},
        {"seven literals", H({1, 2, 3, 4, 5, 6, 7}), true,
         H({0x10, 0xFB, 0, 0, 7, 0xE0, 1, 2, 3, 4, 0xFF, 5, 6, 7})},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes got = Compress(c.input, c.quick);
        EXPECT_EQ(Hex(got), Hex(c.expected));
        EXPECT_EQ(Hex(ReferenceCompress(c.input, c.quick)), Hex(c.expected));
        uint32_t consumed = 0;
        EXPECT_EQ(Decompress(got, &consumed), c.input);
        EXPECT_EQ(consumed, got.size());
    }
}

TEST(LZCodec, NullOptionsMeansFullMatching)
{
    const Bytes in = TextLike(20000, 5);
    Bytes out(in.size() * 10 / 9 + 1000);
    const int32_t n = WQLZCompress(in.data(), static_cast<int32_t>(in.size()), out.data(), nullptr);
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, ReferenceCompress(in, false));
    const uint32_t zero = 0;
    Bytes out0(in.size() * 10 / 9 + 1000);
    out0.resize(static_cast<size_t>(WQLZCompress(in.data(), static_cast<int32_t>(in.size()), out0.data(), &zero)));
    EXPECT_EQ(out0, out);
    EXPECT_NE(Compress(in, true), out);  // the two modes do differ on such text
}

// Pending literals before a match: 200 go out as runs of 112 and 88 with
// none left for the match code; 201 leave one for it.
TEST(LZCodec, LongLiteralRunsSplitBeforeAMatch)
{
    struct Case {
        int pending;
        std::vector<int> runs;
        int carried;
    };
    const Case cases[] = {{200, {112, 88}, 0}, {201, {112, 88}, 1}, {203, {112, 88}, 3}, {204, {112, 92}, 0},
                          {112, {112}, 0},     {115, {112}, 3},     {4, {4}, 0},          {3, {}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        // No three bytes of the prefix repeat; the first zero is the last
        // pending literal and the other seven are a match at distance 1.
        Bytes in;
        for (int i = 0; i < c.pending - 1; ++i)
            in.push_back(static_cast<uint8_t>(i % 2 == 0 ? 1 + i / 2 : 200));
        in.resize(in.size() + 8, 0);

        Bytes expected = H({0x10, 0xFB, 0, 0, static_cast<int>(in.size())});
        size_t at = 0;
        for (int run : c.runs) {
            expected.push_back(static_cast<uint8_t>(0xE0 + run / 4 - 1));
            expected.insert(expected.end(), in.begin() + at, in.begin() + at + run);
            at += run;
        }
        expected.push_back(static_cast<uint8_t>(((7 - 3) << 2) + c.carried));
        expected.push_back(0x00);
        expected.insert(expected.end(), in.begin() + at, in.begin() + at + c.carried);
        expected.push_back(0xFC);

        const Bytes out = Compress(in, true);
        EXPECT_EQ(Hex(out), Hex(expected));
        EXPECT_EQ(Hex(ReferenceCompress(in, true)), Hex(expected));
        EXPECT_EQ(Decompress(out), in);
    }
}

struct Code {
    uint32_t bytes;
    uint32_t literals;
    uint32_t length;
    uint32_t distance;
    size_t outputAt;  // output position of the match
};

// The codes of a well-formed stream.
std::vector<Code> ParseCodes(const Bytes& s)
{
    std::vector<Code> codes;
    size_t at = (s[0] & 1) != 0 ? 8 : 5;
    size_t produced = 0;
    while (at < s.size()) {
        const uint32_t b0 = s[at];
        Code c{};
        if (b0 < 0x80) {
            c = {2, b0 & 3, ((b0 >> 2) & 7) + 3, ((b0 & 0x60) << 3) + s[at + 1] + 1u, 0};
        } else if (b0 < 0xC0) {
            c = {3, static_cast<uint32_t>(s[at + 1]) >> 6, (b0 & 0x3F) + 4,
                 ((s[at + 1] & 0x3Fu) << 8) + s[at + 2] + 1u, 0};
        } else if (b0 < 0xE0) {
            c = {4, b0 & 3, ((b0 & 0x0C) << 6) + s[at + 3] + 5u,
                 ((b0 & 0x10) << 12) + (static_cast<uint32_t>(s[at + 1]) << 8) + s[at + 2] + 1u, 0};
        } else {
            c = {1, b0 < 0xFC ? ((b0 & 0x1F) << 2) + 4 : b0 & 3, 0, 0, 0};
        }
        produced += c.literals;
        c.outputAt = produced;
        produced += c.length;
        at += c.bytes + c.literals;
        codes.push_back(c);
        if (b0 >= 0xFC)
            break;
    }
    return codes;
}

// The code of the match that starts at output position at, if any.
const Code* MatchAt(const std::vector<Code>& codes, size_t at)
{
    for (const Code& c : codes)
        if (c.length != 0 && c.outputAt == at)
            return &c;
    return nullptr;
}

// A 10-byte repeat 1024 back fits the 2-byte code; 1025 back needs 3 bytes.
TEST(LZCodec, MatchCostFollowsDistanceAndLength)
{
    struct Case {
        uint32_t distance;
        uint32_t length;
        uint32_t codeBytes;
    };
    for (const Case c : {Case{1024, 10, 2}, Case{1025, 10, 3}, Case{1024, 11, 3}, Case{16384, 67, 3},
                         Case{16385, 67, 4}, Case{16384, 68, 4}, Case{65537, 40, 4}, Case{100000, 40, 4},
                         Case{131071, 20, 4}}) {
        SCOPED_TRACE(testing::Message() << c.distance << "/" << c.length);
        // A block of its own bytes, ended by bytes that differ.
        Bytes in = RandomBytes(c.distance + c.length + 1, 77);
        for (size_t i = 0; i < c.length; ++i)
            in[i] = in[c.distance + i] = static_cast<uint8_t>(0x30 + i);
        in[c.length] = 0xAA;
        in[c.distance + c.length] = 0x55;
        const Bytes out = Compress(in, true);
        ASSERT_EQ(out, ReferenceCompress(in, true));
        EXPECT_EQ(Decompress(out), in);

        const std::vector<Code> codes = ParseCodes(out);
        const Code* match = MatchAt(codes, c.distance);
        ASSERT_NE(match, nullptr) << Hex(out);
        EXPECT_EQ(match->bytes, c.codeBytes);
        EXPECT_EQ(match->length, c.length);
        EXPECT_EQ(match->distance, c.distance);
    }
}

TEST(LZCodec, RepeatsPastTheWindowAreNotFound)
{
    for (uint32_t distance : {131071u, 131072u, 131073u}) {
        SCOPED_TRACE(distance);
        const Bytes in = RepeatAt(64, distance, 3);
        const Bytes out = Compress(in, true);
        ASSERT_EQ(out, ReferenceCompress(in, true));
        EXPECT_EQ(Decompress(out), in);
        const std::vector<Code> codes = ParseCodes(out);
        const Code* match = MatchAt(codes, distance);
        if (distance == 131071) {
            ASSERT_NE(match, nullptr);
            EXPECT_EQ(match->distance, distance);
            EXPECT_EQ(match->length, 64u);
        } else {
            EXPECT_TRUE(match == nullptr || match->distance < 131071);
        }
    }
}

// ---------------------------------------------------------------------------
// The fast encoder against the literal one.
// A run of period 1 to 4 exactly period + 8 bytes long, inside a block that is
// repeated at once (so a match covers the copy's run), then far later the run's
// first 9 bytes: only the copy's run shares them all, and it is on the 8-byte
// chain alone; the short walk meets its 8-byte neighbour and ends at the window.
Bytes ShadowedRun(uint32_t period, uint32_t distance, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto filler = [&](Bytes& b, size_t n) {
        for (size_t i = 0; i < n; ++i)
            b.push_back(static_cast<uint8_t>(0x80 + rng() % 128));
    };
    auto run = [&](Bytes& b, uint32_t n, uint8_t closing) {
        for (uint32_t i = 0; i < n; ++i)
            b.push_back(static_cast<uint8_t>('a' + i % period));
        b.push_back(closing);
    };
    Bytes block;
    filler(block, 20);
    run(block, period + 8, 'X');
    filler(block, 20);
    Bytes b = block;
    filler(b, 100);
    b.insert(b.end(), block.begin(), block.end());
    filler(b, distance);
    run(b, 9, 'Y');
    filler(b, 30);
    return b;
}

struct Input {
    std::string name;
    Bytes bytes;
};

std::vector<Input> IdentityInputs()
{
    std::vector<Input> v;
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 16u, 100u})
        v.push_back({"random " + std::to_string(n), RandomBytes(n, static_cast<uint32_t>(n))});
    v.push_back({"random 5000", RandomBytes(5000, 1)});
    v.push_back({"random 140000", RandomBytes(140000, 2)});
    v.push_back({"alphabet 2", RandomBytes(6000, 3, 2)});
    v.push_back({"alphabet 3", RandomBytes(12000, 4, 3)});
    v.push_back({"alphabet 4", RandomBytes(20000, 5, 4)});
    v.push_back({"alphabet 16", RandomBytes(60000, 6, 16)});
    for (size_t n : {3u, 10u, 11u, 67u, 68u, 1027u, 1028u, 1029u, 1030u, 1031u, 1032u, 1033u, 2056u, 2057u, 5000u})
        v.push_back({"run " + std::to_string(n), Filled(n, 0x5A)});
    for (size_t p : {2u, 3u, 4u, 5u, 7u, 10u, 11u, 67u, 68u, 1024u, 1025u, 1028u, 16384u, 16385u})
        v.push_back({"period " + std::to_string(p), Periodic(std::max<size_t>(3 * p + 1500, 40000), p, 9)});
    for (size_t len : {3u, 4u, 5u, 10u, 11u, 12u, 67u, 68u, 69u, 1027u, 1028u, 1029u, 1500u})
        for (size_t distance : {1u, 2u, 1024u, 1025u, 2000u, 16384u, 16385u, 131071u, 131072u})
            if (distance >= len || distance <= 2)
                v.push_back({"repeat " + std::to_string(len) + "@" + std::to_string(distance),
                             RepeatAt(len, distance, static_cast<uint32_t>(len * 7 + distance))});
    const std::vector<std::vector<size_t>> cutSets = {
        {1028, 1027}, {1027, 1028}, {1029, 1028, 1027}, {10, 11, 9}, {11, 10}, {67, 68, 66}, {68, 67},
        {12, 10, 70, 67, 1030, 1027}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {7, 8, 9}, {9, 8, 7, 6},
        {8, 7}, {6, 7, 8}};
    const std::vector<std::vector<size_t>> gapSets = {{0}, {100}, {900, 30}, {15000, 200}, {60000}, {130000, 10}};
    uint32_t layeredSeed = 100;
    for (const auto& cuts : cutSets)
        for (const auto& gaps : gapSets)
            v.push_back({"layered " + std::to_string(layeredSeed), LayeredRepeats(cuts, gaps, layeredSeed++)});
    for (uint32_t seed = 0; seed < 8; ++seed)
        v.push_back({"one-bit changes " + std::to_string(seed), OneBitChanges(800 + seed)});
    for (size_t nearDistance : {1000u, 1023u, 1024u, 1025u})
        for (size_t farDistance : {1026u, 2000u, 16384u, 16385u, 20000u})
            v.push_back({"three bytes at " + std::to_string(nearDistance) + ", four at " + std::to_string(farDistance),
                         ThreeAgainstFour(nearDistance, farDistance, static_cast<uint32_t>(nearDistance + farDistance))});
    for (uint32_t seed = 0; seed < 150; ++seed)
        v.push_back({"pieces " + std::to_string(seed), Pieces(200 + seed * 37, 1000 + seed)});
    v.push_back({"pieces large", Pieces(300000, 999)});
    v.push_back({"text 50000", TextLike(50000, 11)});
    v.push_back({"text 300000", TextLike(300000, 12)});
    v.push_back({"sprite 40000", SpriteLike(40000, 13)});
    v.push_back({"sprite 400000", SpriteLike(400000, 14)});
    // Text with random bytes mixed in, past the window several times.
    Bytes mixed = TextLike(200000, 15);
    const Bytes noise = RandomBytes(200000, 16);
    for (size_t i = 0; i < mixed.size(); i += 97)
        mixed[i] = noise[i];
    v.push_back({"mixed 200000", mixed});
    return v;
}

// Inputs for the encoder's run handling.
std::vector<Input> RunInputs()
{
    std::vector<Input> v;
    const std::vector<uint32_t> shortRuns = {1, 3, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 40};
    const std::vector<uint32_t> longRuns = {10, 16, 60, 300, 1027, 1028, 1029, 1030, 2056, 2057, 2058, 3084};
    for (uint32_t seed = 0; seed < 12; ++seed) {
        const uint32_t maxPeriod = 2 + seed % 8;
        v.push_back({"short stretches " + std::to_string(seed), Stretches(12000, 200 + seed, maxPeriod, shortRuns)});
        v.push_back({"long stretches " + std::to_string(seed), Stretches(40000, 300 + seed, maxPeriod, longRuns)});
    }
    for (size_t period = 1; period <= 9; ++period)
        v.push_back({"broken period " + std::to_string(period), BrokenPeriodic(30000, period, 400 + period)});
    for (size_t n : {2055u, 2056u, 2057u, 3084u, 3085u, 20000u})
        v.push_back({"run " + std::to_string(n), Filled(n, 0x5A)});
    for (size_t period : {6u, 8u, 9u})
        v.push_back({"period " + std::to_string(period), Periodic(20000, period, 10)});
    for (uint32_t period : {2u, 3u, 4u, 5u, 8u})
        for (uint32_t length : {10u, 16u, 17u, 40u, 300u})
            v.push_back({"stretch " + std::to_string(length) + "/" + std::to_string(period) + " inside another",
                         StretchInsideAnother(period, length, 700 + period * 13 + length)});
    const std::vector<uint32_t> edgeRuns = {9, 16, 17, 100, 1027, 1028, 1029, 2100};
    for (uint32_t period : {1u, 2u, 3u, 4u, 8u})
        for (uint32_t distance : {131070u, 131071u, 131072u, 131073u})
            v.push_back({"runs of period " + std::to_string(period) + " at " + std::to_string(distance),
                         RunsAtDistance(edgeRuns, period, distance, 500 + period * 7 + distance)});
    for (uint32_t period = 1; period <= 4; ++period)
        for (uint32_t distance : {17000u, 130990u, 131000u})
            v.push_back({"shadowed run " + std::to_string(period) + " at " + std::to_string(distance),
                         ShadowedRun(period, distance, 800 + period)});
    for (uint32_t period : {1u, 2u, 3u, 4u, 5u, 8u})
        for (uint32_t length : {11u, 12u, 20u, 41u, 70u, 300u, 1027u})
            for (uint32_t distance : {1024u, 1026u, 16384u, 16387u, 131071u})
                for (uint32_t shift : {0u, 1u, 2u, 3u})
                    if (shift == 0 || distance < 131071)
                        v.push_back({"stretches shorter than " + std::to_string(length) + "/" +
                                         std::to_string(period) + " across " + std::to_string(distance) + "+" +
                                         std::to_string(shift),
                                     ShorterStretches(period, length, distance, shift,
                                                      900 + period * 31 + length + distance + shift)});
    for (uint32_t length : {8u, 9u, 10u, 12u, 15u, 16u, 17u, 1028u})
        for (uint32_t period : {1u, 2u, 4u, 5u, 8u})
            for (bool closed : {false, true})
                v.push_back({"run " + std::to_string(length) + "/" + std::to_string(period) + " at the end" +
                                 (closed ? " closed" : ""),
                             RunAtTheEnd(length, period, closed, 600 + length * 11 + period)});
    return v;
}

TEST(LZCodec, RunShortcutsMatchTheLiteralEncoderByteForByte)
{
    for (const Input& input : RunInputs()) {
        for (bool quick : {true, false}) {
            SCOPED_TRACE(input.name + (quick ? " quick" : " full"));
            const Bytes fast = Compress(input.bytes, quick);
            ASSERT_TRUE(fast == ReferenceCompress(input.bytes, quick));
            ASSERT_TRUE(Decompress(fast) == input.bytes);
        }
    }
}

TEST(LZCodec, FastEncoderMatchesTheLiteralEncoderByteForByte)
{
    for (const Input& input : IdentityInputs()) {
        for (bool quick : {true, false}) {
            SCOPED_TRACE(input.name + (quick ? " quick" : " full"));
            const Bytes fast = Compress(input.bytes, quick);
            const Bytes reference = ReferenceCompress(input.bytes, quick);
            ASSERT_EQ(fast.size(), reference.size());
            ASSERT_TRUE(fast == reference);
            // The bound callers allocate holds.
            EXPECT_LE(fast.size(), input.bytes.size() * 10 / 9 + 1000);
            uint32_t consumed = 0;
            ASSERT_TRUE(Decompress(fast, &consumed) == input.bytes);
            EXPECT_EQ(consumed, fast.size());
        }
    }
}

// Tables carried between calls must not leak one input's positions into
// the next, including when the position base starts over.
TEST(LZCodec, RepeatedCallsGiveTheSameBytes)
{
    const Bytes a = TextLike(3000, 21);
    const Bytes b = TextLike(3000, 22);
    const Bytes expectA = ReferenceCompress(a, true);
    const Bytes expectB = ReferenceCompress(b, true);
    // Each call advances the base by one chain's worth; 40000 calls pass the
    // point where it starts over.
    const Bytes tiny = H({1, 2, 3, 1, 2, 3, 1, 2, 3});
    const Bytes expectTiny = ReferenceCompress(tiny, false);
    Bytes out(2000);
    const uint32_t full = 0;
    for (int i = 0; i < 40000; ++i) {
        const int32_t n = WQLZCompress(tiny.data(), static_cast<int32_t>(tiny.size()), out.data(), &full);
        ASSERT_EQ(Bytes(out.begin(), out.begin() + n), expectTiny) << i;
        if (i % 5000 == 0) {
            ASSERT_EQ(Compress(a, true), expectA) << i;
            ASSERT_EQ(Compress(b, true), expectB) << i;
        }
    }
    ASSERT_EQ(Compress(a, true), expectA);
}

TEST(LZCodec, ThreadsCompressIndependently)
{
    const Bytes a = SpriteLike(200000, 31);
    const Bytes b = TextLike(200000, 32);
    const Bytes expectA = ReferenceCompress(a, true);
    const Bytes expectB = ReferenceCompress(b, false);
    Bytes gotA[4];
    Bytes gotB[4];
    std::thread ta([&] {
        for (auto& g : gotA)
            g = Compress(a, true);
    });
    std::thread tb([&] {
        for (auto& g : gotB)
            g = Compress(b, false);
    });
    ta.join();
    tb.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(gotA[i] == expectA);
        EXPECT_TRUE(gotB[i] == expectB);
    }
}

// Quick matching's nodes are the kept large-table block when it is free
// (a model's record pool writes it between calls) and the thread's own
// when it is not: whatever the block held, the bytes stay the same. Among
// what it is left holding: bytes of one value, noise, and slots that each
// look like a node at position 0 keyed like the input's start, which a
// walk reading a slot it did not link this call would take for a match.
TEST(LZCodec, QuickMatchingGivesTheSameBytesWhateverItsNodesHeld)
{
    const std::vector<Input> inputs = {{"sprite 400000", SpriteLike(400000, 41)},
                                       {"text 60000", TextLike(60000, 42)},
                                       {"pieces", Pieces(150000, 43)},
                                       {"period 7", Periodic(50000, 7, 44)}};
    std::vector<Bytes> expected;
    for (const Input& input : inputs)
        expected.push_back(ReferenceCompress(input.bytes, true));
    constexpr int kPatterns = 5;
    const auto scribble = [](int pattern, const Bytes& input) {
        auto* block = static_cast<uint8_t*>(TakeLargeTableBlock(kLargeTableBytes));
        ASSERT_NE(block, nullptr);
        std::mt19937 rng(static_cast<uint32_t>(pattern));
        uint8_t slot[32] = {};  // children 0 and 0, position 0, no earlier node, the key
        for (size_t i = 0; i < 16 && i < input.size(); ++i)
            slot[16 + (i < 8 ? 7 - i : 15 - (i - 8))] = input[i];  // two big-endian halves, stored little-endian
        for (size_t i = 0; i < kLargeTableBytes; ++i)
            block[i] = pattern == 0   ? 0x00
                       : pattern == 1 ? 0xFF
                       : pattern == 2 ? static_cast<uint8_t>(rng())
                       : pattern == 3 ? slot[i % 32]
                                      : static_cast<uint8_t>(i % 32 == 8 ? 1 : slot[i % 32]);
        ASSERT_TRUE(GiveBackLargeTableBlock(block));
    };
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        for (size_t i = 0; i < inputs.size(); ++i) {
            SCOPED_TRACE(inputs[i].name + " after pattern " + std::to_string(pattern));
            scribble(pattern, inputs[i].bytes);
            ASSERT_TRUE(Compress(inputs[i].bytes, true) == expected[i]) << "the kept block's nodes";
            // Held elsewhere: the thread's own nodes.
            void* held = TakeLargeTableBlock(kLargeTableBytes);
            ASSERT_NE(held, nullptr);
            const Bytes own = Compress(inputs[i].bytes, true);
            ASSERT_TRUE(GiveBackLargeTableBlock(held));
            ASSERT_TRUE(own == expected[i]) << "the thread's own nodes";
        }
    }
    // Two threads at once: one takes the block, the other its own nodes.
    Bytes got[2][3];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            for (int round = 0; round < 3; ++round)
                got[t][round] = Compress(inputs[static_cast<size_t>(round)].bytes, true);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 2; ++t)
        for (size_t round = 0; round < 3; ++round)
            EXPECT_TRUE(got[t][round] == expected[round]) << t << " " << round;
}

TEST(LZCodec, LargestSizeIsWrittenAndLargerSizesAreRefused)
{
    Bytes in(kWQLZMaxSize + 1);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>((i >> 12) * 37);
    Bytes out(in.size() * 10 / 9 + 1000, 0xEE);
    const uint32_t quick = 1;

    const int32_t big = WQLZCompress(in.data(), static_cast<int32_t>(in.size()), out.data(), &quick);
    EXPECT_EQ(big, 0);
    EXPECT_EQ(out[0], 0xEE);  // nothing written
    EXPECT_EQ(WQLZCompress(in.data(), -1, out.data(), &quick), 0);
    EXPECT_EQ(WQLZCompress(nullptr, 10, out.data(), &quick), 0);
    EXPECT_EQ(WQLZCompress(in.data(), 10, nullptr, &quick), 0);

    in.pop_back();
    const int32_t n = WQLZCompress(in.data(), static_cast<int32_t>(in.size()), out.data(), &quick);
    ASSERT_GT(n, 0);
    EXPECT_EQ(Hex(Bytes(out.begin(), out.begin() + 5)), "10 FB FF FF FF");
    out.resize(static_cast<size_t>(n));
    EXPECT_TRUE(out == ReferenceCompress(in, true));
    EXPECT_TRUE(Decompress(out) == in);
}

// Inputs too large for the literal encoder keep the bytes they were first
// encoded to: the size and a digest of each stream, in both modes.
uint64_t Digest(const Bytes& b)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t x : b)
        h = (h ^ x) * 0x100000001B3ull;
    return h;
}

TEST(LZCodec, LargeInputsKeepTheirBytes)
{
    struct Case {
        const char* name;
        Bytes input;
        bool quick;
        size_t size;
        uint64_t digest;
    };
    const Bytes sprite = SpriteLike(3 << 20, 41);
    const Bytes text = TextLike(3 << 20, 42);
    const Bytes pieces = Pieces(1 << 20, 43);
    const Bytes stretches = Stretches(1 << 20, 44, 9, {3, 9, 16, 40, 300, 1027, 1028, 1029, 2100});
    const Case cases[] = {
        {"sprite quick", sprite, true, 1387858, 0xECC36317244ED2AAull},
        {"sprite full", sprite, false, 1313843, 0xFB055116ED063046ull},
        {"text quick", text, true, 868486, 0xD352D4AD0B49DDEEull},
        {"text full", text, false, 739468, 0xC6D6A068754BBD9Aull},
        {"pieces quick", pieces, true, 80386, 0xB02FF023244A30D2ull},
        {"pieces full", pieces, false, 64604, 0x17E13886C62F73D5ull},
        {"stretches quick", stretches, true, 16078, 0xF71344D820194E85ull},
        {"stretches full", stretches, false, 12598, 0xE08B279839050FE9ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes out = Compress(c.input, c.quick);
        EXPECT_EQ(out.size(), c.size);
        EXPECT_EQ(Digest(out), c.digest);
        ASSERT_TRUE(Decompress(out) == c.input);
    }
}

// ---------------------------------------------------------------------------
// The decoder on hand-made streams.

struct DecodeCase {
    const char* name;
    Bytes stream;
    Bytes expected;
    size_t trailing;  // bytes after the stop code
};

TEST(LZCodec, DecoderReadsEveryCodeForm)
{
    // 1 2 3, then 0x105 bytes repeating them from 3 back.
    Bytes longCopy = H({1, 2, 3});
    for (int i = 0; i < 0x105; ++i)
        longCopy.push_back(longCopy[longCopy.size() - 3]);
    const DecodeCase cases[] = {
        {"11FB header skips three bytes", H({0x11, 0xFB, 9, 9, 9, 0, 0, 2, 0xFE, 7, 8}), H({7, 8}), 0},
        // 2-byte code: 2 literals, length 3 + 1, distance 2.
        {"short code", H({0x10, 0xFB, 0, 0, 6, 0x06, 0x01, 1, 2, 0xFC}), H({1, 2, 1, 2, 1, 2}), 0},
        // 3-byte code: 1 literal, length 4, distance 1.
        {"medium code", H({0x10, 0xFB, 0, 0, 5, 0x80, 0x40, 0x00, 9, 0xFC}), H({9, 9, 9, 9, 9}), 0},
        // 4-byte code: 3 literals, length 5 + 0x100, distance 3.
        {"long code", H({0x10, 0xFB, 0, 1, 0x08, 0xC7, 0x00, 0x02, 0x00, 1, 2, 3, 0xFC}), longCopy, 0},
        {"literal runs", H({0x10, 0xFB, 0, 0, 9, 0xE1, 1, 2, 3, 4, 5, 6, 7, 8, 0xFD, 9}),
         H({1, 2, 3, 4, 5, 6, 7, 8, 9}), 0},
        {"stop with trailing bytes", H({0x10, 0xFB, 0, 0, 1, 0xFD, 7, 0xAA, 0xBB}), H({7}), 2},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.expected.size() + 8, 0xEE);
        uint32_t consumed = 0;
        const uint32_t n =
            WQLZDecompress(c.stream.data(), static_cast<uint32_t>(c.stream.size()), &consumed, out.data(),
                           static_cast<uint32_t>(out.size()));
        EXPECT_EQ(n, c.expected.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.expected.size()), c.expected);
        EXPECT_EQ(out[c.expected.size()], 0xEE);
        EXPECT_EQ(consumed, c.stream.size() - c.trailing);
    }
}

// The distance bits above the low byte in each code form, on streams the
// encoder writes.
TEST(LZCodec, FarDistancesRoundTrip)
{
    struct Case {
        uint32_t distance;
        uint32_t codeBytes;
    };
    for (const Case c : {Case{0x300, 2}, Case{0x3FFF, 3}, Case{0x10001, 4}, Case{0x1FFFF, 4}}) {
        SCOPED_TRACE(c.distance);
        const Bytes in = RepeatAt(c.codeBytes == 2 ? 8 : 40, c.distance, c.distance);
        const Bytes out = Compress(in, true);
        const std::vector<Code> codes = ParseCodes(out);
        const Code* match = MatchAt(codes, c.distance);
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(match->distance, c.distance);
        EXPECT_EQ(match->bytes, c.codeBytes);
        EXPECT_TRUE(Decompress(out) == in);
    }
}

// The size call and the decoder read the same header: 10 FB and 11 FB (with
// three skipped bytes) are the only tags, and an accepted stream decodes to
// the size the size call reports.
TEST(LZCodec, SizeCallAndDecoderAgreeOnTheHeader)
{
    struct Case {
        const char* name;
        Bytes stream;
        bool accepted;
        uint32_t size;
    };
    const Case cases[] = {
        {"10 FB", H({0x10, 0xFB, 0, 0, 2, 0xFE, 7, 8}), true, 2},
        {"11 FB", H({0x11, 0xFB, 9, 9, 9, 0, 0, 2, 0xFE, 7, 8}), true, 2},
        {"10 FB empty", H({0x10, 0xFB, 0, 0, 0, 0xFC}), true, 0},
        {"10 FC", H({0x10, 0xFC, 0, 0, 2, 0xFE, 7, 8}), false, 0},
        {"12 FB", H({0x12, 0xFB, 0, 0, 2, 0xFE, 7, 8}), false, 0},
        {"01 FB", H({0x01, 0xFB, 9, 9, 9, 0, 0, 2, 0xFE, 7, 8}), false, 0},
        {"odd tag with skipped field", H({0x01, 0x00, 9, 9, 9, 0, 0, 1, 0xFD, 7}), false, 0},
        {"even tag", H({0x12, 0x34, 0, 0, 1, 0xFD, 7}), false, 0},
        {"FB 10", H({0xFB, 0x10, 0, 0, 1, 0xFD, 7}), false, 0},
        {"11 FB short skipped field", H({0x11, 0xFB, 0, 0, 2}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t n = static_cast<uint32_t>(c.stream.size());
        EXPECT_EQ(WQLZGetUncompressedSize(c.stream.data(), n), c.size);
        Bytes out(16, 0xEE);
        uint32_t consumed = 99;
        EXPECT_EQ(WQLZDecompress(c.stream.data(), n, &consumed, out.data(), 16), c.size);
        EXPECT_EQ(consumed, c.accepted ? n : 0u);
    }
    // The size field lies inside the stream or the answer is 0.
    EXPECT_EQ(WQLZGetUncompressedSize(H({0x10, 0xFB, 0x01, 0x02, 0x03}).data(), 5), 0x010203u);
    EXPECT_EQ(WQLZGetUncompressedSize(H({0x11, 0xFB, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}).data(), 8), 0x040506u);
    EXPECT_EQ(WQLZGetUncompressedSize(H({0x11, 0xFB, 0x01, 0x02, 0x03, 0x04, 0x05}).data(), 7), 0u);
    EXPECT_EQ(WQLZGetUncompressedSize(H({0x10, 0xFB, 0x01, 0x02}).data(), 4), 0u);
    EXPECT_EQ(WQLZGetUncompressedSize(H({0x10}).data(), 1), 0u);
    EXPECT_EQ(WQLZGetUncompressedSize(nullptr, 8), 0u);
}

// The densest stream there is: four literals, then copies of 1028 bytes in
// four bytes each. It stays within the bound readers check sizes against,
// and comes close to it.
TEST(LZCodec, MostDecodedSizeBoundsTheDensestStream)
{
    constexpr uint32_t kCopies = 1000;
    const uint32_t size = 4 + 1028 * kCopies;
    Bytes stream = H({0x10, 0xFB, int(size >> 16), int(size >> 8 & 0xFF), int(size & 0xFF), 0xE0, 1, 2, 3, 4});
    for (uint32_t i = 0; i < kCopies; ++i)
        stream.insert(stream.end(), {0xCC, 0, 0, 0xFF});
    stream.push_back(0xFC);
    const uint32_t n = static_cast<uint32_t>(stream.size());
    Bytes out(size);
    ASSERT_EQ(WQLZDecompress(stream.data(), n, nullptr, out.data(), size), size);
    EXPECT_LE(size, WQLZMostDecodedSize(n));
    EXPECT_GT(size, WQLZMostDecodedSize(n) * 99 / 100);
}

TEST(LZCodec, BigEndianHelpersAndMatchLength)
{
    const Bytes b = H({0x12, 0x34, 0x56, 0x78});
    EXPECT_EQ(WQLZReadBE(b.data(), 0), 0u);
    EXPECT_EQ(WQLZReadBE(b.data(), 1), 0x12u);
    EXPECT_EQ(WQLZReadBE(b.data(), 3), 0x123456u);
    EXPECT_EQ(WQLZReadBE(b.data(), 4), 0x12345678u);
    uint8_t w[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    WQLZWriteBE(w, 0xAABBCCDD, 3);
    EXPECT_EQ(Hex(Bytes(w, w + 5)), "BB CC DD EE EE");
    WQLZWriteBE(w, 0x10FB, 2);
    EXPECT_EQ(Hex(Bytes(w, w + 5)), "10 FB DD EE EE");

    Bytes x = RandomBytes(100, 1);
    for (uint32_t differAt : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 63u, 99u}) {
        Bytes y = x;
        y[differAt] ^= 0x80;
        EXPECT_EQ(WQLZMatchLength(x.data(), y.data(), 100), differAt);
        EXPECT_EQ(WQLZMatchLength(x.data(), y.data(), differAt / 2), differAt / 2);
    }
    EXPECT_EQ(WQLZMatchLength(x.data(), x.data(), 100), 100u);
    EXPECT_EQ(WQLZMatchLength(x.data(), x.data(), 0), 0u);
}

// ---------------------------------------------------------------------------
// Malformed streams: an error answer, never a read or write outside the
// buffers (the address sanitizer build checks the latter).

struct MalformedCase {
    const char* name;
    Bytes stream;
    uint32_t capacity;
};

std::vector<MalformedCase> MalformedStreams()
{
    return {
        {"empty", {}, 16},
        {"one byte", H({0x10}), 16},
        {"short header", H({0x10, 0xFB, 0, 0}), 16},
        {"short skipped field", H({0x11, 0xFB, 0, 0, 0, 0, 0}), 16},
        {"unknown tag", H({0x12, 0xFB, 0, 0, 1, 0xFD, 7}), 16},
        {"header only", H({0x10, 0xFB, 0, 0, 0}), 16},
        {"no stop code", H({0x10, 0xFB, 0, 0, 4, 0xE0, 1, 2, 3, 4}), 16},
        {"size above capacity", H({0x10, 0xFB, 0, 0, 17, 0xFC}), 16},
        {"short code cut", H({0x10, 0xFB, 0, 0, 4, 0xE0, 1, 2, 3, 4, 0x00}), 16},
        {"medium code cut", H({0x10, 0xFB, 0, 0, 8, 0xE0, 1, 2, 3, 4, 0x80, 0x00}), 16},
        {"long code cut", H({0x10, 0xFB, 0, 0, 10, 0xE0, 1, 2, 3, 4, 0xC0, 0x00, 0x00}), 16},
        {"literals cut", H({0x10, 0xFB, 0, 0, 4, 0xE0, 1, 2, 3}), 16},
        {"stop literals cut", H({0x10, 0xFB, 0, 0, 3, 0xFF, 1, 2}), 16},
        {"match before start", H({0x10, 0xFB, 0, 0, 3, 0x00, 0x00, 0xFC}), 16},
        {"distance past output", H({0x10, 0xFB, 0, 0, 5, 0x01, 0x01, 7, 0xFC}), 16},
        {"far distance", H({0x10, 0xFB, 0, 0, 9, 0xD1, 0xFF, 0xFF, 0x00, 7, 0xFC}), 64},
        {"match past size", H({0x10, 0xFB, 0, 0, 3, 0x1D, 0x00, 7, 0xFC}), 64},
        {"literals past size", H({0x10, 0xFB, 0, 0, 2, 0xFF, 1, 2, 3}), 64},
        {"run past size", H({0x10, 0xFB, 0, 0, 2, 0xE0, 1, 2, 3, 4, 0xFC}), 64},
        {"stops short of size", H({0x10, 0xFB, 0, 0, 5, 0xFE, 1, 2}), 64},
        {"long match past capacity", H({0x10, 0xFB, 0, 0, 16, 0xCD, 0x00, 0x00, 0xFF, 7, 0xFC}), 16},
    };
}

TEST(LZCodec, MalformedStreamsAreRefused)
{
    for (const MalformedCase& c : MalformedStreams()) {
        SCOPED_TRACE(c.name);
        // Exact-size copies, so a read past the end is caught.
        std::unique_ptr<uint8_t[]> stream(new uint8_t[std::max<size_t>(c.stream.size(), 1)]);
        std::copy(c.stream.begin(), c.stream.end(), stream.get());
        std::unique_ptr<uint8_t[]> out(new uint8_t[c.capacity]);
        uint32_t consumed = 99;
        EXPECT_EQ(WQLZDecompress(stream.get(), static_cast<uint32_t>(c.stream.size()), &consumed, out.get(),
                                 c.capacity),
                  0u);
        EXPECT_EQ(consumed, 0u);
    }
    uint32_t consumed = 99;
    uint8_t out[4];
    EXPECT_EQ(WQLZDecompress(nullptr, 10, &consumed, out, 4), 0u);
    EXPECT_EQ(consumed, 0u);
    const Bytes valid = H({0x10, 0xFB, 0, 0, 1, 0xFD, 7});
    EXPECT_EQ(WQLZDecompress(valid.data(), 7, nullptr, nullptr, 4), 0u);
}

// Every cut of a real stream fails cleanly; so does a destination one byte
// too small.
TEST(LZCodec, TruncatedStreamsAreRefused)
{
    for (const Bytes& in : {SpriteLike(3000, 51), TextLike(3000, 52), Filled(3000, 0)}) {
        const Bytes stream = Compress(in, true);
        for (size_t cut = 0; cut < stream.size(); ++cut) {
            std::unique_ptr<uint8_t[]> s(new uint8_t[std::max<size_t>(cut, 1)]);
            std::copy(stream.begin(), stream.begin() + cut, s.get());
            Bytes out(in.size());
            ASSERT_EQ(WQLZDecompress(s.get(), static_cast<uint32_t>(cut), nullptr, out.data(),
                                     static_cast<uint32_t>(out.size())),
                      0u)
                << cut;
        }
        std::unique_ptr<uint8_t[]> small(new uint8_t[in.size() - 1]);
        EXPECT_EQ(WQLZDecompress(stream.data(), static_cast<uint32_t>(stream.size()), nullptr, small.get(),
                                 static_cast<uint32_t>(in.size() - 1)),
                  0u);
    }
}

// Random damage: either refused or decoded to exactly the header's size.
TEST(LZCodec, DamagedStreamsStayInBounds)
{
    std::mt19937 rng(61);
    const Bytes in = SpriteLike(4000, 62);
    const Bytes stream = Compress(in, true);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = stream;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[5 + rng() % (damaged.size() - 5)] = static_cast<uint8_t>(rng());
        const uint32_t capacity = static_cast<uint32_t>(in.size());
        std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
        uint32_t consumed = 0;
        const uint32_t n = WQLZDecompress(damaged.data(), static_cast<uint32_t>(damaged.size()), &consumed,
                                          out.get(), capacity);
        ASSERT_TRUE(n == 0 || n == in.size());
        ASSERT_LE(consumed, damaged.size());
    }
}

TEST(LZCodec, MalformedFixturesAreRefused)
{
    const std::filesystem::path dir = std::filesystem::path(TRAVONEL_FIXTURES) / "malformed";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("lz_", 0) != 0)
            continue;
        SCOPED_TRACE(name);
        std::ifstream f(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::unique_ptr<uint8_t[]> s(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
        std::copy(bytes.begin(), bytes.end(), s.get());
        std::unique_ptr<uint8_t[]> out(new uint8_t[1 << 16]);
        EXPECT_EQ(WQLZDecompress(s.get(), static_cast<uint32_t>(bytes.size()), nullptr, out.get(), 1 << 16), 0u);
        ++seen;
    }
    EXPECT_GE(seen, 2);
}

}  // namespace
