#include "foundation/compression/lz_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "foundation/runtime/large_table_block.h"

namespace {

// The three-byte chain is walked only up to distance 1024 (see WalkShort),
// so a small table and a ring of slots hold it.
constexpr uint32_t kHashBits = 12;
constexpr uint32_t kHashEntries = 1u << kHashBits;
constexpr uint32_t kRingEntries = 2048;
constexpr uint32_t kRingMask = kRingEntries - 1;
constexpr uint32_t kChainEntries = 131072;
constexpr uint32_t kChainMask = kChainEntries - 1;
constexpr uint32_t kWindow = 131071;  // farthest candidate behind the position
constexpr uint32_t kMaxMatch = 1028;
constexpr uint32_t kMaxLiteralRun = 112;

inline uint32_t Hash3(const uint8_t* b)
{
    const uint32_t v = b[0] | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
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
    if (distance - 1 < 1024 && length <= 10)
        return 2;
    if (distance - 1 < 16384 && length <= 67)
        return 3;
    return 4;
}

// A second index on the first 8 bytes. Every linked position whose first 8
// bytes equal those of the current position is on its chain, so the best
// candidate of 8 bytes or more is found without walking the many shorter
// ones. A candidate that gains 6 or more cannot be beaten by a shorter one,
// and it is the one the three-byte walk would end on (the first of the
// highest gain, newest first). Otherwise the three-byte chain is walked,
// stopping as soon as nothing shorter than 8 bytes can beat its best.
constexpr uint32_t kLongPrefix = 8;
constexpr uint32_t kLongHashBits = 16;
constexpr uint32_t kLongHashEntries = 1u << kLongHashBits;

// Runs. At a position whose first bytes repeat with a short period (the key
// colour around a sprite, patterns of one to four pixels), let s be how far
// the period holds (at most the longest useful match). A candidate shares
// more than s bytes only if its own stretch of that period is exactly s long
// and closes on the same bytes. And once one candidate sharing s bytes or
// more has been measured, no older one sharing at most s can gain more than
// it: a longer distance never costs less, a shorter match never gains more.
// So the 8-byte chain, which in a run holds every earlier position of every
// run in the window, is walked only up to that candidate; the candidates
// left are found on a third index, which keys each periodic position by the
// length of its stretch and the 8 bytes that close it (the last 7 and the
// byte that breaks the period).
constexpr uint32_t kMaxPeriod = 8;
constexpr uint32_t kTailHashEntries = 1u << kLongHashBits;

// A fourth index on the first 4 bytes. Past distance 1024 a candidate costs
// at least 3 and must share at least 4 bytes to gain anything, so the
// three-byte walk goes on along this shorter chain from there.
constexpr uint32_t kQuadHashEntries = 1u << kLongHashBits;
constexpr uint32_t kQuadFrom = 1025;  // the first distance that costs 3

inline uint32_t HashQuad(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return (v * 2654435761u) >> (32 - kLongHashBits);
}

// A fifth index on the first 10 bytes, walked before the 8-byte chain at
// positions without a period. The 8-byte walk then stops once only a
// candidate of 10 bytes or more could be taken, as the three-byte walk does
// after the 8-byte one; many positions in text share 8 bytes, far fewer 10.
// Positions of period 1 to 4 stay off it: their first 8 bytes repeat, so a
// position sharing them has a period too and never walks this chain.
constexpr uint32_t kWidePrefix = 10;
constexpr uint32_t kWideHashEntries = 1u << kLongHashBits;

inline uint32_t HashWide(const uint8_t* p)
{
    const uint64_t x = Load64(p) ^ (Load64(p + kWidePrefix - 8) * 0xFF51AFD7ED558CCDull);
    return static_cast<uint32_t>((x * 0x9E3779B97F4A7C15ull) >> (64 - kLongHashBits));
}

// Hash of the 8 bytes at p.
inline uint32_t HashLong(const uint8_t* p)
{
    return static_cast<uint32_t>((Load64(p) * 0x9E3779B97F4A7C15ull) >> (64 - kLongHashBits));
}

// Hash of a stretch's closing 8 bytes and its length. The positions of one
// stretch share the closing bytes, so their lengths fill consecutive entries.
inline uint32_t HashTail(const uint8_t* closing, uint32_t length)
{
    return (HashLong(closing) + length) & (kTailHashEntries - 1);
}

// The period the encoder's run shortcut uses at p (at least 8 bytes
// available): the shortest of 1 to 4 bytes with which the first 8 bytes
// repeat, else the shortest of 5 to 8 bytes with which they repeat once more
// (8 + period bytes, when available); 0 when there is none. It depends only
// on the first bytes its own test reads, so two positions that share a
// longer run share their period.
inline uint32_t PeriodOf(const uint8_t* p, uint32_t available)
{
    const uint64_t ones = 0x0101010101010101ull;
    if (available >= kLongPrefix + 2) {
        // Every such period repeats the first two bytes within the next 9:
        // a word test for a zero byte rules out most positions. Lane i of
        // first (second) is 0 when byte 1 + i (2 + i) equals byte 0 (1).
        const uint64_t first = Load64(p + 1) ^ (p[0] * ones);
        const uint64_t second = Load64(p + 2) ^ (p[1] * ones);
        const uint64_t both = first | second;
        if (((both - ones) & ~both & (ones << 7)) == 0)
            return 0;
    }
    const uint64_t x = Load64(p);
    for (uint32_t period = 1; period <= 4; ++period) {
        const uint32_t bits = 8 * period;
        const bool repeats = std::endian::native == std::endian::little
                                 ? (x >> bits) == (x & (~0ull >> bits))
                                 : (x << bits) == (x & (~0ull << bits));
        if (repeats)
            return period;
    }
    const uint32_t last = std::min<uint32_t>(available - kLongPrefix, kMaxPeriod);
    for (uint32_t period = 5; period <= last; ++period)
        if (Load64(p + period) == x)
            return period;
    return 0;
}

// Bytes from p on that repeat with the period, at most limit (p holds limit
// bytes, limit is at least the period).
inline uint32_t PeriodicLength(const uint8_t* p, uint32_t period, uint32_t limit)
{
    return period + MatchLength(p, p + period, limit - period);
}

// The chain encoder's tables, kept per thread between calls. A head entry
// holds base + position; everything below the current call's base is left
// over from earlier calls and reads as empty, so the heads need no fill per
// call. base stays a multiple of the chain size, so an entry's low bits are
// its chain slot. Chain slots are only read for positions linked in the
// current call, so they are never cleared.
struct ChainTables {
    std::unique_ptr<uint32_t[]> memory;
    uint32_t* head = nullptr;
    uint32_t* chain = nullptr;
    uint32_t* longHead = nullptr;
    uint32_t* longChain = nullptr;
    uint32_t* tailHead = nullptr;
    uint32_t* tailChain = nullptr;
    uint32_t* quadHead = nullptr;
    uint32_t* quadChain = nullptr;
    uint32_t* wideHead = nullptr;
    uint32_t* wideChain = nullptr;
    uint32_t base = kChainEntries;

