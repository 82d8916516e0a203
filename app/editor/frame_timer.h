#pragma once
// cFrameTimer: the construct editor's one animation clock in milliseconds.
// It follows real time, but one update never moves it on by more than the
// maximum step, so an animation stalled by a modal loop, a long load or a
// debugger stop goes on where it was instead of jumping to its end.

#include <cstdint>

// Where the raw milliseconds come from; none means the platform's
// multimedia clock. Tests step time by hand through it.
using FrameClockSource = uint32_t (*)(uintptr_t data);

struct cFrameTimer {
    uint32_t frameTime = 0;
    uint32_t delta = 0;
    uint32_t now = 0;
    uint32_t frameCount = 0;
    uint32_t offset = 0;  // added to the raw time (mod 2^32); moves only on a clamped update
    uint32_t maximumStep = 2000;

    // Advances the record to the raw time; answers the raw time.
    uint32_t Advance(uint32_t raw);
};

// The process-wide clock; updated once per paint of the construct main
// window, read by the sliding panels. Main thread only.
extern cFrameTimer gFrameTimer;

// Reads the clock and advances gFrameTimer; answers the raw time read.
uint32_t UpdateFrameTimer();

void SetFrameClockSource(FrameClockSource source, uintptr_t data);
