// The converter program on the sample installation under a virtual X
// server: buildings picked in the list with a real click and a real key
// show their previews, read from the X server's picture, as the pictures
// the building files hold (a rendered building, not one flat colour, each
// building its own) wherever the image window's frame does not cover them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "building/files/building_file.h"
#include "foundation/compression/compressor.h"
#include "foundation/text/string_object.h"
#include "platform/fs/file_system.h"
#include "resources/store/db_segment_indexed_file.h"
#include "tests/building/segment_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_session.h"
#include "tools/sample/buildings.h"
#include "tools/sample/layout.h"

namespace {

using namespace std::chrono_literals;
using travonel_test::cRgb;
using travonel_test::cXSession;
using travonel_test::cXwdPicture;

// The 800 x 600 window lies at the screen's top left, the dialog centred
// in it at (98, 76); its preview image window at (117, 95), 200 x 200.
constexpr int kPreviewLeft = 98 + 117, kPreviewTop = 76 + 95, kPreviewSide = 200;
// The frame drawn round the image window lies on its outermost pixels
// (where the preview's border is keyed anyway).
constexpr int kFrameCover = 1;
constexpr cRgb kNoticeFill{127, 144, 255};
constexpr cRgb kHighlight{0, 0, 255};
constexpr int kListTop = 171, kListBottom = 370, kListSelectionX = 640, kListRowX = 520;

bool NoticeShown(const cXwdPicture& p)
{
    return p.Near(205, 395, kNoticeFill) && p.Near(590, 205, kNoticeFill) && p.Near(400, 205, kNoticeFill);
}
bool DialogShown(const cXwdPicture& p)
{
    return p.Near(40, 76, {0x30, 0x37, 0x7F}) && p.Near(660, 360, {255, 255, 255});
}
// The first row of the list's highlight band, or -1.
int ListSelection(const cXwdPicture& p)
{
    for (int y = kListTop + 1; y < kListBottom; ++y)
        if (p.Near(kListSelectionX, y, kHighlight))
            return y;
    return -1;
}
int RowHeight(const cXwdPicture& p, int top)
{
    int y = top;
    while (top >= 0 && p.Near(kListSelectionX, y, kHighlight))
        ++y;
    return y - top;
}
std::vector<uint8_t> PreviewArea(const cXwdPicture& p)
{
    return p.Area(kPreviewLeft, kPreviewTop, kPreviewLeft + kPreviewSide, kPreviewTop + kPreviewSide);
}

// The preview record's 5:6:5 pixels, unpacked here from the record's own
// form (marker, code, width, height, compressed rows); empty when unreadable.
std::vector<uint16_t> StoredPreview(const std::string& hostPath)
{
    cKXDBSegmentIndexedFile* file = new cKXDBSegmentIndexedFile();
    file->AddRef();
    std::vector<uint16_t> pixels;
    if (file->OpenExistingFile(cWQString(plat::HostToWindowsPath(hostPath)))) {
        const std::string record = travonel_test::ReadWholeRecord(*file, kBuildingPreviewKey).value_or("");
        const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
        if (record.size() > 6 && bytes[0] == kImageRecordMarker16 && (bytes[2] | bytes[3] << 8) == kPreviewSide &&
            (bytes[4] | bytes[5] << 8) == kPreviewSide) {
            std::vector<uint8_t> rows(size_t{kPreviewSide} * kPreviewSide * 2);
            uint32_t size = 0;
            cWQCompressor compressor;
            if (compressor.Decompress(bytes + 6, static_cast<uint32_t>(record.size() - 6), rows.data(),
                                      static_cast<uint32_t>(rows.size()), &size) &&
                size == rows.size())
                for (size_t i = 0; i < rows.size(); i += 2)
                    pixels.push_back(static_cast<uint16_t>(rows[i] | rows[i + 1] << 8));
        }
    }
    file->Shutdown();
    file->Release();
    return pixels;
}

cRgb Widened(uint16_t v)
{
    return {(v >> 11) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3};
}

// What the screen shows of the stored preview inside the frame; keyed
// (magenta) pixels show the dialog behind and are left out.
struct cShownPreview {
    int compared = 0;
    int wrong = 0;                // pixels not shown as stored
    std::set<uint32_t> colours;  // of the shown building
};
cShownPreview Compare(const cXwdPicture& p, const std::vector<uint16_t>& stored)
{
    cShownPreview out;
    for (int y = kFrameCover; y < kPreviewSide - kFrameCover; ++y)
        for (int x = kFrameCover; x < kPreviewSide - kFrameCover; ++x) {
            const uint16_t v = stored[size_t(y) * kPreviewSide + x];
            if (v == 0xF81F)
                continue;
            ++out.compared;
            const int sx = kPreviewLeft + x, sy = kPreviewTop + y;
            out.wrong += p.Near(sx, sy, Widened(v)) ? 0 : 1;
            const cRgb c = p.At(sx, sy);
            out.colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));
        }
    return out;
}

