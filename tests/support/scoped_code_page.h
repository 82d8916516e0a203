#pragma once
// Sets the process code page (the game's) for one scope and puts back the
// one that was in force.

#include <cstdint>

#include "platform/locale/code_page.h"

namespace travonel_test {

class cScopedCodePage {
public:
    explicit cScopedCodePage(uint32_t codePage) : mPrevious(plat::GetProcessCodePage())
    {
        plat::SetProcessCodePage(codePage);
    }
    cScopedCodePage(const cScopedCodePage&) = delete;
    cScopedCodePage& operator=(const cScopedCodePage&) = delete;
    ~cScopedCodePage() { plat::SetProcessCodePage(mPrevious); }

private:
    uint32_t mPrevious;
};

}  // namespace travonel_test