    static constexpr size_t kHeadWords =
        kHashEntries + kLongHashEntries + kTailHashEntries + kQuadHashEntries + kWideHashEntries;

    bool Prepare(uint32_t size)
    {
        if (!memory) {
            memory.reset(new (std::nothrow) uint32_t[kHeadWords + kRingEntries + 4 * kChainEntries]());
            if (!memory)
                return false;
            head = memory.get();
            longHead = head + kHashEntries;
            tailHead = longHead + kLongHashEntries;
            quadHead = tailHead + kTailHashEntries;
            wideHead = quadHead + kQuadHashEntries;
            chain = wideHead + kWideHashEntries;
            longChain = chain + kRingEntries;
            tailChain = longChain + kChainEntries;
            quadChain = tailChain + kChainEntries;
            wideChain = quadChain + kChainEntries;
            base = kChainEntries;
        }
        if (static_cast<uint64_t>(base) + size + kChainEntries > UINT32_MAX) {
            std::fill_n(head, kHeadWords, 0u);
            base = kChainEntries;
        }
        return true;
    }

    void Finish(uint32_t size) { base += (size + kChainMask) & ~kChainMask; }
};

thread_local ChainTables tChainTables;

struct Match {
    uint32_t length = 2;
    uint32_t gain = 0;
    uint32_t cost = 2;
    uint32_t distance = 0;
};

// The codes of a stream: literal runs, matches carrying up to three
// literals, and the stop code, written as the encoders decide them.
class CodeWriter {
public:
    CodeWriter(const uint8_t* source, uint8_t* out) : mSource(source), mOut(out) {}

protected:
    // The stop code with the last 0 to 3 literals; the end of the codes.
    uint8_t* Finish(uint32_t size)
    {
        FlushLiteralRuns(size);
        const uint32_t pending = size - mLiteralStart;
        *mOut++ = static_cast<uint8_t>(0xFC + pending);
        CopyLiterals(pending);
        return mOut;
    }

    // The literals before pos, then a match of the cost's code there.
    void Emit(uint32_t pos, const Match& match)
    {
        EmitMatch(pos, match.length, match.cost, match.distance);
        mLiteralStart = pos + match.length;
    }

    const uint8_t* const mSource;

private:
    void CopyLiterals(uint32_t count)
    {
        if (count != 0)
            std::memcpy(mOut, mSource + mLiteralStart, count);
        mOut += count;
        mLiteralStart += count;
    }

    // Literal-run codes while more than 3 literals wait before end.
    void FlushLiteralRuns(uint32_t end)
    {
        while (end - mLiteralStart > 3) {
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
            out[0] = static_cast<uint8_t>(((d >> 3) & 0x60) + ((length - 3) << 2) + literals);
            out[1] = static_cast<uint8_t>(d);
        } else if (cost == 3) {
            out[0] = static_cast<uint8_t>(0x80 + (length - 4));
            out[1] = static_cast<uint8_t>((d >> 8) + (literals << 6));
            out[2] = static_cast<uint8_t>(d);
        } else {
            out[0] = static_cast<uint8_t>(0xC0 + ((d >> 16) << 4) + (((length - 5) >> 8) << 2) + literals);
            out[1] = static_cast<uint8_t>(d >> 8);
            out[2] = static_cast<uint8_t>(d);
            out[3] = static_cast<uint8_t>(length - 5);
        }
        mOut = out + cost;
        CopyLiterals(literals);
    }


    uint8_t* mOut;
    uint32_t mLiteralStart = 0;
};

// Full matching: every position enters the chains, and the run shortcut
// keeps runs from walking every earlier position of every run.
class ChainEncoder : public CodeWriter {
public:
    ChainEncoder(const uint8_t* source, uint32_t size, uint8_t* out, ChainTables& tables)
        : CodeWriter(source, out), mSize(size), mHead(tables.head), mChain(tables.chain),
          mLongHead(tables.longHead), mLongChain(tables.longChain), mTailHead(tables.tailHead),
          mTailChain(tables.tailChain), mQuadHead(tables.quadHead), mQuadChain(tables.quadChain),
          mWideHead(tables.wideHead), mWideChain(tables.wideChain),
          mBase(tables.base)
    {
    }

    uint8_t* Run()
    {
        const uint8_t* const src = mSource;
        const uint32_t size = mSize;
        uint32_t pos = 0;
        while (size - pos >= 3) {
            const uint32_t maxLength = std::min(size - pos, kMaxMatch);
            const uint32_t hash = Hash3(src + pos);
            const uint32_t limit = mBase + (pos > kWindow ? pos - kWindow : 0);

            Match best;
            uint32_t longHash = 0;
            uint32_t period = 0;
            uint32_t stretch = 0;
            if (size - pos >= kLongPrefix) {
                longHash = HashLong(src + pos);
                period = PeriodOf(src + pos, maxLength);
                stretch = WalkLong(longHash, period, limit, pos, maxLength, best);
                if (best.gain + 2 < kLongPrefix) {
                    const Match longBest = best;
                    best = Match();
                    WalkShort(hash, limit, pos, maxLength, longBest, best);
                    // The short chains may lack the long candidate (see
                    // LinkCovered), and a short walk that runs out of
                    // candidates never settles on it: the newer of two
                    // equal gains wins.
                    const bool newer = longBest.distance < best.distance;
                    if (longBest.gain > best.gain || (longBest.gain == best.gain && newer))
                        best = longBest;
                }
            } else {
                // No candidate of 8 bytes or more exists this near the end.
                // The 4-byte chain lacks only positions within 8 bytes of
                // the end, all nearer than distance 1024.
                WalkShort(hash, limit, pos, maxLength, Match(), best);
            }

            // The next search's heads, read while this position is linked
            // and the codes are written.
            const uint32_t next = pos + (best.gain == 0 ? 1 : best.length);
            if (size - next >= kWidePrefix) {
                __builtin_prefetch(&mHead[Hash3(src + next)]);
                __builtin_prefetch(&mLongHead[HashLong(src + next)]);
                __builtin_prefetch(&mWideHead[HashWide(src + next)]);
                __builtin_prefetch(&mQuadHead[HashQuad(src + next)]);
            }
            Link(pos, hash, longHash, period, stretch, false);
            if (best.gain == 0) {
                ++pos;
                continue;
            }

            Emit(pos, best);
            const uint32_t end = std::min(pos + best.length, size - 2);
            for (uint32_t p = pos + 1; p < end;)
                p = LinkCovered(p, end);
            pos += best.length;
        }
        return Finish(size);
    }

private:
    // Shortest length a candidate whose cheapest code has this cost must
    // reach to be taken.
    static uint32_t Required(const Match& best, uint32_t minimumCost)
    {
        return std::max(best.length + 1, best.gain + minimumCost + 1);
    }

