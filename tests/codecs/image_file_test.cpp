/*
 * Checks how the image file object turns picture files into pixel buffers and buffers back into
 * files. Pictures are mostly encoded from formula-made pixels into a temporary folder, so expected
 * values can be recomputed at any position; a few come from the fixtures folder. Reads are
 * compared with the formulas or with the library's own reader, and written files are checked byte
 * by byte or decoded again through the codec rows. Buffers are reference counted and need a Lock
 * around direct pixel access, and several tests end by counting live surfaces to show that nothing
 * is left behind. The last test needs no object and compares virtual table positions.
 */
#include "codecs/image_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/com/com_director.h"
#include "tests/codecs/codec_support.h"
#include "tests/graphics/pixel_buffer_fixture.h"

namespace travonel_test {
namespace {

// The slot of a virtual operation in its class's table (the Itanium C++ ABI
// keeps one plus the byte offset in the table in a member pointer).
template <class M>
size_t SlotOf(M member)
{
    // A member pointer here is two words, the function word and an adjustment of this. The copy
    // below reads both, so another layout has to stop the build.
    static_assert(sizeof(M) == 2 * sizeof(uintptr_t));
    uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
    // With 8-byte pointers, slot 3 lies at byte 24 and is stored as 25, so (25 - 1) / 8 gives 3.
    // This holds for virtual members alone; a non-virtual one stores its address instead.
    return (words[0] - 1) / sizeof(void*);
}

// 0xAARRGGBB of pixel i of a test picture.
uint32_t Colour(uint32_t i) { return 0x80000000u | ((i * 37) & 0xFF) << 16 | ((i * 11 + 5) & 0xFF) << 8 | (i * 3 & 0xFF); }

class ImageFileTest : public PixelBufferTest {
protected:
    void SetUp() override
    {
        // The base goes first because the image file is constructed with the driver's display.
        PixelBufferTest::SetUp();
        mFile = new cKXImageFile(driver->mDisplay);
        // A new object starts at a use count of 0, so this makes it 1, the count the reference
        // test starts from. TearDown gives it back.
        mFile->AddRef();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the object goes while the base fixture is still up.
        mFile->Release();
        PixelBufferTest::TearDown();
    }

