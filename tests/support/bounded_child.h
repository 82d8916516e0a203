#pragma once
// Runs a piece of a test in a child process that must end by itself within
// a time: a loop that never ends fails the test instead of holding it until
// the test runner's timeout. The child's failures are printed by the child
// and make it end with 1; failures the test had before the child began are
// not the child's.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace travonel_test {

// The failures the running test has recorded so far.
inline int FailuresOfTheRunningTest()
{
    const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failures += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failures;
}

// Called from a test's body.
inline testing::AssertionResult EndsWithin(std::chrono::milliseconds within, const std::function<void()>& body)
{
    const int failuresBefore = FailuresOfTheRunningTest();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        body();
        std::fflush(nullptr);
        ::_exit(FailuresOfTheRunningTest() > failuresBefore ? 1 : 0);
    }
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "the child failed (wait status " << status << ")";
        }
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return testing::AssertionFailure() << "still running after " << within.count() << " ms";
}

}  // namespace travonel_test