    static constexpr uint32_t kStop = UINT32_MAX;

    // Measures one candidate and takes it when it gains more than the best
    // so far. Returns the bytes it shares with the position; 0 when one
    // byte already shows it shares fewer than it would need; kStop when no
    // older candidate can be taken either (candidates only get older, and
    // the length they need only grows).
    uint32_t Consider(uint32_t candidate, uint32_t pos, uint32_t maxLength, Match& best) const
    {
        return Consider(candidate, pos - candidate, MinimumCost(pos - candidate), pos, maxLength, best);
    }

    uint32_t Consider(uint32_t candidate, uint32_t distance, uint32_t minimumCost, uint32_t pos, uint32_t maxLength,
                      Match& best) const
    {
        const uint8_t* const src = mSource;
        const uint32_t required = Required(best, minimumCost);
        if (required > maxLength)
            return kStop;
        if (src[candidate + required - 1] != src[pos + required - 1])
            return 0;
        const uint32_t length = MatchLength(src + candidate, src + pos, maxLength);
        if (length < required)
            return length;
        const uint32_t cost = MatchCost(distance, length);
        if (length - cost > best.gain) {
            best = {length, length - cost, cost, distance};
            if (length >= kMaxMatch)
                return kStop;
        }
        return length;
    }

    // True when the walk after the one on the kPrefix-byte chain can end
    // here, best holding what it would end on.
    template <uint32_t kPrefix>
    static bool Settled(uint32_t minimumCost, const Match& longBest, Match& best)
    {
        if (Required(best, minimumCost) < kPrefix)
            return false;
        if (best.gain >= longBest.gain)
            return true;
        if (longBest.length < kPrefix)
            return false;
        best = longBest;
        return true;
    }

    // Walks one chain newest first. After the walk on the chain of a longer
    // prefix (kAfter bytes, 0 for none), every candidate of kAfter bytes or
    // more is known to gain at most what longBest gains, and when longBest
    // is kAfter bytes or more it is the newest of them to gain that much.
    // Once only such candidates can be taken, the walk would end on
    // longBest unless best already gains as much.
    template <uint32_t kAfter>
    void Walk(uint32_t entry, const uint32_t* chain, uint32_t limit, uint32_t pos, uint32_t maxLength,
              const Match& longBest, Match& best) const
    {
        for (; entry >= limit; entry = chain[entry & kChainMask]) {
            const uint32_t candidate = entry - mBase;
            const uint32_t distance = pos - candidate;
            const uint32_t minimumCost = MinimumCost(distance);
            if (kAfter != 0 && Settled<kAfter>(minimumCost, longBest, best))
                break;
            if (Consider(candidate, distance, minimumCost, pos, maxLength, best) == kStop)
                break;
        }
    }

    // The three-byte chain after the 8-byte one, going on along the 4-byte
    // chain from the first candidate that costs 3: the candidates it leaves
    // out share fewer than 4 bytes and gain nothing there. Both chains run
    // newest first, so the 4-byte one is taken up below the last candidate
    // walked.
    void WalkShort(uint32_t hash, uint32_t limit, uint32_t pos, uint32_t maxLength, const Match& longBest,
                   Match& best) const
    {
        const uint32_t nearLimit = std::max(limit, pos >= kQuadFrom ? mBase + pos - kQuadFrom + 1 : 0u);
        uint32_t entry = mHead[hash];
        for (; entry >= nearLimit; entry = mChain[entry & kRingMask]) {
            const uint32_t candidate = entry - mBase;
            const uint32_t distance = pos - candidate;
            const uint32_t minimumCost = MinimumCost(distance);
            if (Settled<kLongPrefix>(minimumCost, longBest, best))
                return;
            if (Consider(candidate, distance, minimumCost, pos, maxLength, best) == kStop)
                return;
        }
        // With 3 bytes left, nothing past distance 1024 gains.
        if (entry < limit || maxLength < 4)
            return;
        uint32_t quad = mQuadHead[HashQuad(mSource + pos)];
        while (quad >= nearLimit)
            quad = mQuadChain[quad & kChainMask];
        Walk<kLongPrefix>(quad, mQuadChain, limit, pos, maxLength, longBest, best);
    }

