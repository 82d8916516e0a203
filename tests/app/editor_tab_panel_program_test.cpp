// The construct editor's tab panel in the editor harness ("panel": a sample
// building open in the editor, tab 1 open) on an X server of the test's
// own, driven by real input (xdotool), its picture read from the server
// (xwd): the tabs, tools and buttons show their pictures, a button under
// the pointer shows its hover look and goes back when the pointer leaves,
// a click on a tab opens its page (the page's frame picture in the tab's
// colour) or, for the file tab, its strip of commands, and the details
// and props pages show their pictures without the magenta their files key
// out. Where the windows lie the harness prints. One harness serves the
// whole suite; its tests run in order and each leaves tab 1 open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/editor/preview_page_handler.h"
#include "app/editor/tab_panel.h"
#include "tests/app/editor_harness_x_fixture.h"

namespace {

using namespace std::chrono_literals;
using travonel_test::cBox;
using travonel_test::cRgb;
using travonel_test::cXSession;
using travonel_test::cXwdPicture;
using travonel_test::PrintedName;

// The tabs' header buttons and pages (tab 5 has none), the tools of the
// first and the fifth tab's strips, and the buttons of the tool rows.
constexpr uint32_t kTabButtons[] = {0xE4161B03, 0xE4161B04, 0xE4161B05, 0xE4161B38, 0xE4161B06};
constexpr uint32_t kTabPages[] = {0xE4161B12, 0xE4161B3A, 0xE4161B14, 0xE4161B3B, 0};
constexpr uint32_t kToolRows[] = {0x15B1A3A3, 0x15B1A3A4, 0x15B1A3A5, 0x15B1A3A6};
constexpr uint32_t kFirstTabTools[] = {0xE4161B07, 0xE4161B08, 0xE4161B09};
constexpr uint32_t kFileTools[] = {0x45C78D0A, 0xE4161B0D, 0xE4161B0E, 0xE4161B0F, 0xE4161B10, 0xE4161B11};
// The first list of the details and the props page, the one a click on
// the tab fills and shows.
constexpr uint32_t kFirstDetailList = 0x644BB2B7, kFirstPropList = 0x644BB2BC;
constexpr uint32_t kRowButtons[] = {0x75B3D3C1, 0x55B3D3BC, 0x75B3D3BF, 0x65B3D3BB};
constexpr uint32_t kPreviewButtons[] = {kPreviewZoomInButtonID, kPreviewRotateMinusButtonID,
                                        kPreviewRotatePlusButtonID, kPreviewZoomOutButtonID};

// The sample's colours: the panel's background, the list pages' colours
// (the tabs' own) and the block palette's list, the lit rim of a button
// under the pointer (the screens' text colour) and a tab's under it.
constexpr cRgb kPanelBack{0xC0, 0xC0, 0xFA};
constexpr cRgb kPageColours[] = {{0xBF, 0x9F, 0x7F}, {0xB9, 0x90, 0x68}, {0xC2, 0x85, 0x97}, {0xBE, 0x93, 0xB3}};
constexpr cRgb kPaletteList{0x5F, 0x5F, 0x7F};
constexpr cRgb kLitRim{0xD4, 0x7A, 0x48};
constexpr cRgb kWhite{255, 255, 255};

// The colour a quarter of the way from c to white: the hatch of a page's
// frame.
cRgb Hatch(cRgb c)
{
    return {c.r + (255 - c.r) / 4, c.g + (255 - c.g) / 4, c.b + (255 - c.b) / 4};
}
// A third of the way: the lit line of the groove round a page's list.
cRgb GrooveLight(cRgb c)
{
    return {c.r + (255 - c.r) / 3, c.g + (255 - c.g) / 3, c.b + (255 - c.b) / 3};
}

// The pixels of the box at which pred(x, y) holds.
template <class Pred>
int CountWhere(const cBox& b, Pred&& pred)
{
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            n += pred(x, y) ? 1 : 0;
    return n;
}

int CountNear(const cXwdPicture& p, const cBox& b, cRgb c)
{
    return CountWhere(b, [&](int x, int y) { return p.Near(x, y, c); });
}

// The part library's colour key, magenta, as the display shows it, also
// where a picture's edge blends it: strong red and blue without green. No
// picture of the sample's part library has such a colour.
bool Keyish(cRgb c)
{
    return c.r >= 192 && c.b >= 192 && c.g <= 16;
}

// The ink in the box: pixels far from the colour most of it has. A plain
// push button or a fill has none.
int Ink(const cXwdPicture& p, const cBox& b)
{
    std::map<int, int> counts;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const cRgb c = p.At(x, y);
            ++counts[c.r << 16 | c.g << 8 | c.b];
        }
    int mode = 0, most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            mode = colour;
            most = n;
        }
    int ink = 0;
    for (const auto& [colour, n] : counts) {
        const int d = std::abs((colour >> 16) - (mode >> 16)) + std::abs(((colour >> 8) & 255) - ((mode >> 8) & 255)) +
                      std::abs((colour & 255) - (mode & 255));
        ink += d > 64 ? n : 0;
    }
    return ink;
}

