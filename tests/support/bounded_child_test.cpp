#include "tests/support/bounded_child.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;
using travonel_test::EndsWithin;

constexpr const char* kInnerVariable = "TRAVONEL_BOUNDED_CHILD_RUN";

// A run of cases as a test makes it, the second failing on purpose: run by
// the outer test in a program of its own, whose failures it reads.
TEST(BoundedChildInner, Run)
{
    if (std::getenv(kInnerVariable) == nullptr)
        GTEST_SKIP() << "run by the outer test in a program of its own";
    EXPECT_TRUE(EndsWithin(60s, [] { EXPECT_EQ(2 + 2, 4); })) << "case before";
    EXPECT_TRUE(EndsWithin(60s, [] { ADD_FAILURE() << "fails on" << " purpose"; })) << "case failing";
    EXPECT_TRUE(EndsWithin(60s, [] {})) << "case after";
    EXPECT_TRUE(EndsWithin(60s, [] { EXPECT_EQ(3 * 3, 9); })) << "case last";
}

TEST(BoundedChild, ARunReportsTheCaseThatFailedAndNoneAfterIt)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string command = kInnerVariable;
    command += "=1 '" + self + "' --gtest_filter=BoundedChildInner.Run 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    // The child's own message, not the source text of its case.
    EXPECT_NE(text.find("fails on purpose"), std::string::npos) << text;
    EXPECT_NE(text.find("case failing"), std::string::npos) << text;
    for (const char* good : {"case before", "case after", "case last"})
        EXPECT_EQ(text.find(good), std::string::npos) << good << "\n" << text;
}

}  // namespace
