// The whole converter program on the sample installation under a virtual X
// server: the converter dialog comes up in the frame window, a real click
// closes the start-up notice, the saved display shows the dialog framed by
// the frame window's colour, and a real Escape ends the program with 0.
// Then the program driven by real X input, its picture read from the X
// server: the notice's close, clicks, keys and hover, the saving of a
// landmark and the failure of an unreadable building (or of one whose
// texture list lost the textures its faces wear), rows of names that clash
// once aliases and case count, landmark names that are there already
// under an alias, in other capitals or as a link to nothing, a .DAT another
// program makes while the conversion runs and the landmark's files and
// folder another program changes meanwhile (each driven from a step the
// program gives), and a building renamed over the one the dialog shows.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/string_object.h"
#include "platform/fs/file_system.h"
#include "platform/host/message_box.h"
#include "platform/host/message_box_picture.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/store/res_key_list.h"
#include "tests/building/dat_index.h"
#include "tests/app/converter_x_input.h"
#include "tests/support/bmp_shot.h"
#include "tests/support/on_path.h"
#include "tests/support/private_mounts.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_x.h"
#include "tests/support/x_session.h"
#include "tools/sample/layout.h"
#include "tools/sample/registry.h"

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

// The program itself with real X input (xdotool) and the X server's own
// picture (xwd), on a server of the test's own: what a person sees follows
// each input and timer as it happens.
namespace {

using namespace travonel_test;

std::vector<uint8_t> Preview(const cXwdPicture& p)
{
    return p.Area(216, 172, 414, 369);
}

// The location box's list drops over the building list in a black frame:
// the rows of its top and bottom edge, or -1.
std::pair<int, int> LocationList(const cXwdPicture& p)
{
    std::vector<int> edges;
    for (int y = 150; y < kListBottom; ++y) {
        bool line = true;
        for (int x = kListLeft + 4; x < kListRight - 4 && line; x += 4)
            line = p.Near(x, y, kBlack);
        if (line)
            edges.push_back(y);
    }
    if (edges.size() < 2)
        return {-1, -1};
    return {edges.front(), edges.back()};
}
bool LocationListOpen(const cXwdPicture& p)
{
    return LocationList(p).first >= 0;
}

// Its text for a building that does not read (conversion error 1; the
// failure text before it is empty).
const char kUnreadableText[] =
    "Landmark conversion failed.  Make sure that all other Civoran applications are closed.  If the problem "
    "persists, then the Domivex file may be corrupted.";

class TravonelXInput : public travonel_test::cConverterXInput {
protected:
    // The program in which another program acts at the steps of a
    // conversion, each step's script (AtStep) run where the program
    // reaches it; false when it was not built.
    bool UseStepScripts()
    {
#ifdef TRAVONEL_STEP_HOOKS
        mProgramFile = TRAVONEL_STEP_HOOKS;
        std::filesystem::create_directories(mFolder.Host("steps"));
        mEnvironment.push_back("TRAVONEL_STEP_SCRIPTS=" + mFolder.Host("steps"));
        return true;
#else
        return false;
#endif
    }
    // The program with the step scripts, started, and a first landmark
    // "Other" saved from the plain building of class 2 (second in the list,
    // quick to convert) with Yes to another: its .DAT's bytes.
    void StartAndSaveAnother(std::string* otherDat)
    {
        ASSERT_TRUE(UseStepScripts());
        ASSERT_TRUE(StartWithoutNotice()) << Log();
        ChooseRow(1);
        const auto success = SaveSelected("Other", 2);
        ASSERT_EQ(success.size(), 2u) << "no success question\n" << Log();
        ASSERT_TRUE(mX->Click(success[0].first, success[0].second));  // Yes: another building
        ASSERT_TRUE(BoxGone());
        *otherDat = travonel_test::ReadHostFile(Plugin("Other/Other.DAT"));
        ASSERT_GT(otherDat->size(), 4u);
    }
    // What the other program does when the conversion of that landmark
    // reaches the step (folder-held, dat-checked, dat-made, pin-checked,
    // files-written).
    void AtStep(const std::string& step, const std::string& landmark, const std::string& script) const
    {
        std::ofstream(mFolder.Host("steps/" + step + "-" + landmark)) << script << "\n";
    }
    // Saves the selected building under the name: the buttons of the box
    // that tells the outcome, a failure's one or the success question's two.
    std::vector<std::pair<int, int>> SaveForOutcome(const std::string& name)
    {
        TypeLandmarkName(name);
        std::vector<uint8_t> confirmation;
        if (!mX->Click(kSaveX, kSaveY))
            return {};
        const auto confirm = WaitForBox(2, {}, &confirmation);
        if (confirm.size() != 2 || !mX->Click(confirm[0].first, confirm[0].second) || !mX->Xdo(kPointerAside))
            return {};
        std::vector<std::pair<int, int>> outcome;
        mX->WaitForShot(
            [&](const cXwdPicture& p) {
                outcome = BoxButtons(p);
                return outcome.size() == 1 ||
                       (outcome.size() == 2 &&
                        p.Area(200, outcome[0].second - 120, 600, outcome[0].second + 20) != confirmation);
            },
            90s);
        return outcome;
    }
    // Clicks the building k rows below the one selected at the start (the
    // first call finds the rows while that one is selected) and waits for
    // its highlight; the preview then shown.
    std::vector<uint8_t> ChooseRow(int k)
    {
        cXwdPicture shot = mX->Shot();
        if (mRowHeight == 0) {
            mFirstRow = ListSelection(shot);
            mRowHeight = HighlightHeight(shot, 640, mFirstRow);
        }
        const int top = mFirstRow + k * mRowHeight;
        EXPECT_GT(mRowHeight, 8);
        EXPECT_TRUE(mX->Click(520, top + mRowHeight / 2));
        EXPECT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return ListSelection(p) == top; }, 10s, &shot));
        return Preview(shot);
    }

    int mFirstRow = -1;
    int mRowHeight = 0;
};

