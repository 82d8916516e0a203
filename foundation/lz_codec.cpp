/*
 * Packs bytes into a stream of literal runs and back references, and unpacks it again. The
 * compressor walks the source once, finds earlier places with the same next three bytes through
 * per-thread hash chains, and takes the candidate that saves the most bytes after the cost of its
 * code. A match code carries up to three literals, which the decoder copies before the match;
 * longer stretches go out as runs of their own, and an end code with the last 0 to 3 literals
 * closes the stream. Each compression must go through Prepare, encoding and Finish in that order,
 * because Finish makes this call's table entries read as old in the next one.
 */
#include "foundation/lz_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint32_t kHashEntries = 65536;
constexpr uint32_t kChainEntries = 131072;
constexpr uint32_t kChainMask = kChainEntries - 1;
constexpr uint32_t kWindow = 131071;  // farthest candidate behind the position
constexpr uint32_t kMaxMatch = 1028;
constexpr uint32_t kMaxLiteralRun = 112;

// The result stays below 65536, so it indexes the head table without a mask: bytes 61 62 63 hex
// give 6163 ^ 0620 = 6743. Different triples can share a value, so a candidate still has to be
// compared.
inline uint32_t Hash3(const uint8_t* b)
{
    return (static_cast<uint32_t>(b[1]) << 4) ^ ((static_cast<uint32_t>(b[0]) << 8) | b[2]);
}

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Index of the first differing byte of two unequal 8-byte loads.
inline uint32_t FirstDifference(uint64_t x)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<uint32_t>(std::countr_zero(x)) >> 3;
    else
        return static_cast<uint32_t>(std::countl_zero(x)) >> 3;
}

inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t maximum)
{
    uint32_t i = 0;
    // Eight bytes at a time only while they fit below maximum, so nothing past it is read. With
    // maximum 11 and the first difference at 9, one step passes and the byte loop ends at 9.
    while (i + 8 <= maximum) {
        uint64_t x = Load64(a + i) ^ Load64(b + i);
        if (x != 0)
            return i + FirstDifference(x);
        i += 8;
    }
    while (i < maximum && a[i] == b[i])
        ++i;
    return i;
}

// Bytes of the cheapest code that can carry a match at this distance.
inline uint32_t MinimumCost(uint32_t distance)
{
    return distance - 1 < 1024 ? 2 : distance - 1 < 16384 ? 3 : 4;
}

inline uint32_t MatchCost(uint32_t distance, uint32_t length)
{
    // The limits are those of the code fields: lengths 3 to 10 in the two-byte code, 4 to 67 in
    // the three-byte code and 5 to 1028 in the four-byte code. At distance 1024 a length of 10
    // costs 2, a length of 11 costs 3.
    if (distance - 1 < 1024 && length <= 10)
        return 2;
    if (distance - 1 < 16384 && length <= 67)
        return 3;
    return 4;
}

// The encoder's hash tables, kept per thread between calls. A head entry
// holds base + position; everything below the current call's base is left
// over from earlier calls and reads as empty, so the heads need no fill per
// call. base stays a multiple of the chain size, so an entry's low bits are
// its chain slot. Chain slots are only read for positions linked in the
// current call, so they are never cleared.
struct EncoderTables {
    std::unique_ptr<uint32_t[]> head;
    std::unique_ptr<uint32_t[]> chain;
    // Starting above 0 puts the zero-filled heads below base, so they read as empty.
    uint32_t base = kChainEntries;

    bool Prepare(uint32_t size)
    {
        if (!head) {
            head.reset(new (std::nothrow) uint32_t[kHashEntries]());
            chain.reset(new (std::nothrow) uint32_t[kChainEntries]());
            // Both tables or neither, so that testing head alone tells whether they exist.
            if (!head || !chain) {
                head.reset();
                chain.reset();
                return false;
            }
            base = kChainEntries;
        }
        // Entries must not wrap in 32 bits, or a left-over one could pass for a current one. The
        // added kChainEntries covers the rounding up in Finish.
        if (static_cast<uint64_t>(base) + size + kChainEntries > UINT32_MAX) {
            std::fill_n(head.get(), kHashEntries, 0u);
            base = kChainEntries;
        }
        return true;
    }

