/*
 * Draws small mouse cursors in code and stores each as a .cur file and as a bitmap with its hot
 * spot appended. The table kCursors drives everything: a row names the stem, the hot spot and the
 * function that paints a 32 x 32 picture filled with magenta beforehand. WriteCursors encodes the
 * painted picture through CursorFile and CursorPicture, DrawSampleCursor hands the same pixels
 * over in memory, and SampleCursorPaths lists the file names. Pixels left magenta end up
 * transparent.
 */
#include "tools/sample/cursors.h"

#include "tools/sample/drawing.h"
#include "tools/sample/files.h"
#include "tools/sample/game_files.h"

namespace sample {

namespace {

namespace fs = std::filesystem;

// The hot spot counts in picture pixels from the top left corner.
struct CursorPlan {
    const char* file;  // stem in the cursor folder
    int32_t hotX, hotY;
    void (*draw)(Picture&);
};
constexpr const char* kCursorFolder = "Res/UI/Shared/Cursors/";
constexpr int32_t kCursorSide = 32;

// White inside, a black rim where a pixel has an outside neighbour.
void FillOutlined(Picture& p, const Points& poly)
{
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            if (!InsidePolygon(poly, x, y))
                continue;
            // The neighbours are looked up in the polygon, not in the picture, so x = -1 is a
            // valid question and a shape touching the picture's edge still gets its rim.
            const bool rim = !InsidePolygon(poly, x - 1, y) || !InsidePolygon(poly, x + 1, y) ||
                             !InsidePolygon(poly, x, y - 1) || !InsidePolygon(poly, x, y + 1);
            p.Put(x, y, rim ? kBlack : kWhite);
        }
}

void ArrowCursor(Picture& p)
{
    FillOutlined(p, {{0, 0}, {0, 18}, {5, 14}, {8, 21}, {11, 20}, {8, 13}, {14, 13}});
}

// An hourglass about column 10: black caps over and under the glass, sand
// running from the upper bulb through the neck onto a heap in the lower one.
void WaitCursor(Picture& p)
{
    p.Fill(2, 0, 19, 3, kBlack);
    p.Fill(2, 21, 19, 24, kBlack);
    // The glass's half width by row: straight sides, then narrowing to the
    // neck and widening again.
    const auto halfWidth = [](int32_t y) -> int32_t {
        // A negative width marks a row without glass, which makes rows 3 and 20 all rim.
        if (y < 3 || y > 20)
            return -1;
        if (y <= 5 || y >= 17)
            return 6;
        if (y <= 9)
            return 11 - y;
        if (y <= 12)
            return 1;
        return y - 11;
    };
    const auto inside = [&](int32_t x, int32_t y) {
        const int32_t w = halfWidth(y);
        return w >= 0 && x >= 10 - w && x <= 10 + w;
    };
    for (int32_t y = 3; y <= 20; ++y)
        for (int32_t x = 4; x <= 16; ++x) {
            if (!inside(x, y))
                continue;
            const bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            const int32_t off = x > 10 ? x - 10 : 10 - x;
            // The heap reaches 2 columns from the centre in row 17 and 4 in row 18. The rim is
            // chosen before the sand, so sand never covers the outline.
            const bool sand = (y >= 6 && y <= 9) || (x == 10 && y >= 10) || (y >= 17 && off <= (y - 16) * 2);
            p.Put(x, y, rim ? kBlack : sand ? kGreyDark : kWhite);
        }
}

void TextEditCursor(Picture& p)
{
    p.Fill(3, 0, 12, 2, kBlack);
    p.Fill(3, 18, 12, 20, kBlack);
    p.Fill(6, 0, 9, 20, kBlack);
    // Must come last: it cuts the white core out of the black stem and caps.
    p.Fill(7, 1, 8, 19, kWhite);
}

void HelpArrowCursor(Picture& p)
{
    ArrowCursor(p);
    // A question mark beside the arrow.
    const char* rows[] = {"0110", "1001", "0001", "0010", "0100", "0000", "0100"};
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 4; ++x)
            if (rows[y][x] == '1') {
                // A dot is 2 x 2 pixels, so the mark covers columns 17 to 24 and rows 4 to 17,
                // clear of the arrow, whose corners reach x = 14 at most.
                p.Fill(17 + 2 * x, 4 + 2 * y, 19 + 2 * x, 6 + 2 * y, kBlack);
            }
}

void HandCursor(Picture& p)
{
    FillOutlined(p, {{6, 0}, {9, 0}, {9, 8}, {19, 9}, {20, 18}, {17, 24}, {8, 24}, {2, 14}, {4, 12}, {6, 14}});
}

// DrawSampleCursor takes the first row whose stem matches, so stems must differ.
const CursorPlan kCursors[] = {
    {"arrow", 0, 0, &ArrowCursor},
    {"wait cursor", 10, 12, &WaitCursor},
    {"text edit cursor", 7, 10, &TextEditCursor},
    {"help arrow cursor", 0, 0, &HelpArrowCursor},
    {"hand cursor", 7, 0, &HandCursor},
};