// The harness and its X server, one for the suite; the folder outlives both.
struct cHarness {
    cTestTempFolder folder;
    std::unique_ptr<cXSession> x;
    pid_t program = -1;
    int hostX = 0, hostY = 0;
    std::string failed;  // why it did not come up; empty when it did
};

class EditorTabPanelXInput : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
#if defined(TRAVONEL_HAVE_SDL2) && defined(TRAVONEL_EDITOR_HARNESS)
        if (!travonel_test::MissingXInput().empty())
            return;
        sHarness = new cHarness();
        cHarness& h = *sHarness;
        if (!h.folder.Ok()) {
            h.failed = "no folder";
            return;
        }
        h.x = std::make_unique<cXSession>(h.folder.Host());
        if (!h.x->Ok()) {
            h.failed = "Xvfb did not start";
            return;
        }
        h.program = h.x->Start({TRAVONEL_EDITOR_HARNESS, h.folder.Host(), "panel"}, {"TRAVONEL_WINDOWED=1"},
                               h.folder.Host("harness.log"));
        const bool shown = travonel_test::WaitShown(h.folder, 1, 60s);
        const std::vector<int> host = Printed()["host:"];
        if (!shown || host.size() != 2) {
            h.failed = "the tab panel was not reported";
            return;
        }
        h.hostX = host[0];
        h.hostY = host[1];
#endif
    }
    static void TearDownTestSuite()
    {
        delete sHarness;
        sHarness = nullptr;
    }

    void SetUp() override
    {
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_EDITOR_HARNESS)
        GTEST_SKIP() << "built without SDL2";
#else
        const std::string missing = travonel_test::MissingXInput();
        if (!missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_NE(sHarness, nullptr);
        ASSERT_TRUE(sHarness->failed.empty()) << sHarness->failed << "\n" << Log();
        // Tab 1 open: its page's frame in its colour; then the pointer away
        // and the picture at rest.
        ASSERT_TRUE(X().WaitForShot([&](const cXwdPicture& p) { return PageShown(p, 0); }, 30s)) << Log();
        ASSERT_TRUE(X().Xdo("mousemove " + Away()));
        ASSERT_TRUE(Settled(&mShot));
#endif
    }

    static cXSession& X() { return *sHarness->x; }
    static std::map<std::string, std::vector<int>> Printed() { return travonel_test::HarnessPrinted(sHarness->folder); }
    static std::string Log() { return travonel_test::HarnessLog(sHarness->folder); }
    // The screen box of a window the harness reported, on the X screen.
    static cBox Box(const std::string& name)
    {
        return travonel_test::PrintedBox(sHarness->folder, name, sHarness->hostX, sHarness->hostY);
    }
    static cBox Box(uint32_t id) { return Box(PrintedName(id)); }
    // The logo: at the panel's (8, 8), above the command button (which
    // stands 12 pixels below its bottom), at most as wide as the button.
    static cBox Logo()
    {
        const cBox panel = Box("panel:"), command = Box(kTabCommandButtonID);
        return {panel.left + 8, panel.top + 8, command.right, command.top - 4};
    }
    // A point of the panel's background: below the command button, above
    // the pages, left of the tab column.
    static std::string Away()
    {
        const cBox command = Box(kTabCommandButtonID), page = Box(kTabPages[0]);
        return std::to_string(command.left + 20) + " " + std::to_string((command.bottom + page.top) / 2);
    }
    // The page of tab n (0 to 3) is shown: its frame's hatch and its colour
    // in its left margin.
    static bool PageShown(const cXwdPicture& p, size_t n)
    {
        const cBox page = Box(kTabPages[n]);
        if (page.Empty())
            return false;
        const cBox margin{page.left, page.top + 20, page.left + 13, page.bottom - 30};
        return CountNear(p, margin, Hatch(kPageColours[n])) >= 40 && CountNear(p, margin, kPageColours[n]) >= 200;
    }

    static std::vector<uint8_t> Look(const cXwdPicture& p, const cBox& b)
    {
        return p.Area(b.left, b.top, b.right, b.bottom);
    }
    // Waits until two shots a while apart are alike; the last of them.
    static bool Settled(cXwdPicture* shot) { return travonel_test::SettledShot(X(), shot); }
    template <class Pred>
    static bool Follows(const std::string& what, const std::string& input, Pred&& pred)
    {
        return X().Follows(what.c_str(), input, pred, 15s);
    }

    static cHarness* sHarness;
    cXwdPicture mShot;  // the panel at rest, tab 1 open, the pointer away
};