    // The 8-byte chain, with the shortcut for runs: up to the first candidate
    // that shares the whole run (or to where only a longer one could be
    // taken), then the older ones whose stretch closes like this one.
    // Returns what StretchAt would for the position.
    uint32_t WalkLong(uint32_t longHash, uint32_t period, uint32_t limit, uint32_t pos, uint32_t maxLength,
                      Match& best)
    {
        const uint8_t* const src = mSource;
        uint32_t entry = mLongHead[longHash];
        if (period == 0) {
            if (maxLength < kWidePrefix) {
                Walk<0>(entry, mLongChain, limit, pos, maxLength, Match(), best);
                return 0;
            }
            Match wideBest;
            Walk<0>(mWideHead[HashWide(src + pos)], mWideChain, limit, pos, maxLength, Match(), wideBest);
            Walk<kWidePrefix>(entry, mLongChain, limit, pos, maxLength, wideBest, best);
            return 0;
        }
        const uint32_t run = PeriodicLength(src + pos, period, maxLength);
        // The positions a match links next lie in this stretch.
        RememberStretch(pos, period, run, run < maxLength);
        // A run cut at the longest useful match or at the end of the input
        // has no stretch to look up, now or later.
        const uint32_t stretch = run < maxLength ? run : 0;
        // Entries from this one up were walked on the 8-byte chain.
        uint32_t newest = 0;
        for (;;) {
            if (entry < limit)
                return stretch;
            const uint32_t candidate = entry - mBase;
            const uint32_t distance = pos - candidate;
            const uint32_t minimumCost = MinimumCost(distance);
            if (Required(best, minimumCost) > run) {
                newest = entry + 1;
                break;
            }
            uint32_t length = Consider(candidate, distance, minimumCost, pos, maxLength, best);
            if (length == kStop)
                return stretch;
            if (length >= run) {
                newest = entry;
                break;
            }
            if (length == 0)
                length = MatchLength(src + candidate, src + pos, run);
            uint32_t start = candidate;
            if (!SkipStretch(candidate, distance, length, period, run, limit, pos, maxLength, best, start, newest))
                return stretch;
            if (newest != 0)
                break;
            // The chain's other entries from the stretch's start on were measured.
            entry = mLongChain[entry & kChainMask];
            while (entry >= mBase + start)
                entry = mLongChain[entry & kChainMask];
        }
        // Only candidates longer than the run can still be taken; a run that
        // reaches the longest useful match leaves none.
        if (stretch == 0)
            return 0;
        for (entry = mTailHead[HashTail(src + pos + run - 7, run)]; entry >= limit;
             entry = mTailChain[entry & kChainMask]) {
            if (entry >= newest)
                continue;
            if (Consider(entry - mBase, pos, maxLength, best) == kStop)
                break;
        }
        return stretch;
    }

    // The candidate shares length bytes with pos, fewer than the run, so its
    // stretch of the period ends at candidate + length, where a byte breaks
    // the period. Every older position of the same phase in that stretch
    // shares exactly the bytes up to the break while they are fewer than the
    // run, so those are measured from their distances, newest first, without
    // reading them; the one that reaches back the run from the break, when
    // the stretch holds that far, shares the run. The chain between them
    // holds only positions of other first 8 bytes (another phase of the
    // stretch has other first 8 bytes, as the period is the shortest), which
    // the short walk finds. Needs length + 1 >= 2 * period, so that the
    // break is one of the period's bytes. Sets newest when the walk ends
    // here, else stretchStart to where the stretch starts (the chain's
    // entries from there up are measured); false when the search ends.
    bool SkipStretch(uint32_t candidate, uint32_t distance, uint32_t length, uint32_t period, uint32_t run,
                     uint32_t limit, uint32_t pos, uint32_t maxLength, Match& best, uint32_t& stretchStart,
                     uint32_t& newest) const
    {
        if (length < kLongPrefix || length + 1 < 2 * period)
            return true;
        const uint8_t* const src = mSource;
        const uint32_t span = (run - length + period - 1) / period * period;
        const uint32_t windowStart = limit - mBase;
        const uint32_t lowest = std::max(windowStart, candidate >= span ? candidate - span : 0u);
        uint32_t start = candidate;
        while (start >= lowest + 8 && Load64(src + start - 8) == Load64(src + start - 8 + period))
            start -= 8;
        while (start > lowest && src[start - 1] == src[start - 1 + period])
            --start;
        const uint32_t steps = (candidate - start) / period;
        // Those sharing fewer than the run, in spans where neither cost
        // changes: a span's first position that can be taken is, and so is
        // every later one (each gains period bytes more at the same cost),
        // so only the last is measured; none can be taken when the last
        // cannot, and the walk ends there when the first needs more than the
        // run.
        const uint32_t shorter = length + steps * period >= run ? steps - 1 : steps;
        for (uint32_t k = 1; k <= shorter;) {
            const uint32_t d = distance + k * period;
            const uint32_t l = length + k * period;
            uint32_t last = shorter;
            for (const auto& [value, bound] : {std::pair{d, 1024u}, {d, 16384u}, {l, 10u}, {l, 67u}})
                if (value <= bound)
                    last = std::min(last, k + (bound - value) / period);
            const uint32_t required = Required(best, MinimumCost(d));
            if (required > run) {
                newest = mBase + candidate - k * period + 1;
                return true;
            }
            const uint32_t lastLength = length + last * period;
            const uint32_t cost = MatchCost(d, l);
            if (lastLength >= required && lastLength - cost > best.gain)
                best = {lastLength, lastLength - cost, cost, distance + last * period};
            k = last + 1;
        }
        for (uint32_t k = shorter + 1; k <= steps; ++k) {
            const uint32_t d = distance + k * period;
            const uint32_t required = Required(best, MinimumCost(d));
            if (required > run) {
                newest = mBase + candidate - k * period + 1;
                return true;
            }
            uint32_t l = length + k * period;
            if (l >= run)
                l = MatchLength(src + candidate - k * period, src + pos, maxLength);
            if (l < required)
                continue;
            const uint32_t cost = MatchCost(d, l);
            if (l - cost > best.gain) {
                best = {l, l - cost, cost, d};
                if (l >= kMaxMatch)
                    return false;
            }
        }
        if (length + steps * period >= run)
            newest = mBase + candidate - steps * period;
        else
            stretchStart = start;
        return true;
    }

    // Links a position a match covers; end: the first position the match
    // does not link. Inside a periodic stretch that still holds 8 bytes from
    // pos + period on, that position has the same first 8 bytes as pos: with
    // every later position sharing fewer than 8 bytes with pos it shares as
    // many, nearer (at no higher cost) and newer, so pos is never taken for
    // those. It stays off the short chains when pos + period lies before end
    // (linked by this match, or itself left off for the same reason in favour
    // of a later one); a position sharing 8 bytes or more with pos finds it
    // on the 8-byte chain.
    //
    // With a period of 1 to 4, the positions from pos on that are left off
    // the short chains too share its period and stretch (a shorter period of
    // their first 8 bytes would hold for the whole stretch), and they stay
    // off the 8-byte chain as well: the period positions after them are
    // linked in full and share their first 8 bytes, a position sharing 8
    // bytes with them has the period too, and its walk measures the older
    // positions of a stretch from the newest one it meets (SkipStretch).
    // Returns the first position not linked.
    uint32_t LinkCovered(uint32_t pos, uint32_t end)
    {
        const uint32_t hash = Hash3(mSource + pos);
        if (mSize - pos < kLongPrefix) {
            Link(pos, hash, 0, 0, 0, false);
            return pos + 1;
        }
        const uint32_t period = PeriodOf(mSource + pos, mSize - pos);
        const uint32_t stretch = StretchAt(pos, period);
        const bool shadowed = period != 0 && pos + period < end &&
                              mStretchEnd - pos >= period + kLongPrefix;
        if (!shadowed || period > 4) {
            Link(pos, hash, HashLong(mSource + pos), period, stretch, shadowed);
            return pos + 1;
        }
        const uint32_t last = std::min(end - period, mStretchEnd - period - kLongPrefix + 1);
        if (!mStretchBroken) {
            LinkTail(pos, stretch);
            for (uint32_t p = pos + 1; p < last; ++p)
                LinkTail(p, StretchAt(p, period));
            return last;
        }
        // The stretch StretchAt remembers holds them all: each one's is the
        // rest of it, when shorter than the longest match. One closing, so
        // one hash, and the lengths fill consecutive entries.
        const uint32_t stretchEnd = mStretchEnd;
        const uint32_t closing = HashLong(mSource + stretchEnd - 7);
        for (uint32_t p = std::max(pos, stretchEnd - std::min(stretchEnd, kMaxMatch - 1)); p < last; ++p) {
            const uint32_t tailHash = (closing + stretchEnd - p) & (kTailHashEntries - 1);
            mTailChain[p & kChainMask] = mTailHead[tailHash];
            mTailHead[tailHash] = mBase + p;
        }
        return last;
    }

