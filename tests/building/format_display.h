#pragma once
// A display system whose buffer format is the one the caller gives, for the
// building tests and benchmarks (no framework, no display buffer).

#include "graphics/display_system.h"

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

}  // namespace travonel_test
