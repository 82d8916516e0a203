#pragma once
// One PeekMessage on an empty queue with the frame clock on (the tests
// otherwise poll without waiting), while another thread does something
// once the main thread waits: posts, wakes, starts a timer. What the wait
// was and how it ended come back. Untimed waits are limited to 30 s here,
// so a wake that never arrives fails the test as a Deadline instead of
// hanging it.

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/host/message_queue.h"

struct IdleWaitResult {
    bool got = false;  // PeekMessage's result
    plat::Message message;
    bool untimed = false;  // the wait had no frame deadline
    plat::WaitEnd end = plat::WaitEnd::None;
};

template <class Fn>
IdleWaitResult PeekWhileWaiting(Fn&& fromOtherThread)
{
    plat::SetIdleFrameRate(60);
    plat::SetUntimedWaitLimit(std::chrono::seconds(30));
    const plat::WaitStats before = plat::GetWaitStats();
    std::atomic<bool> done{false};
    std::thread other([&] {
        while (!done.load()) {
            if (plat::GetWaitStats().waiting) {
                fromOtherThread();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    IdleWaitResult result;
    result.got = plat::PeekMessage(&result.message, true);
    done = true;
    other.join();
    const plat::WaitStats after = plat::GetWaitStats();
    result.untimed = after.untimedWaits != before.untimedWaits;
    result.end = after.lastEnd;
    plat::SetIdleFrameRate(0);
    plat::SetUntimedWaitLimit(std::chrono::milliseconds(0));
    return result;
}

// A wait with nothing done meanwhile: it can only end at its deadline.
inline IdleWaitResult PeekWithNothingHappening()
{
    return PeekWhileWaiting([] {});
}

// Whether what ran (a Draw) has the message loop come back on the next frame
// although that frame showed nothing new, instead of waiting for input: what
// steps on a later frame needs it. Clears the queue before and after.
template <class Fn>
bool AsksForAnotherFrame(Fn&& run)
{
    plat::ClearMessageQueue();
    run();
    plat::NoteFrameShown(false);
    const bool asked = !plat::GetWaitStats().idleNext;
    plat::ClearMessageQueue();
    return asked;
}