TEST_F(TravonelXInput, TheNoticeClosesByItselfAfterFiveSeconds)
{
    ASSERT_TRUE(StartProgram()) << Log();
    // Shots one after another until one no longer shows the notice.
    Clock::time_point begun, ended;
    cXwdPicture shot;
    bool shown = true;
    while (shown && Clock::now() < mNoticeSeen + 30s) {
        begun = Clock::now();
        shot = mX->Shot();
        ended = Clock::now();
        shown = shot.Empty() || NoticeShown(shot);
    }
    ASSERT_FALSE(shown) << "the notice stayed without input";
    std::printf("notice gone from the screen %lld ms after the start, %lld ms after it was first seen\n",
                cXSession::Ms(ended - mStarted), cXSession::Ms(ended - mNoticeSeen));
    // Its five seconds run from a moment after the program's start: every
    // shot made before then showed it ...
    EXPECT_GE(ended, mStarted + 5s) << "closed before five seconds, " << cXSession::Ms(ended - mStarted)
                                    << " ms after the start";
    // ... and it goes at the first tick past them, 6.25 s at most after its
    // timer started, which was before it was first seen; 3.75 s more for a
    // loaded machine to deliver the tick and show the picture.
    EXPECT_LT(begun, mNoticeSeen + 6250ms + 3750ms)
        << "closed late, " << cXSession::Ms(begun - mNoticeSeen) << " ms after it was first seen";
    EXPECT_TRUE(DialogShown(shot));
    EXPECT_GE(ListSelection(shot), kListTop);
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

TEST_F(TravonelXInput, AnArgumentHoldingABlankStaysOneArgument)
{
    // Split at its blank, it would give the install switch, with which the
    // program installs and ends without showing its dialog.
    ASSERT_TRUE(StartWithoutNotice({"notes -Install"})) << Log();
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

TEST_F(TravonelXInput, APressClosesTheNoticeAtOnce)
{
    ASSERT_TRUE(StartProgram()) << Log();
    cXwdPicture shot;
    ASSERT_TRUE(Follows("a press on the notice", "mousemove 400 300 click 1",
                        [](const cXwdPicture& p) { return !NoticeShown(p); }, &shot));
    // Gone before its own time could have closed it (when the machine
    // kept up well enough to tell).
    if (mInput.sent < mStarted + 3s) {
        EXPECT_LT(mInput.seen, mStarted + 5s) << "the press did not close the notice";
    }
    EXPECT_TRUE(DialogShown(shot));
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

TEST_F(TravonelXInput, ClicksKeysAndHoverShowOnTheScreen)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    cXwdPicture shot = mX->Shot();
    const int first = ListSelection(shot);
    const int row = HighlightHeight(shot, 640, first);
    ASSERT_GE(first, kListTop);
    ASSERT_GT(row, 8);
    const std::vector<uint8_t> firstPreview = Preview(shot);

    // A click on the third row selects it and shows its building.
    ASSERT_TRUE(Follows(
        "a click on a building row", "mousemove 520 " + std::to_string(first + 2 * row + row / 2) + " click 1",
        [&](const cXwdPicture& p) { return ListSelection(p) == first + 2 * row && Preview(p) != firstPreview; },
        &shot))
        << "selection at " << ListSelection(shot);
    const std::vector<uint8_t> thirdPreview = Preview(shot);
    // Down and Up move the selection and the preview with it.
    ASSERT_TRUE(Follows(
        "Down", "key Down",
        [&](const cXwdPicture& p) { return ListSelection(p) == first + 3 * row && Preview(p) != thirdPreview; },
        &shot));
    ASSERT_TRUE(Follows(
        "Up", "key Up",
        [&](const cXwdPicture& p) { return ListSelection(p) == first + 2 * row && Preview(p) == thirdPreview; },
        &shot));

    // Hovering over the Exit button shows it hovered, without a press;
    // away from it, it looks as before.
    const auto exitButton = [](const cXwdPicture& p) { return p.Area(564, 475, 669, 505); };
    const std::vector<uint8_t> plain = exitButton(shot);
    EXPECT_TRUE(Follows("the pointer onto a button", "mousemove 600 490",
                        [&](const cXwdPicture& p) { return exitButton(p) != plain; }));
    EXPECT_TRUE(Follows("the pointer off the button", "mousemove 760 560",
                        [&](const cXwdPicture& p) { return exitButton(p) == plain; }));

    // A press on the location box opens its list; the row under the
    // pointer is highlighted as it moves, Escape closes it.
    ASSERT_TRUE(Follows("a press on the location box",
                        "mousemove " + std::to_string(kLocationX) + " " + std::to_string(kLocationY) + " click 1",
                        LocationListOpen, &shot));
    const auto [top, bottom] = LocationList(shot);
    const auto hovered = [top = top, bottom = bottom](const cXwdPicture& p) {
        return HighlightTop(p, 640, top + 1, bottom);
    };
    const int dropped = hovered(shot);
    ASSERT_GT(dropped, top + row);
    EXPECT_TRUE(Follows("the pointer onto a list row", "mousemove 520 " + std::to_string(dropped - row / 2),
                        [&](const cXwdPicture& p) { return hovered(p) == dropped - row; }, &shot))
        << "hover row at " << hovered(shot);
    EXPECT_TRUE(Follows("Escape on the open list", "key Escape",
                        [](const cXwdPicture& p) { return !LocationListOpen(p); }));

    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
    EXPECT_TRUE(PluginEmpty());
}

TEST_F(TravonelXInput, SavingWritesThePlugInAndNoEndsTheProgram)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    TypeLandmarkName("Tower");
    ASSERT_TRUE(mX->Click(kSaveX, kSaveY));
    std::vector<uint8_t> confirmation;
    const auto confirm = WaitForBox(2, {}, &confirmation);
    ASSERT_EQ(confirm.size(), 2u) << "no confirmation";
    ASSERT_TRUE(mX->Click(confirm[0].first, confirm[0].second));  // OK
    // The success question (another text in a box of two buttons).
    const auto success = WaitForBox(2, confirmation, nullptr, 60s);
    ASSERT_EQ(success.size(), 2u) << "no success question";
    ASSERT_TRUE(mX->Click(success[1].first, success[1].second));  // No
    EXPECT_EQ(ExitStatus(), 0) << Log();

    ASSERT_TRUE(std::filesystem::exists(Plugin("Tower/Tower.PIN")));
    std::ifstream pin(Plugin("Tower/Tower.PIN"));
    const std::string keyFile((std::istreambuf_iterator<char>(pin)), std::istreambuf_iterator<char>());
    EXPECT_EQ(keyFile.rfind("[Admin]", 0), 0u);
    EXPECT_NE(keyFile.find("Tower\\Tower.DAT"), std::string::npos);
    auto* dat = new cKXDBSegmentIndexedFile();
    dat->AddRef();
    ASSERT_TRUE(dat->OpenExistingFile(cWQString(plat::HostToWindowsPath(Plugin("Tower/Tower.DAT")))));
    cKXResKeyList keys;
    dat->GetRecordKeys(&keys);
    int occupants = 0;
    for (uint32_t i = 0; i < keys.GetCount(); ++i)
        occupants += keys.GetKeyAt(i)->type == 0x207EDC0E;
    EXPECT_EQ(occupants, 1);
    EXPECT_GT(keys.GetCount(), 16u);  // the sprites too
    dat->Shutdown();
    dat->Release();
}

TEST_F(TravonelXInput, CancelOnTheConfirmationWritesNothingAndEscapeEndsTheProgram)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    ASSERT_TRUE(mX->Click(kSaveX, kSaveY));
    const auto confirm = WaitForBox(2);
    ASSERT_EQ(confirm.size(), 2u);
    ASSERT_TRUE(mX->Click(confirm[1].first, confirm[1].second));  // Cancel
    ASSERT_TRUE(BoxGone());
    EXPECT_TRUE(DialogShown(mX->Shot()));
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
    EXPECT_TRUE(PluginEmpty());
}


