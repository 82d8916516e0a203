/*
 * Checks how a picture becomes a 16-bit texture inside cImageEntry, and how cImageLibrary stores,
 * finds, reads and links such entries. The first fixture feeds helper-made pictures to
 * SetTextureImage, reads back format, key, box, id and pixels, and then turns textures into
 * pictures again with GetImage. The second goes through a whole library: entries arrive by
 * CreateImage or AddImageFile, are found by name or id, and lend their ids to palette entries.
 * Both depend on mDisplay, whose mCode picks the 16-bit layout, so a test sets it before the
 * conversion it wants to influence. Buffers that a helper or GetImage returns are released by the
 * test.
 */
#include "building/model/image_library.h"

#include <gtest/gtest.h>

#include "building/model/pixel_convert.h"
#include "tests/building/building_support.h"
#include "tests/support/temp_folder.h"

namespace travonel_test {
namespace {

// Compares the four edges exactly and knows nothing of conventions. mOpaqueBox has inclusive right
// and bottom edges, so a full 4 x 6 picture is {0, 0, 3, 5} there, while a loaded file's
// mPictureRect would end at 4 and 6.
bool SameRect(const cKXRect& a, const cKXRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class TextureSurfaceTest : public cBuildingPictureTest {};

// One row describes the picture and display going in, then the state expected of the entry
// afterwards.
struct SurfaceCase {
    const char* what;
    // Stored in mDisplay->mCode before the conversion; it decides between 565, 555 and no texture
    // at all.
    uint32_t displayCode;
    // Set on the entry beforehand: the key colour is an input here, since magenta in a 32-bit
    // picture is tested together with kImageFlagKeyed.
    uint32_t entryFlags;
    // 4 x 6 picture: background everywhere, inner pixels as given.
    uint32_t background;
    uint32_t inner;
    int32_t innerLeft, innerTop, innerRight, innerBottom;  // inclusive
    // When false, the fields after it are placeholders that the loop does not compare.
    bool textured;
    eTextureFormat format;
    bool opaqueFlag;
    bool keyed;
    // Compared just for keyed rows, in the texture's own layout: magenta is 0xF81F in 565 but
    // 0x7C1F in 555.
    uint16_t key;
    cKXRect box;
};

// An opaque picture takes the display's 16-bit layout, a picture with any lower alpha takes 4444
// whatever the share of such pixels, and a keyed one keeps the display's layout but loses the
// opaque flag.
TEST_F(TextureSurfaceTest, FlagsOpaqueBoxAndFormatFollowThePicture)
{
    // The box encloses the pixels that are neither key nor fully transparent. With none of them it
    // stays inverted: left and top hold the size (4, 6) and right and bottom hold 0, so left >
    // right marks an empty box.
    const SurfaceCase cases[] = {
        {"opaque on 565", kKXPixelFormat565, 0, 0xFF102030, 0xFF102030, 0, 0, 3, 5, true, eTextureFormat::k565,
         true, false, 0, {0, 0, 3, 5}},
        {"opaque on display16", kKXPixelFormatDisplay16, 0, 0xFF102030, 0xFF102030, 0, 0, 3, 5, true,
         eTextureFormat::k565, true, false, 0, {0, 0, 3, 5}},
        {"opaque on 555", kKXPixelFormat555, 0, 0xFF102030, 0xFF102030, 0, 0, 3, 5, true, eTextureFormat::k555,
         true, false, 0, {0, 0, 3, 5}},
        {"one pixel alpha 128", kKXPixelFormat565, 0, 0xFF102030, 0x80102030, 2, 2, 2, 2, true,
         eTextureFormat::k4444, false, false, 0, {0, 0, 3, 5}},
        {"magenta frame on 565", kKXPixelFormat565, kImageFlagKeyed, 0xFFFF00FF, 0xFF00FF00, 1, 1, 2, 4, true,
         eTextureFormat::k565, false, true, 0xF81F, {1, 1, 2, 4}},
        {"magenta frame on 555", kKXPixelFormat555, kImageFlagKeyed, 0xFFFF00FF, 0xFF00FF00, 1, 1, 2, 4, true,
         eTextureFormat::k555, false, true, 0x7C1F, {1, 1, 2, 4}},
        {"single opaque pixel", kKXPixelFormat565, 0, 0x00000000, 0xFF112233, 3, 5, 3, 5, true,
         eTextureFormat::k4444, false, false, 0, {3, 5, 3, 5}},
        {"nothing opaque", kKXPixelFormat565, 0, 0x00000000, 0x00000000, 0, 0, 0, 0, true, eTextureFormat::k4444,
         false, false, 0, {4, 6, 0, 0}},
        {"32-bit display", kKXPixelFormat32, 0, 0xFF102030, 0xFF102030, 0, 0, 3, 5, false, eTextureFormat::k565,
         false, false, 0, {0, 0, 0, 0}},
    };
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Must precede SetTextureImage, which chooses the format from it.
        mDisplay->mCode = c.displayCode;
        std::vector<uint32_t> argb(24, c.background);
        // Inclusive bounds, hence <=. The row "single opaque pixel" writes index 5 * 4 + 3 = 23,
        // the last of the 24.
        for (int32_t y = c.innerTop; y <= c.innerBottom; ++y)
            for (int32_t x = c.innerLeft; x <= c.innerRight; ++x)
                argb[y * 4 + x] = c.inner;
        cKXBuffer* picture = Picture32(4, 6, argb);
        // A fresh entry for each row, so flags and box of the previous picture cannot leak into
        // the next.
        cImageEntry entry(mDisplay);
        entry.mFlags = c.entryFlags;
        entry.SetTextureImage(picture);
        // The size is checked ahead of the texture because the 32-bit display row has to fill it
        // in too, although it gets no texture.
        EXPECT_EQ(entry.mWidth, 4.0f);
        EXPECT_EQ(entry.mInvHeight, 1.0f / 6.0f);
        ASSERT_EQ(entry.mTexture != nullptr, c.textured);
        EXPECT_EQ(entry.mPicture, nullptr) << "only custom kinds keep the picture";
        if (c.textured) {
            EXPECT_EQ(entry.mTexture->GetFormat(), c.format);
            EXPECT_EQ((entry.mFlags & kImageFlagOpaque) != 0, c.opaqueFlag);
            EXPECT_EQ(entry.mTexture->IsColorKeyed(), c.keyed);
            if (c.keyed) {
                EXPECT_EQ(entry.mTexture->GetColorKey(), c.key);
            }
            EXPECT_TRUE(SameRect(entry.mOpaqueBox, c.box))
                << entry.mOpaqueBox.left << "," << entry.mOpaqueBox.top << "," << entry.mOpaqueBox.right << ","
                << entry.mOpaqueBox.bottom;
            uint32_t rows[24];
            std::memcpy(rows, argb.data(), sizeof rows);
            // The id is the CRC of the 32-bit pixels with a pitch of 4 * 4 = 16 bytes, not of the
            // converted texture. The same picture therefore has the same id on 565 and 555
            // displays.
            EXPECT_EQ(entry.mID, ComputeImageCRC(rows, 4, 6, 16));
            // Pixels go through the row converters.
            const uint32_t p = argb[2 * 4 + 2];
            // 4444 keeps the upper four bits of each field: 0x80102030 becomes 0x8123. The sampled
            // pixel (2, 2) lies inside the inner area of the alpha 128 and magenta frame rows, so
            // those check the inner colour rather than the background.
            const uint16_t expected = c.format == eTextureFormat::k4444 ? static_cast<uint16_t>(
                                                                              (p >> 28) << 12 | ((p >> 20) & 15) << 8 |
                                                                              ((p >> 12) & 15) << 4 | ((p >> 4) & 15))
                                      : c.format == eTextureFormat::k565 ? Pack888To565(p)
                                                                         : Pack888To555(p);
            EXPECT_EQ(entry.mTexture->Row(2)[2], expected);
        }
        picture->Release();
    }
}

// Runs one custom entry through its whole cycle, from stored picture and texture back to empty.
TEST_F(TextureSurfaceTest, CustomKindsKeepThePictureAndNullClearsEverything)
{
    cKXBuffer* picture = Filled32(8, 8, 0xFF405060);
    cImageEntry entry(mDisplay);
    // The kind has to be set before the picture arrives, because SetTextureImage decides by it
    // whether to keep the picture.
    entry.mKind = 6;
    entry.SetTextureImage(picture);
    // A 32-bit picture is kept as the very same buffer, not as a copy.
    EXPECT_EQ(entry.mPicture, picture);
    ASSERT_NE(entry.mTexture, nullptr);
    cTexture* texture = nullptr;
    // GetTexture returns the texture and also hands it out through its argument. That second
    // pointer carries a reference of its own, which the test gives back below.
    EXPECT_EQ(entry.GetTexture(&texture), entry.mTexture);
    texture->Release();
    entry.SetTextureImage(nullptr);
    EXPECT_EQ(entry.mPicture, nullptr);
    EXPECT_EQ(entry.mTexture, nullptr);
    // With no texture the result is null and there is no reference to release.
    EXPECT_EQ(entry.GetTexture(&texture), nullptr);
    picture->Release();
}

// A 16-bit source cannot be kept as it is: the entry holds a 32-bit version of it, and the texture
// is made in the display's layout again.
TEST_F(TextureSurfaceTest, SixteenBitCustomPictureIsWidenedWithItsKey)
{
    // 5:6:5: magenta is the key; the rest becomes opaque 32-bit colour.
    cKXBuffer* picture = Picture16(2, 2, kKXPixelFormat565, {0xF81F, 0x07E0, 0x001F, 0xF81F});
    cImageEntry entry(mDisplay);
    entry.mKind = 7;
    entry.SetTextureImage(picture);
    picture->Release();
    // The test sets no flag itself, so the key must have been recognised from the 16-bit pixels.
    EXPECT_NE(entry.mFlags & kImageFlagKeyed, 0u);
    ASSERT_NE(entry.mTexture, nullptr);
    EXPECT_EQ(entry.mTexture->GetFormat(), eTextureFormat::k565);
    EXPECT_TRUE(entry.mTexture->IsColorKeyed());
    EXPECT_EQ(entry.mTexture->Row(0)[0], 0xF81F);
    EXPECT_EQ(entry.mTexture->Row(0)[1], 0x07E0);
    // The opaque pixels are (1, 0) and (0, 1). Their box spans the full 2 x 2 picture even though
    // its corners (0, 0) and (1, 1) are key pixels.
    EXPECT_TRUE(SameRect(entry.mOpaqueBox, {0, 0, 1, 1}));
    ASSERT_NE(entry.mPicture, nullptr);
    EXPECT_EQ(entry.mPicture->GetBitsPerPixel(), 32u);
    // Key pixels are stored as kImageKeyColor, and pure green 0x07E0 widens to 0xFF00FF00 with its
    // low bits filled, not to 0xFF00FC00.
    EXPECT_EQ(Pixel32(entry.mPicture, 0, 0), kImageKeyColor);
    EXPECT_EQ(Pixel32(entry.mPicture, 1, 0), 0xFF00FF00u);

    // 5:5:5 likewise with its own key value (16-bit buffers take the
    // machine's layout).
    entry.SetTextureImage(nullptr);
    // The new masks give red bits 10 to 14 and green bits 5 to 9. Blue has the low five bits in
    // both layouts, so its mask needs no change.
    plat::SurfaceMachine machine;
    machine.redMask16 = 0x7C00;
    machine.greenMask16 = 0x03E0;
    Start(machine);
    mDisplay->mCode = kKXPixelFormat555;
    cKXBuffer* p555 = Picture16(1, 2, kKXPixelFormat555, {0x7C1F, 0x7FFF});
    // This entry keeps its default kind, which shows that the key is also recognised when no kind
    // is chosen.
    cImageEntry e555(mDisplay);
    e555.SetTextureImage(p555);
    p555->Release();
    ASSERT_NE(e555.mTexture, nullptr);
    // Pixel (0, 0) is the key 0x7C1F, so just the white pixel below it counts.
    EXPECT_TRUE(SameRect(e555.mOpaqueBox, {0, 1, 0, 1}));
    EXPECT_EQ(e555.mTexture->GetFormat(), eTextureFormat::k555);
    EXPECT_EQ(e555.mTexture->Row(0)[0], 0x7C1F);
    EXPECT_EQ(e555.mTexture->Row(1)[0], 0x7FFF);
}

// GetImage goes the other way, from the texture to a 16-bit picture, and has a separate path for
// keyed, 4444 and plain textures.
TEST_F(TextureSurfaceTest, GetImageKeysAndBlendsOverTheBackground)
{
    // Keyed 565 texture over black: every key pixel turns black.
    {
        cKXBuffer* picture = Picture32(2, 1, {0xFFFF00FF, 0xFF808080});
        cImageEntry entry(mDisplay);
        entry.mFlags = kImageFlagKeyed;
        entry.SetTextureImage(picture);
        picture->Release();
        cKXBuffer* image = entry.GetImage(nullptr, 0x000000);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 2u);
        EXPECT_EQ(Pixel16(image, 0, 0), 0x0000);
        // Packing, expanding and packing again loses nothing more: 0x808080 packs to 0x8410,
        // expands to 0x848284 and packs to 0x8410 again.
        EXPECT_EQ(Pixel16(image, 1, 0), Pack888To565(Expand565To888(Pack888To565(0x808080))));
        image->Release();
    }
    // 4444: alpha 0 gives the background, alpha 0xF blends 240/255 with 15/255.
    {
        // The first pixel's alpha of 0 is what forces 4444. The middle colour has zero low
        // nibbles, so its fields survive the cut to four bits unchanged.
        cKXBuffer* picture = Picture32(3, 1, {0x00FFFFFF, 0xF0F0A050, 0xFF000000});
        cImageEntry entry(mDisplay);
        entry.SetTextureImage(picture);
        picture->Release();
        ASSERT_EQ(entry.mTexture->GetFormat(), eTextureFormat::k4444);
        const uint32_t bg = 0x204080;
        cKXBuffer* image = entry.GetImage(nullptr, bg);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Pixel16(image, 0, 0), Pack888To565(bg));
        // A full alpha nibble expands to 0xF0 = 240, not 255, so even the strongest alpha lets
        // 15/255 of the background through.
        const float k = 1.0f / 255.0f;
        // The cast truncates, and the expected value depends on it. Red is 240 * 240/255 + 32 *
        // 15/255 = 227.76, giving 227; green gives 154 and blue 82.
        auto mix = [&](uint32_t t, uint32_t b) {
            return static_cast<uint32_t>(static_cast<float>(t) * 240.0f * k + static_cast<float>(b) * 15.0f * k);
        };
        EXPECT_EQ(Pixel16(image, 1, 0), Pack888To565(mix(0xF0, 0x20) << 16 | mix(0xA0, 0x40) << 8 | mix(0x50, 0x80)));
        image->Release();
    }
    // Unkeyed opaque texture: raw values copied; a rectangle only sizes the copy.
    {
        cKXBuffer* picture = Filled32(4, 4, 0xFF336699);
        cImageEntry entry(mDisplay);
        entry.SetTextureImage(picture);
        picture->Release();
        // Right and bottom are exclusive here: 4 - 2 = 2 wide and 5 - 2 = 3 high. The bottom edge
        // of 5 lies beyond the 4-row picture, yet the call succeeds because just the size is used.
        const cKXRect rect{2, 2, 4, 5};
        cKXBuffer* image = entry.GetImage(&rect, 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 2u);
        EXPECT_EQ(image->GetHeight(), 3u);
        EXPECT_EQ(Pixel16(image, 0, 0), Pack888To565(0x336699));
        image->Release();
        // The texture was built before this switch and is not rebuilt, so GetImage has to cope
        // with a display whose layout has changed since.
        mDisplay->mCode = kKXPixelFormat555;
        cKXBuffer* out555 = entry.GetImage(nullptr, 0);
        ASSERT_NE(out555, nullptr);
        EXPECT_EQ(out555->GetWidth(), 4u);
        out555->Release();
    }
}

