// Draws the converter program's own bitmaps in its colours and writes them
// as module resources (a bitmap header and its pixel rows, bottom row
// first): the dialog background, the two button strips (four frames side
// by side: normal, hover, pressed, disabled) and the program's icon.
//
//   make_app_bitmaps <output folder>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/byte_order.h"

namespace {

struct Colour {
    uint8_t r, g, b;
};

// The program's palette: the frame behind the dialogs, the bevel face and
// edge, the deep text blue and the notice's light blue.
constexpr Colour kFrame{0x30, 0x37, 0x7F};
constexpr Colour kFace{124, 144, 255};
constexpr Colour kEdge{168, 180, 255};
constexpr Colour kDeep{49, 54, 124};
constexpr Colour kLight{218, 221, 255};
constexpr Colour kPanel{179, 182, 224};
constexpr Colour kMid{108, 113, 185};

class cPicture {
public:
    cPicture(int width, int height) : mWidth(width), mHeight(height), mPixels(size_t(width) * height) {}

    void Fill(int left, int top, int right, int bottom, Colour c)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, mHeight); ++y)
            for (int x = std::max(left, 0); x < std::min(right, mWidth); ++x)
                mPixels[size_t(y) * mWidth + x] = c;
    }
    // A one-pixel edge, light above and left, dark below and right.
    void Bevel(int left, int top, int right, int bottom, Colour light, Colour dark)
    {
        Fill(left, top, right, top + 1, light);
        Fill(left, top, left + 1, bottom, light);
        Fill(left, bottom - 1, right, bottom, dark);
        Fill(right - 1, top, right, bottom, dark);
    }
    // Rows from top to bottom blend from one colour to the other.
    void Gradient(int left, int top, int right, int bottom, Colour from, Colour to)
    {
        const int span = std::max(bottom - top - 1, 1);
        for (int y = top; y < bottom; ++y) {
            const int t = y - top;
            const Colour c{uint8_t((from.r * (span - t) + to.r * t) / span), uint8_t((from.g * (span - t) + to.g * t) / span),
                           uint8_t((from.b * (span - t) + to.b * t) / span)};
            Fill(left, y, right, y + 1, c);
        }
    }

    // The bitmap resource: a 40-byte header and 24-bit rows padded to four
    // bytes, the bottom row first.
    std::vector<uint8_t> Bitmap() const
    {
        const uint32_t stride = (uint32_t(mWidth) * 3 + 3) & ~3u;
        std::vector<uint8_t> out(40 + size_t(stride) * mHeight, 0);
        Header(out.data(), mHeight, 24, stride * mHeight);
        for (int row = 0; row < mHeight; ++row) {
            uint8_t* p = out.data() + 40 + size_t(row) * stride;
            for (int x = 0; x < mWidth; ++x) {
                const Colour c = mPixels[size_t(mHeight - 1 - row) * mWidth + x];
                *p++ = c.b;
                *p++ = c.g;
                *p++ = c.r;
            }
        }
        return out;
    }

    // The icon resource: the header of twice the height, 32-bit colour rows
    // and an all-clear mask, bottom row first.
    std::vector<uint8_t> Icon() const
    {
        const uint32_t maskStride = ((uint32_t(mWidth) + 31) / 32) * 4;
        std::vector<uint8_t> out(40 + size_t(mWidth) * mHeight * 4 + size_t(maskStride) * mHeight, 0);
        Header(out.data(), mHeight * 2, 32, uint32_t(out.size() - 40));
        uint8_t* p = out.data() + 40;
        for (int row = 0; row < mHeight; ++row) {
            for (int x = 0; x < mWidth; ++x) {
                const Colour c = mPixels[size_t(mHeight - 1 - row) * mWidth + x];
                *p++ = c.b;
                *p++ = c.g;
                *p++ = c.r;
                *p++ = 0xFF;
            }
        }
        return out;
    }

private:
    void Header(uint8_t* p, int height, uint16_t bits, uint32_t imageSize) const
    {
        KXStoreLE32(p, 40);
        KXStoreLE32(p + 4, uint32_t(mWidth));
        KXStoreLE32(p + 8, uint32_t(height));
        KXStoreLE16(p + 12, 1);
        KXStoreLE16(p + 14, bits);
        KXStoreLE32(p + 20, imageSize);
    }

    int mWidth;
    int mHeight;
    std::vector<Colour> mPixels;
};

// Four frames of a button: normal, hover, pressed, disabled; a mark drawn
// in each by the caller's function.
template <class Mark>
cPicture ButtonStrip(int frameWidth, int height, Mark mark)
{
    cPicture picture(frameWidth * 4, height);
    const Colour faces[4] = {kFace, kEdge, kMid, kPanel};
    for (int frame = 0; frame < 4; ++frame) {
        const int left = frame * frameWidth;
        picture.Fill(left, 0, left + frameWidth, height, kFrame);
        picture.Fill(left + 1, 1, left + frameWidth - 1, height - 1, faces[frame]);
        const bool pressed = frame == 2;
        picture.Bevel(left + 1, 1, left + frameWidth - 1, height - 1, pressed ? kDeep : kLight, pressed ? kLight : kDeep);
        mark(picture, left, frame == 3 ? kMid : kDeep);
    }
    return picture;
}