// Folders whose names clash once aliases and case count, as a Linux user
// may have them: a textured building of plot class 2 and a plain one of
// class 1 side by side, first in the list. Each row, clicked and saved,
// converts its own file: the textured one's landmark is the larger.
TEST_F(TravonelXInput, EachRowConvertsTheFileItWasListedFor)
{
    struct Case {
        const char* what;
        std::string first, second;  // host names of the two rows, in list order
        bool firstTextured;
    };
    const Case cases[] = {
        {"an alias and a real file of its name in another case", "\xE0\xB8\x81.bld", "_~540df3ac.bld", true},
        {"an alias and a real file of its very name", "______~0530D965.bld",
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.bld", false},
        {"two names of one hash", "\xE0\xB8\x85\xE0\xB8\x9E\xE0\xB8\x8C\xE0\xB8\x97.bld",
         "\xE0\xB8\x89\xE0\xB8\x96\xE0\xB8\x9A\xE0\xB8\x81.bld", true},
        {"one name with its extension in two cases", "Ext.BLD", "Ext.bld", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Plugin(""));
        const std::string textured = mLayout.buildingsFolder + "/" + (c.firstTextured ? c.first : c.second);
        const std::string plain = mLayout.buildingsFolder + "/" + (c.firstTextured ? c.second : c.first);
        std::filesystem::copy_file(mLayout.buildingsFolder + "/textured_class2.bld", textured);
        std::filesystem::copy_file(mLayout.buildingsFolder + "/plain_class1.bld", plain);
        ASSERT_TRUE(StartWithoutNotice()) << Log();
        cXwdPicture shot = mX->Shot();
        const int first = ListSelection(shot);
        const int row = HighlightHeight(shot, 640, first);
        ASSERT_GT(row, 8);
        std::vector<std::vector<uint8_t>> previews;
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const int top = first + k * row;
            ASSERT_TRUE(mX->Click(520, top + row / 2));
            ASSERT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return ListSelection(p) == top; }, 10s, &shot));
            previews.push_back(Preview(shot));
            const auto success = SaveSelected("Row" + std::to_string(k), 2);
            ASSERT_EQ(success.size(), 2u) << "no success question\n" << Log();
            ASSERT_TRUE(mX->Click(success[0].first, success[0].second));  // Yes: another building
            ASSERT_TRUE(BoxGone());
        }
        ASSERT_TRUE(mX->Xdo("key Escape"));
        EXPECT_EQ(ExitStatus(), 0) << Log();
        EXPECT_NE(previews[0], previews[1]) << "both rows show one building";
        const auto size = [&](int k) {
            std::error_code ec;
            const auto n = std::filesystem::file_size(Plugin("Row" + std::to_string(k) + "/Row" + std::to_string(k) + ".DAT"), ec);
            return ec ? 0 : n;
        };
        ASSERT_GT(size(0), 0u);
        ASSERT_GT(size(1), 0u);
        if (c.firstTextured) {
            EXPECT_GT(size(0), size(1));
        } else {
            EXPECT_LT(size(0), size(1));
        }
        std::filesystem::remove(textured);
        std::filesystem::remove(plain);
    }
    std::filesystem::remove_all(Plugin(""));
}

