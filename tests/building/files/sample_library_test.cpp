// The sample installation's part library read back through the loader.

#include <gtest/gtest.h>

#include <algorithm>

#include "building/model/image_library.h"
#include "tests/building/building_support.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/part_library.h"

namespace travonel_test {
namespace {

// Writes a sample installation into a temporary folder and checks that the part library can load
// all of it. One test scans the folder into a cImageLibrary, prepares the images of every kind and
// then examines entries, palettes, sheets and texture formats. The other writes two installations
// and compares chosen files, then tries a place that cannot be written.
class SampleLibraryTest : public cBuildingPictureTest {};

TEST_F(SampleLibraryTest, EveryFolderScansAndEveryPictureLoads)
{
    cTestTempFolder folder;
    std::string error;
    SampleInstallationCounts counts;
    ASSERT_TRUE(WriteSampleInstallation(folder.Host(), &error, &counts)) << error;
    EXPECT_EQ(counts.pictures, 300);
    // The installation was written through the host path, while the library reads through Windows
    // paths; dropping cached look-ups keeps an earlier answer from hiding the new files.
    plat::InvalidatePathCache();
    EXPECT_TRUE(folder.HostExists("Res/DV/DVXConfig.INI"));

    cImageLibrary library(mDisplay);
    LoadPartLibrary(&library, cWQString(folder.Windows()));
    const auto& images = library.GetImages();
    EXPECT_EQ(images.size(), 300u + 220u);
    // Textures are prepared kind by kind before the loop below, since PeekTexture is expected to
    // find one on every entry.
    for (uint32_t kind = 0; kind < kImageKindCount; ++kind)
        EXPECT_TRUE(library.PrepareImagesOfKind(kind));
    for (const cImageEntry* entry : images) {
        SCOPED_TRACE(entry->mName.Std());
        EXPECT_NE(entry->mID, 0u);
        EXPECT_NE(entry->PeekTexture(), nullptr);
    }
    // Props: one palette entry per picture, linked to its picture's id.
    EXPECT_EQ(library.GetPaletteEntries().size(), 8u * 20 + 4);
    // The trace puts the entry's name into a failure message, which would otherwise show only a
    // zero id.
    for (const cPaletteEntry* entry : library.GetPaletteEntries()) {
        SCOPED_TRACE(entry->mName.Std());
        EXPECT_NE(entry->mID, 0u);
        for (uint32_t id : entry->mPictureIDs)
            EXPECT_NE(id, 0u);
    }
    EXPECT_EQ(library.GetGroup(12).sheets.size(), 1u);
    EXPECT_EQ(library.GetGroup(12).sheets[0].cells.size(), 20u);
    // Layout sheets of group 2 are read by an explicit call before they are counted, unlike the
    // sheet of group 12, which is already there.
    library.ReadLayoutSheets(2);
    ASSERT_EQ(library.GetGroup(2).sheets.size(), 1u);
    EXPECT_EQ(library.GetGroup(2).sheets[0].cells.size(), 48u);
    // Bricks are opaque BMP pictures: 5:6:5 textures with the keyed flag.
    cImageEntry* brick = nullptr;
    ASSERT_TRUE(library.FindImageByName(cWQString("brick00.bmp"), &brick));
    EXPECT_EQ(brick->PeekTexture()->GetFormat(), eTextureFormat::k565);
    // Props in Targa files have soft edges: 4:4:4:4.
    cImageEntry* tree = nullptr;
    ASSERT_TRUE(library.FindImageByName(cWQString("tree01.tga"), &tree));
    EXPECT_EQ(tree->PeekTexture()->GetFormat(), eTextureFormat::k4444);
    library.Clear();
}

TEST_F(SampleLibraryTest, TheInstallationIsTheSameEveryTime)
{
    cTestTempFolder a, b;
    std::string error;
    ASSERT_TRUE(WriteSampleInstallation(a.Host(), &error)) << error;
    ASSERT_TRUE(WriteSampleInstallation(b.Host(), &error)) << error;
    // A sample of pictures and text files stands for the whole installation. The check for empty
    // text comes first, because two empty reads would compare equal and prove nothing.
    for (const char* file : {"Res/DV/Paints/Walls/brick00.bmp", "Res/DV/Props/Flora/Set/tree03.tga",
                             "Res/DV/Props/Flora/trees.met", "Res/DV/Paints/Walls/bricks.plt"}) {
        EXPECT_FALSE(a.Read(file).empty()) << file;
        EXPECT_EQ(a.Read(file), b.Read(file)) << file;
    }
    // Under /proc no ordinary folder can be created, even by root, so this write fails on Linux
    // whatever the user's rights; the failure has to come with a message.
    EXPECT_FALSE(WriteSampleInstallation("/proc/no-such-place", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace travonel_test