    // Rounds up to whole chain tables: 1 byte adds 131072, 131073 bytes add 262144. This moves
    // base past every position of the call and keeps it a multiple of the chain size.
    void Finish(uint32_t size) { base += (size + kChainMask) & ~kChainMask; }
};

thread_local EncoderTables tEncoderTables;

// Encodes one source, once. The bytes from mLiteralStart up to the current position have found no
// match and are not written yet. Output is not measured against a limit, so the destination must
// have room for data that does not shrink.
class Encoder {
public:
    Encoder(const uint8_t* source, uint32_t size, uint8_t* out, EncoderTables& tables)
        : mSource(source), mSize(size), mOut(out), mHead(tables.head.get()), mChain(tables.chain.get()),
          mBase(tables.base)
    {
    }

    uint8_t* Run(bool quick)
    {
        const uint8_t* const src = mSource;
        const uint32_t size = mSize;
        uint32_t pos = 0;
        while (size - pos >= 3) {
            const uint32_t maxLength = std::min(size - pos, kMaxMatch);
            const uint32_t hash = Hash3(src + pos);
            // The oldest entry still allowed. It lies at most 131071 back, one less than the chain
            // size, so its chain slot has not been reused yet.
            const uint32_t limit = mBase + (pos > kWindow ? pos - kWindow : 0);

            uint32_t bestLength = 2;
            uint32_t bestGain = 0;
            uint32_t bestCost = 2;
            uint32_t bestDistance = 0;
            for (uint32_t entry = mHead[hash]; entry >= limit; entry = mChain[entry & kChainMask]) {
                const uint32_t candidate = entry - mBase;
                const uint32_t distance = pos - candidate;
                // Shortest length that could still be taken here; candidates
                // only get older, so once it is out of reach nothing more is.
                const uint32_t required = std::max(bestLength + 1, bestGain + MinimumCost(distance) + 1);
                // After a match of length 10 at cost 2, a gain of 8, a candidate 2000 back needs
                // max(11, 8 + 3 + 1) = 12 equal bytes to do better.
                if (required > maxLength)
                    break;
                if (src[candidate + required - 1] != src[pos + required - 1])
                    continue;
                const uint32_t length = MatchLength(src + candidate, src + pos, maxLength);
                if (length < required)
                    continue;
                const uint32_t cost = MatchCost(distance, length);
                if (length - cost > bestGain) {
                    bestLength = length;
                    bestGain = length - cost;
                    bestCost = cost;
                    bestDistance = distance;
                    if (length >= kMaxMatch)
                        break;
                }
            }

            if (bestGain == 0) {
                // The byte becomes a literal: mLiteralStart stays behind, so a later flush picks
                // it up.
                Link(pos, hash);
                ++pos;
                continue;
            }

            EmitMatch(pos, bestLength, bestCost, bestDistance);
            // Quick mode links just the first position of a match, which saves work but hides
            // matches that would start inside it.
            if (quick) {
                Link(pos, hash);
            } else {
                // Hashing reads three bytes, so linking stops at size - 3: with 20 bytes the last
                // position is 17, which reads 17 to 19.
                const uint32_t end = std::min(pos + bestLength, size - 2);
                Link(pos, hash);
                for (uint32_t p = pos + 1; p < end; ++p)
                    Link(p, Hash3(src + p));
            }
            pos += bestLength;
            mLiteralStart = pos;
        }
        // Ten bytes without a repeat end up as E1 hex, eight literals, FE and the last two
        // literals. Empty input gives a lone FC.
        FlushLiteralRuns(size);
        const uint32_t pending = size - mLiteralStart;
        *mOut++ = static_cast<uint8_t>(0xFC + pending);
        CopyLiterals(pending);
        return mOut;
    }

private:
    void Link(uint32_t pos, uint32_t hash)
    {
        // The old head must be saved in the chain before it is replaced; this keeps each chain
        // ordered from newest to oldest.
        mChain[pos & kChainMask] = mHead[hash];
        mHead[hash] = mBase + pos;
    }

    void CopyLiterals(uint32_t count)
    {
        // The source may be null when its size is 0, and memcpy must not get a null pointer even
        // for no bytes.
        if (count != 0)
            std::memcpy(mOut, mSource + mLiteralStart, count);
        mOut += count;
        mLiteralStart += count;
    }