// A row converts the file it was listed for, whatever another program
// writes meanwhile: the textured ก.bld lists first, as "_~540DF3AC", and
// is saved; then a plain "_~540DF3AC.bld" is written beside it and the
// same row saved again. Both landmarks are the textured building's.
TEST_F(TravonelXInput, ARowKeepsItsFileWhenAnotherProgramWritesItsListedName)
{
    std::filesystem::copy_file(mLayout.buildingsFolder + "/textured_class2.bld",
                               mLayout.buildingsFolder + "/\xE0\xB8\x81.bld");
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    const cXwdPicture shot = mX->Shot();
    ASSERT_GE(ListSelection(shot), 0);
    const std::vector<uint8_t> preview = Preview(shot);
    const auto save = [&](const std::string& name) {
        const auto success = SaveSelected(name, 2);
        ASSERT_EQ(success.size(), 2u) << "no success question\n" << Log();
        ASSERT_TRUE(mX->Click(success[0].first, success[0].second));  // Yes: another building
        ASSERT_TRUE(BoxGone());
    };
    save("Row0");
    std::filesystem::copy_file(mLayout.buildingsFolder + "/plain_class1.bld",
                               mLayout.buildingsFolder + "/_~540DF3AC.bld");
    save("Row1");
    EXPECT_EQ(Preview(mX->Shot()), preview);
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
    const auto size = [&](const std::string& name) {
        std::error_code ec;
        const auto n = std::filesystem::file_size(Plugin(name + "/" + name + ".DAT"), ec);
        return ec ? 0 : n;
    };
    ASSERT_GT(size("Row0"), 0u);
    // The plain building's landmark is smaller: the sizes tell them apart.
    EXPECT_EQ(size("Row1"), size("Row0"));
    std::filesystem::remove(mLayout.buildingsFolder + "/\xE0\xB8\x81.bld");
}

// The landmark's folder and files are found as the game's file system
// would find them, and nothing that is there is taken for this run's: a
// folder that is another entry's under its alias, the same name in other
// capitals, a key file that is a link to nothing, an entry of the name that
// is a plain file or a link to nothing, a name two folders answer (the
// second copied in while the program runs). Each gives its failure box and
// the dialog stays; what was there stays, and nothing is added.
TEST_F(TravonelXInput, ALandmarkOfANameThatIsThereAlreadyFailsAndLeavesWhatIsThere)
{
    const std::string kExists = "' already exists.  Please enter a different building name.";
    const std::string aliasText = "The landmark '_~2A328B4C" + kExists;
    const std::string capitalsText = "The landmark 'CAF\xC9" + kExists;
    const std::string linkText = "Please ensure that the file " + Plugin("PL/PL.PIN") + " does not exist or is in use.";
    const std::vector<ShownBox> expected =
        FailureBoxesOf({aliasText, capitalsText, linkText, "The landmark 'Tower" + kExists,
                        "The landmark 'Dang" + kExists, "The landmark 'caf\xE9" + kExists});
    ASSERT_EQ(expected.size(), 6u) << "the driven program did not show its boxes\n" << Log("boxes.log");

    std::filesystem::create_directories(Plugin("\xE0\xB8\x81"));
    std::filesystem::create_directories(Plugin("PL"));
    std::filesystem::create_symlink("gone.PIN", Plugin("PL/PL.PIN"));
    std::ofstream(Plugin("Tower")) << "my notes";
    std::filesystem::create_symlink("gone", Plugin("Dang"));
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    // "Café" first, a landmark of its own.
    const auto success = SaveSelected("Caf", 2, "eacute");
    ASSERT_EQ(success.size(), 2u) << "no success question\n" << Log();
    ASSERT_TRUE(mX->Click(success[0].first, success[0].second));  // Yes
    ASSERT_TRUE(BoxGone());
    ASSERT_TRUE(std::filesystem::exists(Plugin("Caf\xC3\xA9/Caf\xC3\xA9.DAT")));

    const struct {
        const char* typed;
        const char* keys;
        const ShownBox& box;
        const char* copiedIn;  // a folder the user copies into Plugin first
    } cases[] = {{"_~2A328B4C", "", expected[0], nullptr},
                 {"CAF", "shift+eacute", expected[1], nullptr},
                 {"PL", "", expected[2], nullptr},
                 {"Tower", "", expected[3], nullptr},
                 {"Dang", "", expected[4], nullptr},
                 {"caf", "eacute", expected[5], "CAF\xC3\x89"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.copiedIn != nullptr)
            std::filesystem::create_directories(Plugin(c.copiedIn));
        const auto failure = SaveSelected(c.typed, 1, c.keys);
        ASSERT_EQ(failure.size(), 1u) << "no failure box\n" << Log();
        EXPECT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return AreaOf(p, c.box.area) == c.box.picture; }, 10s))
            << "the failure box does not show the text of its cause";
        ASSERT_TRUE(mX->Click(failure[0].first, failure[0].second));
        ASSERT_TRUE(BoxGone());
        EXPECT_TRUE(DialogShown(mX->Shot())) << "the dialog did not stay";
    }
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();

    const auto entriesOf = [](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    };
    EXPECT_EQ(entriesOf(Plugin("")), (std::set<std::string>{"\xE0\xB8\x81", "Caf\xC3\xA9", "CAF\xC3\x89", "PL",
                                                           "Tower", "Dang"}));
    EXPECT_TRUE(std::filesystem::is_empty(Plugin("\xE0\xB8\x81")));
    EXPECT_TRUE(std::filesystem::is_empty(Plugin("CAF\xC3\x89")));
    EXPECT_EQ(entriesOf(Plugin("Caf\xC3\xA9")), (std::set<std::string>{"Caf\xC3\xA9.DAT", "Caf\xC3\xA9.PIN"}));
    EXPECT_TRUE(std::filesystem::is_symlink(Plugin("PL/PL.PIN")));
    EXPECT_EQ(std::filesystem::read_symlink(Plugin("PL/PL.PIN")), "gone.PIN");
    EXPECT_EQ(entriesOf(Plugin("PL")), std::set<std::string>{"PL.PIN"});
    EXPECT_EQ(travonel_test::ReadHostFile(Plugin("Tower")), "my notes");
    EXPECT_EQ(std::filesystem::read_symlink(Plugin("Dang")), "gone");
}