cHarness* EditorTabPanelXInput::sHarness = nullptr;

struct cNamed {
    std::string name;
    uint32_t id;
};

std::vector<cNamed> Buttons(const char* what, const uint32_t* ids, size_t n)
{
    std::vector<cNamed> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back({std::string(what) + " " + std::to_string(i + 1), ids[i]});
    return out;
}
template <size_t N>
std::vector<cNamed> Buttons(const char* what, const uint32_t (&ids)[N])
{
    return Buttons(what, ids, N);
}

TEST_F(EditorTabPanelXInput, TheTabsToolsAndButtonsShowTheirPictures)
{
    // Each shows a picture: ink in its middle, where a plain button or a
    // fill has none.
    std::vector<cNamed> cases = Buttons("tab", kTabButtons);
    for (const auto& list : {Buttons("tool of tab 1", kFirstTabTools), Buttons("tool row button", kRowButtons),
                             Buttons("preview button", kPreviewButtons)})
        cases.insert(cases.end(), list.begin(), list.end());
    cases.push_back({"the command button", kTabCommandButtonID});
    for (const cNamed& c : cases) {
        SCOPED_TRACE(c.name);
        const cBox box = Box(c.id);
        ASSERT_FALSE(box.Empty()) << "not reported\n" << Log();
        EXPECT_GE(Ink(mShot, box.MiddleHalf()), 20);
    }
    const cBox logo = Logo();
    ASSERT_FALSE(logo.Empty());
    EXPECT_GE(Ink(mShot, logo), 200) << "the logo";
    // The building preview lies on its ground, not on the black of the
    // preview page's well (its upper half, above the buttons).
    cBox preview = Box(kBuildingPreviewWindowID).Inset(4);
    preview.bottom = (preview.top + preview.bottom) / 2;
    EXPECT_LT(CountNear(mShot, preview, {0, 0, 0}), 100);
}