    // A 32-bit Targa (with alpha) or BMP file of width x height test colours.
    void WriteImage(const char* name, int32_t width, int32_t height, int32_t codec = kImavexCodecTga)
    {
        std::vector<uint32_t> argb;
        // Pixel i counts along the rows from the top. Colour(5), for example, is 0x80B93C0F: alpha
        // 0x80, red 185, green 60, blue 15.
        for (int32_t i = 0; i < width * height; ++i)
            argb.push_back(Colour(static_cast<uint32_t>(i)));
        ImavexInfo info = MakeInfo(width, height, 32, 8, 8, 8, 8);
        // The V4 header has room for an alpha mask. The ReadImage32 test compares whole 32-bit
        // values, so alpha must survive in the BMP too.
        if (codec == kImavexCodecBmp)
            info.headerKind = kBmpHeaderV4;
        // Pixels32 stores the low byte first, which turns 0xAARRGGBB into the B, G, R, A order the
        // writer takes.
        const cBytes bytes = Encode(codec, info, Pixels32(argb));
        ASSERT_FALSE(bytes.empty());
        mFolder.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // An 8-bit BMP of width x height whose pixel i has index i % 4.
    void WriteIndexed(const char* name, int32_t width, int32_t height)
    {
        ImavexInfo info = MakeInfo(width, height, 8);
        info.paletteCount = 4;
        // Entries are four bytes in the order blue, green, red, unused. Entry 3 becomes blue 120,
        // green 180, red 240; the fourth byte stays 0 from MakeInfo.
        for (int i = 0; i < 4; ++i) {
            info.palette[4 * i] = static_cast<uint8_t>(40 * i);
            info.palette[4 * i + 1] = static_cast<uint8_t>(60 * i);
            info.palette[4 * i + 2] = static_cast<uint8_t>(80 * i);
        }
        // One byte per pixel without row padding, matching the depth of 8 that MakeInfo sets and
        // the stride Encode derives from it.
        cBytes indices;
        for (int32_t i = 0; i < width * height; ++i)
            indices.push_back(static_cast<uint8_t>(i % 4));
        const cBytes bytes = Encode(kImavexCodecBmp, info, indices);
        mFolder.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    cBytes FileBytes(const char* name)
    {
        const std::string text = mFolder.Read(name);
        return cBytes(text.begin(), text.end());
    }
    // A 16-bit buffer of the display's layout holding f(x, y).
    template <class F>
    cKXBufferW95* Painted(uint32_t width, uint32_t height, F f)
    {
        cKXBufferW95* b = Make(width, height);
        // This reference belongs to the caller, who must Release the buffer.
        b->AddRef();
        Paint(b, f);
        return b;
    }

    // Tests pass bare file names to the image file and look the results up here, so bare names
    // have to resolve inside this folder.
    cTestTempFolder mFolder;
    cKXImageFile* mFile = nullptr;
};

// The cast keeps the low 16 bits, so values wrap: (1, 1) gives 43231, while (0, 2) gives 81023 -
// 65536 = 15487.
uint16_t Pixel16(uint32_t x, uint32_t y) { return static_cast<uint16_t>(x * 2711 + y * 40503 + 17); }

TEST_F(ImageFileTest, ReadImageConvertsToTheBuffersFormat)
{
    WriteImage("colours.tga", 5, 3);
    WriteIndexed("indexed.bmp", 6, 2);
    for (const char* name : {"colours.tga", "indexed.bmp"}) {
        for (uint32_t code : {kKXPixelFormatDisplay16, kKXPixelFormat555}) {
            SCOPED_TRACE(testing::Message() << name << " code " << code);
            cKXBuffer* b = nullptr;
            ASSERT_TRUE(mFile->ReadImage(cWQString(name), &b, 1, code, 16));
            ASSERT_NE(b, nullptr);
            // The library's own reader supplies the expected pixels, so both the 32-bit and the
            // palette file go through the same comparison below.
            ImavexBitmap* image = ImavexReadImage(name, 0);
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(b->GetWidth(), static_cast<uint32_t>(image->info->width));
            ASSERT_EQ(b->GetHeight(), static_cast<uint32_t>(image->info->height));
            cKXPixelFormat format;
            b->GetPixelFormat(&format);
            // 16-bit surfaces take the display's own layout (5-6-5 here).
            EXPECT_EQ(format.code, kKXPixelFormat565);
            const cMemoryImage pixels = Snapshot(b);
            for (int32_t y = 0; y < image->info->height; ++y) {
                for (int32_t x = 0; x < image->info->width; ++x) {
                    // Rows are stepped by the stride, which may exceed width times pixel size. A
                    // pixel is 4 bytes at depth 32 and 1 byte at depth 8.
                    const uint8_t* p = image->pixels + y * image->stride + x * (image->info->depth / 8);
                    // At depth 8 the byte is an index: index 3 leads to palette offset 12. From
                    // there p points at blue, green, red, as it does for a 32-bit pixel.
                    if (image->info->depth == 8)
                        p = image->info->palette + 4 * *p;
                    // The buffer converts the expected colour itself, so the reduction to 5-6-5
                    // needs no second implementation here.
                    EXPECT_EQ(pixels.At16(x, y), b->RGBToPixel(p[2], p[1], p[0])) << x << "," << y;
                }
            }
            ImavexFreeBitmap(image);
            b->Release();
        }
    }
}

TEST_F(ImageFileTest, ReadImageFailuresLeaveNoBuffer)
{
    WriteImage("colours.tga", 2, 2);
    mFolder.Write("junk.tga", "not a picture at all");
    // A non-null marker that must not be dereferenced. It shows that a failing read sets the
    // pointer to null rather than leaving it alone.
    cKXBuffer* b = reinterpret_cast<cKXBuffer*>(uintptr_t{1});
    // The file is readable; the requested format, code 14 at 32 bits, is what ReadImage refuses.
    // ReadImage32 is the call that yields it.
    EXPECT_FALSE(mFile->ReadImage(cWQString("colours.tga"), &b, 1, 14, 32));
    EXPECT_EQ(b, nullptr);
    EXPECT_FALSE(mFile->ReadImage(cWQString("missing.tga"), &b, 1, 4, 16));
    EXPECT_FALSE(mFile->ReadImage(cWQString("junk.tga"), &b, 1, 4, 16));
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(plat::GetLiveSurfaceCount(), 0u);
}

TEST_F(ImageFileTest, ReadImage32FillsAPowerOfTwoSquare)
{
    // The side is the smallest power of two that holds the larger dimension: 100 x 60 gives 128, 3
    // x 17 gives 32, and 64 stays 64.
    const struct {
        int32_t width, height;
        uint32_t side;
    } cases[] = {{100, 60, 128}, {64, 64, 64}, {1, 1, 1}, {3, 17, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        WriteImage("square.bmp", c.width, c.height, kImavexCodecBmp);
        cKXBuffer* b = nullptr;
        // Filled with nines so that the check below proves the call wrote the picture's area into
        // it.
        cKXRect rect{9, 9, 9, 9};
        ASSERT_TRUE(mFile->ReadImage32(cWQString("square.bmp"), &b, &rect));
        EXPECT_EQ(rect, (cKXRect{0, 0, c.width, c.height}));
        EXPECT_EQ(b->GetWidth(), c.side);
        EXPECT_EQ(b->GetHeight(), c.side);
        cKXPixelFormat format;
        b->GetPixelFormat(&format);
        EXPECT_EQ(format, cKXPixelFormat(14, 32));
        ASSERT_TRUE(b->Lock(kKXLockPixels));
        // Mismatches are counted and reported once; a 128-pixel square would otherwise give up to
        // 16384 separate failures.
        uint32_t wrong = 0;
        for (uint32_t y = 0; y < c.side; ++y) {
            for (uint32_t x = 0; x < c.side; ++x) {
                const bool inside = x < static_cast<uint32_t>(c.width) && y < static_cast<uint32_t>(c.height);
                // The index uses the picture's width, not the side: in the 3 x 17 case, (1, 2) is
                // pixel 7. Outside the picture the whole value, alpha included, must be 0.
                const uint32_t expected = inside ? Colour(y * c.width + x) : 0;
                wrong += b->GetPixel(x, y) != expected;
            }
        }
        b->Unlock(kKXLockPixels);
        EXPECT_EQ(wrong, 0u);
        b->Release();
    }
    WriteIndexed("indexed.bmp", 2, 2);
    cKXBuffer* b = nullptr;
    // A palette picture is refused here although ReadImage accepts the same kind of file.
    EXPECT_FALSE(mFile->ReadImage32(cWQString("indexed.bmp"), &b, nullptr));
    EXPECT_EQ(b, nullptr);
}

// A narrow picture gets no square far larger than itself; it still reads at
// its own size.
TEST_F(ImageFileTest, ReadImage32RefusesSquaresFarBeyondThePicture)
{
    // The edge lies between 128 and 127 rows at width 2048: the first square has exactly 16 times
    // the picture's area, the second slightly more. The area ratio is not the whole rule, since
    // 1024 x 1 still gets its square.
    const struct {
        int32_t width, height;
        bool square;
    } cases[] = {{1024, 1, true}, {2048, 128, true}, {2048, 127, false}, {5000, 1, false}, {1, 4097, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        WriteImage("strip.tga", c.width, c.height);
        cKXBuffer* b = nullptr;
        // The answer and the pointer must agree: a refusal leaves the pointer null, so there is
        // nothing to release.
        EXPECT_EQ(mFile->ReadImage32(cWQString("strip.tga"), &b, nullptr), c.square);
        EXPECT_EQ(b != nullptr, c.square);
        if (b != nullptr)
            b->Release();
    }
    // 334 bytes of run-length packets for 10000 x 1 pixels.
    const cWQString wide(plat::HostToWindowsPath(TRAVONEL_FIXTURES "/tga_wide_rle_10000x1.tga"));
    cKXBuffer* b = nullptr;
    EXPECT_FALSE(mFile->ReadImage32(wide, &b, nullptr));
    EXPECT_EQ(b, nullptr);
    // Reading the same file at its own size succeeds, which shows that the refusal above concerned
    // the square and not the file.
    ASSERT_TRUE(mFile->ReadImage(wide, &b, 1, kKXPixelFormatDisplay16, 16));
    EXPECT_EQ(b->GetWidth(), 10000u);
    EXPECT_EQ(b->GetHeight(), 1u);
    b->Release();
    EXPECT_EQ(plat::GetLiveSurfaceCount(), 0u);
}

TEST_F(ImageFileTest, ReadImageWithAlphaSplitsColourAndAlpha)
{
    WriteImage("alpha.tga", 4, 3);
    cKXBuffer* colour = nullptr;
    cKXBuffer* alpha = nullptr;
    ASSERT_TRUE(mFile->ReadImageWithAlpha(cWQString("alpha.tga"), &colour, &alpha));
    EXPECT_EQ(colour->GetBitsPerPixel(), 16u);
    EXPECT_EQ(alpha->GetBitsPerPixel(), 8u);
    ASSERT_TRUE(colour->Lock(kKXLockPixels));
    ASSERT_TRUE(alpha->Lock(kKXLockPixels));
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t argb = Colour(y * 4 + x);
            EXPECT_EQ(colour->GetPixel(x, y), colour->RGBToPixel(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF));
            // Colour sets alpha to 0x80 throughout, so the 8-bit buffer must hold 128 at each
            // position.
            EXPECT_EQ(alpha->GetPixel(x, y), argb >> 24);
        }
    }
    colour->Unlock(kKXLockPixels);
    alpha->Unlock(kKXLockPixels);
    colour->Release();
    alpha->Release();

    WriteIndexed("indexed.bmp", 2, 2);
    // Both pointers still hold the buffers released above, so the null checks prove that a refusal
    // clears both outputs.
    EXPECT_FALSE(mFile->ReadImageWithAlpha(cWQString("indexed.bmp"), &colour, &alpha));
    EXPECT_EQ(colour, nullptr);
    EXPECT_EQ(alpha, nullptr);
}

TEST_F(ImageFileTest, MalformedFixtureFilesAreRefused)
{
    const std::filesystem::path folder = std::filesystem::path(TRAVONEL_FIXTURES) / "malformed";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".bmp" && extension != ".tga")
            continue;
        ++seen;
        SCOPED_TRACE(entry.path().filename().string());
        const cWQString name(plat::HostToWindowsPath(entry.path().string()));
        // The library must refuse the file as well as the three readers of the image file object
        // below.
        EXPECT_EQ(ImavexReadImage(name.CStr(), 0), nullptr);
        cKXBuffer* colour = nullptr;
        cKXBuffer* alpha = nullptr;
        EXPECT_FALSE(mFile->ReadImage(name, &colour, 1, kKXPixelFormatDisplay16, 16));
        EXPECT_FALSE(mFile->ReadImage32(name, &colour, nullptr));
        EXPECT_FALSE(mFile->ReadImageWithAlpha(name, &colour, &alpha));
        EXPECT_EQ(colour, nullptr);
        EXPECT_EQ(alpha, nullptr);
    }
    // Without a lower bound the test would pass on an empty or wrongly located folder, as the loop
    // would check nothing.
    EXPECT_GE(seen, 23);
    EXPECT_EQ(plat::GetLiveSurfaceCount(), 0u);
}

TEST_F(ImageFileTest, WriteBufferGivesA32BitBmpOrRunLengthTarga)
{
    cKXBufferW95* b = Painted(3, 2, Pixel16);
    ASSERT_TRUE(mFile->WriteBuffer(cWQString("out.bmp"), b));
    const cBytes bmp = FileBytes("out.bmp");
    // 14 bytes of file header and 40 of information header, then 24 bytes of pixels: 78. Rows of
    // 32-bit pixels need no padding.
    ASSERT_EQ(bmp.size(), 54u + 3 * 2 * 4);
    // Byte 28 holds the bits per pixel and byte 30 the compression, where 0 means uncompressed.
    EXPECT_EQ(KXLoadLE16(&bmp[28]), 32u);
    EXPECT_EQ(KXLoadLE32(&bmp[30]), 0u);
    ASSERT_TRUE(mFile->WriteBuffer(cWQString("out.tga"), b));
    const cBytes tga = FileBytes("out.tga");
    ASSERT_GE(tga.size(), 18u);
    // Image type 10 is run-length true colour, and byte 16 is the pixel depth. The two descriptor
    // bits in 0x30 give the origin; both clear means bottom left.
    EXPECT_EQ(tga[2], 10);
    EXPECT_EQ(tga[16], 32);
    EXPECT_EQ(tga[17] & 0x30, 0);
    for (const cBytes* file : {&bmp, &tga}) {
        const cDecoded d = Decode(file == &bmp ? kImavexCodecBmp : kImavexCodecTga, *file);
        ASSERT_TRUE(d.Ok());
        ASSERT_EQ(d.info.width, 3);
        ASSERT_EQ(d.info.height, 2);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 3; ++x) {
                uint8_t r, g, bl;
                ASSERT_TRUE(b->PixelToRGB(Pixel16(x, y), &r, &g, &bl));
                // Decode delivers packed rows, top first, for either file, so one index serves
                // both. The fourth byte is left out of the comparison.
                const uint8_t* p = &d.pixels[(y * 3 + x) * 4];
                EXPECT_EQ(cBytes(p, p + 3), (cBytes{bl, g, r}));
            }
        }
    }
    // The BMP stores the bytes blue, green, red, 0 bottom-up.
    uint8_t r, g, bl;
    // Bottom-up storage puts row 1, the last of the two, first in the file, so byte 54 starts
    // pixel (0, 1).
    b->PixelToRGB(Pixel16(0, 1), &r, &g, &bl);
    EXPECT_EQ(cBytes(&bmp[54], &bmp[58]), (cBytes{bl, g, r, 0}));
    b->Release();
}

