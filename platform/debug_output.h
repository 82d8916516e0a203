#pragma once
// The debugger output: standard error.

namespace plat {
void OutputDebugString(const char* text);

// Whether traces meant only for someone debugging are written: the
// variable TRAVONEL_DEBUG_OUTPUT set to anything but "0" turns them on,
// "0" off; unset, a debug build writes them and an optimised one does not.
bool DebugTracesWanted();
// The text to the debugger output when traces are wanted; else nothing.
void OutputDebugTrace(const char* text);
}  // namespace plat
