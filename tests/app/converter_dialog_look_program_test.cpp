// The converter dialog on the sample installation as a person sees it,
// read from the X server's picture while real input drives the program:
// the building list and the location box lead their items with the
// pictures of their kinds (the parent folder, folders, drives, buildings),
// and the dialog's background holds its children on whole panels: no panel
// edge runs across the preview frame, a label, a field or a button. In the
// languages of bitmap fonts too: the pictures stand on their rows' text,
// show on the selection bar, and the location box's folder reads as one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/x_session.h"
#include "tools/sample/layout.h"

namespace {

using namespace std::chrono_literals;
using travonel_test::cRgb;
using travonel_test::cXSession;
using travonel_test::cXwdPicture;

// The dialog's top left on the screen (the 800 x 600 window at the
// screen's top left); the children are placed in the dialog's coordinates.
constexpr int kDialogX = 98, kDialogY = 76;
constexpr cRgb kWhite{255, 255, 255};
constexpr cRgb kHighlight{0, 0, 255};
constexpr cRgb kBlack{0, 0, 0};
constexpr cRgb kNoticeFill{127, 144, 255};
// On the screen: the building list's inside (its edge columns left out) and
// the location box's text.
constexpr int kListLeft = 456, kListTop = 171, kListRight = 669, kListBottom = 370;
constexpr int kTextLeft = kListLeft + 2, kTextRight = 640;
constexpr int kLocationTop = 141, kLocationBottom = 160, kLocationX = 560, kLocationY = 150;
// The list's rows at the start: the parent folder, the test's folder, then
// the buildings, the first of them selected.
constexpr int kParentRow = 0, kFolderRow = 1, kFirstBuildingRow = 2, kSecondBuildingRow = 3;

bool NoticeShown(const cXwdPicture& p)
{
    return p.Near(205, 395, kNoticeFill) && p.Near(590, 205, kNoticeFill) && p.Near(400, 205, kNoticeFill);
}
// The list's white beside its last row's text (left of a scroll bar).
bool DialogShown(const cXwdPicture& p)
{
    return p.Near(40, 76, {0x30, 0x37, 0x7F}) && p.Near(640, 360, kWhite);
}

// The first row of the list's highlight band, or -1; and its height.
int ListSelection(const cXwdPicture& p)
{
    for (int y = kListTop + 1; y < kListBottom; ++y)
        if (p.Near(640, y, kHighlight))
            return y;
    return -1;
}
int HighlightHeight(const cXwdPicture& p, int top)
{
    int y = top;
    while (top >= 0 && p.Near(640, y, kHighlight))
        ++y;
    return y - top;
}

// The ink of the first character drawn in an area: the first run of
// columns holding anything but the background, cut to its inked rows.
struct Ink {
    int left = -1;
    int width = 0;
    int height = 0;
    std::vector<bool> bits;

