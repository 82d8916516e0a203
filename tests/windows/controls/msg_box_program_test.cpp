// The whole program under a virtual X server: a framework message box shown
// over the display, answered with a real Escape key of the host; its result
// and the saved display are checked here.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/virtual_x.h"

namespace {

TEST(MsgBoxProgram, EscapeAnswersNoToAYesNoBoxShownOverTheDisplay)
{
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_MSG_BOX_SELFTEST)
    GTEST_SKIP() << "built without SDL2";
#else
    if (!travonel_test::HaveVirtualX())
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::string shot = testing::TempDir() + "travonel_msg_box_selftest.bmp";
    const std::string out = testing::TempDir() + "travonel_msg_box_selftest.txt";
    std::remove(shot.c_str());
    // SDL's X libraries keep memory to the end: leak checks stay with the headless tests.
    const std::string command = std::string("env -u TRAVONEL_HEADLESS ASAN_OPTIONS=detect_leaks=0 ") +
                                travonel_test::VirtualXCommand() + "'" + TRAVONEL_MSG_BOX_SELFTEST + "' '" + shot +
                                "' > '" + out + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream text(out);
    int left = -1, top = -1, right = -1, bottom = -1;
    std::string word, result;
    while (text >> word) {
        if (word == "box:")
            text >> left >> top >> right >> bottom;
        else if (word == "result:")
            text >> result;
    }
    text.close();
    std::remove(out.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(result, "0x53018149");  // No
    // A Yes/No box with a short text, centred on the 800 by 600 display.
    EXPECT_EQ(left + right, 800);
    EXPECT_GT(right - left, 100);
    EXPECT_GT(bottom - top, 40);

    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(shot.c_str());
    ASSERT_EQ(bytes.size(), 54u + 800u * 600u * 3u);
    // Bottom-up rows of blue, green, red, within a few steps of the colour
    // asked for after the 16-bit display is widened.
    auto near = [&bytes](int x, int y, int r, int g, int b) {
        const size_t at = 54 + (static_cast<size_t>(599 - y) * 800 + static_cast<size_t>(x)) * 3;
        return std::abs(bytes[at + 2] - r) <= 8 && std::abs(bytes[at + 1] - g) <= 8 && std::abs(bytes[at] - b) <= 8;
    };
    ASSERT_GE(left, 6);
    ASSERT_GE(top, 0);
    EXPECT_TRUE(near(left + 3, top + 3, 124, 144, 255));     // the box's own fill inside its frame
    EXPECT_TRUE(near(left, top + 20, 255, 255, 255));        // the light left edge
    EXPECT_TRUE(near(right - 1, top + 20, 128, 128, 128));   // the dark right edge
    EXPECT_FALSE(near(left - 5, top + 20, 124, 144, 255));   // the display beside the box
#endif
}

}  // namespace
