#pragma once
// The debugger output: standard error.

namespace plat {
void OutputDebugString(const char* text);
}