    // Links a position whose 8-byte hash, period and stretch (as StretchAt
    // gives it) are known; shadowed: it stays off the short chains.
    void Link(uint32_t pos, uint32_t hash, uint32_t longHash, uint32_t period, uint32_t stretch, bool shadowed)
    {
        if (!shadowed) {
            mChain[pos & kRingMask] = mHead[hash];
            mHead[hash] = mBase + pos;
        }
        if (mSize - pos < kLongPrefix)
            return;
        mLongChain[pos & kChainMask] = mLongHead[longHash];
        mLongHead[longHash] = mBase + pos;
        if (!shadowed) {
            const uint32_t quadHash = HashQuad(mSource + pos);
            mQuadChain[pos & kChainMask] = mQuadHead[quadHash];
            mQuadHead[quadHash] = mBase + pos;
        }
        if ((period == 0 || period > 4) && mSize - pos >= kWidePrefix) {
            const uint32_t wideHash = HashWide(mSource + pos);
            mWideChain[pos & kChainMask] = mWideHead[wideHash];
            mWideHead[wideHash] = mBase + pos;
        }
        LinkTail(pos, stretch);
    }

    void LinkTail(uint32_t pos, uint32_t stretch)
    {
        if (stretch != 0) {
            const uint32_t tailHash = HashTail(mSource + pos + stretch - 7, stretch);
            mTailChain[pos & kChainMask] = mTailHead[tailHash];
            mTailHead[tailHash] = mBase + pos;
        }
    }

    // The length of the periodic stretch at pos when its first bytes have a
    // short period and the stretch ends, by a byte breaking the period, in
    // fewer than kMaxMatch bytes; else 0. Stretches longer than a match are
    // never looked up. The last stretch measured is remembered, so the
    // positions of a run linked one after another cost no new scan.
    uint32_t StretchAt(uint32_t pos, uint32_t period)
    {
        if (period == 0)
            return 0;
        // A stretch measured earlier holds the answer when its period is the
        // same and it covers the test that ends it, the byte period bytes
        // before its end.
        if (period != mStretchPeriod || pos < mStretchStart || pos + period > mStretchEnd) {
            const uint32_t limit = std::min(mSize - pos, 2 * kMaxMatch);
            const uint32_t length = PeriodicLength(mSource + pos, period, limit);
            RememberStretch(pos, period, length, length < limit);
        }
        const uint32_t length = mStretchEnd - pos;
        if (length >= kMaxMatch)
            return 0;
        if (mStretchBroken)
            return length;
        if (mStretchEnd == mSize)
            return 0;
        // The scan stopped short of the break: measure again from here.
        mStretchPeriod = 0;
        return StretchAt(pos, period);
    }

    // broken: a byte breaking the period follows the stretch.
    void RememberStretch(uint32_t pos, uint32_t period, uint32_t length, bool broken)
    {
        mStretchStart = pos;
        mStretchEnd = pos + length;
        mStretchPeriod = period;
        mStretchBroken = broken;
    }