// Another program makes the landmark's .DAT itself while the conversion
// runs, between the conversion's look for it and its making (a step the
// program gives): a text of its own, or a copy of another landmark's .DAT.
// The landmark is there already: its failure box, the dialog stays, and the
// other program's file is left as it was.
TEST_F(TravonelXInput, ADatAnotherProgramMakesWhileTheConversionRunsIsLeftAsItWas)
{
    const std::string kExists = "' already exists.  Please enter a different building name.";
    const std::vector<ShownBox> expected =
        FailureBoxesOf({"The landmark 'RaceA" + kExists, "The landmark 'RaceB" + kExists});
    ASSERT_EQ(expected.size(), 2u) << "the driven program did not show its boxes\n" << Log("boxes.log");
    std::string otherDat;
    StartAndSaveAnother(&otherDat);
    if (HasFatalFailure())
        return;

    const struct {
        const char* name;
        std::string bytes;
        const ShownBox& box;
    } cases[] = {{"RaceA", "the other program's own text", expected[0]}, {"RaceB", otherDat, expected[1]}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Plugin(c.name);
        const std::string dat = folder + "/" + c.name + ".DAT";
        const std::string bytes = mFolder.Host(std::string("bytes-") + c.name);
        std::ofstream(bytes, std::ios::binary) << c.bytes;
        AtStep("dat-checked", c.name, "cat '" + bytes + "' > '" + dat + "'");
        const auto failure = SaveForOutcome(c.name);
        ASSERT_EQ(failure.size(), 1u) << "no failure box\n" << Log();
        EXPECT_TRUE(ShowsBox(c.box)) << "the failure box does not say that the landmark is there already";
        ASSERT_TRUE(mX->Click(failure[0].first, failure[0].second));
        ASSERT_TRUE(BoxGone());
        EXPECT_TRUE(DialogShown(mX->Shot())) << "the dialog did not stay";
        EXPECT_TRUE(travonel_test::ReadHostFile(dat) == c.bytes) << "the other program's file changed";
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name + ".PIN"));
    }
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
    EXPECT_TRUE(travonel_test::ReadHostFile(Plugin("Other/Other.DAT")) == otherDat);
}

// Another program acts on the landmark's files while they are written: a
// sync tool restores its own pair the moment our .DAT is there (each file
// written beside and renamed over), a copy of another landmark's .DAT is
// renamed over ours once both are written, the folder the program made is
// moved away and a link to a folder elsewhere put in its place. Each time
// the failure box says that another program changed the landmark's files,
// the dialog stays, what that program put there is as it put it, and
// nothing of ours is left or written through the link.
TEST_F(TravonelXInput, FilesAnotherProgramChangesWhileTheyAreWrittenAreNeverReportedAsOurs)
{
    const auto changedText = [](const std::string& name) {
        return "Landmark conversion failed.  Another program changed the files of the landmark '" + name +
               "' while they were being written.  Its files were left as they are.";
    };
    const std::vector<ShownBox> expected =
        FailureBoxesOf({changedText("RaceC"), changedText("RaceD"), changedText("RaceE")});
    ASSERT_EQ(expected.size(), 3u) << "the driven program did not show its boxes\n" << Log("boxes.log");
    std::string otherDat;
    StartAndSaveAnother(&otherDat);
    if (HasFatalFailure())
        return;
    const std::string elsewhere = mFolder.Host("elsewhere");
    const std::string moved = mFolder.Host("moved");
    std::filesystem::create_directories(elsewhere);
    std::ofstream(mFolder.Host("their.DAT"), std::ios::binary) << "their own .DAT";
    std::ofstream(mFolder.Host("their.PIN"), std::ios::binary) << "their own key file";
    // Written beside, then renamed over.
    const auto restore = [&](const std::string& from, const std::string& to) {
        return "cp '" + from + "' '" + to + ".part' && mv '" + to + ".part' '" + to + "'\n";
    };
    const struct {
        const char* name;
        const char* step;
        std::string script;
        std::map<std::string, std::string> left;  // in the landmark's folder, as the other program put them
        const ShownBox& box;
    } cases[] = {
        {"RaceC", "dat-made",
         restore(mFolder.Host("their.DAT"), Plugin("RaceC/RaceC.DAT")) +
             restore(mFolder.Host("their.PIN"), Plugin("RaceC/RaceC.PIN")),
         {{"RaceC.DAT", "their own .DAT"}, {"RaceC.PIN", "their own key file"}}, expected[0]},
        {"RaceD", "files-written", restore(Plugin("Other/Other.DAT"), Plugin("RaceD/RaceD.DAT")),
         {{"RaceD.DAT", otherDat}}, expected[1]},
        {"RaceE", "folder-held",
         "mv '" + Plugin("RaceE") + "' '" + moved + "' && ln -s '" + elsewhere + "' '" + Plugin("RaceE") + "'\n", {},
         expected[2]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AtStep(c.step, c.name, c.script);
        const auto failure = SaveForOutcome(c.name);
        ASSERT_EQ(failure.size(), 1u) << "no failure box\n" << Log();
        EXPECT_TRUE(ShowsBox(c.box)) << "the failure box does not say that another program changed the files";
        ASSERT_TRUE(mX->Click(failure[0].first, failure[0].second));
        ASSERT_TRUE(BoxGone());
        EXPECT_TRUE(DialogShown(mX->Shot())) << "the dialog did not stay";
        std::map<std::string, std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(Plugin(c.name)))
            left[entry.path().filename().string()] = travonel_test::ReadHostFile(entry.path().string());
        EXPECT_TRUE(left == c.left) << "not only the other program's files, as it put them";
    }
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
    EXPECT_TRUE(std::filesystem::is_empty(moved)) << "ours left in the folder moved away";
    EXPECT_TRUE(std::filesystem::is_symlink(Plugin("RaceE")));
    EXPECT_TRUE(travonel_test::ReadHostFile(Plugin("Other/Other.DAT")) == otherDat);
}

