#pragma once
// What the sample's interface pictures and cursors are drawn with: a
// picture of 0xRRGGBB values (magenta where it is see-through), the
// interface's colours, the four looks of a control part and the shapes
// every picture is made of. All integer arithmetic, so a picture is the
// same on every machine.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sample {

inline constexpr uint32_t kMagenta = 0xFF00FF;

// 0xRRGGBB values, top row first.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> rgb;

    Picture(int32_t w, int32_t h, uint32_t fill) : width(w), height(h), rgb(size_t(w) * size_t(h), fill) {}
    void Put(int32_t x, int32_t y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            rgb[size_t(y) * size_t(width) + size_t(x)] = c;
    }
    uint32_t At(int32_t x, int32_t y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c)
    {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                Put(x, y, c);
    }
};

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return (r & 255) << 16 | (g & 255) << 8 | (b & 255);
}

// step/steps of the way from a to b, channel by channel.
uint32_t Mix(uint32_t a, uint32_t b, int32_t step, int32_t steps);

// The 5:6:5 value the program's buffers hold for a colour.
constexpr uint16_t To565(uint32_t c)
{
    return static_cast<uint16_t>(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
}

// The interface's colours (those the style set-up gives its bevels).
inline constexpr uint32_t kFace = Rgb(124, 144, 255);
inline constexpr uint32_t kLight = Rgb(218, 221, 255);
inline constexpr uint32_t kEdge = Rgb(168, 180, 255);
inline constexpr uint32_t kDark = Rgb(49, 54, 124);
inline constexpr uint32_t kDeep = Rgb(26, 32, 107);
inline constexpr uint32_t kGrey = Rgb(160, 160, 160);
inline constexpr uint32_t kGreyDark = Rgb(96, 96, 96);
inline constexpr uint32_t kWhite = Rgb(255, 255, 255);
inline constexpr uint32_t kBlack = 0;

// The editor's screens' text colour and the colours of what they show.
inline constexpr uint32_t kTitleInk = Rgb(0xD4, 0x7A, 0x48);
inline constexpr uint32_t kWood = Rgb(178, 120, 64);
inline constexpr uint32_t kTan = Rgb(222, 184, 110);
inline constexpr uint32_t kRoof = Rgb(176, 64, 48);
inline constexpr uint32_t kLawn = Rgb(92, 150, 72);

// The four looks of a control part, in the order the buttons cut their
// strips: disabled, normal, pressed, hover.
enum class Look { kDisabled, kNormal, kPressed, kHover };
inline constexpr Look kLooks[] = {Look::kDisabled, Look::kNormal, Look::kPressed, Look::kHover};

// The ink of a control part's mark in a look.
uint32_t InkOf(Look look);

// A raised (or, pressed, sunk) box with a one-pixel dark border.
void Bevel(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Look look);

enum class Arrow { kUp, kDown, kLeft, kRight };

// A filled triangle pointing its way, centred in the box.
void DrawArrow(Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, Arrow arrow, uint32_t c);

// The scroll bars' skins: twelve frames of 16 x 16, six for a horizontal
// bar (arrow, arrow pressed, thumb, track, arrow, arrow pressed) and the
// same six for a vertical one; frame draws each in its place.
inline constexpr int32_t kScrollFrameSide = 16;
struct ScrollFrame {
    enum Part { kArrow, kThumb, kTrack };
    int32_t x0;  // the frame's first column
    Part part;
    bool horizontal;
    Arrow arrow;  // the way an arrow frame points
    Look look;    // pressed for the pressed arrows
};
Picture ScrollBarFrames(void (*frame)(Picture& p, const ScrollFrame& f));

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Even-odd test of the pixel centre against a polygon.
bool InsidePolygon(const Points& poly, int32_t x, int32_t y);
void FillPolygon(Picture& p, const Points& poly, uint32_t c);
void FillCircle(Picture& p, int32_t cx, int32_t cy, int32_t r, uint32_t c);

// Whether the pixel lies in the box [x0, x1) x [y0, y1) with corners
// rounded to the radius.
bool InRoundBox(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r);

// A rounded plate: a rim of the given width around a face shaded from top
// to bottom.
void Plate(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t rim, uint32_t rimColour,
           uint32_t faceTop, uint32_t faceBottom);

// The blueprint the screens are drawn on: a shade from top to bottom under
// a fine grid.
void Blueprint(Picture& p, uint32_t top, uint32_t bottom, int32_t step);

// A block seen from above at an angle: its top, left and right faces around
// the top face's centre, side the half width of the top.
void IsoBlock(Picture& p, int32_t cx, int32_t cy, int32_t side, int32_t height, uint32_t colour);

// Words in the pictures' 5 x 7 letters (capitals, and the information
// mark's small i) from (x0, y0), each letter scale pixels a dot, a blank
// column between letters.
void Text(Picture& p, int32_t x0, int32_t y0, const char* text, int32_t scale, uint32_t c);
int32_t TextWidth(const char* text, int32_t scale);

}  // namespace sample
