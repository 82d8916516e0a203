/*
 * Keeps the double-click time in one atomic that threads may read and set without a lock; setting
 * 0 stores the default instead.
 */
#include "platform/host/double_click.h"

#include <atomic>

namespace plat {
namespace {

std::atomic<uint32_t> gDoubleClickTime{kDefaultDoubleClickTime};

}  // namespace

uint32_t GetDoubleClickTime()
{
    return gDoubleClickTime.load(std::memory_order_relaxed);
}

void SetDoubleClickTime(uint32_t milliseconds)
{
    gDoubleClickTime.store(milliseconds != 0 ? milliseconds : kDefaultDoubleClickTime, std::memory_order_relaxed);
}

}  // namespace plat