    bool Empty() const { return width == 0; }
    bool operator==(const Ink& o) const { return width == o.width && height == o.height && bits == o.bits; }
};
Ink FirstInk(const cXwdPicture& p, int left, int top, int right, int bottom, cRgb background)
{
    auto inked = [&](int x, int y) { return !(p.At(x, y) == background); };
    auto column = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (inked(x, y))
                return true;
        return false;
    };
    Ink ink;
    int x0 = left;
    while (x0 < right && !column(x0))
        ++x0;
    if (x0 == right)
        return ink;
    int x1 = x0;
    while (x1 < right && column(x1))
        ++x1;
    int y0 = bottom, y1 = top;
    for (int y = top; y < bottom; ++y)
        for (int x = x0; x < x1; ++x)
            if (inked(x, y)) {
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    ink.left = x0;
    ink.width = x1 - x0;
    ink.height = y1 - y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ink.bits.push_back(inked(x, y));
    return ink;
}
// The ink of the last character drawn in an area, found from its right.
Ink LastInk(const cXwdPicture& p, int left, int top, int right, int bottom, cRgb background)
{
    auto column = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (!(p.At(x, y) == background))
                return true;
        return false;
    };
    int x1 = right;
    while (x1 > left && !column(x1 - 1))
        --x1;
    int x0 = x1;
    while (x0 > left && column(x0 - 1))
        --x0;
    return x0 < x1 ? FirstInk(p, x0, top, x1, bottom, background) : Ink{};
}
// The row below the ink's last on white, between top and bottom.
int InkBottom(const cXwdPicture& p, const Ink& ink, int top, int bottom)
{
    for (int y = bottom - 1; y >= top; --y)
        for (int x = ink.left; x < ink.left + ink.width; ++x)
            if (!(p.At(x, y) == kWhite))
                return y + 1;
    return top;
}
// The fonts' navy ink, not their light shades or white.
bool Dark(cRgb c)
{
    return int(c.r) + int(c.g) + int(c.b) < 3 * 128;
}
// Pixels inked in a but not in b, both laid at their first column and
// first inked row.
int InkNotIn(const Ink& a, const Ink& b)
{
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const bool inB = x < b.width && y < b.height && b.bits[size_t(y * b.width + x)];
            n += a.bits[size_t(y * a.width + x)] && !inB ? 1 : 0;
        }
    return n;
}

// The list's row band at the start of a shot whose selection is the row
// given.
struct Rows {
    int top = -1;  // of row 0
    int height = 0;
    Ink Lead(const cXwdPicture& p, int row, cRgb background = kWhite) const
    {
        return FirstInk(p, kTextLeft, top + row * height, kTextRight, top + (row + 1) * height, background);
    }
};
Rows RowsOf(const cXwdPicture& p, int selectedRow)
{
    const int selection = ListSelection(p);
    Rows rows;
    rows.height = HighlightHeight(p, selection);
    rows.top = selection - selectedRow * rows.height;
    return rows;
}

// The location box's dropped list, in a black frame over the building
// list: its text lines as row ranges, top to bottom.
std::vector<std::pair<int, int>> LocationLines(const cXwdPicture& p)
{
    std::vector<int> edges;
    for (int y = kLocationBottom; y < kListBottom; ++y) {
        bool line = true;
        for (int x = kListLeft + 4; x < kListRight - 4 && line; x += 4)
            line = p.Near(x, y, kBlack);
        if (line)
            edges.push_back(y);
    }
    std::vector<std::pair<int, int>> lines;
    if (edges.size() < 2)
        return lines;
    int start = -1;
    for (int y = edges.front() + 1; y < edges.back(); ++y) {
        bool inked = false;
        for (int x = kTextLeft + 1; x < kTextRight && !inked; ++x)
            inked = !(p.At(x, y) == kWhite);
        if (inked && start < 0)
            start = y;
        if (!inked && start >= 0) {
            lines.push_back({start, y});
            start = -1;
        }
    }
    return lines;
}

// The points on the edge of a rectangle in the dialog's coordinates (right
// and bottom exclusive).
struct Point {
    int x, y;
};
void Ring(std::vector<Point>& out, int left, int top, int right, int bottom)
{
    for (int x = left; x < right; ++x) {
        out.push_back({x, top});
        out.push_back({x, bottom - 1});
    }
    for (int y = top + 1; y < bottom - 1; ++y) {
        out.push_back({left, y});
        out.push_back({right - 1, y});
    }
}
// The one colour all the points show on the screen; false with the first
// point of another colour.
bool OneColour(const cXwdPicture& p, const std::vector<Point>& points, cRgb* colour, std::string* odd)
{
    *colour = p.At(kDialogX + points.front().x, kDialogY + points.front().y);
    for (const Point& q : points) {
        const cRgb c = p.At(kDialogX + q.x, kDialogY + q.y);
        if (!(c == *colour)) {
            *odd = "(" + std::to_string(q.x) + ", " + std::to_string(q.y) + ") is " + std::to_string(c.r) + "," +
                   std::to_string(c.g) + "," + std::to_string(c.b) + ", (" + std::to_string(points.front().x) + ", " +
                   std::to_string(points.front().y) + ") " + std::to_string(colour->r) + "," +
                   std::to_string(colour->g) + "," + std::to_string(colour->b);
            return false;
        }
    }
    return true;
}