cPicture ExitButton()
{
    return ButtonStrip(108, 33, [](cPicture& p, int left, Colour ink) {
        // A cross in the frame's left part.
        for (int i = 0; i < 15; ++i) {
            p.Fill(left + 12 + i, 9 + i, left + 14 + i, 11 + i, ink);
            p.Fill(left + 26 - i, 9 + i, left + 28 - i, 11 + i, ink);
        }
    });
}

cPicture SaveButton()
{
    return ButtonStrip(192, 33, [](cPicture& p, int left, Colour ink) {
        // A downward arrow into a tray.
        p.Fill(left + 18, 7, left + 22, 18, ink);
        for (int i = 0; i < 6; ++i)
            p.Fill(left + 14 + i, 16 + i, left + 26 - i, 17 + i, ink);
        p.Fill(left + 10, 24, left + 30, 26, ink);
    });
}

// The converter dialog's background, one bitmap pixel to one pixel of the
// dialog (its children are placed in the same coordinates): a frame band of
// 4 pixels round the client area, the title band, and two sunken wells on
// a clear face. The wells are cut to the children they carry, so that no
// label or field lies across an edge.
namespace dialog {
constexpr int kWidth = 603, kHeight = 448;
constexpr int kBand = 4;        // the dialog's frame widths
constexpr int kTitleBottom = 50;  // the title text sits at (205, 5), 40 rows tall
// Behind the location box (358, 65)-(572, 84), the list (358, 95)-(572, 295)
// and the file-name field (358, 300)-(572, 319); the labels right of x 348
// stay outside.
constexpr int kFilesLeft = 351, kFilesTop = 57, kFilesRight = 579, kFilesBottom = 327;
// Behind the preview (117, 95)-(317, 295) and, below it, the lot size at
// (117, 300), its text box 40 wide after the caption; narrower there than
// above, so that the file-name label (its right edge at 348) lies on the
// clear face, as does the location label above the well: with room for a
// label of 18 letters of six pixels, as the fonts of the two-byte
// languages draw the base texts, and still for the lot size's caption and
// text in those fonts (117 to 215).
constexpr int kPreviewLeft = 103, kPreviewTop = 84, kPreviewRight = 331, kPreviewStep = 299;
constexpr int kLotRight = 232, kPreviewBottom = 329;
}  // namespace dialog

cPicture DialogBackground()
{
    using namespace dialog;
    const Colour kWhite{255, 255, 255};
    cPicture p(kWidth, kHeight);
    p.Fill(0, 0, kWidth, kHeight, kFace);
    p.Bevel(0, 0, kWidth, kHeight, kLight, kDeep);
    p.Fill(kBand, kBand, kWidth - kBand, kHeight - kBand, kPanel);
    p.Bevel(kBand - 1, kBand - 1, kWidth - kBand + 1, kHeight - kBand + 1, kMid, kLight);
    p.Fill(kBand, kBand, kWidth - kBand, kTitleBottom, kMid);
    p.Fill(kBand, kTitleBottom, kWidth - kBand, kTitleBottom + 1, kDeep);

    p.Fill(kFilesLeft, kFilesTop, kFilesRight, kFilesBottom, kLight);
    p.Bevel(kFilesLeft, kFilesTop, kFilesRight, kFilesBottom, kMid, kWhite);

    // The preview's well: dark above and left, light below and right, with
    // the step between its two widths.
    p.Fill(kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewStep, kLight);
    p.Fill(kPreviewLeft, kPreviewTop, kLotRight, kPreviewBottom, kLight);
    p.Fill(kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewTop + 1, kMid);
    p.Fill(kPreviewLeft, kPreviewTop, kPreviewLeft + 1, kPreviewBottom, kMid);
    p.Fill(kPreviewRight - 1, kPreviewTop + 1, kPreviewRight, kPreviewStep, kWhite);
    p.Fill(kLotRight - 1, kPreviewStep - 1, kPreviewRight, kPreviewStep, kWhite);
    p.Fill(kLotRight - 1, kPreviewStep - 1, kLotRight, kPreviewBottom, kWhite);
    p.Fill(kPreviewLeft + 1, kPreviewBottom - 1, kLotRight, kPreviewBottom, kWhite);
    return p;
}

cPicture Icon()
{
    cPicture p(32, 32);
    p.Fill(0, 0, 32, 32, kFrame);
    p.Fill(6, 10, 26, 28, kFace);
    p.Bevel(6, 10, 26, 28, kLight, kDeep);
    p.Fill(12, 4, 20, 10, kEdge);
    return p;
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_app_bitmaps <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const bool ok = Write(folder / "bitmap_19008.bmp", ExitButton().Bitmap()) &&
                    Write(folder / "bitmap_19009.bmp", SaveButton().Bitmap()) &&
                    Write(folder / "bitmap_20000.bmp", DialogBackground().Bitmap()) &&
                    Write(folder / "3_1.ico", Icon().Icon());
    if (!ok) {
        std::fprintf(stderr, "make_app_bitmaps: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
