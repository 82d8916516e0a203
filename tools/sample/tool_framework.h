#pragma once
// The framework the sample's pictures and fonts are made under when no
// program runs one: the smallest application that gives the pixel buffers
// their display (a memory one without a window system) and the font code
// its font manager.

#include "foundation/com/framework.h"

namespace sample {

// Runs that framework for one scope, unless one is running already; the
// program's application factory is put back after.
class cToolFramework {
public:
    cToolFramework();
    ~cToolFramework();
    cToolFramework(const cToolFramework&) = delete;
    cToolFramework& operator=(const cToolFramework&) = delete;

private:
    bool mOwn = false;
    bool mStarted = false;
    KXAppFactory mFactory = nullptr;
    KXAppReleaseCallback mRelease = nullptr;
};

}  // namespace sample