    uint32_t mSize;
    uint32_t* mHead;
    uint32_t* mChain;
    uint32_t* mLongHead;
    uint32_t* mLongChain;
    uint32_t* mTailHead;
    uint32_t* mTailChain;
    uint32_t* mQuadHead;
    uint32_t* mQuadChain;
    uint32_t* mWideHead;
    uint32_t* mWideChain;
    uint32_t mBase;
    // The periodic stretch StretchAt measured last: [start, end), and
    // whether a byte breaking the period follows it.
    uint32_t mStretchStart = 0;
    uint32_t mStretchEnd = 0;
    uint32_t mStretchPeriod = 0;
    bool mStretchBroken = false;
};

// Quick matching links only the positions it searches, and keeps them in
// binary trees, one per hash of their first four bytes: each node is
// ordered by the bytes that follow it (up to the longest useful match), the
// newest node at the root and every node newer than those below it. A new
// position goes in at the root, and the walk that puts it there passes, for
// every length, the newest earlier position sharing at least that many bytes
// with it. The candidate the chain walk would take is among them: a newer
// one sharing as many bytes gains at least as much (a nearer distance never
// costs more, a longer match never gains less), so the newest of the highest
// gain is the newest sharing its own length. Nodes older than the window
// drop off where a walk meets them; a node sharing the longest useful match
// with the new position gives it its place, as no later position could
// prefer the older one (it shares at least as much with any later position).
//
// A candidate sharing just three bytes is not in the tree, and gains at
// most 1: length 3 costs 2 up to distance 1024 and more past it. Every
// candidate sharing four bytes or more is in the tree or was given place by
// a newer one sharing as much, and gains 2 or more up to distance 1024. So
// when the tree gives a gain of 2 or more, nothing sharing three bytes can
// be taken; else the newest position up to distance 1024 sharing the first
// three bytes is the only other one that can (gain 1, nearer than any tree
// candidate of gain 1, which lies past distance 1024), and each node also
// links the node before it of the same three-byte hash to find it.
constexpr uint32_t kTreeHashBits = 14;
constexpr uint32_t kTreeHeads = 1u << kTreeHashBits;
// Only the last 1024 positions matter on the three-byte links, so a small
// table keeps their heads near.
constexpr uint32_t kThreeHashBits = 12;
constexpr uint32_t kThreeHeads = 1u << kThreeHashBits;
constexpr uint32_t kNodeSlots = 131072;  // more than the window holds
constexpr uint32_t kNodeMask = kNodeSlots - 1;

// The first four bytes at p, as the hashes below take them (4 bytes or
// more remain).
inline uint32_t FirstFour(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Hash of the first four bytes, for the trees.
inline uint32_t TreeHash(uint32_t firstFour)
{
    return (firstFour * 2654435761u) >> (32 - kTreeHashBits);
}

// Hash of the first three bytes as b0 + b1 * 256 + b2 * 65536, for the
// nodes' sameThree links.
inline uint32_t ThreeHashOf(uint32_t firstThree)
{
    return ((firstThree & 0xFFFFFF) * 2654435761u) >> (32 - kThreeHashBits);
}

inline uint32_t ThreeHash(uint32_t firstFour)
{
    if constexpr (std::endian::native == std::endian::little)
        return ThreeHashOf(firstFour);
    else
        return ThreeHashOf(__builtin_bswap32(firstFour));
}

// The same where only three bytes remain.
inline uint32_t ThreeHash(const uint8_t* p)
{
    return ThreeHashOf(p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16);
}

// A node: its two subtrees, its position, and its first 16 bytes as a
// big-endian number in two halves, so that a walk reaches the input only for
// nodes that share 16 bytes or more with the new position.
constexpr uint32_t kKeyBytes = 16;

struct alignas(32) Node {
    uint32_t child[2];  // smaller, larger: byte offsets of their nodes
    uint32_t position;
    uint32_t sameThree;  // the node linked before it with the same ThreeHash
    uint64_t key[2];  // bytes 0-7, bytes 8-15
};

// A node's key as one number, to compare both halves without a branch.
using Key = unsigned __int128;

inline Key KeyOf(uint64_t high, uint64_t low)
{
    return static_cast<Key>(high) << 64 | low;
}

inline uint64_t BigEndian64(const uint8_t* p)
{
    const uint64_t v = Load64(p);
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(v);
    else
        return v;
}

// Equal leading bytes of two unequal keys, from the differences of their
// halves, without a branch on which half differs first.
inline uint32_t SharedKeyBytes(uint64_t highDiff, uint64_t lowDiff)
{
    const uint64_t highSame = 0 - static_cast<uint64_t>(highDiff == 0);
    const uint64_t diff = highDiff | (lowDiff & highSame);
    return (static_cast<uint32_t>(__builtin_clzll(diff)) + static_cast<uint32_t>(highSame & 64)) >> 3;
}

// The tree encoder's tables, kept per thread between calls. Nodes are
// numbered in the order they are linked, from base on, and a node's slot is
// its number's low bits. A head or sameThree entry holds a node's number: a
// number below the current call's base reads as empty, so the heads need no
// fill per call, and one whose slot a newer node has taken is gone too. A
// child entry holds the byte offset of the node's slot, so that a walk
// reaches it without arithmetic; none is the extra slot past the others,
// whose position is above every other. A walk takes a child only while its
// position lies in the window and below its parent's: a slot that a newer
// node has taken holds a newer position.
//
// So a call reads no slot but those it links and the extra one, and the
// slots need not be the last call's: they are the kept large-table block
// when it is free (a conversion's record pool uses it while the building
// is read) and the thread's own, made then and kept, when it is not.
struct TreeTables {
    std::unique_ptr<uint32_t[]> heads;  // the trees' roots, then the newest node of each ThreeHash
    std::unique_ptr<Node[]> ownNodes;
    uint32_t base = kNodeSlots;

    static constexpr uint32_t kNone = kNodeSlots * static_cast<uint32_t>(sizeof(Node));
    static constexpr size_t kNodeBytes = sizeof(Node) * (kNodeSlots + 1);
    static_assert(kNodeBytes <= kLargeTableBytes);

    bool Prepare(uint32_t size)
    {
        if (!heads) {
            heads.reset(new (std::nothrow) uint32_t[kTreeHeads + kThreeHeads]());
            if (!heads)
                return false;
            base = kNodeSlots;
        }
        if (static_cast<uint64_t>(base) + size + kNodeSlots > UINT32_MAX) {
            std::fill_n(heads.get(), kTreeHeads + kThreeHeads, 0u);
            base = kNodeSlots;
        }
        return true;
    }

    // The slots of one call, the extra one set; null when none can be had.
    Node* TakeNodes()
    {
        Node* nodes = static_cast<Node*>(TakeLargeTableBlock(kNodeBytes));
        if (nodes != nullptr) {
            // Their lives begun; nothing is written.
            std::uninitialized_default_construct_n(nodes, kNodeSlots + 1);
        } else {
            if (!ownNodes)
                ownNodes.reset(new (std::nothrow) Node[kNodeSlots + 1]());
            nodes = ownNodes.get();
            if (nodes == nullptr)
                return nullptr;
        }
        nodes[kNodeSlots] = Node{};
        nodes[kNodeSlots].position = UINT32_MAX;
        return nodes;
    }

    static void GiveBackNodes(Node* nodes) { GiveBackLargeTableBlock(nodes); }

    void Finish(uint32_t linked) { base += (linked + kNodeMask) & ~kNodeMask; }
};

thread_local TreeTables tTreeTables;

class TreeEncoder : public CodeWriter {
public:
    TreeEncoder(const uint8_t* source, uint32_t size, uint8_t* out, const TreeTables& tables, Node* nodes)
        : CodeWriter(source, out), mSize(size), mHead(tables.heads.get()), mThreeHead(mHead + kTreeHeads),
          mNodes(nodes), mBase(tables.base), mNext(tables.base)
    {
    }

    uint32_t Linked() const { return mNext - mBase; }

    uint8_t* Run()
    {
        const uint32_t size = mSize;
        uint32_t pos = 0;
        while (size - pos >= 3) {
            // With three bytes left no later position searches: nothing to link.
            const Match best = size - pos >= kKeyBytes ? Insert<true>(pos)
                               : size - pos >= 4
                                   ? Insert<false>(pos)
                                   : MatchOf(Nearest(pos, mThreeHead[ThreeHash(mSource + pos)], kNoRank), pos);
            // The next search's heads, read while the codes are written.
            const uint32_t next = pos + (best.gain == 0 ? 1 : best.length);
            if (size - next >= 4) {
                const uint32_t firstFour = FirstFour(mSource + next);
                __builtin_prefetch(&mHead[TreeHash(firstFour)]);
                __builtin_prefetch(&mThreeHead[ThreeHash(firstFour)]);
            }
            if (best.gain == 0) {
                ++pos;
                continue;
            }
            Emit(pos, best);
            pos += best.length;
        }
        return Finish(size);
    }

private:
    // A candidate's rank: its gain, then its position (its nearness), then
    // its length (never compared, as no two candidates share a position).
    // The walk meets nodes newest first, so the greatest rank is the newest
    // of the highest gain, and taking the greater of two ranks needs no
    // branch: the walk meets its nodes in no order a predictor could learn.
    static constexpr int64_t kGainOne = int64_t{1} << 40;

    static int64_t Rank(uint32_t distance, uint32_t position, uint32_t length)
    {
        const uint32_t d = distance - 1;
        const uint32_t cost = 2 + static_cast<uint32_t>(d >= 1024 || length > 10) +
                              static_cast<uint32_t>(d >= 16384 || length > 67);
        const int64_t gain = static_cast<int64_t>(length) - cost;
        return gain * kGainOne + (static_cast<int64_t>(position) << 11) + length;
    }

    // The gain and length parts of the rank of a candidate of 0 to 15
    // bytes, by the row of its distance ((distance - 1) >> 10 picks it) and
    // its length.
    static constexpr auto kKeyRank = [] {
        std::array<int64_t, 48> t{};
        for (uint32_t row = 0; row < 3; ++row)
            for (uint32_t length = 0; length < 16; ++length) {
                const uint32_t cost = row == 0 ? 2 + (length > 10) : 2 + row;
                t[row * 16 + length] = (static_cast<int64_t>(length) - cost) * kGainOne + length;
            }
        return t;
    }();

    static constexpr auto kKeyRankRow = [] {
        std::array<uint8_t, kWindow / 1024 + 1> t{};
        for (uint32_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<uint8_t>(i == 0 ? 0 : i < 16 ? 16 : 32);
        return t;
    }();

    // Above the rank of every candidate that gains nothing.
    static constexpr int64_t kNoRank = kGainOne - 1;

    static Match MatchOf(int64_t rank, uint32_t pos)
    {
        if (rank <= kNoRank)
            return Match();
        const auto length = static_cast<uint32_t>(rank & 0x7FF);
        const auto gain = static_cast<uint32_t>(rank >> 40);
        return {length, gain, length - gain, pos - static_cast<uint32_t>((rank >> 11) & 0x1FFFFFFF)};
    }

    // The lowest rank of a candidate gaining 2 or more.
    static constexpr int64_t kGainsTwo = 2 * kGainOne;

    // The oldest node number whose slot still holds its node.
    uint32_t Lowest() const { return std::max(mBase, mNext - kNodeSlots); }

    // The best of best and the newest node within distance 1024 that shares
    // its first three bytes with pos, from entry along the nodes of the same
    // ThreeHash. Called when the tree gave nothing gaining 2 or more: a
    // candidate sharing 4 bytes or more is in the tree, so past it the only
    // candidates left gain 1 (three bytes, distance 1024 or less, cost 2),
    // and of those only the newest can be taken.
    int64_t Nearest(uint32_t pos, uint32_t entry, int64_t best) const
    {
        const uint8_t* const cur = mSource + pos;
        const uint32_t maxLength = std::min(mSize - pos, kMaxMatch);
        for (const uint32_t lowest = Lowest(); entry >= lowest; entry = mNodes[entry & kNodeMask].sameThree) {
            const uint32_t position = mNodes[entry & kNodeMask].position;
            if (pos - position > 1024)
                break;
            const uint32_t length = MatchLength(mSource + position, cur, maxLength);
            if (length >= 3)
                return std::max(best, Rank(pos - position, position, length));
        }
        return best;
    }

    // Links pos at the root of its tree, measuring each node the walk
    // passes (newest first), and returns the best of them and of the
    // three-byte candidate when it can count. kKeys: 16 bytes or more remain
    // at pos (positions nearer the end only meet each other); at least 4 do.
    // Kept out of line, where the walk gets the registers to itself.
    template <bool kKeys>
    [[gnu::noinline]] Match Insert(uint32_t pos)
    {
        const uint8_t* const src = mSource;
        const uint8_t* const cur = src + pos;
        const uint32_t maxLength = std::min(mSize - pos, kMaxMatch);
        Node* const nodes = mNodes;
        const uint32_t positionLimit = pos > kWindow ? pos - kWindow : 0;
        const uint32_t number = mNext++;
        Node& self = nodes[number & kNodeMask];
        self.position = pos;
        const uint64_t high = kKeys ? BigEndian64(cur) : 0;
        const uint64_t low = kKeys ? BigEndian64(cur + 8) : 0;
        self.key[0] = high;
        self.key[1] = low;
        const uint32_t firstFour = FirstFour(cur);
        uint32_t* const threeHead = &mThreeHead[ThreeHash(firstFour)];
        const uint32_t sameThree = *threeHead;
        *threeHead = number;
        self.sameThree = sameThree;
        uint32_t* const head = &mHead[TreeHash(firstFour)];
        const uint32_t root = *head;
        *head = number;
        int64_t best = kNoRank;
        // Indexed by "the node is smaller than pos": where the next node of
        // that side goes, and the bytes the side's last node shares with pos.
        // Every node between the two shares at least the fewer of them.
        uint32_t* side[2] = {&self.child[1], &self.child[0]};
        uint32_t sideLength[2] = {0, 0};
        const Key key = KeyOf(high, low);
        char* const slots = reinterpret_cast<char*>(nodes);
        if (root >= Lowest() && nodes[root & kNodeMask].position >= positionLimit) {
            uint32_t offset = (root & kNodeMask) * static_cast<uint32_t>(sizeof(Node));
            Node* node = &nodes[root & kNodeMask];
            uint32_t position = node->position;
            for (;;) {
                const uint32_t smaller = node->child[0];
                const uint32_t larger = node->child[1];
                __builtin_prefetch(slots + smaller);
                __builtin_prefetch(slots + larger);
                const uint32_t distance = pos - position;
                const Key nodeKey = KeyOf(node->key[0], node->key[1]);
                uint32_t length;
                uint32_t lessMask;  // all ones when the node is smaller than pos
                if (kKeys && nodeKey != key) {
                    length = SharedKeyBytes(node->key[0] ^ high, node->key[1] ^ low);
                    lessMask = 0 - static_cast<uint32_t>(nodeKey < key);
                    best = std::max(best, kKeyRank[kKeyRankRow[(distance - 1) >> 10] + length] +
                                              (static_cast<int64_t>(position) << 11));
                } else {
                    const uint8_t* const other = src + position;
                    // Past the key, the next 16 bytes compared the same way
                    // before any byte by byte.
                    Key otherNext = 0;
                    Key curNext = 0;
                    if (kKeys && maxLength >= 2 * kKeyBytes) {
                        otherNext = KeyOf(BigEndian64(other + 16), BigEndian64(other + 24));
                        curNext = KeyOf(BigEndian64(cur + 16), BigEndian64(cur + 24));
                    }
                    if (otherNext != curNext) {
                        const Key diff = otherNext ^ curNext;
                        length = kKeyBytes + SharedKeyBytes(static_cast<uint64_t>(diff >> 64),
                                                            static_cast<uint64_t>(diff));
                        lessMask = 0 - static_cast<uint32_t>(otherNext < curNext);
                    } else {
                        length = !kKeys ? std::min(sideLength[0], sideLength[1])
                                 : maxLength >= 2 * kKeyBytes ? 2 * kKeyBytes
                                                              : kKeyBytes;
                        if (length < maxLength && other[length] == cur[length])
                            length += 1 + MatchLength(other + length + 1, cur + length + 1, maxLength - length - 1);
                        if (length >= maxLength) {
                            best = std::max(best, Rank(distance, position, maxLength));
                            *side[1] = smaller;
                            *side[0] = larger;
                            return MatchOf(best < kGainsTwo ? Nearest(pos, sameThree, best) : best, pos);
                        }
                        lessMask = 0 - static_cast<uint32_t>(other[length] < cur[length]);
                    }
                    best = std::max(best, Rank(distance, position, length));
                }
                const uint32_t less = lessMask & 1;
                *side[less] = offset;
                side[less] = &node->child[less];
                if constexpr (!kKeys)
                    sideLength[less] = length;
                // The next node from the two already read, not a load that
                // would wait for less; the mask comes straight from the
                // comparison's borrow.
                offset = smaller ^ ((smaller ^ larger) & lessMask);
                node = reinterpret_cast<Node*>(slots + offset);
                // None, a node older than the window and a slot a newer node
                // has taken all end the walk.
                const uint32_t next = node->position;
                if (next - positionLimit >= position - positionLimit)
                    break;
                position = next;
            }
        }
        *side[0] = TreeTables::kNone;
        *side[1] = TreeTables::kNone;
        return MatchOf(best < kGainsTwo ? Nearest(pos, sameThree, best) : best, pos);
    }

    uint32_t mSize;
    uint32_t* mHead;
    uint32_t* mThreeHead;
    Node* mNodes;
    uint32_t mBase;
    uint32_t mNext;  // the number of the next node linked
};

// Bytes before the first code: 5 after the tag 10 FB, 8 after 11 FB (its
// three extra bytes are skipped). 0 for any other tag or a stream too short
// for its header, so the decoder and the size call refuse the same streams.
uint32_t StreamHeaderSize(const void* stream, uint32_t streamSize)
{
    if (stream == nullptr || streamSize < 2)
        return 0;
    const uint8_t* s = static_cast<const uint8_t*>(stream);
    if ((s[0] != 0x10 && s[0] != 0x11) || s[1] != 0xFB)
        return 0;
    const uint32_t header = s[0] == 0x11 ? 8 : 5;
    return streamSize >= header ? header : 0;
}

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
    for (uint32_t i = count; i > 0; --i) {
        destination[i - 1] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

uint32_t WQLZMatchLength(const uint8_t* a, const uint8_t* b, uint32_t maximum)
{
    return MatchLength(a, b, maximum);
}

int32_t WQLZCompress(const void* source, int32_t size, void* destination, const uint32_t* options)
{
    if (size < 0 || static_cast<uint32_t>(size) > kWQLZMaxSize || destination == nullptr ||
        (source == nullptr && size != 0))
        return 0;
    const uint32_t n = static_cast<uint32_t>(size);
    const bool quick = options != nullptr && *options != 0;
    if (quick ? !tTreeTables.Prepare(n) : !tChainTables.Prepare(n))
        return 0;
    Node* const nodes = quick ? tTreeTables.TakeNodes() : nullptr;
    if (quick && nodes == nullptr)
        return 0;

    uint8_t* out = static_cast<uint8_t*>(destination);
    WQLZWriteBE(out, 0x10FB, 2);
    WQLZWriteBE(out + 2, n, 3);
    const auto* in = static_cast<const uint8_t*>(source);
    uint8_t* end;
    if (quick) {
        TreeEncoder encoder(in, n, out + kWQLZHeaderSize, tTreeTables, nodes);
        end = encoder.Run();
        tTreeTables.Finish(encoder.Linked());
        TreeTables::GiveBackNodes(nodes);
    } else {
        ChainEncoder encoder(in, n, out + kWQLZHeaderSize, tChainTables);
        end = encoder.Run();
        tChainTables.Finish(n);
    }
    return static_cast<int32_t>(end - out);
}

uint32_t WQLZGetUncompressedSize(const void* stream, uint32_t streamSize)
{
    const uint32_t header = StreamHeaderSize(stream, streamSize);
    return header != 0 ? WQLZReadBE(static_cast<const uint8_t*>(stream) + header - 3, 3) : 0;
}

uint32_t WQLZDecompress(const void* source, uint32_t sourceSize, uint32_t* consumed, void* destination,
                        uint32_t destinationCapacity)
{
    if (consumed != nullptr)
        *consumed = 0;
    const uint32_t header = StreamHeaderSize(source, sourceSize);
    if (header == 0)
        return 0;
    const uint8_t* const start = static_cast<const uint8_t*>(source);
    const uint8_t* const inEnd = start + sourceSize;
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
            if (out != outEnd)
                return 0;
            if (consumed != nullptr)
                *consumed = static_cast<uint32_t>(in - start);
            return size;
        }
        if (length == 0)
            continue;
        if (static_cast<uint32_t>(out - outStart) < distance || static_cast<uint32_t>(outEnd - out) < length)
            return 0;
        CopyMatch(out, distance, length);
        out += length;
    }
}
