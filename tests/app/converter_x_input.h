#pragma once
// The converter program on a sample installation, driven by real X input
// (xdotool) on a virtual X server of the test's own, its picture read from
// the server (xwd): the places of the dialog on the screen, what tells the
// notice, the dialog and a message box, and a fixture that starts the
// program, types, answers its boxes and shows what the driven program
// shows for a text.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/x_session.h"
#include "tools/sample/layout.h"

namespace travonel_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Places of the 800 x 600 window at the screen's top left.
constexpr cRgb kNoticeFill{127, 144, 255};
constexpr cRgb kHighlight{0, 0, 255};
constexpr cRgb kBlack{0, 0, 0};
constexpr int kListLeft = 456, kListTop = 171, kListRight = 669, kListBottom = 370;
constexpr int kLocationX = 560, kLocationY = 150;
constexpr int kSaveX = 575, kSaveY = 427;
constexpr int kNameFieldEndX = 455, kNameFieldY = 422;

// Inside the notice, where nothing else of the dialog has its colour.
inline bool NoticeShown(const cXwdPicture& p)
{
    return p.Near(205, 395, kNoticeFill) && p.Near(590, 205, kNoticeFill) && p.Near(400, 205, kNoticeFill);
}

// The dialog is up: its frame window's colour beside it, the white of the
// description field (empty in every test; the list's right edge is a
// scroll bar where its rows are tall).
inline bool DialogShown(const cXwdPicture& p)
{
    return p.Near(40, 76, {0x30, 0x37, 0x7F}) && p.Near(455, 447, {255, 255, 255});
}

// The first row of the highlight band in the column at x between top and
// bottom; -1 without one.
inline int HighlightTop(const cXwdPicture& p, int x, int top, int bottom)
{
    for (int y = top; y < bottom; ++y) {
        if (p.Near(x, y, kHighlight))
            return y;
    }
    return -1;
}
inline int HighlightHeight(const cXwdPicture& p, int x, int top)
{
    int y = top;
    while (top >= 0 && p.Near(x, y, kHighlight))
        ++y;
    return y - top;
}
inline int ListSelection(const cXwdPicture& p)
{
    return HighlightTop(p, 640, kListTop + 1, kListBottom);
}

// The buttons of the message box on the screen, left to right: each has a
// black top and bottom edge 100 pixels wide. Their middles.
inline std::vector<std::pair<int, int>> BoxButtons(const cXwdPicture& p)
{
    struct Run {
        int y, left, right;
    };
    std::vector<Run> runs;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800;) {
            if (!p.Near(x, y, kBlack)) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < 800 && p.Near(x, y, kBlack))
                ++x;
            if (x - left >= 95 && x - left <= 105)
                runs.push_back({y, left, x});
        }
    }
    std::vector<std::pair<int, int>> middles;
    for (const Run& top : runs)
        for (const Run& bottom : runs) {
            if (bottom.left == top.left && bottom.right == top.right && bottom.y > top.y + 8 && bottom.y < top.y + 40)
                middles.push_back({(top.left + top.right) / 2, (top.y + bottom.y) / 2});
        }
    std::sort(middles.begin(), middles.end());
    return middles;
}

// The failure box: its caption and button word.
inline constexpr char kFailureCaption[] = "Failed to convert to landmark";
inline constexpr char kFailureButtons[] = "0x10000";

// Where the pointer waits while a box is on the screen: beside every box.
inline constexpr char kPointerAside[] = "mousemove 790 590";

// A message box on the screen: its area (left, top, right, bottom) and
// picture.
struct ShownBox {
    std::array<int, 4> area{};
    std::vector<uint8_t> picture;
};
inline std::vector<uint8_t> AreaOf(const cXwdPicture& p, const std::array<int, 4>& r)
{
    return p.Area(r[0], r[1], r[2], r[3]);
}

class cConverterXInput : public testing::Test {
protected:
    // The game's language of the sample written for the test.
    virtual uint32_t LanguageOfSample() const { return 1; }