// A custom entry can answer with its kept picture, so the background colour decides between
// sharing and copying.
TEST_F(TextureSurfaceTest, GetImageOfCustomEntryAndFailures)
{
    cKXBuffer* picture = Filled32(4, 4, 0xFF336699);
    cImageEntry custom(mDisplay);
    custom.mKind = 16;
    custom.SetTextureImage(picture);
    // With a white background the entry returns its own 32-bit picture with an added reference;
    // with black it builds a new 16-bit buffer. A caller must release either one, and must not
    // draw into the result on the assumption that it is a private copy.
    cKXBuffer* own = custom.GetImage(nullptr, 0xFFFFFF);
    EXPECT_EQ(own, picture);
    own->Release();
    cKXBuffer* copy = custom.GetImage(nullptr, 0x000000);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, picture);
    EXPECT_EQ(copy->GetBitsPerPixel(), 16u);
    copy->Release();
    picture->Release();

    cImageEntry empty(mDisplay);
    EXPECT_EQ(empty.GetImage(nullptr, 0), nullptr);
    // Left equals right, so the width is 0. The custom entry still has its picture, which leaves
    // the rectangle as the reason for the null.
    const cKXRect bad{3, 3, 3, 9};
    EXPECT_EQ(custom.GetImage(&bad, 0), nullptr);
}