class SamplePreviewProgram : public testing::Test {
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
        ASSERT_TRUE(WriteSampleLayout(mFolder.Host("sample"), &mLayout, &error)) << error;
#endif
    }
    std::string Log() const
    {
        std::ifstream in(mFolder.Host("program.log"));
        return "program output:\n" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Starts the program and closes its start-up notice with a press.
    bool Start()
    {
#ifdef TRAVONEL_PROGRAM
        mProgram = mX->Start({TRAVONEL_PROGRAM}, {"TRAVONEL_WINDOWED=1", "TRAVONEL_REGISTRY=" + mLayout.registryFile},
                             mFolder.Host("program.log"));
#endif
        return mProgram > 0 &&
               mX->WaitForShot([](const cXwdPicture& p) { return DialogShown(p) && NoticeShown(p); }, 20s) &&
               mX->Click(400, 300) && mX->WaitForShot([](const cXwdPicture& p) { return !NoticeShown(p); }, 10s);
    }
    // The list shows the buildings' names in alphabetical order.
    static std::vector<std::string> ListedFiles()
    {
        std::vector<std::string> files;
        for (const SampleBuilding& b : SampleBuildingList())
            files.push_back(b.file);
        std::sort(files.begin(), files.end());
        return files;
    }
    void ExpectShown(const cXwdPicture& shot, const std::string& file)
    {
        SCOPED_TRACE(file);
        const std::vector<uint16_t> stored = StoredPreview(mLayout.buildingsFolder + "/" + file);
        ASSERT_EQ(stored.size(), size_t{kPreviewSide} * kPreviewSide);
        const cShownPreview shown = Compare(shot, stored);
        EXPECT_EQ(shown.wrong, 0) << "of " << shown.compared << " pixels";
        // The building covers a good part of the picture, in many colours.
        EXPECT_GT(shown.compared, kPreviewSide * kPreviewSide / 5);
        EXPECT_GT(shown.colours.size(), 16u) << "one flat colour";
    }

    cTestTempFolder mFolder;
    SampleLayout mLayout;
    std::unique_ptr<cXSession> mX;
    pid_t mProgram = -1;
};

TEST_F(SamplePreviewProgram, PickedBuildingsShowTheirRenderedPreviews)
{
    ASSERT_TRUE(Start()) << Log();
    cXwdPicture shot = mX->Shot();
    const int first = ListSelection(shot);
    const int row = RowHeight(shot, first);
    ASSERT_GE(first, kListTop);
    ASSERT_GT(row, 8);
    const std::vector<std::string> listed = ListedFiles();
    // The list opens on its first building.
    ExpectShown(shot, listed.front());
    const std::vector<uint8_t> opening = PreviewArea(shot);

    // A click on a textured building's row.
    const size_t clicked =
        static_cast<size_t>(std::find(listed.begin(), listed.end(), "textured_class3.bld") - listed.begin());
    ASSERT_LT(clicked, listed.size());
    const int clickedTop = first + static_cast<int>(clicked) * row;
    ASSERT_TRUE(mX->Follows(
        "a click on a building row", "mousemove " + std::to_string(kListRowX) + " " + std::to_string(clickedTop + row / 2) + " click 1",
        [&](const cXwdPicture& p) { return ListSelection(p) == clickedTop && PreviewArea(p) != opening; }, 15s,
        &shot))
        << "selection at " << ListSelection(shot);
    ExpectShown(shot, "textured_class3.bld");
    const std::vector<uint8_t> textured = PreviewArea(shot);

    // Up picks the building above it.
    ASSERT_TRUE(mX->Follows(
        "Up", "key Up",
        [&](const cXwdPicture& p) { return ListSelection(p) == clickedTop - row && PreviewArea(p) != textured; }, 15s,
        &shot));
    ExpectShown(shot, listed[clicked - 1]);

    ASSERT_TRUE(mX->Xdo("key Escape"));
    const int status = mX->WaitForExit(mProgram, 20s);
    mProgram = -1;
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
}

}  // namespace