    void SetUp() override
    {
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_PROGRAM)
        GTEST_SKIP() << "built without SDL2";
#else
        travonel_test::StartXSession(mFolder, &mX, mScreen);
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        ASSERT_TRUE(WriteSampleLayout(mFolder.Host("sample"), &mLayout, &error, LanguageOfSample())) << error;
#endif
    }

    // Starts the program; true once its dialog shows with the notice over
    // it, when mNoticeSeen is the time of the first shot that showed both.
    bool StartProgram(const std::vector<std::string>& arguments = {})
    {
        mStarted = Clock::now();
#ifdef TRAVONEL_PROGRAM
        std::vector<std::string> argv = mWrapper;
        argv.push_back(mProgramFile.empty() ? std::string(TRAVONEL_PROGRAM) : mProgramFile);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment{"TRAVONEL_WINDOWED=1", "TRAVONEL_REGISTRY=" + mLayout.registryFile};
        environment.insert(environment.end(), mEnvironment.begin(), mEnvironment.end());
        mProgram = mX->Start(argv, environment, mFolder.Host("program.log"));
#endif
        if (mProgram <= 0)
            return false;
        const bool shown = mX->WaitForShot([](const cXwdPicture& p) { return DialogShown(p) && NoticeShown(p); }, 20s);
        mNoticeSeen = Clock::now();
        return shown;
    }
    // Starts the program and closes the notice with a press on it.
    bool StartWithoutNotice(const std::vector<std::string>& arguments = {})
    {
        return StartProgram(arguments) && mX->Click(400, 300) &&
               mX->WaitForShot([](const cXwdPicture& p) { return !NoticeShown(p); }, 10s);
    }
    template <class Pred>
    bool Follows(const char* what, const std::string& input, Pred&& pred, cXwdPicture* last = nullptr)
    {
        return mX->Follows(what, input, pred, 15s, last, &mInput);
    }
    // Waits for the end of the program; its exit status, or -1.
    int ExitStatus(std::chrono::milliseconds within = 20s)
    {
        const int status = mX->WaitForExit(mProgram, within);
        mProgram = -1;
        return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Replaces the landmark name by typing.
    void TypeLandmarkName(const std::string& name)
    {
        ASSERT_TRUE(mX->Click(kNameFieldEndX, kNameFieldY));
        ASSERT_TRUE(mX->Xdo("key --repeat 40 BackSpace"));
        ASSERT_TRUE(mX->Xdo("type '" + name + "'"));
    }
    // Waits for a message box of that many buttons whose picture is not
    // the one given; its buttons, and its picture in the box's rows.
    std::vector<std::pair<int, int>> WaitForBox(size_t buttons, const std::vector<uint8_t>& notThis = {},
                                                std::vector<uint8_t>* picture = nullptr,
                                                std::chrono::milliseconds within = 10s)
    {
        std::vector<std::pair<int, int>> found;
        mX->WaitForShot(
            [&](const cXwdPicture& p) {
                found = BoxButtons(p);
                if (found.size() != buttons)
                    return false;
                const std::vector<uint8_t> rows = p.Area(200, found[0].second - 120, 600, found[0].second + 20);
                if (picture != nullptr)
                    *picture = rows;
                return rows != notThis;
            },
            within);
        return found;
    }
    // The program's own message box for each text, under the failure
    // caption with its button word, shown one after another by the driven
    // program on this server over the dialog and closed by a click; empty
    // when one did not show.
    std::vector<ShownBox> FailureBoxesOf(const std::vector<std::string>& texts)
    {
        return BoxesOf(kFailureButtons, kFailureCaption, 1, texts);
    }
    // The same for boxes of another button word and caption, with that
    // many buttons; the last one closes each.
    std::vector<ShownBox> BoxesOf(const char* buttonWord, const char* caption, size_t buttons,
                                  const std::vector<std::string>& texts)
    {
        std::vector<ShownBox> boxes;
#ifdef TRAVONEL_SELFTEST
        if (!mX->Xdo(kPointerAside))
            return {};
        std::vector<std::string> argv{TRAVONEL_SELFTEST, "-box", buttonWord, caption};
        argv.insert(argv.end(), texts.begin(), texts.end());
        const std::string log = mFolder.Host("boxes.log");
        // The log of an earlier run would place its boxes before the
        // driven program has cleared it.
        std::error_code gone;
        std::filesystem::remove(log, gone);
        const pid_t driven = mX->Start(argv, {"TRAVONEL_WINDOWED=1", "TRAVONEL_REGISTRY=" + mLayout.registryFile}, log);
        if (driven <= 0)
            return {};
        for (size_t i = 0; i < texts.size(); ++i) {
            // Its area once the program has drawn it, then a picture that
            // a second shot shows unchanged.
            ShownBox box;
            bool placed = false;
            for (auto end = Clock::now() + 30s; !placed && Clock::now() < end;) {
                std::ifstream in(log);
                for (std::string line; !placed && std::getline(in, line);) {
                    size_t n = 0;
                    placed = std::sscanf(line.c_str(), "box %zu: %d %d %d %d", &n, &box.area[0], &box.area[1],
                                         &box.area[2], &box.area[3]) == 5 &&
                             n == i;
                }
                if (!placed)
                    std::this_thread::sleep_for(50ms);
            }
            std::vector<std::pair<int, int>> button;
            const bool settled = placed && mX->WaitForShot(
                                               [&](const cXwdPicture& p) {
                                                   std::vector<uint8_t> now = AreaOf(p, box.area);
                                                   button = BoxButtons(p);
                                                   const bool same = button.size() == buttons && now == box.picture;
                                                   box.picture = std::move(now);
                                                   return same;
                                               },
                                               15s);
            if (!settled || !mX->Click(button.back().first, button.back().second) || !mX->Xdo(kPointerAside)) {
                mX->WaitForExit(driven, 0ms);
                return {};
            }
            boxes.push_back(std::move(box));
        }
        // Its end is not what is checked here; only that it left the screen.
        mX->WaitForExit(driven, 20s);
        if (!BoxGone())
            return {};
#endif
        return boxes;
    }
    // Starts the program, saves under that landmark name, answers OK to the
    // confirmation and waits for the failure box: its button.
    void SaveUntilTheFailureBox(const std::string& name, std::vector<std::pair<int, int>>* failure)
    {
        ASSERT_TRUE(StartWithoutNotice()) << Log();
        TypeLandmarkName(name);
        ASSERT_TRUE(mX->Click(kSaveX, kSaveY));
        const auto confirm = WaitForBox(2);
        ASSERT_EQ(confirm.size(), 2u);
        ASSERT_TRUE(mX->Click(confirm[0].first, confirm[0].second));  // OK
        ASSERT_TRUE(mX->Xdo(kPointerAside));
        *failure = WaitForBox(1, {}, nullptr, 60s);
        ASSERT_EQ(failure->size(), 1u) << "no failure box";
    }
    // Whether the box shows as the driven program drew it.
    bool ShowsBox(const ShownBox& box)
    {
        return mX->WaitForShot([&](const cXwdPicture& p) { return AreaOf(p, box.area) == box.picture; }, 10s);
    }
    // Saves the building selected now under the name in the field: Save,
    // OK on the confirmation (the box given, when one is), Yes on the
    // success question, and the dialog left for another building.
    void SaveAnsweringYes(const ShownBox* expected = nullptr)
    {
        const auto success = SaveTheNameShown(2, expected);
        ASSERT_EQ(success.size(), 2u) << "no success question";
        ASSERT_TRUE(mX->Click(success[0].first, success[0].second));  // Yes: another one
        ASSERT_TRUE(BoxGone());
    }
    // The landmark folders in the Plugin folder, sorted.
    std::vector<std::string> Landmarks() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(Plugin(""), ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool BoxGone()
    {
        return mX->WaitForShot([](const cXwdPicture& p) { return BoxButtons(p).empty(); }, 15s);
    }
    // Saves the building selected now under the landmark name through the
    // dialog: the name typed (then the keys named by their X key names, for
    // letters beyond ASCII), Save clicked, the confirmation's OK. The
    // buttons of the box that follows with that many (none when none showed).
    std::vector<std::pair<int, int>> SaveSelected(const std::string& name, size_t buttons,
                                                  const std::string& keys = {})
    {
        TypeLandmarkName(name);
        if (!keys.empty() && !mX->Xdo("key " + keys))
            return {};
        return SaveTheNameShown(buttons);
    }
    // The same for the name the field holds now; expected (when given) is
    // the confirmation as it must show.
    std::vector<std::pair<int, int>> SaveTheNameShown(size_t buttons, const ShownBox* expected = nullptr)
    {
        std::vector<uint8_t> confirmation;
        if (!mX->Click(kSaveX, kSaveY))
            return {};
        const auto confirm = WaitForBox(2, {}, &confirmation);
        if (confirm.size() != 2)
            return {};
        if (expected != nullptr) {
            EXPECT_TRUE(ShowsBox(*expected)) << "the confirmation does not name the landmark as typed";
        }
        if (!mX->Click(confirm[0].first, confirm[0].second) || !mX->Xdo(kPointerAside))  // OK
            return {};
        return WaitForBox(buttons, confirmation, nullptr, 90s);
    }
    // What the program printed, for failure messages.
    std::string Log(const char* file = "program.log") const
    {
        std::ifstream in(mFolder.Host(file));
        return "program output:\n" + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string Plugin(const std::string& relative) const { return mLayout.gameFolder + "/Plugin/" + relative; }
    bool PluginEmpty() const
    {
        std::error_code ec;
        return !std::filesystem::exists(Plugin(""), ec) || std::filesystem::is_empty(Plugin(""), ec);
    }

    // The X server's screen (Xvfb's width x height x depth); a fixture may
    // change it in its constructor.
    std::string mScreen = "1024x768x24";
    cTestTempFolder mFolder;
    SampleLayout mLayout;
    // Words before the program's: a command that starts it.
    std::vector<std::string> mWrapper;
    // Another build of the program to start (empty: the program itself),
    // and more of its environment.
    std::string mProgramFile;
    std::vector<std::string> mEnvironment;
    std::unique_ptr<cXSession> mX;
    pid_t mProgram = -1;
    Clock::time_point mStarted;
    Clock::time_point mNoticeSeen;
    cXSession::InputTimes mInput;
};

}  // namespace travonel_test
