// The whole converter program on the sample installation under a virtual X
// server: the converter dialog comes up in the frame window, a real click
// closes the start-up notice, the saved display shows the dialog framed by
// the frame window's colour, and a real Escape ends the program with 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/bmp_shot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_x.h"
#include "tools/sample_layout.h"

namespace {

TEST(TravonelProgram, TheDialogShowsOnTheSampleAndEscapeEndsTheProgram)
{
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_SELFTEST)
    GTEST_SKIP() << "built without SDL2";
#else
    if (!travonel_test::HaveVirtualX())
        GTEST_SKIP() << "xvfb-run is not installed";
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    SampleLayout layout;
    std::string error;
    ASSERT_TRUE(WriteSampleLayout(folder.Host("sample"), &layout, &error)) << error;
    const std::string shot = folder.Host("shot.bmp");
    const std::string out = folder.Host("out.txt");
    const int status = travonel_test::RunUnderVirtualX("'" TRAVONEL_SELFTEST "' '" + shot + "'", out,
                                                       "TRAVONEL_WINDOWED=1 TRAVONEL_REGISTRY='" +
                                                           layout.registryFile + "'");
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream text(out);
    int left = -1, top = -1, right = -1, bottom = -1;
    std::vector<int> notice;
    std::string line;
    while (std::getline(text, line)) {
        std::sscanf(line.c_str(), "dialog: %d %d %d %d", &left, &top, &right, &bottom);
        int shown = -1;
        if (std::sscanf(line.c_str(), "notice before the click: %d", &shown) == 1 ||
            std::sscanf(line.c_str(), "notice at the screenshot: %d", &shown) == 1)
            notice.push_back(shown);
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(notice, (std::vector<int>{1, 0})) << "the notice shows until the click";
    EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{98, 76, 98 + 603, 76 + 448}));

    const travonel_test::cDisplayShot picture = travonel_test::cDisplayShot::Load(shot);
    ASSERT_TRUE(picture.IsWhole());
    auto near = [&picture](int x, int y, int r, int g, int b) { return picture.Near(x, y, r, g, b); };
    // The frame window's colour all round the dialog (the footer lines lie
    // below it, between x 96 and 712).
    const int frame[][2] = {{90, 300}, {40, 76}, {720, 300}, {780, 520}, {400, 40}, {300, 70}, {60, 560}, {760, 580}};
    for (const auto& p : frame)
        EXPECT_TRUE(near(p[0], p[1], 0x30, 0x37, 0x7F)) << p[0] << "," << p[1];
    // The dialog's own picture inside, with the notice closed: most of it is
    // not the frame's colour.
    int other = 0, total = 0;
    for (int y = 76; y < 76 + 448; y += 8)
        for (int x = 98; x < 98 + 603; x += 8) {
            ++total;
            other += near(x, y, 0x30, 0x37, 0x7F) ? 0 : 1;
        }
    EXPECT_GT(other * 10, total * 9);
#endif
}

}  // namespace
