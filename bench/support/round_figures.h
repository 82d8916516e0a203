#pragma once
// Figures of rows that time two pieces of work in turn, round by round, so
// that a change of the machine's load falls on both: the fastest round and
// the median one of each, and their ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

inline double MedianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double MinOf(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Counters <a>_min_ms, <a>_median_ms, the same of b, and <ratio>_min and
// <ratio>_median: a's fastest round over b's, a's median over b's.
inline void CountRoundsInTurn(benchmark::State& state, const std::string& a, const std::vector<double>& aMs,
                              const std::string& b, const std::vector<double>& bMs, const std::string& ratio)
{
    const double aMin = MinOf(aMs), aMedian = MedianOf(aMs);
    const double bMin = MinOf(bMs), bMedian = MedianOf(bMs);
    state.counters[a + "_min_ms"] = aMin;
    state.counters[a + "_median_ms"] = aMedian;
    state.counters[b + "_min_ms"] = bMin;
    state.counters[b + "_median_ms"] = bMedian;
    if (bMin > 0 && bMedian > 0) {
        state.counters[ratio + "_min"] = aMin / bMin;
        state.counters[ratio + "_median"] = aMedian / bMedian;
    }
}