TEST_F(ImageFileTest, WriteThenReadGivesTheSamePixels)
{
    cKXBufferW95* b = Painted(40, 7, Pixel16);
    for (const char* name : {"again.tga", "again.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(mFile->WriteBuffer(cWQString(name), b));
        cKXBuffer* back = nullptr;
        ASSERT_TRUE(mFile->ReadImage(cWQString(name), &back, 1, kKXPixelFormatDisplay16, 16));
        // Channels are widened to 8 bits on writing and narrowed again on reading; the trip must
        // return the identical 16-bit value.
        EXPECT_EQ(back->CountDifferentPixels(b), 0);
        back->Release();
    }
    b->Release();
}

TEST_F(ImageFileTest, WriteImageTakesOnlyPixelsInsideTheBuffer)
{
    cKXBufferW95* b = Painted(6, 4, Pixel16);
    // Right and bottom are exclusive, so {2, 1, 5, 3} is 3 x 2 pixels. A rectangle reaching over
    // the edge is cut to the 6 x 4 buffer: {4, 2, 20, 20} leaves 2 x 2. One with nothing left, or
    // with equal left and right, writes no file.
    const struct {
        const char* name;
        cKXRect rect;
        bool written;
        cKXRect area;
    } cases[] = {
        {"inner.tga", {2, 1, 5, 3}, true, {2, 1, 5, 3}},
        {"over.tga", {4, 2, 20, 20}, true, {4, 2, 6, 4}},
        {"before.tga", {-3, -3, 2, 1}, true, {0, 0, 2, 1}},
        {"outside.tga", {10, 10, 20, 20}, false, {}},
        {"empty.tga", {2, 2, 2, 3}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mFile->WriteImage(cWQString(c.name), b, &c.rect), c.written);
        EXPECT_EQ(mFolder.HostExists(c.name), c.written);
        if (!c.written)
            continue;
        const cDecoded d = Decode(kImavexCodecTga, FileBytes(c.name));
        ASSERT_TRUE(d.Ok());
        ASSERT_EQ(d.info.width, c.area.Width());
        ASSERT_EQ(d.info.height, c.area.Height());
        for (int32_t y = 0; y < c.area.Height(); ++y) {
            for (int32_t x = 0; x < c.area.Width(); ++x) {
                uint8_t r, g, bl;
                // The file starts at the clipped corner: pixel (0, 0) of over.tga is buffer pixel
                // (4, 2).
                b->PixelToRGB(Pixel16(c.area.left + x, c.area.top + y), &r, &g, &bl);
                const uint8_t* p = &d.pixels[(y * c.area.Width() + x) * 4];
                EXPECT_EQ(cBytes(p, p + 3), (cBytes{bl, g, r}));
            }
        }
    }
    b->Release();
}

TEST_F(ImageFileTest, WriteImageAnswersFalseWhenNothingWasWritten)
{
    cKXBufferW95* b = Painted(2, 2, Pixel16);
    cKXBufferW95* wide = Make(2, 2, kKXPixelFormat32);
    wide->AddRef();
    const cKXRect rect{0, 0, 2, 2};
    // The extension in this mixed case is not recognised, and no file is created.
    EXPECT_FALSE(mFile->WriteImage(cWQString("mixed.Tga"), b, &rect));
    EXPECT_FALSE(mFolder.HostExists("mixed.Tga"));
    EXPECT_FALSE(mFile->WriteImage(cWQString("picture.png"), b, &rect));
    // The name is fine; the 32-bit buffer is what gets refused, before a file appears.
    EXPECT_FALSE(mFile->WriteImage(cWQString("wide.bmp"), wide, &rect));
    EXPECT_FALSE(mFolder.HostExists("wide.bmp"));
    EXPECT_FALSE(mFile->WriteImage(cWQString("no-such-folder/x.bmp"), b, &rect));
    EXPECT_FALSE(mFile->WriteBuffer(cWQString("x.bmp"), nullptr));
    // ".tga" wins over ".bmp".
    ASSERT_TRUE(mFile->WriteImage(cWQString("both.tga.bmp"), b, &rect));
    // Byte 2 of a Targa file is the image type, 10 for run-length. In a BMP it would be the low
    // byte of the file size.
    EXPECT_EQ(FileBytes("both.tga.bmp")[2], 10);
    wide->Release();
    b->Release();
}

TEST_F(ImageFileTest, CountsReferencesAndTheModuleLock)
{
    cKXCOMDirector* director = GetAppCOMDirector();
    // Taken as a baseline, because the director's count depends on what is already alive.
    const uint32_t locks = director->GetRefCount();
    EXPECT_EQ(mFile->GetUseCount(), 1u);
    void* p = nullptr;
    ASSERT_TRUE(mFile->QueryInterface(kKXIIDImageFile, &p));
    EXPECT_EQ(p, mFile);
    EXPECT_EQ(director->GetRefCount(), locks + 1);
    EXPECT_TRUE(mFile->QueryInterface(kKXIIDUnknown, &p));
    EXPECT_EQ(p, static_cast<cKXInterface*>(mFile));
    // A refused query takes no reference. The two successful ones raised the count from 1 to 3, so
    // the releases below must answer 2 and then 1.
    EXPECT_FALSE(mFile->QueryInterface(kKXIIDImavexAPI, &p));
    EXPECT_EQ(mFile->Release(), 2u);
    EXPECT_EQ(mFile->Release(), 1u);
    EXPECT_EQ(director->GetRefCount(), locks);

    cKXInterface* made = CreateImageFileObject();
    ASSERT_NE(made, nullptr);
    // The factory hands out an object with a count of 0; its user has to AddRef before the first
    // Release.
    EXPECT_EQ(static_cast<cKXImageFile*>(made)->GetUseCount(), 0u);
    made->AddRef();
    EXPECT_EQ(made->Release(), 0u);
}

TEST_F(ImageFileTest, TheLibraryObject)
{
    cKXImavexAPI* api = nullptr;
    // The image file's own identifier is not accepted for the library object.
    EXPECT_FALSE(mFile->CreateImavexAPI(kKXIIDImageFile, reinterpret_cast<void**>(&api)));
    ASSERT_TRUE(mFile->CreateImavexAPI(kKXIIDImavexAPI, reinterpret_cast<void**>(&api)));
    EXPECT_EQ(api->CodecCount(), 3);
    EXPECT_EQ(api->GetAPIVersion(), 2u);
    EXPECT_EQ(api->GetFunctionCount(), 21u);
    api->SetCodec(2);
    EXPECT_EQ(api->GetCodec(), 2);
    ImavexAboutRecord* about = api->TgaAbout();
    EXPECT_EQ(about->tag, kImavexTagTga);
    // The about record belongs to the caller, who frees it with ifree.
    ifree(about);
    // Reaching 0 at once shows that creation gave the caller exactly one reference.
    EXPECT_EQ(api->Release(), 0u);
}

TEST(ImageFileSlotsTest, TablesKeepTheirOrder)
{
    // Slots 0 to 2 belong to the base interface, so the class's own operations start at 3.
    // Inserting or moving a virtual operation shifts those behind it and breaks callers built
    // against the old table.
    EXPECT_EQ(SlotOf(&cKXImageFile::QueryInterface), 0u);
    EXPECT_EQ(SlotOf(&cKXImageFile::Release), 2u);
    EXPECT_EQ(SlotOf(&cKXImageFile::CreateImavexAPI), 3u);
    EXPECT_EQ(SlotOf(&cKXImageFile::ReadImage), 4u);
    EXPECT_EQ(SlotOf(&cKXImageFile::ReadImage32), 5u);
    EXPECT_EQ(SlotOf(&cKXImageFile::ReadImageWithAlpha), 6u);
    EXPECT_EQ(SlotOf(&cKXImageFile::WriteImage), 7u);
    EXPECT_EQ(SlotOf(&cKXImageFile::WriteBuffer), 8u);

    EXPECT_EQ(SlotOf(&cKXImavexAPI::GetAPIVersion), 3u);
    EXPECT_EQ(SlotOf(&cKXImavexAPI::GetFunctionCount), 4u);
    EXPECT_EQ(SlotOf(&cKXImavexAPI::About), 5u);
    EXPECT_EQ(SlotOf(&cKXImavexAPI::WClose), 13u);
    EXPECT_EQ(SlotOf(&cKXImavexAPI::ChooseCodec), 14u);
    EXPECT_EQ(SlotOf(&cKXImavexAPI::CodecCount), 19u);
    EXPECT_EQ(SlotOf(&cKXImavexAPI::ReadImage), 21u);
    // The BMP operations fill slots 22 to 30 and the Targa ones 31 to 39, nine apiece, the same
    // span as from About at 5 to WClose at 13.
    EXPECT_EQ(SlotOf(&cKXImavexAPI::BmpAbout), 22u);
    EXPECT_EQ(SlotOf(&cKXImavexAPI::BmpWClose), 30u);
    EXPECT_EQ(SlotOf(&cKXImavexAPI::TgaAbout), 31u);
    EXPECT_EQ(SlotOf(&cKXImavexAPI::TgaWClose), 39u);
}

}  // namespace
}  // namespace travonel_test