// The landmark is the building the dialog shows. The textured building of
// class 2 is chosen, its preview shown; then another program renames a copy
// of the plain building of class 3 over it. Save shows the plain building's
// preview before it asks, and the landmark is the plain building's, as
// large as one made from its own row.
TEST_F(TravonelXInput, ABuildingRenamedOverTheOneShownIsShownBeforeItIsSaved)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    // The rows: plain of classes 1 to 5, textured of 1 to 5.
    const std::vector<uint8_t> plain = ChooseRow(2);
    const auto success = SaveSelected("PlainA", 2);
    ASSERT_EQ(success.size(), 2u) << "no success question\n" << Log();
    ASSERT_TRUE(mX->Click(success[0].first, success[0].second));  // Yes: another building
    ASSERT_TRUE(BoxGone());
    const std::vector<uint8_t> textured = ChooseRow(6);
    ASSERT_NE(textured, plain);

    std::filesystem::copy_file(mLayout.buildingsFolder + "/plain_class3.bld", mLayout.buildingsFolder + "/copy.bld");
    std::filesystem::rename(mLayout.buildingsFolder + "/copy.bld", mLayout.buildingsFolder + "/textured_class2.bld");
    TypeLandmarkName("MixedB");
    ASSERT_TRUE(mX->Click(kSaveX, kSaveY));
    const auto confirm = WaitForBox(2);
    ASSERT_EQ(confirm.size(), 2u) << "no confirmation";
    ASSERT_TRUE(mX->Click(confirm[1].first, confirm[1].second));  // Cancel
    ASSERT_TRUE(BoxGone());
    EXPECT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return Preview(p) == plain; }, 10s))
        << "the dialog does not show the building that is there now";
    const auto saved = SaveSelected("MixedB", 2);
    ASSERT_EQ(saved.size(), 2u) << "no success question\n" << Log();
    ASSERT_TRUE(mX->Click(saved[1].first, saved[1].second));  // No
    EXPECT_EQ(ExitStatus(), 0) << Log();
    EXPECT_EQ(std::filesystem::file_size(Plugin("MixedB/MixedB.DAT")), std::filesystem::file_size(Plugin("PlainA/PlainA.DAT")));
}

// A name the game's file system opens as a device is refused in the dialog,
// in any letter case and before an extension, before anything is asked.
TEST_F(TravonelXInput, ADeviceNameIsRefusedBeforeTheConfirmationAndNothingIsWritten)
{
    const std::vector<ShownBox> expected = FailureBoxesOf({"Building names cannot be the name of a device (CON, PRN, "
                                                           "AUX, NUL, COM1 to COM9, LPT1 to LPT9), alone or before "
                                                           "a full stop."});
    ASSERT_EQ(expected.size(), 1u) << "the driven program did not show its box\n" << Log("boxes.log");
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    const struct {
        const char* typed;
        const char* keys;
    } cases[] = {{"CON", ""}, {"con.txt", ""}, {"Lpt1 .dat", ""}, {"COM", "onesuperior"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.keys);
        TypeLandmarkName(c.typed);
        if (*c.keys != '\0') {
            ASSERT_TRUE(mX->Xdo(std::string("key ") + c.keys));
        }
        ASSERT_TRUE(mX->Click(kSaveX, kSaveY));
        ASSERT_TRUE(mX->Xdo(kPointerAside));
        // One button: the failure box, not the confirmation.
        const auto box = WaitForBox(1);
        ASSERT_EQ(box.size(), 1u) << "no failure box\n" << Log();
        EXPECT_TRUE(
            mX->WaitForShot([&](const cXwdPicture& p) { return AreaOf(p, expected[0].area) == expected[0].picture; }, 10s))
            << "the failure box does not show the device text";
        ASSERT_TRUE(mX->Click(box[0].first, box[0].second));
        ASSERT_TRUE(BoxGone());
        EXPECT_TRUE(DialogShown(mX->Shot())) << "the dialog did not stay";
        EXPECT_TRUE(PluginEmpty());
    }
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
    EXPECT_TRUE(PluginEmpty());
}