    // Literal-run codes while more than 3 literals wait before end.
    void FlushLiteralRuns(uint32_t end)
    {
        while (end - mLiteralStart > 3) {
            // Runs are multiples of 4 up to 112, coded E0 to FB hex; a longer one would reach the
            // end codes at FC. The 0 to 3 bytes left over fit the literal bits of the code that
            // follows.
            const uint32_t run = std::min((end - mLiteralStart) & ~3u, kMaxLiteralRun);
            *mOut++ = static_cast<uint8_t>(0xE0 + run / 4 - 1);
            CopyLiterals(run);
        }
    }

    void EmitMatch(uint32_t pos, uint32_t length, uint32_t cost, uint32_t distance)
    {
        FlushLiteralRuns(pos);
        const uint32_t literals = pos - mLiteralStart;
        const uint32_t d = distance - 1;
        uint8_t* out = mOut;
        if (cost == 2) {
            // Distance 300, length 5 and one literal: d is 12B hex, so the bytes are 20 + 08 + 01
            // = 29 and 2B.
            out[0] = static_cast<uint8_t>(((d >> 3) & 0x60) + ((length - 3) << 2) + literals);
            out[1] = static_cast<uint8_t>(d);
        } else if (cost == 3) {
            out[0] = static_cast<uint8_t>(0x80 + (length - 4));
            out[1] = static_cast<uint8_t>((d >> 8) + (literals << 6));
            out[2] = static_cast<uint8_t>(d);
        } else {
            // Distance 70000, length 300 and no literals give D4 11 6F 27 hex. The search takes no
            // match whose length is not above its cost, so length - 5 cannot wrap here.
            out[0] = static_cast<uint8_t>(0xC0 + ((d >> 16) << 4) + (((length - 5) >> 8) << 2) + literals);
            out[1] = static_cast<uint8_t>(d >> 8);
            out[2] = static_cast<uint8_t>(d);
            out[3] = static_cast<uint8_t>(length - 5);
        }
        mOut = out + cost;
        CopyLiterals(literals);
    }

    const uint8_t* mSource;
    uint32_t mSize;
    uint8_t* mOut;
    uint32_t* mHead;
    uint32_t* mChain;
    uint32_t mBase;
    uint32_t mLiteralStart = 0;
};

// Copies length bytes from distance back; a distance below the length
// repeats the last distance bytes.
inline void CopyMatch(uint8_t* out, uint32_t distance, uint32_t length)
{
    const uint8_t* from = out - distance;
    if (distance >= length) {
        std::memcpy(out, from, length);
        return;
    }
    if (distance == 1) {
        std::memset(out, *from, length);
        return;
    }
    // The copied span doubles each round and stays a whole number of periods.
    while (length > 0) {
        // from stays put while out moves on, so the source never overlaps the target: distance 3
        // and length 10 copy 3, then 6, then 1 byte.
        const uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(out - from));
        std::memcpy(out, from, n);
        out += n;
        length -= n;
    }
}

}  // namespace

