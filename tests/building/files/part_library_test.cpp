/*
 * Checks how an image library is filled from a folder tree and how the two kinds of sheet file are
 * parsed. Most tests write pictures and sheet files into a temporary folder, call LoadPartLibrary
 * on its Windows path, and then inspect the images, palette entries and sheet groups, so the files
 * must be in place before the load. Prop lists are parsed during that load, while layout sheets
 * are read by a later call, after their pictures are prepared. The last test hands malformed bytes
 * straight to both parsers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "building/model/image_library.h"
#include "tests/building/building_support.h"
#include "tests/support/temp_folder.h"

namespace travonel_test {
namespace {

class PartLibraryTest : public cBuildingPictureTest {
protected:
    void SetUp() override
    {
        cBuildingPictureTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test sees a null
        // mLibrary.
        ASSERT_TRUE(mFolder.Ok());
        mLibrary = std::make_unique<cImageLibrary>(mDisplay);
    }
    void TearDown() override
    {
        // The library was built on mDisplay, so it goes before the base class tears down its own
        // state.
        mLibrary.reset();
        cBuildingPictureTest::TearDown();
    }
    // Writes a picture of a single colour. Names ending in .tga or .TGA get Targa bytes and all
    // others BMP bytes, so a mixed-case ending such as .Tga would hold a BMP.
    void WritePicture(const std::string& relative, int32_t w = 8, int32_t h = 8, uint32_t argb = 0xFF807060)
    {
        const std::vector<uint32_t> pixels(size_t(w) * h, argb);
        // For "a/b/c.bmp" the folder made is "a/b"; a name without a slash goes straight into the
        // temporary folder.
        const size_t slash = relative.find_last_of('/');
        if (slash != std::string::npos)
            mFolder.MakeFolder(relative.substr(0, slash));
        mFolder.Write(relative, relative.ends_with(".tga") || relative.ends_with(".TGA") ? TgaBytes(w, h, pixels)
                                                                                       : BmpBytes(w, h, pixels));
        // Written behind the file layer's back: its folder listings are stale.
        plat::InvalidatePathCache();
    }
    void WriteText(const std::string& relative, const std::string& text)
    {
        const size_t slash = relative.find_last_of('/');
        if (slash != std::string::npos)
            mFolder.MakeFolder(relative.substr(0, slash));
        mFolder.Write(relative, text);
        plat::InvalidatePathCache();
    }
    // Gives null when the library has no image of that name, so tests can check absence as well as
    // presence.
    cImageEntry* Find(const char* name)
    {
        cImageEntry* e = nullptr;
        mLibrary->FindImageByName(cWQString(name), &e);
        return e;
    }
    static std::string Lower(std::string s)
    {
        // The cast to unsigned char matters: std::tolower is undefined for a negative char, which
        // a path with non-ASCII letters can hold.
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    cTestTempFolder mFolder;
    std::unique_ptr<cImageLibrary> mLibrary;
};

TEST_F(PartLibraryTest, FoldersAreScannedOneSubFolderDeep)
{
    // Folder names as the disk spells them: found without regard to case.
    WritePicture("res/dv/paints/ground/Brick.BMP");
    WritePicture("res/dv/paints/ground/Old/Stone.tga");
    // Two folders below Ground, one more than the scan enters, so this picture must not turn up.
    WritePicture("res/dv/paints/ground/Old/Deeper/Hidden.bmp");
    WriteText("res/dv/paints/ground/notes.txt", "not a picture");
    WritePicture("DVCustom/Paints/mine.bmp", 16, 16, 0xFF112233);
    WritePicture("res/dv/paints/colors/ignored.bmp");
    WritePicture("res/dv/details/contemporary/door.tga");
    LoadPartLibrary(mLibrary.get(), cWQString(mFolder.Windows()));

    cImageEntry* brick = Find("brick.bmp");
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->mKind, 0);
    EXPECT_EQ(brick->mFlags, kImageFlagKeyed);
    // The library keeps the whole path in lower case, root included, so the temporary folder's
    // part has to be lowered too.
    EXPECT_EQ(brick->mPath.Std(), Lower(mFolder.Windows() + "Res\\DV\\Paints\\Ground\\Brick.BMP"));
    EXPECT_EQ(brick->mID, 0u) << "read only when a building needs it";
    cImageEntry* stone = Find("stone.tga");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->mFlags, kImageFlagTarga);
    EXPECT_EQ(stone->mPath.Std(), Lower(mFolder.Windows() + "Res\\DV\\Paints\\Ground\\Old\\Stone.tga"));
    EXPECT_EQ(Find("hidden.bmp"), nullptr);
    EXPECT_EQ(Find("notes.txt"), nullptr);
    // The scan only registered this picture; asking for it by name is what reads it.
    EXPECT_TRUE(mLibrary->LoadImageByName(cWQString("stone.tga")));

    // Custom kinds are loaded during the scan.
    cImageEntry* mine = Find("mine.bmp");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->mKind, 6);
    EXPECT_NE(mine->mID, 0u);
    EXPECT_NE(mine->mTexture, nullptr);
    EXPECT_NE(mine->mPicture, nullptr);

    // Files of the swatch folder are registered, never read.
    cImageEntry* ignored = Find("ignored.bmp");
    ASSERT_NE(ignored, nullptr);
    EXPECT_FALSE(mLibrary->LoadImageByName(cWQString("ignored.bmp")));
    EXPECT_EQ(ignored->mTexture, nullptr);

    // 220 swatches between the kinds 3 and 4.
    const auto& images = mLibrary->GetImages();
    // The path tells the swatches apart: ignored.bmp is of kind 3 as well, but it came from a file
    // and has one.
    const auto first = std::find_if(images.begin(), images.end(), [](cImageEntry* e) { return e->mKind == 3 && e->mPath.Length() == 0; });
    ASSERT_NE(first, images.end());
    EXPECT_EQ((*(first - 1))->mName.Std(), "ignored.bmp");
    // The swatches fill first + 0 to first + 219, so first + 220 is the image that follows them.
    EXPECT_EQ((*(first + 220))->mName.Std(), "door.tga");
    // The 220 swatches plus ignored.bmp.
    EXPECT_EQ(std::count_if(images.begin(), images.end(), [](cImageEntry* e) { return e->mKind == 3; }), 221);
    cImageEntry* red = Find("color 255,0,0");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->mFlags, kImageFlagOpaque | kImageFlagTarga);
    EXPECT_NE(red->mID, 0u);
    ASSERT_NE(red->mTexture, nullptr);
    // Pure red in 16-bit 5-6-5: 255 keeps its top five bits, 31, and 31 << 11 is 0xF800.
    EXPECT_EQ(red->mTexture->Row(15)[15], 0xF800);
    EXPECT_EQ(red->mSwatchRect.right, 14);
    EXPECT_EQ(red->mPicture, nullptr) << "swatches do not keep theirs";
    cImageEntry* byID = nullptr;
    EXPECT_TRUE(mLibrary->FindImageByID(red->mID, &byID));
    EXPECT_NE(Find("color 0,0,0"), nullptr);
    EXPECT_NE(Find("color 232,220,244"), nullptr);
    EXPECT_NE(Find("color 255,0,96"), nullptr);
}

// A prop record is seven tokens: column, row, layer, the prop's name and three picture names.
// Numbers out of range become 0, and names are stored in lower case.
TEST_F(PartLibraryTest, PropListsMakePaletteEntriesAndSheets)
{
    WritePicture("Res/DV/Props/Flora/tree.bmp");
    // 7 complete records and 3 trailing tokens; CR LF and LF lines mixed.
    std::string met =
        "3,4,0:\"Tree.bmp\",\"a.bmp\",\"b.bmp\",\"c.bmp\"\r\n"
        "45,2,19:\"wide.bmp\",\"\",\"x\",\"y.bmp\"\n"
        "1,40,20:\"layer.bmp\",\"a\",\"b\",\"c\"\n"
        "-1,0,-3:unquoted.bmp,\"p.bmp\",q.bmp\",\"r.bmp\r\n";
    // Three more records after the four above, with columns 4 to 6; the last one sets the sheet's
    // width.
    for (int i = 4; i < 7; ++i)
        met += std::to_string(i) + ",1,1:\"p" + std::to_string(i) + ".bmp\",\"a\",\"b\",\"c\"\n";
    met += "9,9,9";
    WriteText("Res/DV/Props/Flora/trees.MET", met);
    WriteText("Res/DV/Props/Flora/Sub/more.met", "0,0,0:\"sub.bmp\",\"a\",\"b\",\"c\"\n");
    LoadPartLibrary(mLibrary.get(), cWQString(mFolder.Windows()));

    EXPECT_EQ(mLibrary->GetPropFiles().size(), 2u);
    const auto& entries = mLibrary->GetPaletteEntries();
    // Seven records from trees.MET and one from the list in the sub-folder; the trailing "9,9,9"
    // makes no entry.
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0]->mName.Std(), "tree.bmp");
    EXPECT_EQ(entries[0]->mColumn, 3u);
    EXPECT_EQ(entries[0]->mRow, 4u);
    EXPECT_EQ(entries[0]->mPictureNames[2].Std(), "c.bmp");
    EXPECT_EQ(entries[1]->mColumn, 0u) << "column 45 is out of range";
    EXPECT_EQ(entries[1]->mLayer, 19u);
    EXPECT_EQ(entries[1]->mPictureNames[0].Std(), "") << "a pair of quotes is an empty name";
    EXPECT_EQ(entries[1]->mPictureNames[1].Std(), "x");
    // Row 40 is one past the last valid row, 39. Like column 45 it falls to 0 and is not clamped
    // to the limit.
    EXPECT_EQ(entries[2]->mRow, 0u);
    EXPECT_EQ(entries[2]->mLayer, 0u) << "layer 20 is out of range";
    EXPECT_EQ(entries[3]->mColumn, 0u);
    // Quotes are taken off only where they are.
    EXPECT_EQ(entries[3]->mName.Std(), "unquoted.bmp");
    EXPECT_EQ(entries[3]->mPictureNames[1].Std(), "q.bmp");
    EXPECT_EQ(entries[3]->mPictureNames[2].Std(), "r.bmp");
    EXPECT_EQ(entries[7]->mName.Std(), "sub.bmp");

    const cSheetGroup& group = mLibrary->GetGroup(12);
    ASSERT_EQ(group.sheets.size(), 2u);
    // The sheets stand in name order here, although the entry from "more" is the last in the
    // palette.
    EXPECT_EQ(group.sheets[0].name.Std(), "more");
    EXPECT_EQ(group.sheets[1].name.Std(), "trees");
    // The cut-short record's cell is in the sheet already? Only from its
    // fourth token on: "9,9,9" has none.
    EXPECT_EQ(group.sheets[1].cells.size(), 7u);
    // Measured before any prop is loaded: every cell counts 16 x 16.
    EXPECT_EQ(group.sheets[1].width, 6 * 16 + 16);
    // The highest row is 4, from the first record, since row 40 became 0: 4 * 16 + 16 = 80. Column
    // 6 gives a width of 112 in the same way.
    EXPECT_EQ(group.sheets[1].height, 4 * 16 + 16);
}

// A layout cell is column, row and picture name. Cells lie on a 16-pixel grid, and a sheet is as
// large as its farthest cell edge.
TEST_F(PartLibraryTest, LayoutSheetsReadCellsOfThreeTokens)
{
    WritePicture("Res/DV/Paints/Walls/brick.bmp", 64, 64);
    WritePicture("Res/DV/Paints/Walls/small.bmp", 8, 8);
    WriteText("Res/DV/Paints/Walls/one.plt", "2,5=\"nothing.bmp\"\r\n");
    // The last cell has neither a closing quote nor a line end, and still counts because its three
    // tokens are there.
    WriteText("Res/DV/Paints/Walls/lf.plt", "0,0=\"brick.bmp\"\n1,0=\"small.bmp\"\n258,1=\"x\"\n0,0=\"cut");
    LoadPartLibrary(mLibrary.get(), cWQString(mFolder.Windows()));
    ASSERT_EQ(mLibrary->GetLayoutFiles().size(), 2u);
    // The pictures are prepared before the sheets are read, so that their swatch sizes are known
    // when the cells are measured.
    mLibrary->PrepareImagesOfKind(2);
    mLibrary->ReadLayoutSheets(2);

    const cSheetGroup& group = mLibrary->GetGroup(2);
    ASSERT_EQ(group.sheets.size(), 2u);
    const cSheet& lf = group.sheets[0];
    const cSheet& one = group.sheets[1];
    EXPECT_EQ(one.name.Std(), "one");
    ASSERT_EQ(one.cells.size(), 1u);
    EXPECT_EQ(one.cells[0].pictureName.Std(), "nothing.bmp");
    // The named picture does not exist, so the cell counts 16 x 16: 2 * 16 + 16 = 48 wide and 5 *
    // 16 + 16 = 96 high.
    EXPECT_EQ(one.width, 48);
    EXPECT_EQ(one.height, 96);

    EXPECT_EQ(lf.name.Std(), "lf");
    ASSERT_EQ(lf.cells.size(), 4u);
    // LF-only lines keep the last character of every name.
    EXPECT_EQ(lf.cells[0].pictureName.Std(), "brick.bmp");
    EXPECT_EQ(lf.cells[1].pictureName.Std(), "small.bmp");
    EXPECT_EQ(lf.cells[2].column, 2) << "low 8 bits of 258";
    EXPECT_EQ(lf.cells[2].pictureName.Std(), "x");
    EXPECT_EQ(lf.cells[3].pictureName.Std(), "cut");
    // brick's swatch is 32 x 32, small's its whole 8 x 8; x has none (16).
    EXPECT_EQ(lf.width, std::max({0 + 32, 16 + 8, 32 + 16}));
    // The widths reached are 32, 24 and 48, the heights 32, 8 and 32, so the sheet is 48 x 32. The
    // "cut" cell at 0,0 reaches only 16 and changes neither.
    EXPECT_EQ(lf.height, std::max({32, 8, 16 + 16}));
}

// Bad sheet files: never a crash, never an entry from a cut record.
TEST_F(PartLibraryTest, MalformedSheetFilesAreBounded)
{
    // The same bytes go to both parsers, and the three counts say what each must keep. Six tokens
    // show the difference: no palette entry, which needs seven, one prop cell, which needs a
    // fourth token, and two layout cells of three tokens each.
    struct BadCase {
        const char* what;
        std::string bytes;
        size_t propEntries;
        size_t propCells;
        size_t layoutCells;
    };
    // Cases with zero bytes pass their length, 11 or 25, because a plain literal would end at the
    // first zero. The literal is split after "\x00" so that the 5 behind it is not read as part of
    // the hex escape.
    const BadCase cases[] = {
        {"empty", "", 0, 0, 0},
        {"only separators", ",,::\r\n\r\n==", 0, 0, 0},
        {"one-character names", "1,1,1:\",\",\",\"\n", 1, 1, 2},
        {"single quote tokens", "1,1,1:\"\n\"\n\"\n\"\n", 1, 1, 2},
        // The text ends at its first zero byte.
        {"binary", std::string("\x00\xff\x01\"\"\x80,\x00\x00:\r", 11), 0, 0, 0},
        {"zero byte mid-way", std::string("1,2=\"a\"\n3,4=\"b\"\n\x00" "5,6=\"c\"\n", 25), 0, 1, 2},
        {"huge numbers", "99999999999999999999999,-99999999999999999999,7:\"a\",\"b\",\"c\",\"d\"\n", 1, 1, 2},
        {"two tokens", "1,2", 0, 0, 0},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder and library for each case, so the counts start from zero.
        cTestTempFolder folder;
        folder.Write("bad.met", c.bytes);
        folder.Write("bad.plt", c.bytes);
        cImageLibrary library(mDisplay);
        cSheet prop, layout;
        ParsePropSheetFile(&library, &prop, cWQString(folder.Windows("bad.met")));
        ParseLayoutSheetFile(&layout, cWQString(folder.Windows("bad.plt")));
        EXPECT_EQ(library.GetPaletteEntries().size(), c.propEntries);
        EXPECT_EQ(prop.cells.size(), c.propCells);
        EXPECT_EQ(layout.cells.size(), c.layoutCells);
        // Numbers too large for an integer must also end within the grid, 0 to 39, and the layers,
        // 0 to 19.
        for (const cPaletteEntry* e : library.GetPaletteEntries()) {
            EXPECT_LE(e->mColumn, 39u);
            EXPECT_LE(e->mRow, 39u);
            EXPECT_LE(e->mLayer, 19u);
        }
    }
    // A missing file leaves the sheet alone.
    cSheet missing;
    missing.name = cWQString("kept");
    ParseLayoutSheetFile(&missing, cWQString(mFolder.Windows("missing.plt")));
    EXPECT_EQ(missing.name.Std(), "kept");
    EXPECT_FALSE(mLibrary->ScanFolder(0, cWQString(mFolder.Windows("nowhere\\"))));
}

}  // namespace
}  // namespace travonel_test
