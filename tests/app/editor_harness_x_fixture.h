#pragma once
// The editor harness on an X server of the test's own, driven by real input
// (xdotool), its picture read from the server (xwd): what the harness
// prints (the windows' areas under their ids, the count of screens shown,
// where its window lies on the X screen), an area of the screen, its output
// for failure messages, a picture at rest, and a fixture that starts the
// harness in one of its ways.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/virtual_x.h"
#include "tests/support/x_session.h"

namespace travonel_test {

// An area of the X screen, right and bottom exclusive.
struct cBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    std::string Middle() const { return std::to_string((left + right) / 2) + " " + std::to_string((top + bottom) / 2); }
    std::string At(int x, int y) const { return std::to_string(left + x) + " " + std::to_string(top + y); }
    cBox Inset(int d) const { return {left + d, top + d, right - d, bottom - d}; }
    // The middle half each way: where a button's icon is, and where a
    // plain button, even one that others overlap at its edges, is flat.
    cBox MiddleHalf() const
    {
        const int w = (right - left) / 4, h = (bottom - top) / 4;
        return {left + w, top + h, right - w, bottom - h};
    }
};

// The name the harness prints a window's area under: its id in hexadecimal.
inline std::string PrintedName(uint32_t id)
{
    char name[16];
    std::snprintf(name, sizeof name, "%08x:", id);
    return name;
}

// The harness's output in the folder: the numbers after each name, and the
// whole text for failure messages.
inline std::map<std::string, std::vector<int>> HarnessPrinted(const cTestTempFolder& folder)
{
    return ReadPrintedNumbers(folder.Host("harness.log"));
}
inline std::string HarnessLog(const cTestTempFolder& folder)
{
    std::ifstream in(folder.Host("harness.log"));
    return "harness output:\n" + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits until the harness reported its nth screen.
inline bool WaitShown(const cTestTempFolder& folder, int n, std::chrono::milliseconds within)
{
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        const std::vector<int> shown = HarnessPrinted(folder)["shown:"];
        if (!shown.empty() && shown[0] >= n)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The screen area of a window the harness reported last (a name it prints
// or a window's), its window's client area at host; empty when not
// reported.
inline cBox PrintedBox(const cTestTempFolder& folder, const std::string& name, int hostX, int hostY)
{
    const std::vector<int> a = HarnessPrinted(folder)[name];
    if (a.size() != 4)
        return {};
    return {hostX + a[0], hostY + a[1], hostX + a[2], hostY + a[3]};
}

// Whether two shots show the same: the whole picture by default.
using cSameShots = std::function<bool(const cXwdPicture&, const cXwdPicture&)>;
inline bool SameWholeShot(const cXwdPicture& a, const cXwdPicture& b)
{
    return a.Area(0, 0, a.Width(), a.Height()) == b.Area(0, 0, b.Width(), b.Height());
}

// Waits until shots taken every so often show the same, times in a row
// each like the one before; the last of them.
inline bool SettledShot(const cXSession& x, cXwdPicture* shot, int times = 1,
                        std::chrono::milliseconds within = std::chrono::seconds(15),
                        std::chrono::milliseconds every = std::chrono::milliseconds(300),
                        const cSameShots& same = SameWholeShot)
{
    cXwdPicture before = x.Shot();
    const auto end = std::chrono::steady_clock::now() + within;
    int alike = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(every);
        *shot = x.Shot();
        alike = !shot->Empty() && same(*shot, before) ? alike + 1 : 0;
        if (alike == times)
            return true;
        before = std::move(*shot);
    }
    return false;
}

// The harness on a folder of the test's own under the test's X server.
class cEditorHarnessXInput : public testing::Test {
protected:
    using Clock = std::chrono::steady_clock;

    // The X server; a test where it cannot run is skipped.
    void SetUp() override
    {
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_EDITOR_HARNESS)
        GTEST_SKIP() << "built without SDL2";
#else
        StartXSession(mFolder, &mX);
#endif
    }
    // Whether SetUp is to stop here.
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

    // Starts the harness on the folder with the words after it, its output
    // into the folder's harness.log.
    void Launch(const std::vector<std::string>& words, const std::vector<std::string>& environment)
    {
#ifdef TRAVONEL_EDITOR_HARNESS
        std::vector<std::string> argv{TRAVONEL_EDITOR_HARNESS, mFolder.Host()};
        argv.insert(argv.end(), words.begin(), words.end());
        mProgram = mX->Start(argv, environment, mFolder.Host("harness.log"));
#endif
        ASSERT_GT(mProgram, 0);
    }
    // Starts it in that way (one that reports its screens) and waits for
    // its first screen and where its window lies.
    void LaunchShown(const std::string& way)
    {
        Launch({way}, {"TRAVONEL_WINDOWED=1"});
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitShown(1, std::chrono::seconds(60))) << Log();
        const std::vector<int> host = Printed()["host:"];
        ASSERT_EQ(host.size(), 2u) << Log();
        mHostX = host[0];
        mHostY = host[1];
    }

    std::map<std::string, std::vector<int>> Printed() const { return HarnessPrinted(mFolder); }
    std::string Log() const { return HarnessLog(mFolder); }
    bool WaitShown(int n, std::chrono::milliseconds within) const { return travonel_test::WaitShown(mFolder, n, within); }
    // The screen box of a window the harness reported last ("modal:",
    // "start:" or a window id).
    cBox Box(const std::string& name) const { return PrintedBox(mFolder, name, mHostX, mHostY); }
    cBox Box(uint32_t id) const { return Box(PrintedName(id)); }
    // The middle of a window the harness reported last, on the X screen.
    std::string Middle(uint32_t id) const { return Box(id).Middle(); }
    // A point of the harness's window, on the X screen.
    std::string At(const int (&p)[2]) const
    {
        return std::to_string(mHostX + p[0]) + " " + std::to_string(mHostY + p[1]);
    }
    // A click on the dialog's button; waits until the dialog has gone (its
    // title strip, as it was while it was up, is no longer on the screen).
    void Confirm(uint32_t button)
    {
        const std::vector<int> box = Printed()["modal:"];
        ASSERT_EQ(box.size(), 4u) << Log();
        const int left = mHostX + box[0], top = mHostY + box[1], right = mHostX + box[2];
        const std::vector<uint8_t> title = mX->Shot().Area(left, top, right, top + 16);
        ASSERT_TRUE(mX->Xdo("mousemove " + Middle(button) + " click 1"));
        EXPECT_TRUE(mX->WaitForShot(
            [&](const cXwdPicture& p) { return p.Area(left, top, right, top + 16) != title; }, std::chrono::seconds(30)))
            << "the dialog stays; " << Log();
    }
    bool Settled(cXwdPicture* shot, int times = 1, std::chrono::milliseconds within = std::chrono::seconds(15)) const
    {
        return SettledShot(*mX, shot, times, within);
    }

    cTestTempFolder mFolder;
    std::unique_ptr<cXSession> mX;
    pid_t mProgram = -1;
    int mHostX = 0, mHostY = 0;
};

}  // namespace travonel_test