// Where the picture shows on the screen, exactly: its top left, or false.
bool FindPicture(const cXwdPicture& screen, const plat::host::MessageBoxPicture& box, int* left, int* top)
{
    const auto rgb = [](uint32_t c) { return cRgb{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; };
    const cRgb probe = rgb(box.At(1, 1));
    for (int y = 0; y + box.height <= screen.Height(); ++y)
        for (int x = 0; x + box.width <= screen.Width(); ++x) {
            if (!(screen.At(x + 1, y + 1) == probe))
                continue;
            bool same = true;
            for (int by = 0; by < box.height && same; ++by)
                for (int bx = 0; bx < box.width && same; ++bx)
                    same = screen.At(x + bx, y + by) == rgb(box.At(bx, by));
            if (same) {
                *left = x;
                *top = y;
                return true;
            }
        }
    return false;
}

// Without the game the program shows the host's own box before any display
// of its own exists: caption and text on the X screen and nothing else of
// the program; OK ends it with the code of a failed start-up, nothing
// written.
TEST_F(TravonelXInput, WithoutTheGameTheBoxShowsBeforeAnyDisplayAndOkEndsTheProgram)
{
    const plat::MessageBoxRequest request{
        0, "Civoran not found!  You must have Civoran installed in order to convert buildings to landmarks.",
        "Civoran not found!", plat::kMbOk};
    plat::host::MessageBoxPicture box;
    ASSERT_TRUE(plat::host::DrawMessageBoxPicture(request, box));
    ASSERT_EQ(box.buttons.size(), 1u);
    const struct {
        const char* name;
        std::string value;
        std::string file;  // the registry file, when not the one written
    } cases[] = {
        {"no value", "", ""},
        {"a folder that does not exist", "InstalledPath = REG_SZ:" + mFolder.Windows("Gone") + "\n", ""},
        // A file that never ends is refused within its bound.
        {"an endless file", "", "/dev/zero"},
        // Neither is waited for: what is not a regular file holds nothing.
        {"a FIFO nobody writes", "", mFolder.Host("fifo")},
        {"a folder", "", mFolder.Host("folder")},
    };
    ASSERT_EQ(::mkfifo(mFolder.Host("fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(mFolder.Host("folder"));
    const std::filesystem::path settingsFile = std::filesystem::path(mLayout.gameFolder) / "orbz.ini";
    const auto Settings = [&settingsFile] {
        std::ifstream in(settingsFile, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string settings = Settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string registry = c.file.empty() ? mFolder.Host("missing.ini") : c.file;
        mFolder.Write("missing.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran]\n" + c.value +
                                         "Language = REG_DWORD:1\n");
#ifdef TRAVONEL_PROGRAM
        mProgram = mX->Start({TRAVONEL_PROGRAM}, {"TRAVONEL_WINDOWED=1", "TRAVONEL_REGISTRY=" + registry},
                             mFolder.Host("program.log"));
#endif
        ASSERT_GT(mProgram, 0);
        int left = -1, top = -1;
        cXwdPicture shot;
        ASSERT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return FindPicture(p, box, &left, &top); }, 20s, &shot))
            << Log();
        // No display of the program: around the box the screen is bare.
        int other = 0;
        for (int y = 0; y < shot.Height(); y += 2)
            for (int x = 0; x < shot.Width(); x += 2) {
                const bool inBox = x >= left && x < left + box.width && y >= top && y < top + box.height;
                other += !inBox && !(shot.At(x, y) == kBlack) ? 1 : 0;
            }
        EXPECT_EQ(other, 0);
        const plat::host::MessageBoxHit& ok = box.buttons[0];
        ASSERT_TRUE(mX->Click(left + (ok.left + ok.right) / 2, top + (ok.top + ok.bottom) / 2));
        EXPECT_EQ(ExitStatus(), 255) << Log();
        EXPECT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return !FindPicture(p, box, &left, &top); }, 10s));
        // No settings file written: the sample's is as it was, there is no
        // other in the test's folder, and none beside the program.
        EXPECT_EQ(Settings(), settings);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.Host())) {
            std::error_code ec;
            if (!std::filesystem::equivalent(entry.path(), settingsFile, ec)) {
                EXPECT_NE(entry.path().filename(), "orbz.ini") << entry.path();
            }
        }
#ifdef TRAVONEL_PROGRAM
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(TRAVONEL_PROGRAM).parent_path() / "orbz.ini"));
#endif
    }
}

// The game folder as a Linux user writes it into registry.ini: the host
// path in UTF-8, and from an editor that starts the file with a byte-order
// mark. The program finds the game and starts; Escape ends it.
TEST_F(TravonelXInput, AGameFolderWrittenInUtf8IsFoundAndTheProgramStarts)
{
    const char* const roots[] = {
        "jeux de Jos\xC3\xA9",                                      // a name the code page holds
        "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B",                           // one it does not (Cyrillic in 1252)
    };
    for (const char* root : roots) {
        SCOPED_TRACE(root);
        const std::string before = mLayout.gameFolder.substr(0, mLayout.gameFolder.rfind('/'));
        const std::string moved = mFolder.Host(root);
        std::filesystem::rename(before, moved);
        mLayout = SampleLayoutAt(moved);
        // The sample's own registry file, as the README tells the user to
        // write it, then with the mark before it.
        std::string error;
        ASSERT_TRUE(WriteSampleRegistry(mLayout.registryFile, mLayout.gameFolder, &error)) << error;
        const std::string written = mFolder.Read(std::string(root) + "/registry.ini");
        EXPECT_NE(written.find("\nInstalledPath = REG_SZ:" + mLayout.gameFolder + "\n"), std::string::npos) << written;
        for (const char* mark : {"", "\xEF\xBB\xBF"}) {
            mFolder.Write(std::string(root) + "/registry.ini", mark + written);
            ASSERT_TRUE(StartWithoutNotice()) << Log();
            ASSERT_TRUE(mX->Xdo("key Escape"));
            EXPECT_EQ(ExitStatus(), 0) << Log();
        }
    }
}

