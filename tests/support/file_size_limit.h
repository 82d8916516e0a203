#pragma once
// Lets files of this process grow only to a limit while it lives, so that
// writes past it fail as on a full disk.

#include <sys/resource.h>

#include <csignal>

namespace travonel_test {

class cFileSizeLimit {
public:
    explicit cFileSizeLimit(rlim_t bytes)
    {
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        mActive = ::getrlimit(RLIMIT_FSIZE, &mOld) == 0;
        rlimit limit = mOld;
        limit.rlim_cur = bytes;
        mActive = mActive && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~cFileSizeLimit()
    {
        if (mActive)
            ::setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }
    cFileSizeLimit(const cFileSizeLimit&) = delete;
    cFileSizeLimit& operator=(const cFileSizeLimit&) = delete;
    bool Active() const { return mActive; }

private:
    rlimit mOld{};
    bool mActive = false;
    void (*mOldHandler)(int) = nullptr;
};

}  // namespace travonel_test
