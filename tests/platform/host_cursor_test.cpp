// Cursor shapes of the window host: standard cursors by index, cursor files
// checked by their directory and read for their pictures, the shown cursor
// recorded headless, and a colour cursor as the SDL host hands it to a
// virtual X server.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tests/support/host_x_window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_x.h"

#if defined(TRAVONEL_HAVE_SDL2) && defined(TRAVONEL_HAVE_X11) && defined(TRAVONEL_HAVE_XFIXES)
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif

namespace {

// The window host keeps its state for the whole process, so it is reset on both sides of a test: a
// cursor left shown by one would otherwise answer GetCursor in the next.
class HostCursor : public testing::Test {
protected:
    void SetUp() override { plat::ResetWindows(); }
    void TearDown() override { plat::ResetWindows(); }
    cTestTempFolder mFolder;
};

TEST_F(HostCursor, StandardCursorsExistOnlyForTheirIndexes)
{
    for (uint32_t index = 0; index < 20; ++index) {
        // The known indexes are 0 to 10 without 3, and 14. The loop runs on to 19, so the gaps at
        // 3, 11 to 13 and 15 to 19 must give a zero handle, whose shape in turn is
        // kCursorShapeNone.
        const bool known = index <= 10 ? index != 3 : index == 14;
        const plat::CursorHandle cursor = plat::LoadStandardCursor(index);
        EXPECT_EQ(cursor != 0, known) << index;
        EXPECT_EQ(plat::GetCursorShape(cursor), known ? index : plat::kCursorShapeNone) << index;
        if (known) {
            // A second load gives the same handle, so handles of standard cursors can be compared
            // for equality, as the next test does.
            EXPECT_EQ(plat::LoadStandardCursor(index), cursor);
        }
    }
}

TEST_F(HostCursor, TheShownCursorIsRecorded)
{
    EXPECT_EQ(plat::GetCursor(), 0u);
    const plat::CursorHandle wait = plat::LoadStandardCursor(plat::kCursorShapeWait);
    // SetCursor returns the cursor shown before it, which is zero as long as none was set.
    EXPECT_EQ(plat::SetCursor(wait), 0u);
    EXPECT_EQ(plat::GetCursor(), wait);
    EXPECT_EQ(plat::SetCursor(plat::LoadStandardCursor(0)), wait);
    EXPECT_EQ(plat::GetCursorShape(plat::GetCursor()), plat::kCursorShapeArrow);
    plat::ResetWindows();
    EXPECT_EQ(plat::GetCursor(), 0u);
}

TEST_F(HostCursor, CursorFilesNeedACursorDirectory)
{
    // One directory entry of zeros. Its size and offset are zero too, so the files that load here
    // do so on their directory alone, without a picture behind it.
    const std::string entry(16, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    };
    // A header is three little-endian words: zero, the type (2 for cursors, 1 for icons) and the
    // entry count. The length 6 is given because the literals hold zero bytes, at which a plain
    // conversion would stop. The count must be at least one and its entries must fit the file:
    // 0xFFFF entries would need 6 + 16 * 65535 = 1048566 bytes, and huge.cur has 22.
    const Case cases[] = {
        {"good.cur", std::string("\0\0\2\0\1\0", 6) + entry, true},
        {"two.cur", std::string("\0\0\2\0\2\0", 6) + entry + entry, true},
        {"empty.cur", "", false},
        {"short.cur", std::string("\0\0\2", 3), false},
        {"icon.ico", std::string("\0\0\1\0\1\0", 6) + entry, false},
        {"reserved.cur", std::string("\1\0\2\0\1\0", 6) + entry, false},
        {"none.cur", std::string("\0\0\2\0\0\0", 6), false},
        {"cut.cur", std::string("\0\0\2\0\2\0", 6) + entry, false},
        {"huge.cur", std::string("\0\0\2\0\xFF\xFF", 6) + entry, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.Write(c.name, c.bytes);
        const plat::CursorHandle cursor = plat::LoadCursorFromFile(mFolder.Windows(c.name));
        EXPECT_EQ(cursor != 0, c.loads);
        if (c.loads) {
            EXPECT_EQ(plat::GetCursorShape(cursor), plat::kCursorShapeFile);
        }
    }
    EXPECT_EQ(plat::LoadCursorFromFile(mFolder.Windows("missing.cur")), 0u);
}

// Little-endian words into a byte string.
void PutCursorLE(std::string& out, uint32_t value, int bytes)
{
    // The low byte goes first and bytes above the count are dropped: 0x0102 in two bytes gives 02
    // 01. The count may be at most 4, since a longer shift would exceed the value's width.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An entry's bitmap: the header, the palette (0x00RRGGBB), the colour rows
// (palette indexes, or 0xAARRGGBB words for 24 and 32 bits) and the mask
// (1 clear), each given from the top and stored from the bottom.
struct CursorBitmap {
    uint32_t width, height;
    uint16_t bits;
    std::vector<uint32_t> palette;
    // One value a pixel, row by row, found at y * width + x. Values and mask must therefore hold
    // width * height elements; the mask may be empty only when withMask is false.
    std::vector<uint32_t> values;
    std::vector<int> mask;
    uint32_t compression = 0;
    bool withMask = true;
};

std::string BitmapBytes(const CursorBitmap& b)
{
    std::string out;
    PutCursorLE(out, 40, 4);
    PutCursorLE(out, b.width, 4);
    // The header's height counts the colour rows and the mask rows together, hence twice the
    // picture's. It stays doubled when withMask is false.
    PutCursorLE(out, b.height * 2, 4);
    PutCursorLE(out, 1, 2);
    PutCursorLE(out, b.bits, 2);
    PutCursorLE(out, b.compression, 4);
    for (int i = 0; i < 3; ++i)
        PutCursorLE(out, 0, 4);
    // The number of palette colours, which lets a palette be shorter than its depth allows, as in
    // the eight bit case with three colours.
    PutCursorLE(out, static_cast<uint32_t>(b.palette.size()), 4);
    PutCursorLE(out, 0, 4);
    for (uint32_t c : b.palette)
        PutCursorLE(out, c, 4);
    // Rows are padded to whole 32-bit words. Three pixels of 24 bits are 72 bits: (72 + 31) / 32 *
    // 4 gives 12 bytes.
    const size_t stride = (b.width * b.bits + 31) / 32 * 4;
    // The test comes before the decrement, so the unsigned y runs from height - 1 down to 0 and
    // the bottom row is stored first.
    for (uint32_t y = b.height; y-- > 0;) {
        std::string row(stride, '\0');
        for (uint32_t x = 0; x < b.width; ++x) {
            const uint32_t v = b.values[y * b.width + x];
            if (b.bits <= 8) {
                const uint32_t bit = x * b.bits;
                // The leftmost pixel takes the highest bits. At four bits, pixel 0 is shifted by 4
                // and pixel 1 by 0, so the indexes 1, 0, 2 become the bytes 10 20. A value wider
                // than the depth would spill into its neighbours.
                row[bit / 8] = static_cast<char>(row[bit / 8] | v << (8 - b.bits - bit % 8));
            } else {
                // Low byte first, so the order is blue, green, red and, at 32 bits, alpha:
                // 0xFF0000 at 24 bits is stored as 00 00 FF.
                for (uint32_t k = 0; k < b.bits / 8u; ++k)
                    row[x * (b.bits / 8) + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
            }
        }
        out += row;
    }
    const size_t maskStride = (b.width + 31) / 32 * 4;
    // Without a mask the condition fails at once, so no row is written and the empty mask vector
    // is not indexed.
    for (uint32_t y = b.height; b.withMask && y-- > 0;) {
        std::string row(maskStride, '\0');
        for (uint32_t x = 0; x < b.width; ++x) {
            if (b.mask[y * b.width + x])
                row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
        }
        out += row;
    }
    return out;
}

// A cursor file of the entries: (directory width, hot spot x, y, bitmap bytes).
struct CursorEntry {
    // Stored as both width and height in one byte each, so a side above 255 would lose its high
    // bits.
    uint32_t side;
    uint16_t hotX, hotY;
    std::string bitmap;
};
std::string CursorFileBytes(const std::vector<CursorEntry>& entries)
{
    std::string out;
    PutCursorLE(out, 0, 2);
    PutCursorLE(out, 2, 2);
    PutCursorLE(out, static_cast<uint32_t>(entries.size()), 2);
    // The first bitmap follows the header and all the directory entries: at 22 for one entry, at
    // 54 for three. The offset then grows by each bitmap's size, so the bitmaps must be appended
    // in the order of their entries.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const CursorEntry& e : entries) {
        out.push_back(static_cast<char>(e.side));
        out.push_back(static_cast<char>(e.side));
        out.push_back(0);
        out.push_back(0);
        PutCursorLE(out, e.hotX, 2);
        PutCursorLE(out, e.hotY, 2);
        PutCursorLE(out, static_cast<uint32_t>(e.bitmap.size()), 4);
        PutCursorLE(out, offset, 4);
        offset += static_cast<uint32_t>(e.bitmap.size());
    }
    for (const CursorEntry& e : entries)
        out += e.bitmap;
    return out;
}

// Three by two: red, clear, white over black, blue and a masked white
// pixel (one that inverts the screen, shown black here).
const std::vector<int> kMask = {0, 1, 0, 0, 0, 1};
// The mask and colour combine so: mask 0 gives the colour made opaque, mask 1 over black gives a
// clear 0, and mask 1 over another colour gives opaque black. The last pixel is white under mask
// 1, hence 0xFF000000.
const std::vector<uint32_t> kShown = {0xFFFF0000, 0, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFF000000};
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0xFFFFFF, 0x0000FF};
const std::vector<uint32_t> kIndexes = {1, 0, 2, 0, 3, 2};
// The colours that kIndexes picks from kPalette, pixel by pixel, so the palette depths and the
// direct ones can share kShown.
const std::vector<uint32_t> kColours = {0xFF0000, 0, 0xFFFFFF, 0, 0x0000FF, 0xFFFFFF};

TEST_F(HostCursor, CursorFilesShowThePictureOfTheirBitmap)
{
    struct Case {
        const char* name;
        CursorBitmap bitmap;
        std::vector<uint32_t> shown;
    };
    // An index beyond a short palette shows as black: index 3 of three colours gives 0xFF000000.
    // At 32 bits the mask decides while all alpha bytes are zero. Once some pixel has alpha, alpha
    // decides instead: 0x00FFFFFF shows as 0 although its mask bit of 0 would have made it opaque.
    const Case cases[] = {
        {"one bit", {3, 2, 1, {0x000000, 0xFFFFFF}, {1, 0, 1, 0, 0, 1}, kMask},
         {0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000}},
        {"four bits", {3, 2, 4, kPalette, kIndexes, kMask}, kShown},
        {"eight bits", {3, 2, 8, kPalette, kIndexes, kMask}, kShown},
        {"eight bits, a short palette", {3, 2, 8, {0x000000, 0xFF0000, 0xFFFFFF}, kIndexes, kMask},
         {0xFFFF0000, 0, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000}},
        {"24 bits", {3, 2, 24, {}, kColours, kMask}, kShown},
        {"32 bits without alpha", {3, 2, 32, {}, kColours, kMask}, kShown},
        {"32 bits with alpha",
         {3, 2, 32, {}, {0xFFFF0000, 0x00123456, 0x80FFFFFF, 0xFF000000, 0x400000FF, 0x00FFFFFF}, {0, 0, 0, 0, 0, 0}},
         {0xFFFF0000, 0, 0x80FFFFFF, 0xFF000000, 0x400000FF, 0}},
        {"32 bits with alpha and no mask",
         {3, 2, 32, {}, {0xFFFF0000, 0x00123456, 0x80FFFFFF, 0xFF000000, 0x400000FF, 0x00FFFFFF}, {}, 0, false},
         {0xFFFF0000, 0, 0x80FFFFFF, 0xFF000000, 0x400000FF, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is rewritten for each case, so a picture kept from the earlier file would
        // fail the comparison below.
        mFolder.Write("c.cur", CursorFileBytes({{3, 1, 1, BitmapBytes(c.bitmap)}}));
        const plat::CursorHandle cursor = plat::LoadCursorFromFile(mFolder.Windows("c.cur"));
        ASSERT_NE(cursor, 0u);
        plat::CursorPicture picture;
        ASSERT_TRUE(plat::GetCursorPicture(cursor, &picture));
        EXPECT_EQ(picture.width, 3u);
        EXPECT_EQ(picture.height, 2u);
        EXPECT_EQ(picture.hotX, 1);
        EXPECT_EQ(picture.hotY, 1);
        // Pixels come from the top row down as 0xAARRGGBB, with colours not multiplied by alpha:
        // 0x80FFFFFF stays as it is.
        EXPECT_EQ(picture.pixels, c.shown);
    }
}

TEST_F(HostCursor, ACursorFileShowsItsEntryNearestTheCursorSize)
{
    // 16, 32 and 48 pixels wide, each of its own colour and hot spot.
    const auto square = [](uint32_t side, uint32_t colour) {
        return BitmapBytes({side, side, 24, {}, std::vector<uint32_t>(side * side, colour),
                            std::vector<int>(side * side, 0)});
    };
    struct Case {
        const char* name;
        std::vector<CursorEntry> entries;
        uint32_t side;
        int32_t hotX, hotY;
    };
    // The wanted size is 32. Sides 48 and 16 are both 16 away from it, and the earlier entry wins
    // the tie. A hot spot must lie inside the picture: 16, 40 in a square of 16 is outside, since
    // the last column is 15, and becomes 0, 0.
    const Case cases[] = {
        {"the middle one", {{16, 1, 2, square(16, 0x111111)}, {32, 3, 4, square(32, 0x222222)},
                            {48, 5, 6, square(48, 0x333333)}}, 32, 3, 4},
        {"the first of two as near", {{48, 5, 6, square(48, 0x333333)}, {16, 1, 2, square(16, 0x111111)}}, 48, 5, 6},
        {"a hot spot beside the picture", {{16, 16, 40, square(16, 0x111111)}}, 16, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.Write("sizes.cur", CursorFileBytes(c.entries));
        plat::CursorPicture picture;
        ASSERT_TRUE(plat::GetCursorPicture(plat::LoadCursorFromFile(mFolder.Windows("sizes.cur")), &picture));
        EXPECT_EQ(picture.width, c.side);
        EXPECT_EQ(picture.height, c.side);
        EXPECT_EQ(picture.hotX, c.hotX);
        EXPECT_EQ(picture.hotY, c.hotY);
    }
}

// Loading and reading the picture fail separately. These files give a valid handle of the file
// shape, and only GetCursorPicture tells that there is nothing to draw, so its result has to be
// checked.
TEST_F(HostCursor, ACursorFileWhosePictureDoesNotReadShowsAsTheArrow)
{
    const CursorBitmap plain{3, 2, 24, {}, kColours, kMask};
    std::string cut = BitmapBytes(plain);
    // The file is 72 bytes: 40 of header, 24 of colour rows and 8 of mask. Taking 9 removes the
    // mask and one colour byte. The directory is built from the cut string, so its size field
    // still agrees.
    cut.resize(cut.size() - 9);  // into the colour rows
    CursorBitmap packed = plain;
    packed.compression = 1;
    // The indexes 0 to 3 fit two bits and the rows are well formed, so it is the depth alone that
    // is refused.
    CursorBitmap twoBits{3, 2, 2, kPalette, kIndexes, kMask};
    CursorBitmap noMask = plain;
    noMask.withMask = false;
    CursorBitmap wide = plain;
    // One more than 256. Values and mask have to grow with the width, because BitmapBytes indexes
    // them by it. The directory gives 0 for the side, as 257 does not fit its byte.
    wide.width = 257;
    wide.values.assign(257 * 2, 0);
    wide.mask.assign(257 * 2, 0);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"an entry of nothing", CursorFileBytes({{32, 0, 0, ""}})},
        {"a compressed picture", CursorFileBytes({{32, 0, 0, "\x89PNG\r\n\x1a\n" + std::string(40, '\0')}})},
        {"packed rows", CursorFileBytes({{3, 0, 0, BitmapBytes(packed)}})},
        {"two bits a pixel", CursorFileBytes({{3, 0, 0, BitmapBytes(twoBits)}})},
        {"rows cut short", CursorFileBytes({{3, 0, 0, cut}})},
        {"no mask below 32 bits", CursorFileBytes({{3, 0, 0, BitmapBytes(noMask)}})},
        {"wider than any cursor", CursorFileBytes({{0, 0, 0, BitmapBytes(wide)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.Write("bad.cur", c.file);
        const plat::CursorHandle cursor = plat::LoadCursorFromFile(mFolder.Windows("bad.cur"));
        ASSERT_NE(cursor, 0u) << "the directory reads";
        EXPECT_EQ(plat::GetCursorShape(cursor), plat::kCursorShapeFile);
        // A null picture only asks whether one can be read.
        EXPECT_FALSE(plat::GetCursorPicture(cursor, nullptr));
    }
    // An entry beyond the end of the file.
    std::string beyond = CursorFileBytes({{3, 0, 0, BitmapBytes(plain)}});
    // Here the directory keeps the full size while the file loses its last byte, so the entry ends
    // one byte past the end.
    beyond.resize(beyond.size() - 1);
    mFolder.Write("beyond.cur", beyond);
    EXPECT_FALSE(plat::GetCursorPicture(plat::LoadCursorFromFile(mFolder.Windows("beyond.cur")), nullptr));
    EXPECT_FALSE(plat::GetCursorPicture(plat::LoadStandardCursor(0), nullptr));
}

#if defined(TRAVONEL_HAVE_SDL2) && defined(TRAVONEL_HAVE_X11) && defined(TRAVONEL_HAVE_XFIXES)

constexpr const char* kColourCursorCase = "TRAVONEL_COLOUR_CURSOR_CASE";

// Four by two pixels of every kind of edge: opaque, half, a quarter, nearly
// clear and clear, in colour, white and black.
const std::vector<uint32_t> kSoftEdges = {0xFFFF0000, 0x80FFFFFF, 0x40FF8000, 0x00000000,
                                          0xC0204080, 0x01FFFFFF, 0xFF000000, 0x80000000};
// The same with their colours premultiplied by alpha, as the server keeps
// a colour cursor.
const std::vector<uint32_t> kSoftEdgesPremultiplied = {0xFFFF0000, 0x80808080, 0x40402000, 0x00000000,
                                                       0xC0183060, 0x01010101, 0xFF000000, 0x80000000};

// Run by the outer test in a real window under a virtual X server.
TEST(ColourCursorInner, Case)
{
    // The variable is set only for the process the outer test starts, so an ordinary run of all
    // tests skips this case.
    if (std::getenv(kColourCursorCase) == nullptr)
        GTEST_SKIP() << "run by the outer test under a virtual X server";
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    folder.Write("soft.cur", CursorFileBytes({{4, 1, 1, BitmapBytes({4, 2, 32, {}, kSoftEdges, {}, 0, false})}}));
    const plat::WindowHandle window = travonel_test::ShowPlainWindow("cursor");
    ASSERT_NE(window, 0u);
    const SDL_SysWMinfo info = travonel_test::HostWindowInfo();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    int event = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(display, &event, &error)) << "no XFixes on the server";

    const plat::CursorHandle cursor = plat::LoadCursorFromFile(folder.Windows("soft.cur"));
    ASSERT_NE(cursor, 0u);
    plat::SetCursor(cursor);
    // The server reports the cursor of whatever lies under the pointer, so the pointer is moved to
    // 8, 8 within the window. XSync waits until the server has handled the request.
    XWarpPointer(display, None, info.info.x11.window, 0, 0, 0, 0, 8, 8);
    XSync(display, False);
    // Until the server shows the window's cursor under the pointer.
    std::vector<uint32_t> pixels;
    int hotX = -1, hotY = -1;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         pixels.size() != kSoftEdges.size() && std::chrono::steady_clock::now() < end;) {
        plat::Message m;
        // Messages are drained on each round so that the host goes on handling its window's events
        // while the test waits.
        while (plat::PeekMessage(&m, true)) {
        }
        if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
            // An image of another size is a cursor shown before ours, so it is passed over and
            // asked for again.
            if (image->width == 4 && image->height == 2) {
                // XFixes gives each pixel as an unsigned long, which may be 64 bits wide.
                // Assigning by element narrows each one; copying the raw bytes would not.
                pixels.assign(image->pixels, image->pixels + 8);
                hotX = image->xhot;
                hotY = image->yhot;
            }
            XFree(image);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(pixels.size(), kSoftEdges.size()) << "the server never showed the cursor";
    // Each colour is multiplied by alpha / 255: in 0xC0204080 alpha is 192, so 32, 64 and 128
    // become 24, 48 and 96, giving 0xC0183060.
    EXPECT_EQ(pixels, kSoftEdgesPremultiplied);
    EXPECT_EQ(hotX, 1);
    EXPECT_EQ(hotY, 1);
    plat::DestroyWindow(window);
    SDL_Quit();
    // Reached only when no assertion returned early. The outer test looks for this text because a
    // skipped case also exits with 0.
    std::printf("inner case done\n");
}

std::string ReadText(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(HostColourCursor, ASoftEdgedCursorReachesTheServerWithItsColoursPremultiplied)
{
    if (!travonel_test::HaveVirtualX())
        GTEST_SKIP() << "xvfb-run is not installed";
    // Named by the process: test runs of other checkouts share the folder.
    const std::string out = testing::TempDir() + "travonel_colour_cursor_" + std::to_string(::getpid()) + ".txt";
    // The test starts its own binary again; the quotes below keep a path with spaces in one piece.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const int status = travonel_test::RunUnderVirtualX("'" + self + "' --gtest_filter=ColourCursorInner.Case 2>&1", out,
                                                       std::string("TRAVONEL_HEADLESS=0 ") + kColourCursorCase + "=1");
    const std::string text = ReadText(out);
    // Removed before the assertions, so a failing one does not leave the file behind; its text is
    // already read and goes into their messages.
    std::remove(out.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("inner case done"), std::string::npos) << text;
}

#endif

}  // namespace