// The program in a mount namespace of its own where the game's Plugin
// folder is a full disk or read-only: the failure box keeps the code's text
// and adds the host's reason; a full disk leaves the dialog open, the
// read-only folder's code 4 ends it. Nothing is left in the folder.
TEST_F(TravonelXInput, AWriteTheHostRefusesShowsTheHostsReasonInTheFailureBox)
{
    if (!travonel_test::OnPath("unshare") || !travonel_test::PrivateMountsAvailable())
        GTEST_SKIP() << "no mount namespaces here";
    const struct {
        const char* what;
        std::string mount;  // shell words that mount over "$1"
        std::string text;
        bool staysOpen;
    } cases[] = {
        {"a full disk", "mount -t tmpfs -o size=4096 tmpfs \"$1\"",
         std::string(kUnreadableText) + "  No space left on device.", true},
        {"a read-only folder", "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"",
         "Fatal error.  Please contact Quarn Technical Support.  Read-only file system.", false},
    };
    std::vector<std::string> texts;
    for (const auto& c : cases)
        texts.push_back(c.text);
    const std::vector<ShownBox> expected = FailureBoxesOf(texts);
    ASSERT_EQ(expected.size(), 2u) << "the driven program did not show its boxes\n" << Log("boxes.log");
    ASSERT_NE(expected[0].picture, expected[1].picture);
    std::filesystem::create_directories(Plugin(""));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        // sh -c 'exec unshare ... sh -c "$0" sh "$@"' MOUNT PLUGIN PROGRAM...
        const std::string flags = ::geteuid() == 0 ? "-m" : "-rm";
        mWrapper = {"/bin/sh", "-c", "exec unshare " + flags + " --propagation private /bin/sh -c \"$0\" sh \"$@\"",
                    c.mount + " && shift && exec \"$@\"", Plugin("")};
        std::vector<std::pair<int, int>> failure;
        ASSERT_NO_FATAL_FAILURE(SaveUntilTheFailureBox("Tower", &failure));
        EXPECT_TRUE(mX->WaitForShot(
            [&](const cXwdPicture& p) { return AreaOf(p, expected[i].area) == expected[i].picture; }, 10s))
            << "the failure box does not show the host's reason";
        ASSERT_TRUE(mX->Click(failure[0].first, failure[0].second));
        ASSERT_TRUE(BoxGone());
        if (c.staysOpen) {
            EXPECT_TRUE(DialogShown(mX->Shot()));
            ASSERT_TRUE(mX->Xdo("key Escape"));
        }
        EXPECT_EQ(ExitStatus(), 0) << Log();
        EXPECT_TRUE(PluginEmpty());
    }
}

struct UnreadableBuilding {
    const char* name;
    std::function<std::string(const std::string& good)> bytes;
};

TEST_F(TravonelXInput, AnUnreadableBuildingGivesTheFailureBoxAndTheProgramGoesOn)
{
    const UnreadableBuilding cases[] = {
        {"truncated", [](const std::string& good) { return good.substr(0, 100); }},
        {"hostile", [](const std::string& good) { return good.substr(0, 32) + std::string(4000, '\xFF'); }},
        // Read whole but for its texture list, cut before the textures
        // its faces wear: the editor shows it bare, no landmark is made.
        {"cutlist",
         [&](const std::string&) {
             std::string bytes = travonel_test::ReadHostFile(mLayout.buildingsFolder + "/textured_class1.bld");
             EXPECT_TRUE(travonel_test::DamageTextureList(bytes, travonel_test::eListDamage::kEntry0NameLength));
             return bytes;
         }},
    };
    std::ifstream in(mLayout.buildingsFolder + "/plain_class1.bld", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 200u);
    // The box the program shows with the unreadable building's text, and
    // with a text one character apart: the same place, another picture.
    std::string apart = kUnreadableText;
    apart[apart.find("problem")] = 'q';
    const std::vector<ShownBox> expected = FailureBoxesOf({kUnreadableText, apart});
    ASSERT_EQ(expected.size(), 2u) << "the driven program did not show its boxes\n" << Log("boxes.log");
    const ShownBox& unreadable = expected[0];
    ASSERT_EQ(unreadable.area, expected[1].area);
    ASSERT_NE(unreadable.picture, expected[1].picture) << "the box's picture does not show its text";
    for (const UnreadableBuilding& c : cases) {
        SCOPED_TRACE(c.name);
        // First in the list, so selected at the start.
        const std::string path = mLayout.buildingsFolder + "/aaa_" + c.name + ".bld";
        std::ofstream(path, std::ios::binary) << c.bytes(good);
        std::vector<std::pair<int, int>> failure;
        ASSERT_NO_FATAL_FAILURE(SaveUntilTheFailureBox("Broken", &failure));
        EXPECT_TRUE(PluginEmpty());
        // It is the box of the unreadable building's text.
        EXPECT_TRUE(mX->WaitForShot(
            [&](const cXwdPicture& p) { return AreaOf(p, unreadable.area) == unreadable.picture; }, 10s))
            << "the failure box does not show the text for a building that does not read";
        ASSERT_TRUE(mX->Click(failure[0].first, failure[0].second));
        ASSERT_TRUE(BoxGone());
        // The dialog goes on: a click selects another building.
        cXwdPicture shot = mX->Shot();
        const int first = ListSelection(shot);
        const int row = HighlightHeight(shot, 640, first);
        ASSERT_GT(row, 8);
        ASSERT_TRUE(mX->Click(520, first + row + row / 2));
        EXPECT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return ListSelection(p) == first + row; }, 10s));
        ASSERT_TRUE(mX->Xdo("key Escape"));
        EXPECT_EQ(ExitStatus(), 0) << Log();
        EXPECT_TRUE(PluginEmpty());
        std::filesystem::remove(path);
    }
}

}  // namespace
