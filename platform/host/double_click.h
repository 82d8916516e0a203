#pragma once
// The longest time between two presses that still makes a double click.
// The host has no setting for it: 500 ms unless a test sets another.

#include <cstdint>

namespace plat {

inline constexpr uint32_t kDefaultDoubleClickTime = 500;

uint32_t GetDoubleClickTime();
// 0 restores the default.
void SetDoubleClickTime(uint32_t milliseconds);

}  // namespace plat
