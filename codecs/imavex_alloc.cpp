// The guarded allocator: every block carries a head tag, its size and a
// tail tag. A release is checked against the library's own records of live
// and released blocks, so a second release or a pointer it never handed out
// is reported without reading memory the heap may have taken back.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "codecs/imavex.h"

namespace {

constexpr uint8_t kHeadTag[4] = {'I', 'M', 'E', 'M'};
constexpr uint8_t kTailTag[4] = {'I', 'E', 'N', 'D'};
constexpr uint8_t kFreedTag[4] = {'I', 'F', 'R', 'E'};
// How many released addresses are remembered for the double-release message.
constexpr size_t kReleasedMemory = 4096;

struct cAllocatorState {
    std::mutex lock;
    std::unordered_map<const uint8_t*, int32_t> live;  // caller's address -> size
    std::unordered_set<const uint8_t*> released;
    std::deque<const uint8_t*> releasedOrder;
};

cAllocatorState& State()
{
    static cAllocatorState state;
    return state;
}

void RememberReleased(cAllocatorState& s, const uint8_t* p)
{
    if (!s.released.insert(p).second)
        return;
    s.releasedOrder.push_back(p);
    if (s.releasedOrder.size() > kReleasedMemory) {
        s.released.erase(s.releasedOrder.front());
        s.releasedOrder.pop_front();
    }
}

}  // namespace

void* ialloc(int32_t size)
{
    if (size <= 0) {
        std::printf("ialloc - INVALID SIZE %ld\n", static_cast<long>(size));
        return nullptr;
    }
    uint8_t* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + 12));
    if (block == nullptr) {
        std::printf("ialloc - FAILED. OUT OF MEMORY. SIZE REQUESTED %ld\n", static_cast<long>(size));
        return nullptr;
    }
    std::memcpy(block, kHeadTag, 4);
    std::memcpy(block + 4, &size, 4);
    std::memcpy(block + 8 + size, kTailTag, 4);
    uint8_t* p = block + 8;
    cAllocatorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.live[p] = size;
    // The heap may hand out an address released before.
    s.released.erase(p);
    return p;
}

int32_t ifree(void* pointer)
{
    const intptr_t value = reinterpret_cast<intptr_t>(pointer);
    if (value > -2048 && value < 2048) {
        std::printf("ifree - ATTEMPT TO FREE NULL POINTER\n");
        return 0;
    }
    uint8_t* p = static_cast<uint8_t*>(pointer);
    cAllocatorState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    const auto it = s.live.find(p);
    if (it != s.live.end()) {
        uint8_t* block = p - 8;
        int32_t size = 0;
        std::memcpy(&size, block + 4, 4);
        if (std::memcmp(block, kHeadTag, 4) == 0 && size == it->second &&
            std::memcmp(p + size, kTailTag, 4) == 0) {
            std::memcpy(block, kFreedTag, 4);
            s.live.erase(it);
            RememberReleased(s, p);
            guard.unlock();
            std::free(block);
            return 1;
        }
    } else if (s.released.count(p) != 0) {
        std::printf("ifree - ATTEMPT TO FREE MEMORY TWICE\n");
        return 0;
    }
    std::printf("ifree - SENTINEL CORRUPTED; PROBABLE MEMORY DATA CORRUPTION\n");
    return 0;
}

uint8_t* ImavexAllocBytes(int64_t size)
{
    if (size < 1 || size > INT32_MAX)
        return nullptr;
    return static_cast<uint8_t*>(ialloc(static_cast<int32_t>(size)));
}

int32_t ImavexLiveBlockCount()
{
    cAllocatorState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<int32_t>(s.live.size());
}
