#pragma once
// A display system whose buffer format is the one the caller gives, for the
// building tests and benchmarks (no framework, no display buffer).

#include <mutex>
#include <vector>

#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"

namespace travonel_test {

class cFormatDisplay : public cKXDisplaySystem {
public:
    explicit cFormatDisplay(uint32_t code) : mCode(code) {}
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        if (out != nullptr)
            *out = cKXPixelFormat(mCode);
        return out;
    }
    uint32_t mCode;
};

// A 5:6:5 display that makes only `budget` buffers and keeps a reference to
// each, to see which are still held elsewhere. Any thread may make them.
class cCountedBufferDisplay : public cFormatDisplay {
public:
    explicit cCountedBufferDisplay(int32_t budget) : cFormatDisplay(kKXPixelFormat565), mBudget(budget) {}
    ~cCountedBufferDisplay() override
    {
        for (cKXBuffer* b : mMade)
            b->Release();
    }
    bool CreateBuffer(cKXBuffer** out) override
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mBudget-- <= 0 || !cFormatDisplay::CreateBuffer(out))
            return false;
        (*out)->AddRef();
        mMade.push_back(*out);
        return true;
    }
    // The buffers someone besides this display still holds.
    size_t HeldElsewhere()
    {
        std::lock_guard<std::mutex> hold(mLock);
        size_t held = 0;
        for (cKXBuffer* b : mMade) {
            b->AddRef();
            held += b->Release() > 1;
        }
        return held;
    }

    std::mutex mLock;
    int32_t mBudget;
    std::vector<cKXBuffer*> mMade;
};

}  // namespace travonel_test
