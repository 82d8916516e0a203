// The whole program under a virtual X server: real SDL key and text events
// typed into a focused text field, and a Control+Z within one frame into a
// multi-line edit, read back by the program itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/virtual_x.h"

namespace {

TEST(TextFieldProgram, TypedKeysReachTheFieldThroughTheHost)
{
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_TEXT_FIELD_SELFTEST)
    GTEST_SKIP() << "built without SDL2";
#else
    if (!travonel_test::HaveVirtualX())
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::string out = testing::TempDir() + "travonel_text_field_selftest.txt";
    // SDL's X libraries keep memory to the end: leak checks stay with the headless tests.
    const std::string command = std::string("env -u TRAVONEL_HEADLESS ASAN_OPTIONS=detect_leaks=0 ") +
                                travonel_test::VirtualXCommand() + "'" + TRAVONEL_TEXT_FIELD_SELFTEST + "' > '" + out + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, f);
    std::fclose(f);
    std::remove(out.c_str());
    EXPECT_EQ(std::string(buffer, n), "text: Hi!\nenter: 1\nundo: ab\n");
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