TEST_F(EditorTabPanelXInput, AButtonUnderThePointerShowsItsHoverLookAndGoesBack)
{
    // The closed tabs light with a white rim, the buttons with the lit
    // rim; away from them, each looks as before.
    struct cHover {
        cNamed button;
        cRgb rim;
    };
    std::vector<cHover> cases;
    for (size_t i = 1; i < std::size(kTabButtons); ++i)
        cases.push_back({{"tab " + std::to_string(i + 1), kTabButtons[i]}, kWhite});
    for (const auto& list : {Buttons("tool of tab 1", kFirstTabTools), Buttons("tool row button", kRowButtons),
                             Buttons("preview button", kPreviewButtons)})
        for (const cNamed& b : list)
            cases.push_back({b, kLitRim});
    cases.push_back({{"the command button", kTabCommandButtonID}, kLitRim});
    for (const cHover& c : cases) {
        SCOPED_TRACE(c.button.name);
        const cBox box = Box(c.button.id);
        ASSERT_FALSE(box.Empty()) << "not reported";
        const std::vector<uint8_t> plain = Look(mShot, box);
        // The rim: round the edge, a pixel inside it at most.
        const int rim = (box.right - box.left + box.bottom - box.top) / 2;
        EXPECT_LT(CountNear(mShot, box, c.rim), rim) << "lit before the pointer came";
        const auto lit = [&](const cXwdPicture& p) { return Look(p, box) != plain && CountNear(p, box, c.rim) >= rim; };
        EXPECT_TRUE(Follows("the pointer onto " + c.button.name, "mousemove " + box.Middle(), lit));
        EXPECT_TRUE(Follows("the pointer off " + c.button.name, "mousemove " + Away(),
                            [&](const cXwdPicture& p) { return Look(p, box) == plain; }));
    }
}

TEST_F(EditorTabPanelXInput, AClickOnATabOpensItsPage)
{
    // Tabs 2 to 4 show their pages, the one before gone; the file tab shows
    // its strip of commands and no page; tab 1 brings its block palette
    // back. The open tab wears the lit rim.
    const cBox page = Box(kTabPages[0]);
    const cBox list{page.left + 16, page.top + 18, page.left + 60, page.top + 40};
    const struct {
        size_t tab;  // 0 to 4
        std::function<bool(const cXwdPicture&)> shows;
    } kCases[] = {
        {1, [](const cXwdPicture& p) { return PageShown(p, 1) && !PageShown(p, 0); }},
        {2, [](const cXwdPicture& p) { return PageShown(p, 2) && !PageShown(p, 1); }},
        {3, [](const cXwdPicture& p) { return PageShown(p, 3) && !PageShown(p, 2); }},
        {4,
         [&](const cXwdPicture& p) {
             for (size_t n = 0; n < 4; ++n)
                 if (PageShown(p, n))
                     return false;
             for (uint32_t id : kFileTools)
                 if (Ink(p, Box(id).MiddleHalf()) < 20)
                     return false;
             return p.Near((page.left + page.right) / 2, (page.top + page.bottom) / 2, kPanelBack);
         }},
        {0, [&](const cXwdPicture& p) { return PageShown(p, 0) && CountNear(p, list, kPaletteList) >= 100; }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab + 1));
        const cBox tab = Box(kTabButtons[c.tab]);
        ASSERT_FALSE(tab.Empty()) << "not reported";
        const std::vector<uint8_t> closed = Look(mShot, tab);
        const int rim = tab.right - tab.left + tab.bottom - tab.top;
        EXPECT_TRUE(Follows("a click on tab " + std::to_string(c.tab + 1), "mousemove " + tab.Middle() + " click 1",
                            [&](const cXwdPicture& p) { return c.shows(p); }));
        // Open, away from the pointer: not the look it had closed.
        ASSERT_TRUE(X().Xdo("mousemove " + Away()));
        EXPECT_TRUE(X().WaitForShot(
            [&](const cXwdPicture& p) {
                return c.shows(p) && CountNear(p, tab, kLitRim) >= rim && (c.tab == 0 || Look(p, tab) != closed);
            },
            15s));
    }
}

TEST_F(EditorTabPanelXInput, EveryClickOnOpenShowsTheChooser)
{
    // The file tab's Open brings the building chooser up over the view at
    // once, also when the pointer rests on the button from the click
    // before (no move comes first) and nothing else moves on the screen;
    // Escape closes it again. The file tab leaves tab 1 open again last.
    const cBox panel = Box("panel:"), open = Box(0xE4161B0F);
    ASSERT_FALSE(panel.Empty());
    ASSERT_FALSE(open.Empty());
    // Of the view, left of the panel, where the chooser stands.
    const cBox view{panel.left - 300, panel.top + 150, panel.left - 60, panel.top + 350};
    ASSERT_TRUE(Follows("a click on the file tab", "mousemove " + Box(kTabButtons[4]).Middle() + " click 1",
                        [&](const cXwdPicture& p) { return Ink(p, Box(0xE4161B0F).MiddleHalf()) >= 20; }));
    cXwdPicture bare;
    ASSERT_TRUE(Settled(&bare));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("click " + std::to_string(round));
        EXPECT_TRUE(Follows("a click on Open", "mousemove " + open.Middle() + " click 1",
                            [&](const cXwdPicture& p) { return Look(p, view) != Look(bare, view); }));
        EXPECT_TRUE(Follows("Escape", "key Escape",
                            [&](const cXwdPicture& p) { return Look(p, view) == Look(bare, view); }));
    }
    ASSERT_TRUE(Follows("a click on tab 1", "mousemove " + Box(kTabButtons[0]).Middle() + " click 1",
                        [](const cXwdPicture& p) { return PageShown(p, 0); }));
}