class ConverterDialogLook : public testing::Test {
protected:
    void SetUp() override
    {
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_PROGRAM)
        GTEST_SKIP() << "built without SDL2";
#else
        travonel_test::StartXSession(mFolder, &mX);
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        ASSERT_TRUE(WriteSampleLayout(mFolder.Host("sample"), &mLayout, &error, Language())) << error;
        // A folder among the buildings, with one of its own inside.
        std::filesystem::create_directories(mLayout.buildingsFolder + "/Towers/Old");
#endif
    }

    // The game's language of the sample installation.
    virtual uint32_t Language() const { return 1; }

    // Starts the program and closes the start-up notice with a press on it;
    // the pointer then waits beside the dialog.
    bool StartWithoutNotice()
    {
#ifdef TRAVONEL_PROGRAM
        mProgram = mX->Start({TRAVONEL_PROGRAM}, {"TRAVONEL_WINDOWED=1", "TRAVONEL_REGISTRY=" + mLayout.registryFile},
                             mFolder.Host("program.log"));
#endif
        return mProgram > 0 &&
               mX->WaitForShot([](const cXwdPicture& p) { return DialogShown(p) && NoticeShown(p); }, 20s) &&
               mX->Click(400, 300) && mX->Xdo("mousemove 790 590") &&
               mX->WaitForShot([](const cXwdPicture& p) { return DialogShown(p) && !NoticeShown(p); }, 10s);
    }
    template <class Pred>
    bool Follows(const char* what, const std::string& input, Pred&& pred, cXwdPicture* last)
    {
        return mX->Follows(what, input, pred, 15s, last);
    }
    int ExitStatus()
    {
        const int status = mX->WaitForExit(mProgram, 20s);
        mProgram = -1;
        return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() const
    {
        std::ifstream in(mFolder.Host("program.log"));
        return "program output:\n" + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    cTestTempFolder mFolder;
    SampleLayout mLayout;
    std::unique_ptr<cXSession> mX;
    pid_t mProgram = -1;
};

TEST_F(ConverterDialogLook, ListAndLocationItemsLeadWithThePictureOfTheirKind)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    cXwdPicture shot = mX->Shot();
    Rows rows = RowsOf(shot, kFirstBuildingRow);
    ASSERT_GT(rows.height, 8);
    ASSERT_GE(rows.top, kListTop);

    const Ink parent = rows.Lead(shot, kParentRow);
    const Ink folder = rows.Lead(shot, kFolderRow);
    const Ink building = rows.Lead(shot, kSecondBuildingRow);
    ASSERT_FALSE(parent.Empty()) << "the parent folder's row is empty";
    ASSERT_FALSE(folder.Empty());
    ASSERT_FALSE(building.Empty());
    // Each picture has ink that the building's does not, and the two differ.
    EXPECT_GT(InkNotIn(parent, building), 0);
    EXPECT_GT(InkNotIn(folder, building), 0);
    EXPECT_FALSE(parent == folder);
    // Every row's picture starts where the text does.
    EXPECT_EQ(parent.left, building.left);
    EXPECT_EQ(folder.left, building.left);
    // A picture, not a letter: at least as wide as the row is high less a
    // third, and each building row the same one.
    for (const Ink* ink : {&parent, &folder, &building})
        EXPECT_GE(ink->width * 3, rows.height * 2) << "at " << ink->left;
    EXPECT_TRUE(rows.Lead(shot, kSecondBuildingRow + 1) == building);
    // The location box shows the folder it lists, with the folder's
    // picture.
    const Ink location = FirstInk(shot, kTextLeft, kLocationTop + 1, kTextRight, kLocationBottom - 1, kWhite);
    EXPECT_TRUE(location == folder) << "the location box does not lead with the folder's picture";

    // Into the folder by a click on its row and Return: it holds the parent
    // folder, selected, and its own folder below.
    ASSERT_TRUE(Follows(
        "a click on the folder's row",
        "mousemove 520 " + std::to_string(rows.top + kFolderRow * rows.height + rows.height / 2) + " click 1",
        [&](const cXwdPicture& p) { return ListSelection(p) == rows.top + kFolderRow * rows.height; }, &shot));
    ASSERT_TRUE(Follows(
        "Return on the folder's row", "key Return",
        [&](const cXwdPicture& p) {
            return ListSelection(p) == rows.top && rows.Lead(p, kFirstBuildingRow).Empty() &&
                   !rows.Lead(p, kFolderRow).Empty();
        },
        &shot))
        << "the folder did not open";
    ASSERT_TRUE(Follows("Down", "key Down",
                        [&](const cXwdPicture& p) { return ListSelection(p) == rows.top + kFolderRow * rows.height; },
                        &shot));
    EXPECT_TRUE(rows.Lead(shot, kParentRow) == parent);
    // The selected folder's picture in the selection's colours.
    EXPECT_TRUE(rows.Lead(shot, kFolderRow, kHighlight) == folder);
    EXPECT_TRUE(FirstInk(shot, kTextLeft, kLocationTop + 1, kTextRight, kLocationBottom - 1, kWhite) == folder);

    // The location box's list: the drive first, with a picture of its own,
    // then the levels of the folder, each with the folder's.
    std::vector<std::pair<int, int>> lines;
    ASSERT_TRUE(Follows("a press on the location box",
                        "mousemove " + std::to_string(kLocationX) + " " + std::to_string(kLocationY) + " click 1",
                        [&](const cXwdPicture& p) {
                            lines = LocationLines(p);
                            return lines.size() >= 3;
                        },
                        &shot));
    const Ink drive = FirstInk(shot, kTextLeft + 1, lines[0].first, kTextRight, lines[0].second, kWhite);
    const Ink level = FirstInk(shot, kTextLeft + 1, lines[1].first, kTextRight, lines[1].second, kWhite);
    ASSERT_FALSE(drive.Empty());
    EXPECT_GE(drive.width * 3, rows.height * 2);
    EXPECT_GT(InkNotIn(drive, folder), 0);
    EXPECT_GT(InkNotIn(drive, parent), 0);
    EXPECT_GT(InkNotIn(drive, building), 0);
    EXPECT_TRUE(level == folder) << "a level of the folder does not lead with the folder's picture";
    EXPECT_GT(level.left, drive.left) << "the level is not indented";
    ASSERT_TRUE(Follows("Escape on the open list", "key Escape",
                        [](const cXwdPicture& p) { return LocationLines(p).empty(); }, &shot));
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

TEST_F(ConverterDialogLook, TheChildrenLieOnWholePanels)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    const cXwdPicture shot = mX->Shot();
    std::string odd;

    // The preview frame (117, 95)-(317, 295) and the lot size below it, at
    // (117, 300), on one well: the pixels just outside them.
    std::vector<Point> well;
    Ring(well, 116, 94, 318, 296);
    Ring(well, 115, 93, 319, 297);
    Ring(well, 113, 298, 214, 322);
    cRgb wellColour;
    EXPECT_TRUE(OneColour(shot, well, &wellColour, &odd)) << "round the preview: " << odd;

    // The location box, the list and the file-name field on another.
    std::vector<Point> files;
    Ring(files, 356, 63, 574, 86);
    Ring(files, 356, 93, 574, 297);
    Ring(files, 356, 298, 574, 321);
    cRgb filesColour;
    EXPECT_TRUE(OneColour(shot, files, &filesColour, &odd)) << "round the list: " << odd;

    // The labels, the name fields and the buttons on the clear face round
    // them: the two name fields (184, 337) 180 x 19 and (184, 361) 180 x 20
    // with their labels at x 60, 119 wide; the location and file-name
    // labels ending at x 348; the save and exit buttons.
    std::vector<Point> clear;
    for (int d = 1; d <= 3; ++d) {
        Ring(clear, 184 - d, 337 - d, 364 + d, 356 + d);
        Ring(clear, 184 - d, 361 - d, 364 + d, 381 + d);
    }
    Ring(clear, 58, 335, 181, 380);
    Ring(clear, 291, 62, 350, 84);
    Ring(clear, 291, 299, 350, 320);
    Ring(clear, 379, 332, 577, 371);
    Ring(clear, 462, 395, 576, 434);
    cRgb clearColour;
    EXPECT_TRUE(OneColour(shot, clear, &clearColour, &odd)) << "round the fields, labels and buttons: " << odd;

    // The title (205, 5) on a band of its own across the top.
    std::vector<Point> title;
    Ring(title, 204, 5, 596, 46);
    cRgb titleColour;
    EXPECT_TRUE(OneColour(shot, title, &titleColour, &odd)) << "round the title: " << odd;

    EXPECT_FALSE(wellColour == clearColour) << "no well behind the preview";
    EXPECT_FALSE(filesColour == clearColour) << "no panel behind the list";
    EXPECT_FALSE(titleColour == clearColour) << "no band behind the title";

    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// The same dialog in the languages whose fonts are bitmap fonts, beside
// English.
class ConverterDialogLookIn : public ConverterDialogLook, public testing::WithParamInterface<uint32_t> {
protected:
    uint32_t Language() const override { return GetParam(); }
};

// A building row's picture stands on the row's text (its bottom on the
// bottom of the name's last digit); on the selected row, on the blue bar,
// it shows white, as the name does.
TEST_P(ConverterDialogLookIn, TheBuildingsPictureStandsOnItsTextAndShowsOnTheBar)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    const cXwdPicture shot = mX->Shot();
    const Rows rows = RowsOf(shot, kFirstBuildingRow);
    ASSERT_GT(rows.height, 8);
    ASSERT_GE(rows.top, kListTop);

    const int top = rows.top + kSecondBuildingRow * rows.height, bottom = top + rows.height;
    const Ink picture = rows.Lead(shot, kSecondBuildingRow);
    const Ink digit = LastInk(shot, kTextLeft, top, kTextRight, bottom, kWhite);
    ASSERT_FALSE(picture.Empty());
    ASSERT_FALSE(digit.Empty());
    EXPECT_EQ(InkBottom(shot, picture, top, bottom), InkBottom(shot, digit, top, bottom))
        << "the picture does not stand on the name's baseline";

    const int selected = rows.top + kFirstBuildingRow * rows.height;
    const Ink onBar = rows.Lead(shot, kFirstBuildingRow, kHighlight);
    ASSERT_FALSE(onBar.Empty());
    int white = 0, other = 0;
    for (int y = selected; y < selected + rows.height; ++y)
        for (int x = onBar.left; x < onBar.left + onBar.width; ++x) {
            const cRgb c = shot.At(x, y);
            if (c == kHighlight)
                continue;
            (c == kWhite ? white : other) += 1;
        }
    EXPECT_GT(white, other) << "on the selection bar the picture is " << white << " white pixels and " << other
                            << " others";
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// The location box leads with a folder: at least as wide as it is tall,
// its tab a low bump on its top left, its body open, standing on the
// folder name's baseline.
TEST_P(ConverterDialogLookIn, TheLocationBoxLeadsWithAFolder)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    const cXwdPicture shot = mX->Shot();
    const int top = kLocationTop + 1, bottom = kLocationBottom - 1;
    const Ink folder = FirstInk(shot, kTextLeft, top, kTextRight, bottom, kWhite);
    const Ink letter = LastInk(shot, kTextLeft, top, 620, bottom, kWhite);
    ASSERT_FALSE(folder.Empty());
    ASSERT_FALSE(letter.Empty());
    ASSERT_GT(letter.left, folder.left);
    EXPECT_GE(folder.width, folder.height) << "the folder is " << folder.width << " by " << folder.height;

    // Its rows on the screen, dark ink as '#'.
    int folderTop = bottom;
    for (int y = top; y < bottom && folderTop == bottom; ++y)
        for (int x = folder.left; x < folder.left + folder.width; ++x)
            if (!(shot.At(x, y) == kWhite))
                folderTop = y;
    std::vector<std::string> picture;
    for (int y = folderTop; y < folderTop + folder.height; ++y) {
        std::string row;
        for (int x = folder.left; x < folder.left + folder.width; ++x)
            row += Dark(shot.At(x, y)) ? '#' : '.';
        picture.push_back(row);
    }
    std::string drawn;
    for (const std::string& row : picture)
        drawn += row + "\n";
    const std::string& first = picture.front();
    const size_t tab = first.find('.');
    EXPECT_TRUE(first[0] == '#' && tab != std::string::npos && first.find('#', tab) == std::string::npos)
        << "no tab on the folder's top left:\n" << drawn;
    // The body's top, the first row inked across: the tab above it no more
    // than a quarter of the folder's height, a bump and not a letter's
    // raised stroke.
    size_t bodyTop = 0;
    while (bodyTop < picture.size() && picture[bodyTop].find('.') != std::string::npos)
        ++bodyTop;
    EXPECT_GT(bodyTop, 0u) << drawn;
    EXPECT_LE(4 * bodyTop, picture.size()) << "the folder's tab is " << bodyTop << " rows:\n" << drawn;
    EXPECT_EQ(picture.back(), std::string(size_t(folder.width), '#')) << drawn;
    bool open = false;
    for (const std::string& row : picture)
        open = open || (row.size() > 2 && row.front() == '#' && row.back() == '#' &&
                        row.find('#', 1) == row.size() - 1);
    EXPECT_TRUE(open) << "the folder's body is not open:\n" << drawn;

    EXPECT_EQ(InkBottom(shot, folder, top, bottom), InkBottom(shot, letter, top, bottom))
        << "the folder does not stand on its name's baseline";
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// The file-name label (its right edge at 348, top 300) lies whole on the
// clear face, with two pixels of it round its letters: no edge of the
// preview's well runs across it.
TEST_P(ConverterDialogLookIn, TheFileNameLabelLiesOnTheClearFace)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    const cXwdPicture shot = mX->Shot();
    auto at = [&](int x, int y) { return shot.At(kDialogX + x, kDialogY + y); };
    // Between the label and the list's panel.
    const cRgb face = at(349, 310);
    constexpr int kLeft = 200, kRight = 349, kTop = 297, kBottom = 323;
    cRgb ink = face;
    for (int y = 300; y < 320 && ink == face; ++y)
        for (int x = 320; x < 348 && ink == face; ++x)
            ink = at(x, y);
    ASSERT_FALSE(ink == face) << "no label";
    int left = kRight, right = kLeft, labelTop = kBottom, labelBottom = kTop;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x)
            if (at(x, y) == ink) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                labelTop = std::min(labelTop, y);
                labelBottom = std::max(labelBottom, y + 1);
            }
    ASSERT_LT(left, right);
    std::string odd;
    for (int y = labelTop - 2; y < labelBottom + 2 && odd.empty(); ++y)
        for (int x = left - 2; x < std::min(right + 2, kRight) && odd.empty(); ++x) {
            const cRgb c = at(x, y);
            if (!(c == face) && !(c == ink))
                odd = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(c.r) + "," +
                      std::to_string(c.g) + "," + std::to_string(c.b);
        }
    EXPECT_EQ(odd, "") << "the label from x " << left << " to " << right << " does not lie on the clear face";
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

std::string LanguageName(const testing::TestParamInfo<uint32_t>& info)
{
    return "Language" + std::to_string(info.param);
}
INSTANTIATE_TEST_SUITE_P(Languages, ConverterDialogLookIn, testing::Values(1u, 15u, 17u, 18u, 19u, 20u),
                         LanguageName);

}  // namespace