uint32_t WQLZReadBE(const uint8_t* bytes, uint32_t count)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void WQLZWriteBE(uint8_t* destination, uint32_t value, uint32_t count)
{
    // Fills from the last byte back; any part of value above count bytes is dropped.
    for (uint32_t i = count; i > 0; --i) {
        destination[i - 1] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

uint32_t WQLZMatchLength(const uint8_t* a, const uint8_t* b, uint32_t maximum)
{
    return MatchLength(a, b, maximum);
}

// Returns the bytes written, header included. Empty input still yields a header and an end code,
// so 0 means a refused argument or no memory for the tables.
int32_t WQLZCompress(const void* source, int32_t size, void* destination, const uint32_t* options)
{
    if (size < 0 || static_cast<uint32_t>(size) > kWQLZMaxSize || destination == nullptr ||
        (source == nullptr && size != 0))
        return 0;
    EncoderTables& tables = tEncoderTables;
    const uint32_t n = static_cast<uint32_t>(size);
    if (!tables.Prepare(n))
        return 0;

    uint8_t* out = static_cast<uint8_t*>(destination);
    WQLZWriteBE(out, 0x10FB, 2);
    WQLZWriteBE(out + 2, n, 3);
    const bool quick = options != nullptr && *options != 0;
    Encoder encoder(static_cast<const uint8_t*>(source), n, out + kWQLZHeaderSize, tables);
    uint8_t* end = encoder.Run(quick);
    tables.Finish(n);
    return static_cast<int32_t>(end - out);
}

// 0 stands both for a header that is too short and for a stream of empty data.
uint32_t WQLZGetUncompressedSize(const void* stream, uint32_t streamSize)
{
    if (stream == nullptr || streamSize < 2)
        return 0;
    const uint8_t* s = static_cast<const uint8_t*>(stream);
    const uint32_t at = (s[0] == 0x10 && s[1] == 0xFB) ? 2 : 5;
    if (streamSize < at + 3)
        return 0;
    return WQLZReadBE(s + at, 3);
}

// Returns the unpacked size, or 0 on failure, when part of destination may already be written. A
// valid stream of empty data gives 0 as well; consumed tells the two apart, as it stays 0 on
// failure.
uint32_t WQLZDecompress(const void* source, uint32_t sourceSize, uint32_t* consumed, void* destination,
                        uint32_t destinationCapacity)
{
    if (consumed != nullptr)
        *consumed = 0;
    if (source == nullptr || sourceSize < 2)
        return 0;
    const uint8_t* const start = static_cast<const uint8_t*>(source);
    const uint8_t* const inEnd = start + sourceSize;
    // An odd first byte means three more header bytes; in both forms the size is the last three.
    const uint32_t header = (start[0] & 1) != 0 ? 8 : 5;
    if (sourceSize < header)
        return 0;
    const uint32_t size = WQLZReadBE(start + header - 3, 3);
    if (size > destinationCapacity || (destination == nullptr && size != 0))
        return 0;

    uint8_t* const outStart = static_cast<uint8_t*>(destination);
    uint8_t* const outEnd = outStart + size;
    uint8_t* out = outStart;
    const uint8_t* in = start + header;
    for (;;) {
        if (in == inEnd)
            return 0;
        const uint32_t b0 = *in++;
        uint32_t literals;
        uint32_t length;
        uint32_t distance;
        if (b0 < 0x80) {
            if (inEnd - in < 1)
                return 0;
            literals = b0 & 3;
            length = ((b0 >> 2) & 7) + 3;
            distance = ((b0 & 0x60) << 3) + in[0] + 1;
            in += 1;
        } else if (b0 < 0xC0) {
            if (inEnd - in < 2)
                return 0;
            literals = in[0] >> 6;
            length = (b0 & 0x3F) + 4;
            distance = ((in[0] & 0x3Fu) << 8) + in[1] + 1;
            in += 2;
        } else if (b0 < 0xE0) {
            if (inEnd - in < 3)
                return 0;
            literals = b0 & 3;
            length = ((b0 & 0x0C) << 6) + in[2] + 5;
            distance = ((b0 & 0x10) << 12) + (static_cast<uint32_t>(in[0]) << 8) + in[1] + 1;
            in += 3;
        } else {
            literals = b0 < 0xFC ? ((b0 & 0x1F) << 2) + 4 : b0 & 3;
            length = 0;
            distance = 0;
        }

        if (static_cast<uint32_t>(inEnd - in) < literals || static_cast<uint32_t>(outEnd - out) < literals)
            return 0;
        if (literals != 0)
            std::memcpy(out, in, literals);
        in += literals;
        out += literals;

        if (b0 >= 0xFC) {
            // The end code is accepted only when the output has exactly the announced size. Input
            // behind it is not read, and consumed tells where it starts.
            if (out != outEnd)
                return 0;
            if (consumed != nullptr)
                *consumed = static_cast<uint32_t>(in - start);
            return size;
        }
        if (length == 0)
            continue;
        // Tested after the literals are copied, because the distance counts back from the end of
        // them.
        if (static_cast<uint32_t>(out - outStart) < distance || static_cast<uint32_t>(outEnd - out) < length)
            return 0;
        CopyMatch(out, distance, length);
        out += length;
    }
}