// Bottom-up 24-bit rows, padded to four bytes.
void PutRows24(std::vector<uint8_t>& out, const Picture& p)
{
    // The outer remainder turns a pad of 4 into 0: 32 pixels make 96 bytes and need none, 5 pixels
    // make 15 and need 1.
    const size_t pad = size_t(4 - (p.width * 3) % 4) % 4;
    for (int32_t y = p.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
        }
        out.insert(out.end(), pad, 0);
    }
}

void PutInfoHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, uint16_t bits, uint32_t imageSize)
{
    PutLE32(out, 40);
    PutLE32(out, uint32_t(width));
    PutLE32(out, uint32_t(height));
    PutLE16(out, 1);
    PutLE16(out, bits);
    PutLE32(out, 0);
    PutLE32(out, imageSize);
    for (int i = 0; i < 4; ++i)
        PutLE32(out, 0);
}

// The system cursor: an icon directory of type 2 with one 32-bit entry and
// its mask; magenta pixels are the transparent ones.
std::vector<uint8_t> CursorFile(const Picture& p, int32_t hotX, int32_t hotY)
{
    const uint32_t maskStride = uint32_t((p.width + 31) / 32 * 4);
    // For 32 x 32 pixels: 4096 bytes of colour and 32 mask rows of 4 bytes, 4224 in all.
    const uint32_t imageSize = uint32_t(p.width * p.height * 4) + maskStride * uint32_t(p.height);
    std::vector<uint8_t> out;
    PutLE16(out, 0);
    PutLE16(out, 2);
    PutLE16(out, 1);
    out.push_back(uint8_t(p.width));
    out.push_back(uint8_t(p.height));
    out.push_back(0);
    out.push_back(0);
    // In a type 2 directory the hot spot stands where an icon has its planes and bit count.
    PutLE16(out, uint16_t(hotX));
    PutLE16(out, uint16_t(hotY));
    PutLE32(out, 40 + imageSize);
    // The image starts after the 6-byte directory header and one 16-byte entry.
    PutLE32(out, 22);
    // The format wants the height doubled, as it counts the colour rows and the mask rows
    // together.
    PutInfoHeader(out, p.width, p.height * 2, 32, imageSize);
    for (int32_t y = p.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            const bool clear = c == kMagenta;
            out.push_back(clear ? 0 : uint8_t(c));
            out.push_back(clear ? 0 : uint8_t(c >> 8));
            out.push_back(clear ? 0 : uint8_t(c >> 16));
            out.push_back(clear ? 0 : 255);
        }
    for (int32_t y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. A set bit marks a
        // transparent pixel.
        for (int32_t x = 0; x < p.width; ++x)
            if (p.At(x, y) == kMagenta)
                row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The software cursor: a 24-bit BMP (magenta keyed) followed by its hot
// spot, at the offset the file-size field gives.
std::vector<uint8_t> CursorPicture(const Picture& p, int32_t hotX, int32_t hotY)
{
    // Must agree with the padding of PutRows24, because the size field locates the hot spot: 32 x
    // 32 gives 3072 bytes of rows and the hot spot at 3126.
    const uint32_t rows = uint32_t((p.width * 3 + 3) / 4 * 4) * uint32_t(p.height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutLE32(out, 54 + rows);
    PutLE32(out, 0);
    PutLE32(out, 54);
    PutInfoHeader(out, p.width, p.height, 24, rows);
    PutRows24(out, p);
    PutLE32(out, uint32_t(hotX));
    PutLE32(out, uint32_t(hotY));
    return out;
}

}  // namespace

bool DrawSampleCursor(const std::string& stem, plat::CursorPicture* out)
{
    for (const CursorPlan& plan : kCursors) {
        if (stem != plan.file)
            continue;
        Picture picture(kCursorSide, kCursorSide, kMagenta);
        plan.draw(picture);
        out->width = uint32_t(picture.width);
        out->height = uint32_t(picture.height);
        out->hotX = plan.hotX;
        out->hotY = plan.hotY;
        out->pixels.clear();
        // Opaque pixels get full alpha, which keeps black (0xFF000000) apart from the 0 of a
        // transparent pixel.
        for (uint32_t c : picture.rgb)
            out->pixels.push_back(c == kMagenta ? 0 : 0xFF000000u | c);
        return true;
    }
    return false;
}

bool WriteCursors(const fs::path& root, SampleGameFileCounts& n, std::string* error)
{
    for (const CursorPlan& plan : kCursors) {
        Picture picture(kCursorSide, kCursorSide, kMagenta);
        plan.draw(picture);
        const fs::path stem = root / kCursorFolder / plan.file;
        // The first failure ends the run and leaves the files written so far in place. A cursor is
        // counted only once both its files are written.
        if (!WriteBytes(fs::path(stem.string() + ".cur"), CursorFile(picture, plan.hotX, plan.hotY), error) ||
            !WriteBytes(fs::path(stem.string() + ".bmp"), CursorPicture(picture, plan.hotX, plan.hotY), error))
            return false;
        ++n.cursors;
    }
    return true;
}

}  // namespace sample

using namespace sample;

const std::vector<std::string>& SampleCursorPaths()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const CursorPlan& plan : kCursors)
            for (const char* extension : {".cur", ".bmp"})
                out.push_back(std::string(kCursorFolder) + plan.file + extension);
        return out;
    }();
    return paths;
}
