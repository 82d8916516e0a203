#pragma once
// A test whose buffers and surfaces run on a fresh test display driver:
// SetUp starts one on the default memory machine, Start again on another;
// TearDown takes the set-up down and checks that no surface was left.

#include <gtest/gtest.h>

#include <memory>

#include "graphics/buffers/buffer_w95.h"
#include "tests/support/test_display_driver.h"

namespace travonel_test {

class cDriverTest : public testing::Test {
protected:
    void SetUp() override { Start(plat::SurfaceMachine()); }
    void TearDown() override
    {
        KXBufferResetStaticSetup();
        driver.reset();
        EXPECT_EQ(plat::GetLiveSurfaceCount(), 0u);
        plat::ResetSurfaceMachine();
    }
    void Start(const plat::SurfaceMachine& machine, bool secondary = false, bool systemMemory = false)
    {
        KXBufferResetStaticSetup();
        driver.reset();
        driver = std::make_unique<cTestDisplayDriver>(machine);
        driver->mSecondary = secondary;
        driver->SetSystemMemory(systemMemory);
        KXBufferStaticSetup(driver.get());
    }

    std::unique_ptr<cTestDisplayDriver> driver;
};

}  // namespace travonel_test