TEST_F(EditorTabPanelXInput, TheToolRowStandsAboveThePageFramesLowerEdge)
{
    // The row of a list tab lies in the band below its page's list; the
    // frame's groove closes under it: a lit line across the frame, not
    // broken by the row's buttons, between the row and the page's bottom.
    for (const size_t tab : {1u, 2u, 3u, 0u}) {
        SCOPED_TRACE("tab " + std::to_string(tab + 1));
        const cBox tabButton = Box(kTabButtons[tab]), page = Box(kTabPages[tab]), row = Box(kToolRows[tab]);
        ASSERT_FALSE(tabButton.Empty() || page.Empty() || row.Empty()) << "not reported";
        ASSERT_TRUE(row.left > page.left && row.right < page.right && row.top > page.top && row.bottom < page.bottom);
        // Tab 1 is open to begin with; the last click opens it again.
        EXPECT_TRUE(Follows("a click on tab " + std::to_string(tab + 1), "mousemove " + tabButton.Middle() + " click 1",
                            [&](const cXwdPicture& p) { return PageShown(p, tab); }));
        ASSERT_TRUE(X().Xdo("mousemove " + Away()));
        cXwdPicture shot;
        ASSERT_TRUE(Settled(&shot));
        // The row's buttons show (ink in the middle of the row).
        EXPECT_GE(Ink(shot, row.MiddleHalf()), 20);
        const cRgb light = GrooveLight(kPageColours[tab]);
        const int left = page.left + 16, right = page.right - 16;
        int longest = 0;
        for (int y = row.bottom; y < page.bottom; ++y)
            longest = std::max(longest, CountNear(shot, {left, y, right, y + 1}, light));
        EXPECT_EQ(longest, right - left) << "the frame's lower edge is hidden";
    }
}

TEST_F(EditorTabPanelXInput, TheDetailAndPropPagesShowOnlyTheirPictures)
{
    // The pictures of a page's first list lie on the list's own colour:
    // none of the magenta their files key out shows round them.
    const struct {
        size_t tab;
        uint32_t list;
        const char* name;
    } kCases[] = {
        {2, kFirstDetailList, "the traditional details"},
        {3, kFirstPropList, "the architecture props"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const cBox tab = Box(kTabButtons[c.tab]), list = Box(c.list);
        ASSERT_FALSE(tab.Empty() || list.Empty()) << "not reported";
        EXPECT_TRUE(Follows("a click on tab " + std::to_string(c.tab + 1), "mousemove " + tab.Middle() + " click 1",
                            [&](const cXwdPicture& p) { return PageShown(p, c.tab) && Ink(p, list) >= 500; }));
        ASSERT_TRUE(X().Xdo("mousemove " + Away()));
        cXwdPicture shot;
        ASSERT_TRUE(Settled(&shot));
        EXPECT_GE(Ink(shot, list), 500) << "no pictures";
        EXPECT_EQ(CountWhere(list, [&](int x, int y) { return Keyish(shot.At(x, y)); }), 0);
    }
    // Tab 1 open again, as the other tests begin.
    const cBox first = Box(kTabButtons[0]);
    EXPECT_TRUE(Follows("a click on tab 1", "mousemove " + first.Middle() + " click 1",
                        [](const cXwdPicture& p) { return PageShown(p, 0); }));
}

}  // namespace
