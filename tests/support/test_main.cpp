// Every test program starts here: GoogleTest with the platform in its
// headless form, so no test needs a display or a person.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/host/message_queue.h"

int main(int argc, char** argv)
{
    setenv("TRAVONEL_HEADLESS", "1", 0);
    // The message loop polls without waiting for frame boundaries.
    plat::SetIdleFrameRate(0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