// Adds a library on top of the display fixture. It is built after the base SetUp, which provides
// mDisplay, and destroyed before the base TearDown, so that its entries go first.
class ImageLibraryTest : public cBuildingPictureTest {
protected:
    void SetUp() override
    {
        cBuildingPictureTest::SetUp();
        mLibrary = std::make_unique<cImageLibrary>(mDisplay);
    }
    void TearDown() override
    {
        mLibrary.reset();
        cBuildingPictureTest::TearDown();
    }
    std::unique_ptr<cImageLibrary> mLibrary;
};

// The two indexes resolve duplicates in opposite ways: a name leads to the newest entry, an id to
// the oldest.
TEST_F(ImageLibraryTest, NameLookupsAnswerTheLastAddedAndIdsTheFirst)
{
    cKXBuffer* same = Filled32(4, 4, 0xFF010203);
    cKXBuffer* other = Filled32(4, 4, 0xFF040506);
    // Two custom entries (loaded at once): same name, different pixels.
    ASSERT_TRUE(mLibrary->CreateImage(cWQString("a.bmp"), 6, cWQString(), 0, same, nullptr, nullptr));
    // The name is taken, but the pixels and so the id are new, which is enough for the entry to be
    // added.
    ASSERT_TRUE(mLibrary->CreateImage(cWQString("a.bmp"), 6, cWQString(), 0, other, nullptr, nullptr));
    cImageEntry* found = nullptr;
    ASSERT_TRUE(mLibrary->FindImageByName(cWQString("a.bmp"), &found));
    // GetImages keeps the order of adding, so index 1 is the second picture.
    EXPECT_EQ(found, mLibrary->GetImages()[1]);
    // Names match with case. A failed search also sets the output to null, so an earlier result
    // cannot be mistaken for a hit.
    EXPECT_FALSE(mLibrary->FindImageByName(cWQString("A.BMP"), &found));
    EXPECT_EQ(found, nullptr);
    // The name exists, but without an output pointer the answer is still false.
    EXPECT_FALSE(mLibrary->FindImageByName(cWQString("a.bmp"), nullptr));

    // Identical pixels under another name: the id map keeps the first.
    ASSERT_TRUE(mLibrary->CreateImage(cWQString("b.bmp"), 6, cWQString(), 0, same, nullptr, nullptr));
    cImageEntry* byID = nullptr;
    ASSERT_TRUE(mLibrary->FindImageByID(mLibrary->GetImages()[2]->mID, &byID));
    EXPECT_EQ(byID, mLibrary->GetImages()[0]);
    // Name and id both known: refused.
    EXPECT_FALSE(mLibrary->CreateImage(cWQString("b.bmp"), 6, cWQString(), 0, same, nullptr, nullptr));
    // The refused call left nothing behind in the list.
    EXPECT_EQ(mLibrary->GetImages().size(), 3u);
    // Empty names are not stored; id 0 never answers.
    EXPECT_FALSE(mLibrary->CreateImage(cWQString(), 0, cWQString(), 0, nullptr, nullptr, nullptr));
    // A name without picture is accepted for kind 0. Its id stays 0 until something is read, so 0
    // means "no id yet" and cannot serve as a search key.
    ASSERT_TRUE(mLibrary->CreateImage(cWQString("c.bmp"), 0, cWQString(), 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(mLibrary->FindImageByID(0, &byID));
    EXPECT_FALSE(mLibrary->AddImage(nullptr));
    same->Release();
    other->Release();
}

// An addition is refused when the entry the name answers at that moment has the same id. An older
// entry with both the name and the id does not block it, since it is hidden.
TEST_F(ImageLibraryTest, AnEntryHiddenByAnotherOfItsNameComesBackInFront)
{
    // Buildings A, B, A each bring a custom texture "myface.bmp": A's
    // pixels, B's, A's again (a fresh entry, as a file read gives it).
    cKXBuffer* a = Filled32(4, 4, 0xFF102030);
    cKXBuffer* b = Filled32(4, 4, 0xFF405060);
    const cWQString name("myface.bmp");
    cImageEntry* found = nullptr;
    ASSERT_TRUE(mLibrary->CreateImage(name, 6, cWQString(), 0, a, nullptr, nullptr));
    ASSERT_TRUE(mLibrary->FindImageByName(name, &found));
    // Copied as a value, because found points to another entry after the next search.
    const uint32_t idA = found->mID;
    ASSERT_TRUE(mLibrary->CreateImage(name, 6, cWQString(), 0, b, nullptr, nullptr));
    ASSERT_TRUE(mLibrary->FindImageByName(name, &found));
    const uint32_t idB = found->mID;
    ASSERT_NE(idA, idB);
    // The name answers B's entry, the id A's: A's texture is still new here.
    EXPECT_TRUE(mLibrary->CreateImage(name, 6, cWQString(), 0, a, nullptr, nullptr));
    ASSERT_TRUE(mLibrary->FindImageByName(name, &found));
    EXPECT_EQ(found->mID, idA);
    // The ids keep answering each picture.
    ASSERT_TRUE(mLibrary->FindImageByID(idA, &found));
    EXPECT_EQ(found->mName.Std(), "myface.bmp");
    EXPECT_EQ(found->mID, idA);
    ASSERT_TRUE(mLibrary->FindImageByID(idB, &found));
    // The list is now A, B, A. B's id still leads to index 1, although its name no longer does.
    EXPECT_EQ(found, mLibrary->GetImages()[1]);
    // A again while its own entry is in front: already here.
    EXPECT_FALSE(mLibrary->CreateImage(name, 6, cWQString(), 0, a, nullptr, nullptr));
    EXPECT_EQ(mLibrary->GetImages().size(), 3u);
    a->Release();
    b->Release();
}

// Follows files from registration through reading to the release of their textures. AddImageFile
// takes the full path, while searches use the bare file name.
TEST_F(ImageLibraryTest, LoadImageByNameReadsBmpAndTargaLazily)
{
    cTestTempFolder folder;
    struct LoadCase {
        const char* file;
        uint32_t kind;
        int32_t width, height;
        // Expected mSwatchRect, with exclusive right and bottom edges.
        cKXRect swatch;
    };
    // The 64 x 64 picture of kind 0 shows its lower left quarter. The others start at the top left
    // and stop at 156 on a side: 200 is cut to 156 wide and 170 to 156 high.
    const LoadCase cases[] = {
        {"paint64.bmp", 0, 64, 64, {0, 32, 32, 64}},
        {"paint16.tga", 2, 16, 16, {0, 0, 16, 16}},
        {"paint40x20.bmp", 6, 40, 20, {0, 0, 40, 20}},
        {"prop.tga", 9, 200, 100, {0, 0, 156, 100}},
        {"tall.bmp", 4, 20, 170, {0, 0, 20, 156}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint32_t> argb(size_t(c.width) * c.height, 0xFF806040);
        const std::string name = c.file;
        folder.Write(name, name.ends_with(".bmp") ? BmpBytes(c.width, c.height, argb)
                                                  : TgaBytes(c.width, c.height, argb));
        ASSERT_TRUE(mLibrary->AddImageFile(c.kind, cWQString(folder.Windows(name))));
        cImageEntry* entry = nullptr;
        ASSERT_TRUE(mLibrary->FindImageByName(cWQString(name), &entry));
        // Custom kinds are read during AddImageFile, so for them the id and texture are already
        // there and LoadImageByName would have nothing to do.
        if (!IsCustomImageKind(c.kind)) {
            EXPECT_EQ(entry->mID, 0u) << "not read before it is needed";
            EXPECT_EQ(entry->mTexture, nullptr);
            EXPECT_TRUE(mLibrary->LoadImageByName(cWQString(name)));
        }
        EXPECT_NE(entry->mID, 0u);
        ASSERT_NE(entry->mTexture, nullptr);
        EXPECT_TRUE(SameRect(entry->mPictureRect, {0, 0, c.width, c.height}));
        EXPECT_TRUE(SameRect(entry->mSwatchRect, c.swatch))
            << entry->mSwatchRect.left << "," << entry->mSwatchRect.top << "," << entry->mSwatchRect.right << ","
            << entry->mSwatchRect.bottom;
        // Loaded already: a second call reads nothing and the id is known.
        EXPECT_FALSE(mLibrary->LoadImageByName(cWQString(name)));
    }
    EXPECT_FALSE(mLibrary->LoadImageByName(cWQString("missing.bmp")));
    // A registered file that has gone stays without texture.
    ASSERT_TRUE(mLibrary->AddImageFile(0, cWQString(folder.Windows("gone.bmp"))));
    cImageEntry* gone = nullptr;
    ASSERT_TRUE(mLibrary->FindImageByName(cWQString("gone.bmp"), &gone));
    // Registering succeeded without a file because kind 0 is not opened until now. The failed read
    // must leave the id at 0, or the entry could be found under a picture it does not have.
    mLibrary->LoadImageByName(cWQString("gone.bmp"));
    EXPECT_EQ(gone->mTexture, nullptr);
    EXPECT_EQ(gone->mID, 0u);

    // Textures go, entries and ids stay; the next load reads the file again.
    cImageEntry* paint = nullptr;
    ASSERT_TRUE(mLibrary->FindImageByName(cWQString("paint64.bmp"), &paint));
    const uint32_t id = paint->mID;
    // A custom picture with no file (read from a building file) could not
    // be read again: it keeps its texture and its picture.
    cKXBuffer* picture = Filled32(4, 4, 0xFF102030);
    // The empty third argument means there is no path to read from again, which ReleaseTextures
    // has to respect.
    ASSERT_TRUE(mLibrary->CreateImage(cWQString("stored.bmp"), 6, cWQString(), 0, picture, nullptr, nullptr));
    picture->Release();
    cImageEntry* stored = nullptr;
    ASSERT_TRUE(mLibrary->FindImageByName(cWQString("stored.bmp"), &stored));
    mLibrary->ReleaseTextures();
    EXPECT_EQ(paint->mTexture, nullptr);
    EXPECT_EQ(paint->mID, id);
    EXPECT_NE(stored->mTexture, nullptr);
    EXPECT_NE(stored->mPicture, nullptr);
    // Works because the entry kept its name and path, and the folder still holds the file.
    mLibrary->LoadImageByName(cWQString("paint64.bmp"));
    EXPECT_NE(paint->mTexture, nullptr);
}

// Palette entries refer to pictures by name and receive their ids once the pictures are read.
TEST_F(ImageLibraryTest, PaletteEntriesLinkAndKindsPrepare)
{
    cTestTempFolder folder;
    // A prop with a transparent frame and one of its further pictures.
    std::vector<uint32_t> prop(8 * 8, 0xFFFF00FF);
    // The green block covers x 1 to 6 and y 2 to 4, which gives the inclusive box {1, 2, 6, 4}
    // expected below.
    for (int y = 2; y < 5; ++y)
        for (int x = 1; x < 7; ++x)
            prop[y * 8 + x] = 0xFF00AA00;
    folder.Write("lamp.bmp", BmpBytes(8, 8, prop));
    folder.Write("lamp2.bmp", BmpBytes(8, 8, prop));
    ASSERT_TRUE(mLibrary->AddImageFile(10, cWQString(folder.Windows("lamp.bmp"))));
    ASSERT_TRUE(mLibrary->AddImageFile(10, cWQString(folder.Windows("lamp2.bmp"))));
    // No file of this name is written, so this entry never gets a box from pixels and the test
    // sets one by hand later.
    ASSERT_TRUE(mLibrary->AddImageFile(11, cWQString(folder.Windows("bare.bmp"))));

    cPaletteEntry* palette = new cPaletteEntry();
    palette->mName = cWQString("lamp.bmp");
    palette->mPictureNames[0] = cWQString("lamp2.bmp");
    // False does not mean refused here: the first call stores the entry and returns false as well.
    // The size check below is what tells the two calls apart.
    EXPECT_FALSE(mLibrary->AddPaletteEntry(palette));
    EXPECT_FALSE(mLibrary->AddPaletteEntry(palette)) << "the name is there already";
    ASSERT_EQ(mLibrary->GetPaletteEntries().size(), 1u);

    // Kind 17 is rejected, while kind 3 succeeds with no image at all, so true does not promise
    // that anything was read.
    EXPECT_FALSE(mLibrary->PrepareImagesOfKind(17));
    EXPECT_TRUE(mLibrary->PrepareImagesOfKind(3));
    EXPECT_TRUE(mLibrary->PrepareImagesOfKind(10));
    cImageEntry* lamp = nullptr;
    ASSERT_TRUE(mLibrary->FindImageByName(cWQString("lamp.bmp"), &lamp));
    // For this kind both rectangles are the opaque box, copied with its inclusive edges, instead
    // of the full {0, 0, 8, 8}.
    EXPECT_TRUE(SameRect(lamp->mPictureRect, {1, 2, 6, 4}));
    EXPECT_TRUE(SameRect(lamp->mSwatchRect, {1, 2, 6, 4}));
    // Preparing the kind also linked the palette entry, without a call to LinkPaletteEntry from
    // the test.
    EXPECT_EQ(palette->mID, lamp->mID);
    EXPECT_EQ(palette->mPictureIDs[0], lamp->mID) << "same pixels, same id";
    cPaletteEntry* byID = nullptr;
    ASSERT_TRUE(mLibrary->FindPaletteEntryByID(lamp->mID, &byID));
    EXPECT_EQ(byID, palette);
    // The palette searches hand out a reference that the caller must release, unlike the image
    // searches, whose results are used here without one.
    byID->Release();
    EXPECT_FALSE(mLibrary->FindPaletteEntryByID(0, &byID));

    // A prop without palette entry: false, but its rectangles became its box.
    cImageEntry* bare = nullptr;
    ASSERT_TRUE(mLibrary->FindImageByName(cWQString("bare.bmp"), &bare));
    bare->mOpaqueBox = {1, 1, 2, 2};
    EXPECT_FALSE(mLibrary->LinkPaletteEntry(cWQString("bare.bmp")));
    EXPECT_TRUE(SameRect(bare->mSwatchRect, {1, 1, 2, 2}));
    EXPECT_FALSE(mLibrary->LinkPaletteEntry(cWQString("nothing.bmp")));

    // Another entry of the name while the name answers the linked picture:
    // already here. Once a building's own picture of that name hides it,
    // the building's entry hides the linked one.
    cKXCounted<cPaletteEntry> second(new cPaletteEntry());
    // The entry is offered twice and turned down the first time, so the test holds it in a counted
    // pointer to keep it alive between the calls.
    second->mName = cWQString("lamp.bmp");
    mLibrary->AddPaletteEntry(second.Get());
    EXPECT_EQ(mLibrary->GetPaletteEntries().size(), 1u);
    cKXBuffer* own = Filled32(4, 4, 0xFF336699);
    // Kind 16 is custom and has its id at once, so the name now answers a picture other than the
    // linked one.
    ASSERT_TRUE(mLibrary->CreateImage(cWQString("lamp.bmp"), 16, cWQString(), 0, own, nullptr, nullptr));
    own->Release();
    cImageEntry* ownLamp = nullptr;
    ASSERT_TRUE(mLibrary->FindImageByName(cWQString("lamp.bmp"), &ownLamp));
    mLibrary->AddPaletteEntry(second.Get());
    ASSERT_EQ(mLibrary->GetPaletteEntries().size(), 2u);
    cPaletteEntry* byName = nullptr;
    ASSERT_TRUE(mLibrary->FindPaletteEntryByName(cWQString("lamp.bmp"), &byName));
    EXPECT_EQ(byName, second.Get());
    byName->Release();
    // The name leads to the newer palette entry and the newer image, so those two are joined. The
    // older pair remains reachable by id.
    EXPECT_TRUE(mLibrary->LinkPaletteEntry(cWQString("lamp.bmp")));
    EXPECT_EQ(second->mID, ownLamp->mID);
    EXPECT_EQ(palette->mID, lamp->mID) << "the hidden entry keeps its picture";
    ASSERT_TRUE(mLibrary->FindPaletteEntryByID(lamp->mID, &byID));
    EXPECT_EQ(byID, palette);
    byID->Release();

    uint32_t calls = 0;
    // The lambda captures nothing, so the counter travels through the context pointer.
    auto count = [](const cWQString&, cImageLibrary*, void* context) { ++*static_cast<uint32_t*>(context); };
    // Counts lamp.bmp and lamp2.bmp; bare.bmp is kind 11 and the second lamp.bmp is kind 16.
    EXPECT_EQ(mLibrary->ForEachImageOfKind(10, count, &calls), 2u);
    EXPECT_EQ(calls, 2u);
}

}  // namespace
}  // namespace travonel_test
