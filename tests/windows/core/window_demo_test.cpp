// The window system in a real window: the window demo under a virtual X
// server clicks its bevel panel and polygon window, checks where the clicks
// went and that the window shows the display buffer; here its screenshot is
// read back.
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

TEST(WindowDemo, PanelAndPolygonTakeTheirClicksAndAreShownUnderAVirtualXServer)
{
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_WINDOW_DEMO)
    GTEST_SKIP() << "built without SDL2";
#else
    if (!travonel_test::HaveVirtualX())
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::string shot = testing::TempDir() + "travonel_window_demo.bmp";
    std::remove(shot.c_str());
    // The X libraries keep memory to the end of the process: no leak checks.
    const std::string command =
        std::string("env -u TRAVONEL_HEADLESS TRAVONEL_WINDOWED=1 ASAN_OPTIONS=detect_leaks=0 ") +
        travonel_test::VirtualXCommand() + "'" + TRAVONEL_WINDOW_DEMO + "' --selftest '" + shot + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(shot.c_str());
    ASSERT_EQ(bytes.size(), 54u + 800u * 600u * 3u);
    // Bottom-up rows of blue, green, red; the 16-bit display widened to 8
    // bits a channel comes within a few steps of the colour asked for.
    auto near = [&bytes](int x, int y, int r, int g, int b) {
        const size_t at = 54 + (static_cast<size_t>(599 - y) * 800 + static_cast<size_t>(x)) * 3;
        return std::abs(bytes[at + 2] - r) <= 8 && std::abs(bytes[at + 1] - g) <= 8 && std::abs(bytes[at] - b) <= 8;
    };
    EXPECT_TRUE(near(590, 250, 0, 0, 200));      // the polygon's fill
    EXPECT_TRUE(near(250, 200, 128, 128, 128));  // the panel's fill
    EXPECT_TRUE(near(10, 10, 40, 60, 90));       // the left pane
    EXPECT_TRUE(near(460, 110, 90, 60, 40));     // the right pane beside the triangle
#endif
}

}  // namespace
