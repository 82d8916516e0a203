#include "tools/sample_game_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>

#include "building/files/segment_record.h"
#include "foundation/com/app.h"
#include "foundation/files/byte_order.h"
#include "foundation/files/command_line.h"
#include "foundation/com/framework.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/ddraw_surface.h"
#include "graphics/text/font_manager.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/text/scalable_font.h"
#include "platform/fs/file_system.h"
#include "platform/glyphs/glyphs.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/kinds/image_resource.h"
#include "resources/kinds/string_resource.h"

namespace {

namespace fs = std::filesystem;

// --- Pictures ----------------------------------------------------------------------------

constexpr uint32_t kMagenta = 0xFF00FF;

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

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return (r & 255) << 16 | (g & 255) << 8 | (b & 255);
}

uint32_t Mix(uint32_t a, uint32_t b, int32_t step, int32_t steps)
{
    auto ch = [&](int shift) {
        const int32_t x = int32_t((a >> shift) & 255), y = int32_t((b >> shift) & 255);
        return uint32_t(x + (y - x) * step / steps);
    };
    return ch(16) << 16 | ch(8) << 8 | ch(0);
}

// The interface's colours (those the style set-up gives its bevels).
const uint32_t kFace = Rgb(124, 144, 255);
const uint32_t kLight = Rgb(218, 221, 255);
const uint32_t kEdge = Rgb(168, 180, 255);
const uint32_t kDark = Rgb(49, 54, 124);
const uint32_t kDeep = Rgb(26, 32, 107);
const uint32_t kGrey = Rgb(160, 160, 160);
const uint32_t kGreyDark = Rgb(96, 96, 96);
const uint32_t kWhite = Rgb(255, 255, 255);
const uint32_t kBlack = 0;

// The four looks of a control part, in the order the buttons cut their
// strips: disabled, normal, pressed, hover.
enum class Look { kDisabled, kNormal, kPressed, kHover };
constexpr Look kLooks[] = {Look::kDisabled, Look::kNormal, Look::kPressed, Look::kHover};

uint32_t FaceOf(Look look)
{
    switch (look) {
    case Look::kDisabled: return kGrey;
    case Look::kPressed: return Rgb(96, 112, 214);
    case Look::kHover: return Rgb(150, 166, 255);
    case Look::kNormal: break;
    }
    return kFace;
}

// A raised (or, pressed, sunk) box with a one-pixel dark border.
void Bevel(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Look look)
{
    const bool sunk = look == Look::kPressed;
    const uint32_t light = look == Look::kDisabled ? Rgb(200, 200, 200) : kLight;
    const uint32_t shade = look == Look::kDisabled ? kGreyDark : kDark;
    p.Fill(x0, y0, x1, y1, FaceOf(look));
    for (int32_t x = x0; x < x1; ++x) {
        p.Put(x, y0, kBlack);
        p.Put(x, y1 - 1, kBlack);
        p.Put(x, y0 + 1, sunk ? shade : light);
        p.Put(x, y1 - 2, sunk ? light : shade);
    }
    for (int32_t y = y0; y < y1; ++y) {
        p.Put(x0, y, kBlack);
        p.Put(x1 - 1, y, kBlack);
        if (y > y0 && y < y1 - 1) {
            p.Put(x0 + 1, y, sunk ? shade : light);
            p.Put(x1 - 2, y, sunk ? light : shade);
        }
    }
}

enum class Arrow { kUp, kDown, kLeft, kRight };

// A filled triangle pointing its way, centred in the box.
void DrawArrow(Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, Arrow arrow, uint32_t c)
{
    const int32_t half = std::max(1, std::min(w, h) / 4);
    const int32_t cx = x0 + w / 2, cy = y0 + h / 2;
    for (int32_t i = 0; i < half; ++i) {
        for (int32_t k = -i; k <= i; ++k) {
            switch (arrow) {
            case Arrow::kUp: p.Put(cx + k, cy - half / 2 + i, c); break;
            case Arrow::kDown: p.Put(cx + k, cy + half / 2 - i, c); break;
            case Arrow::kLeft: p.Put(cx - half / 2 + i, cy + k, c); break;
            case Arrow::kRight: p.Put(cx + half / 2 - i, cy + k, c); break;
            }
        }
    }
}

uint32_t InkOf(Look look)
{
    return look == Look::kDisabled ? kGreyDark : kDark;
}

// The dialog background: a pale blue with a fine grid, lighter to the top,
// under the interface's dark blue texts.
Picture DialogBackground()
{
    Picture p(640, 480, 0);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t base = Mix(kLight, Rgb(179, 182, 224), y, p.height);
            p.Put(x, y, (x % 16 == 0 || y % 16 == 0) ? Mix(base, kFace, 1, 4) : base);
        }
    return p;
}

// The caption buttons: four strips (close, second, third, unused), each the
// four looks side by side.
Picture CaptionButtons()
{
    constexpr int32_t side = 12;
    Picture p(4 * side, 4 * side, kMagenta);
    for (int32_t strip = 0; strip < 4; ++strip) {
        for (int32_t i = 0; i < 4; ++i) {
            const Look look = kLooks[i];
            const int32_t x0 = i * side, y0 = strip * side;
            Bevel(p, x0, y0, x0 + side, y0 + side, look);
            const uint32_t ink = InkOf(look);
            const int32_t o = look == Look::kPressed ? 1 : 0;
            for (int32_t k = 3; k < side - 3; ++k) {
                if (strip == 0) {  // a cross
                    p.Put(x0 + k + o, y0 + k + o, ink);
                    p.Put(x0 + side - 1 - k + o, y0 + k + o, ink);
                } else if (strip == 1) {  // a bar
                    p.Put(x0 + k + o, y0 + side - 4 + o, ink);
                } else if (strip == 2) {  // a box
                    p.Put(x0 + k + o, y0 + 3 + o, ink);
                    p.Put(x0 + k + o, y0 + side - 4 + o, ink);
                    p.Put(x0 + 3 + o, y0 + k + o, ink);
                    p.Put(x0 + side - 4 + o, y0 + k + o, ink);
                }
            }
        }
    }
    return p;
}

// The push button: the four looks of 48 x 20, each cut in thirds (the
// middle third is tiled).
Picture PushButton()
{
    Picture p(4 * 48, 20, kMagenta);
    for (int32_t i = 0; i < 4; ++i)
        Bevel(p, i * 48, 0, i * 48 + 48, 20, kLooks[i]);
    return p;
}

// A slider skin: start, track, end and thumb frames of 16 x 16, in a row
// (horizontal) or a column (vertical).
Picture SliderSkin(bool horizontal)
{
    constexpr int32_t side = 16;
    Picture p(horizontal ? 4 * side : side, horizontal ? side : 4 * side, kMagenta);
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t x0 = horizontal ? i * side : 0, y0 = horizontal ? 0 : i * side;
        if (i == 3) {
            Bevel(p, x0 + 2, y0 + 2, x0 + side - 2, y0 + side - 2, Look::kNormal);
            continue;
        }
        p.Fill(x0, y0, x0 + side, y0 + side, kDeep);
        // The groove along the track; the ends close it.
        for (int32_t k = 0; k < side; ++k) {
            const bool open = (i == 0 && k < 3) || (i == 2 && k >= side - 3);
            if (open)
                continue;
            if (horizontal) {
                p.Put(x0 + k, y0 + 7, kBlack);
                p.Put(x0 + k, y0 + 8, kEdge);
            } else {
                p.Put(x0 + 7, y0 + k, kBlack);
                p.Put(x0 + 8, y0 + k, kEdge);
            }
        }
    }
    return p;
}

// The scroll bar skin: twelve frames of 16 x 16; six for the horizontal bar
// (arrow, arrow pressed, thumb, track, arrow, arrow pressed) and the same
// six for the vertical one.
Picture ScrollBarSkin()
{
    constexpr int32_t side = 16;
    Picture p(12 * side, side, kMagenta);
    for (int32_t bar = 0; bar < 2; ++bar) {
        const Arrow first = bar == 0 ? Arrow::kLeft : Arrow::kUp;
        const Arrow last = bar == 0 ? Arrow::kRight : Arrow::kDown;
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t x0 = (bar * 6 + i) * side;
            const Look look = (i == 1 || i == 5) ? Look::kPressed : Look::kNormal;
            if (i == 3) {
                p.Fill(x0, 0, x0 + side, side, kDeep);
                continue;
            }
            Bevel(p, x0, 0, x0 + side, side, look);
            if (i != 2)
                DrawArrow(p, x0, 0, side, side, i < 2 ? first : last, kDark);
        }
    }
    return p;
}

// The spinner's arrows: up in the top row, down in the bottom one, the
// four looks across; the rest is keyed out.
Picture SpinnerArrows()
{
    constexpr int32_t w = 16, h = 10;
    Picture p(4 * w, 2 * h, kMagenta);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t i = 0; i < 4; ++i) {
            Bevel(p, i * w, row * h, i * w + w, row * h + h, kLooks[i]);
            DrawArrow(p, i * w, row * h, w, h + 6, row == 0 ? Arrow::kUp : Arrow::kDown, InkOf(kLooks[i]));
        }
    return p;
}

// The combo box's drop button: disabled, normal, pressed, hover.
Picture ComboButton()
{
    constexpr int32_t side = 18;
    Picture p(4 * side, side, kMagenta);
    for (int32_t i = 0; i < 4; ++i) {
        Bevel(p, i * side, 0, i * side + side, side, kLooks[i]);
        DrawArrow(p, i * side, 0, side, side, Arrow::kDown, InkOf(kLooks[i]));
    }
    return p;
}

// A toggle's eight frames of 16 x 16: (on, off) for normal, hover,
// pressed and disabled; round marks when radio, square ones otherwise.
Picture ToggleMarks(bool radio)
{
    constexpr int32_t side = 16;
    constexpr Look kOrder[] = {Look::kNormal, Look::kHover, Look::kPressed, Look::kDisabled};
    Picture p(8 * side, side, kMagenta);
    for (int32_t i = 0; i < 8; ++i) {
        const bool on = i % 2 == 0;
        const Look look = kOrder[i / 2];
        const int32_t x0 = i * side;
        for (int32_t y = 1; y < side - 1; ++y)
            for (int32_t x = 1; x < side - 1; ++x) {
                const int32_t dx = 2 * x - (side - 1), dy = 2 * y - (side - 1);
                const int32_t d2 = dx * dx + dy * dy;
                const int32_t r = side - 3;
                const bool inside = radio ? d2 <= r * r : true;
                const bool rim = radio ? d2 > (r - 3) * (r - 3) : (x == 1 || y == 1 || x == side - 2 || y == side - 2);
                if (!inside)
                    continue;
                p.Put(x0 + x, y, rim ? kBlack : (look == Look::kDisabled ? kGrey : kWhite));
                const bool mark = radio ? d2 <= (r - 7) * (r - 7) : (x >= 5 && x < side - 5 && y >= 5 && y < side - 5);
                if (on && mark)
                    p.Put(x0 + x, y, InkOf(look));
                else if (!rim && look == Look::kHover)
                    p.Put(x0 + x, y, kLight);
                else if (!rim && look == Look::kPressed)
                    p.Put(x0 + x, y, kEdge);
            }
    }
    return p;
}

// --- The construct editor's screens ------------------------------------------------------

using Points = std::vector<std::pair<int32_t, int32_t>>;

bool InsidePolygon(const Points& poly, int32_t x, int32_t y);

void FillPolygon(Picture& p, const Points& poly, uint32_t c)
{
    int32_t x0 = p.width, y0 = p.height, x1 = 0, y1 = 0;
    for (const auto& [x, y] : poly) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    for (int32_t y = std::max(0, y0); y <= std::min(p.height - 1, y1); ++y)
        for (int32_t x = std::max(0, x0); x <= std::min(p.width - 1, x1); ++x)
            if (InsidePolygon(poly, x, y))
                p.Put(x, y, c);
}

void FillCircle(Picture& p, int32_t cx, int32_t cy, int32_t r, uint32_t c)
{
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                p.Put(x, y, c);
}

// Whether the pixel lies in the box [x0, x1) x [y0, y1) with corners
// rounded to the radius.
bool InRoundBox(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r)
{
    if (x < x0 || y < y0 || x >= x1 || y >= y1)
        return false;
    const int32_t cx = std::clamp(x, x0 + r, x1 - 1 - r), cy = std::clamp(y, y0 + r, y1 - 1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A rounded plate: a rim of the given width around a face shaded from top
// to bottom.
void Plate(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t rim, uint32_t rimColour,
           uint32_t faceTop, uint32_t faceBottom)
{
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            if (!InRoundBox(x, y, x0, y0, x1, y1, r))
                continue;
            const bool face = InRoundBox(x, y, x0 + rim, y0 + rim, x1 - rim, y1 - rim, std::max(0, r - rim));
            p.Put(x, y, face ? Mix(faceTop, faceBottom, y - y0, y1 - y0) : rimColour);
        }
}

// The blueprint the screens are drawn on: a shade from top to bottom under
// a fine grid.
void Blueprint(Picture& p, uint32_t top, uint32_t bottom, int32_t step)
{
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t base = Mix(top, bottom, y, p.height);
            p.Put(x, y, (x % step == 0 || y % step == 0) ? Mix(base, kFace, 1, 5) : base);
        }
}

// A block seen from above at an angle: its top, left and right faces around
// the top face's centre, side the half width of the top.
void IsoBlock(Picture& p, int32_t cx, int32_t cy, int32_t side, int32_t height, uint32_t colour)
{
    const int32_t half = side / 2;
    FillPolygon(p, {{cx - side, cy}, {cx, cy + half}, {cx, cy + half + height}, {cx - side, cy + height}},
                Mix(colour, kBlack, 1, 4));
    FillPolygon(p, {{cx, cy + half}, {cx + side, cy}, {cx + side, cy + height}, {cx, cy + half + height}},
                Mix(colour, kBlack, 2, 4));
    FillPolygon(p, {{cx - side, cy}, {cx, cy - half}, {cx + side, cy}, {cx, cy + half}}, colour);
}

// The letters the pictures carry, 5 x 7, a row a string.
void Letter(Picture& p, int32_t x0, int32_t y0, char letter, int32_t scale, uint32_t c)
{
    static const char* const kO[] = {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
    static const char* const kK[] = {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"};
    static const char* const kI[] = {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."};
    const char* const* rows = letter == 'O' ? kO : letter == 'K' ? kK : kI;
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 5; ++x)
            if (rows[y][x] == '#')
                p.Fill(x0 + x * scale, y0 + y * scale, x0 + (x + 1) * scale, y0 + (y + 1) * scale, c);
}

const uint32_t kTitleInk = Rgb(0xD4, 0x7A, 0x48);  // the screens' text colour
const uint32_t kWood = Rgb(178, 120, 64);
const uint32_t kTan = Rgb(222, 184, 110);
const uint32_t kRoof = Rgb(176, 64, 48);
const uint32_t kLawn = Rgb(92, 150, 72);

// The start screen's four buttons: their boxes in the screen, where the
// screen puts their pictures, and what each shows.
struct StartButtonPlan {
    int32_t x, y, width, height;
    void (*icon)(Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, bool hover);
};

// Open: a folder with a building on it.
void OpenIcon(Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, bool hover)
{
    const uint32_t folder = hover ? Rgb(246, 212, 140) : kTan;
    const int32_t l = x0 + w / 2 - 56, t = y0 + h / 2 - 34, r = l + 112, b = t + 84;
    FillPolygon(p, {{l, t}, {l + 40, t}, {l + 48, t + 10}, {r, t + 10}, {r, b}, {l, b}}, Mix(folder, kBlack, 1, 4));
    IsoBlock(p, l + 62, t - 2, 24, 26, hover ? kWhite : Rgb(226, 226, 236));
    FillPolygon(p, {{l + 38, t - 2}, {l + 62, t - 34}, {l + 86, t - 2}, {l + 62, t + 10}}, hover ? Rgb(214, 84, 62) : kRoof);
    FillPolygon(p, {{l - 6, t + 24}, {r + 6, t + 24}, {r, b}, {l, b}}, folder);
}

// New: an empty lot with a plus.
void NewIcon(Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, bool hover)
{
    const int32_t cx = x0 + w / 2, cy = y0 + h / 2 + 6;
    const uint32_t lawn = hover ? Rgb(128, 196, 100) : kLawn;
    FillPolygon(p, {{cx - 80, cy}, {cx, cy - 40}, {cx + 80, cy}, {cx, cy + 40}}, lawn);
    // The lot's grid: four rows of plots each way.
    const uint32_t line = Mix(lawn, kWhite, 1, 3);
    for (int32_t i = 1; i < 4; ++i)
        for (int32_t k = 0; k <= 80; ++k) {
            p.Put(cx - 80 + 20 * i + k, cy - 10 * i + k / 2, line);
            p.Put(cx - 80 + 20 * i + k, cy + 10 * i - k / 2, line);
        }
    const uint32_t plus = hover ? kWhite : kLight;
    p.Fill(cx - 6, cy - 30, cx + 6, cy + 18, plus);
    p.Fill(cx - 24, cy - 12, cx + 24, cy, plus);
}

// Exit: an open door with an arrow out of it.
void ExitIcon(Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, bool hover)
{
    const int32_t l = x0 + w / 2 - 44, t = y0 + h / 2 - 44;
    p.Fill(l, t, l + 48, t + 88, kDeep);
    FillPolygon(p, {{l + 4, t + 4}, {l + 30, t + 12}, {l + 30, t + 92}, {l + 4, t + 84}}, hover ? Rgb(214, 150, 86) : kWood);
    FillCircle(p, l + 24, t + 50, 3, kTan);
    const uint32_t arrow = hover ? kTitleInk : kLight;
    p.Fill(l + 40, t + 38, l + 70, t + 50, arrow);
    FillPolygon(p, {{l + 68, t + 26}, {l + 90, t + 44}, {l + 68, t + 62}}, arrow);
}

// The centred screen's button: an information mark.
void InfoIcon(Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, bool hover)
{
    const int32_t cx = x0 + w / 2, cy = y0 + h / 2;
    FillCircle(p, cx, cy, 28, hover ? kTitleInk : kDark);
    FillCircle(p, cx, cy, 24, hover ? kWhite : kLight);
    Letter(p, cx - 12, cy - 18, 'I', 5, hover ? kTitleInk : kDark);
}

const StartButtonPlan kStartButtons[] = {
    {56, 163, 160, 165, &OpenIcon},  // image 5
    {291, 295, 218, 130, &NewIcon},  // image 4
    {576, 190, 168, 132, &ExitIcon},  // image 6
    {0, 483, 110, 90, &InfoIcon},    // image 2
};

// A start button's plate and icon at (x0, y0): as the screen shows it, or
// lit under the pointer.
void StartButton(Picture& p, int32_t x0, int32_t y0, const StartButtonPlan& b, bool hover)
{
    if (hover)
        Plate(p, x0, y0, x0 + b.width, y0 + b.height, 18, 4, kTitleInk, Rgb(160, 176, 255), Rgb(104, 120, 228));
    else
        Plate(p, x0, y0, x0 + b.width, y0 + b.height, 18, 3, kEdge, Rgb(84, 100, 206), Rgb(52, 60, 150));
    b.icon(p, x0, y0, b.width, b.height, hover);
}

// The start screen: the buttons on a blueprint, a band for the title and
// one along the bottom for the two texts there.
Picture StartBackground()
{
    Picture p(800, 600, 0);
    Blueprint(p, kDeep, Rgb(14, 18, 64), 20);
    Plate(p, 150, 92, 650, 146, 12, 2, Mix(kEdge, kDeep, 1, 2), Rgb(30, 36, 112), Rgb(20, 24, 80));
    p.Fill(0, 576, 800, 600, Rgb(12, 14, 48));
    // The lot the buildings stand on, behind the buttons.
    FillPolygon(p, {{150, 470}, {400, 350}, {650, 470}, {400, 590}}, Mix(kLawn, kDeep, 1, 2));
    IsoBlock(p, 236, 440, 30, 40, Rgb(200, 200, 214));
    IsoBlock(p, 566, 446, 26, 56, Rgb(214, 196, 170));
    for (const StartButtonPlan& b : kStartButtons)
        StartButton(p, b.x, b.y, b, false);
    return p;
}

// The lit look of start button n: its plate alone, keyed magenta around.
Picture StartButtonHover(size_t n)
{
    const StartButtonPlan& b = kStartButtons[n];
    Picture p(b.width, b.height, kMagenta);
    StartButton(p, 0, 0, b, true);
    return p;
}
Picture OpenButtonHover() { return StartButtonHover(0); }
Picture NewButtonHover() { return StartButtonHover(1); }
Picture ExitButtonHover() { return StartButtonHover(2); }
Picture InfoButtonHover() { return StartButtonHover(3); }

// The editor's emblem (the centred screen's title picture, the building-set
// chooser's picture): a stack of blocks on a plate, keyed magenta around.
Picture Emblem()
{
    Picture p(240, 88, kMagenta);
    Plate(p, 0, 0, 240, 88, 16, 3, kTitleInk, Rgb(44, 52, 150), Rgb(22, 26, 92));
    IsoBlock(p, 60, 36, 24, 20, Rgb(200, 200, 214));
    IsoBlock(p, 108, 40, 24, 20, Rgb(214, 196, 170));
    IsoBlock(p, 84, 22, 24, 20, Rgb(236, 236, 244));
    FillPolygon(p, {{60, 22}, {84, 2}, {108, 22}, {84, 34}}, kRoof);
    for (int32_t row = 0; row < 3; ++row)
        p.Fill(150, 26 + row * 14, 220 - row * 18, 32 + row * 14, row == 0 ? kTitleInk : kEdge);
    return p;
}

// The centred screen: a panel for the title and a drawing of blocks at the
// left, one for the two columns of entries at the right.
Picture CentredBackground()
{
    Picture p(800, 600, 0);
    Blueprint(p, Rgb(20, 24, 84), Rgb(10, 12, 44), 16);
    Plate(p, 8, 8, 258, 592, 14, 2, Mix(kEdge, kDeep, 1, 2), Rgb(34, 40, 124), Rgb(16, 20, 70));
    Plate(p, 262, 108, 792, 592, 14, 2, Mix(kEdge, kDeep, 1, 2), Rgb(30, 36, 112), Rgb(16, 20, 70));
    const int32_t cx = 133, base = 420;
    FillPolygon(p, {{cx - 100, base + 30}, {cx, base - 20}, {cx + 100, base + 30}, {cx, base + 80}},
                Mix(kLawn, kDeep, 1, 3));
    for (int32_t level = 0; level < 4; ++level)
        for (int32_t i = 0; i < 4 - level; ++i)
            IsoBlock(p, cx - (3 - level) * 20 + i * 40, base - level * 44, 20, 24,
                     Mix(Rgb(214, 196, 170), kWhite, level, 5));
    return p;
}

// The centred screen's icons, 32 x 32 on a raised tile.
Picture IconTile(void (*glyph)(Picture&))
{
    Picture p(32, 32, 0);
    Bevel(p, 0, 0, 32, 32, Look::kNormal);
    p.Fill(2, 2, 30, 30, kDark);
    glyph(p);
    return p;
}
void BlocksGlyph(Picture& p) { IsoBlock(p, 16, 11, 10, 10, Rgb(226, 226, 236)); }
void LayersGlyph(Picture& p)
{
    for (int32_t i = 0; i < 3; ++i)
        FillPolygon(p, {{5, 20 - i * 6}, {16, 15 - i * 6}, {27, 20 - i * 6}, {16, 25 - i * 6}},
                    Mix(kEdge, kWhite, i, 3));
}
void UndoGlyph(Picture& p)
{
    for (int32_t y = 6; y < 26; ++y)
        for (int32_t x = 6; x < 26; ++x) {
            const int32_t d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
            if (d >= 49 && d <= 100 && !(x < 16 && y < 16))
                p.Put(x, y, kLight);
        }
    FillPolygon(p, {{4, 12}, {14, 4}, {14, 20}}, kLight);
}
void PaintsGlyph(Picture& p)
{
    const uint32_t stripes[] = {kRoof, kTan, kLawn};
    for (int32_t i = 0; i < 3; ++i)
        FillPolygon(p, {{4 + i * 8, 27}, {12 + i * 8, 27}, {20 + i * 8, 5}, {12 + i * 8, 5}}, stripes[i]);
}
void DetailsGlyph(Picture& p)
{
    p.Fill(7, 6, 25, 26, kWood);
    p.Fill(9, 8, 23, 24, Rgb(150, 200, 240));
    p.Fill(15, 8, 17, 24, kWood);
    p.Fill(9, 15, 23, 17, kWood);
}
void TurnGlyph(Picture& p)
{
    FillCircle(p, 13, 13, 8, kLight);
    FillCircle(p, 13, 13, 5, kDark);
    FillPolygon(p, {{18, 20}, {21, 17}, {28, 24}, {25, 27}}, kLight);
}
void LandmarkGlyph(Picture& p)
{
    p.Fill(9, 5, 11, 28, kLight);
    FillPolygon(p, {{11, 5}, {26, 10}, {11, 16}}, kTitleInk);
    p.Fill(5, 26, 16, 28, kLight);
}
Picture BlocksIcon() { return IconTile(&BlocksGlyph); }
Picture LayersIcon() { return IconTile(&LayersGlyph); }
Picture UndoIcon() { return IconTile(&UndoGlyph); }
Picture PaintsIcon() { return IconTile(&PaintsGlyph); }
Picture DetailsIcon() { return IconTile(&DetailsGlyph); }
Picture TurnIcon() { return IconTile(&TurnGlyph); }
Picture LandmarkIcon() { return IconTile(&LandmarkGlyph); }

// --- The construct view's guide-plane handles and plot pictures --------------------------

// Halving toward minus infinity, as the view's arithmetic shifts do.
int32_t HalfDown(int32_t v)
{
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

// The guide planes' edge colours as the view draws them: light, middle, dark.
struct PlanePalette {
    uint32_t light, middle, dark;
};
const PlanePalette kLeftPlane{Rgb(0xA4, 0xB7, 0xC1), Rgb(0x78, 0x89, 0x9E), Rgb(0x54, 0x6A, 0x84)};
const PlanePalette kRightPlane{Rgb(0xD2, 0x93, 0x9D), Rgb(0xA3, 0x6B, 0x72), Rgb(0x8B, 0x45, 0x4A)};
const PlanePalette kFlatPlane{Rgb(0xBD, 0xD3, 0xC5), Rgb(0x6F, 0xA7, 0x84), Rgb(0x49, 0x8F, 0x63)};

// A handle is a ridged bar of kGripRows rows with upright ends, slanting
// as the box edge it leaves (half a row down or up per column). The view
// turns the pointer on a handle into a cell along the handle's axis by the
// pointer's distance from that edge across the bar; these rows keep every
// pixel of the bar on the plane's own cell from zoom 3 up (eight rows a
// cell), so that a press does not move the plane.
constexpr int32_t kGripRows = 5;

// top(x, w): the bar's first row in column x of a picture w wide.
Picture Grip(int32_t w, int32_t h, int32_t (*top)(int32_t x, int32_t w), const PlanePalette& colours)
{
    Picture p(w, h, kMagenta);
    const uint32_t rim = Mix(colours.dark, kBlack, 1, 3);
    for (int32_t x = 0; x < w; ++x) {
        const int32_t t = top(x, w), b = t + kGripRows - 1;
        const bool end = x == 0 || x == w - 1;
        const int32_t ridge = x - (w / 2 - 3);
        for (int32_t y = t; y <= b; ++y) {
            uint32_t c = colours.middle;
            if (end || y == b)
                c = rim;
            else if (y == t)
                c = colours.light;
            else if (ridge >= 0 && ridge < 8 && ridge % 3 == 0)
                c = colours.dark;  // three ridges across the middle
            else if (ridge >= 0 && ridge < 8 && ridge % 3 == 1)
                c = colours.light;
            p.Put(x, y, c);
        }
    }
    return p;
}

// Plane x's handle hangs at the front end of the plane's foot, its top left
// on the box's front right edge: the bar goes on down to the right as the
// foot does.
int32_t PlaneXTop(int32_t x, int32_t) { return HalfDown(x) + 1; }
// Plane y's, its top right on the front left edge, mirrors it.
int32_t PlaneYTop(int32_t x, int32_t w) { return HalfDown(w - 1 - x) + 1; }
// The flat plane's two, centred on the box's side corners at the plane's
// level: the bar rises from the left corner to the left and falls from the
// right corner to the right, both above the line through the corner.
constexpr int32_t kFlatGripHeight = 20;
int32_t FlatLeftTop(int32_t x, int32_t w) { return HalfDown(x - w) + kFlatGripHeight / 2 - (kGripRows - 1); }
int32_t FlatRightTop(int32_t x, int32_t) { return HalfDown(x) + kFlatGripHeight / 2 - (kGripRows - 1); }

Picture PlaneXHandle() { return Grip(16, 13, &PlaneXTop, kRightPlane); }
Picture PlaneYHandle() { return Grip(16, 13, &PlaneYTop, kLeftPlane); }
Picture FlatLeftHandle() { return Grip(12, kFlatGripHeight, &FlatLeftTop, kFlatPlane); }
Picture FlatRightHandle() { return Grip(12, kFlatGripHeight, &FlatRightTop, kFlatPlane); }

// A plot as the view shows it under a building at the home zoom of its lot
// size: n x n cells of 2c x c pixels of lawn (the building's footprint) in
// a ring k cells wide of a lawn verge, a kerb and pavement, on a slab whose
// front sides show below. The view puts the picture's middle (ox, oy) from
// the footprint's back corner; the sizes are odd, so that the view's
// rectangle for the picture is the picture's own size (an even one would be
// stretched by a pixel).
Picture PlotPicture(int32_t n, int32_t c, int32_t k, int32_t ox, int32_t oy, int32_t w, int32_t h)
{
    const uint32_t lawn = kLawn, stripe = Mix(kLawn, kWhite, 1, 9);
    const uint32_t paving = Rgb(200, 192, 176), joint = Mix(paving, kBlack, 1, 6);
    const uint32_t kerb = Rgb(232, 228, 218), edge = kGreyDark;
    const uint32_t soilLeft = Mix(kWood, kBlack, 1, 3), soilRight = Mix(kWood, kBlack, 1, 5);
    constexpr int32_t kSlab = 4;  // rows of the slab's front sides
    Picture p(w, h, kMagenta);
    const int32_t tx = w / 2 - ox, ty = h / 2 - oy;
    // Cell coordinates of a pixel's middle in quarters of a row: a cell is
    // u of them along each axis.
    const int32_t u = 4 * c;
    const auto outside = [&](int32_t x, int32_t y, int32_t* a, int32_t* b) {
        *a = 4 * (y - ty) - 2 * (x - tx) + 1;
        *b = 4 * (y - ty) + 2 * (x - tx) + 3;
        return std::max(std::max(-*a, -*b), std::max(*a - (n * u - 1), *b - (n * u - 1)));
    };
    const int32_t ring = k * u, verge = ring / 3, joints = 64;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int32_t a = 0, b = 0;
            const int32_t out = outside(x, y, &a, &b);
            if (out <= 0) {
                p.Put(x, y, (a / joints) % 2 == 0 ? lawn : stripe);
            } else if (out <= verge) {
                p.Put(x, y, lawn);
            } else if (out <= verge + 8) {
                p.Put(x, y, kerb);
            } else if (out <= ring - 6) {
                const bool line = ((a + ring) % joints) < 4 || ((b + ring) % joints) < 4;
                p.Put(x, y, line ? joint : paving);
            } else if (out <= ring) {
                p.Put(x, y, edge);
            } else {
                for (int32_t d = 1; d <= kSlab; ++d) {
                    int32_t a2 = 0, b2 = 0;
                    if (y - d >= 0 && outside(x, y - d, &a2, &b2) <= ring) {
                        p.Put(x, y, x < tx ? soilLeft : soilRight);
                        break;
                    }
                }
            }
        }
    return p;
}

// Plot size class 1 (8 cells at zoom 4), 2 (16 at zoom 3), and the one for
// classes 3 to 5 (zoom 2), drawn round the largest of them, 40 cells: the
// smaller lots stand at its back corner on a wider lawn.
Picture SmallPlot() { return PlotPicture(8, 16, 1, 7, -22, 339, 343); }
Picture MediumPlot() { return PlotPicture(16, 8, 2, 3, -59, 331, 419); }
Picture LargePlot() { return PlotPicture(40, 4, 4, 3, -3, 395, 371); }

// The tab panel's preview page: a raised frame round the well the building
// preview lies in.
Picture PreviewPage()
{
    Picture p(200, 200, 0);
    Bevel(p, 0, 0, 200, 200, Look::kNormal);
    p.Fill(14, 13, 191, 190, kDark);
    p.Fill(16, 15, 189, 188, kBlack);
    return p;
}

// The dialogs' OK button: the four looks of 39 x 22, "OK" on each (the
// button tiles the middle third of a look, so the width is one of three).
Picture OkButton()
{
    constexpr int32_t w = 39, h = 22;
    Picture p(4 * w, h, kMagenta);
    for (int32_t i = 0; i < 4; ++i) {
        const Look look = kLooks[i];
        Bevel(p, i * w, 0, i * w + w, h, look);
        const int32_t o = look == Look::kPressed ? 1 : 0;
        const uint32_t ink = look == Look::kHover ? kDeep : InkOf(look);
        Letter(p, i * w + 8 + o, 4 + o, 'O', 2, ink);
        Letter(p, i * w + 20 + o, 4 + o, 'K', 2, ink);
    }
    return p;
}

// --- The construct editor's tab panel ----------------------------------------------------

// A line of the given thickness (a square of it at every step).
void Line(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c, int32_t thick = 1)
{
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        p.Fill(x0 - thick / 2, y0 - thick / 2, x0 - thick / 2 + thick, y0 - thick / 2 + thick, c);
        if (x0 == x1 && y0 == y1)
            break;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The capitals the pictures' labels are written in, 5 x 7, a row a string.
const char* const* Capital(char letter)
{
    struct Glyph {
        char letter;
        const char* rows[7];
    };
    static const Glyph kGlyphs[] = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    };
    for (const Glyph& g : kGlyphs)
        if (g.letter == letter)
            return g.rows;
    return nullptr;
}

int32_t TextWidth(const char* text, int32_t scale)
{
    const int32_t n = int32_t(std::char_traits<char>::length(text));
    return n == 0 ? 0 : (6 * n - 1) * scale;
}

// A word in those capitals from (x0, y0), a blank column between letters.
void Text(Picture& p, int32_t x0, int32_t y0, const char* text, int32_t scale, uint32_t c)
{
    for (; *text != '\0'; ++text, x0 += 6 * scale) {
        const char* const* rows = Capital(*text);
        for (int32_t y = 0; rows != nullptr && y < 7; ++y)
            for (int32_t x = 0; x < 5; ++x)
                if (rows[y][x] == '#')
                    p.Fill(x0 + x * scale, y0 + y * scale, x0 + (x + 1) * scale, y0 + (y + 1) * scale, c);
    }
}

// A disabled look: the picture's colours turned to a pale grey.
void Greyed(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t c = p.At(x, y);
            if (c == kMagenta)
                continue;
            const uint32_t g = (((c >> 16) & 255) * 3 + ((c >> 8) & 255) * 6 + (c & 255)) / 10;
            p.Put(x, y, Mix(Rgb(g, g, g), Rgb(200, 200, 200), 1, 2));
        }
}

// A button's face in a look, from its own colour.
uint32_t LookFace(uint32_t face, Look look)
{
    switch (look) {
    case Look::kHover: return Mix(face, kWhite, 1, 3);
    case Look::kPressed: return Mix(face, kBlack, 1, 5);
    case Look::kNormal:
    case Look::kDisabled: break;
    }
    return face;
}

// A box in the button's own colour: raised, sunk when pressed, its rim lit
// under the pointer.
void LookBox(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t face, Look look)
{
    const uint32_t f = LookFace(face, look);
    const bool sunk = look == Look::kPressed;
    const uint32_t light = Mix(f, kWhite, 1, 2), shade = Mix(f, kBlack, 2, 5);
    const uint32_t rim = look == Look::kHover ? kTitleInk : kDeep;
    p.Fill(x0, y0, x1, y1, f);
    for (int32_t x = x0; x < x1; ++x) {
        p.Put(x, y0 + 1, sunk ? shade : light);
        p.Put(x, y1 - 2, sunk ? light : shade);
    }
    for (int32_t y = y0 + 1; y < y1 - 1; ++y) {
        p.Put(x0 + 1, y, sunk ? shade : light);
        p.Put(x1 - 2, y, sunk ? light : shade);
    }
    for (int32_t x = x0; x < x1; ++x) {
        p.Put(x, y0, rim);
        p.Put(x, y1 - 1, rim);
    }
    for (int32_t y = y0; y < y1; ++y) {
        p.Put(x0, y, rim);
        p.Put(x1 - 1, y, rim);
    }
}

// An icon drawn round its centre.
using Icon = void (*)(Picture& p, int32_t cx, int32_t cy);

// A button's four looks side by side, in the order the buttons cut them
// (disabled, normal, pressed or open, hover); the icon moves down and right
// with a press, and the disabled look is the normal one greyed.
template <class DrawBox>
Picture LookStrip(int32_t w, int32_t h, DrawBox box, Icon icon, int32_t iconDy = 0)
{
    Picture p(4 * w, h, kMagenta);
    for (int32_t i = 0; i < 4; ++i) {
        const Look look = kLooks[i];
        const int32_t x0 = i * w;
        box(p, x0, look == Look::kDisabled ? Look::kNormal : look);
        const int32_t o = look == Look::kPressed ? 1 : 0;
        icon(p, x0 + w / 2 + o, h / 2 + iconDy + o);
        if (look == Look::kDisabled)
            Greyed(p, x0, 0, x0 + w, h);
    }
    return p;
}

// The five tabs' colours (tabs 1 to 4 those of their pages) and names.
const uint32_t kTabColours[] = {Rgb(0xBF, 0x9F, 0x7F), Rgb(0xB9, 0x90, 0x68), Rgb(0xC2, 0x85, 0x97),
                                Rgb(0xBE, 0x93, 0xB3), kEdge};
const char* const kTabLabels[] = {"BLOCKS", "PAINTS", "DETAILS", "PROPS", "FILE"};
const uint32_t kLightBlock = Rgb(226, 226, 236);

// The tabs' icons.
void BlocksTabIcon(Picture& p, int32_t cx, int32_t cy)
{
    IsoBlock(p, cx, cy - 5, 10, 10, kLightBlock);
}
void PaintsTabIcon(Picture& p, int32_t cx, int32_t cy)
{
    const uint32_t stripes[] = {kRoof, kTan, kLawn};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t bx = cx - 11 + 6 * i;
        FillPolygon(p, {{bx, cy + 9}, {bx + 5, cy + 9}, {bx + 11, cy - 9}, {bx + 6, cy - 9}}, stripes[i]);
    }
}
void WindowGlyph(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    p.Fill(x0, y0, x1, y1, kWood);
    p.Fill(x0 + 2, y0 + 2, x1 - 2, y1 - 2, Rgb(150, 200, 240));
    p.Fill((x0 + x1) / 2 - 1, y0 + 2, (x0 + x1) / 2 + 1, y1 - 2, kWood);
    p.Fill(x0 + 2, (y0 + y1) / 2 - 1, x1 - 2, (y0 + y1) / 2 + 1, kWood);
}
void DetailsTabIcon(Picture& p, int32_t cx, int32_t cy)
{
    WindowGlyph(p, cx - 8, cy - 10, cx + 8, cy + 8);
    p.Fill(cx - 10, cy + 8, cx + 10, cy + 10, kDark);  // the sill
}
void Tree(Picture& p, int32_t cx, int32_t cy, int32_t r)
{
    p.Fill(cx - 1, cy, cx + 2, cy + r + 2, kWood);
    FillCircle(p, cx, cy - r / 2, r, Mix(kLawn, kBlack, 1, 4));
    FillCircle(p, cx - 1, cy - r / 2 - 1, r - 2, kLawn);
    FillCircle(p, cx - r / 3, cy - r / 2 - r / 3, std::max(1, r / 3), Mix(kLawn, kWhite, 1, 3));
}
void PropsTabIcon(Picture& p, int32_t cx, int32_t cy)
{
    Tree(p, cx, cy, 8);
}
void Folder(Picture& p, int32_t cx, int32_t cy, bool open)
{
    FillPolygon(p,
                {{cx - 11, cy - 8}, {cx - 3, cy - 8}, {cx - 1, cy - 5}, {cx + 11, cy - 5}, {cx + 11, cy + 9},
                 {cx - 11, cy + 9}},
                Mix(kTan, kBlack, 1, 3));
    p.Fill(cx - 8, cy - 3, cx + 8, cy + 4, kWhite);
    if (open)
        FillPolygon(p, {{cx - 8, cy}, {cx + 13, cy}, {cx + 9, cy + 9}, {cx - 11, cy + 9}}, kTan);
    else
        FillPolygon(p, {{cx - 11, cy - 1}, {cx + 11, cy - 1}, {cx + 11, cy + 9}, {cx - 11, cy + 9}}, kTan);
}
void FileTabIcon(Picture& p, int32_t cx, int32_t cy)
{
    Folder(p, cx, cy, false);
}
const Icon kTabIcons[] = {&BlocksTabIcon, &PaintsTabIcon, &DetailsTabIcon, &PropsTabIcon, &FileTabIcon};

// A tab's header: a rounded tab in the tab's colour with its icon and name;
// lit under the pointer, and open (pressed or on) bright with a thick rim
// in the screens' text colour.
constexpr int32_t kTabWidth = 48, kTabHeight = 40;
Picture TabHeader(size_t tab)
{
    const uint32_t c = kTabColours[tab];
    Picture p(4 * kTabWidth, kTabHeight, kMagenta);
    for (int32_t i = 0; i < 4; ++i) {
        const Look look = kLooks[i];
        const int32_t x0 = i * kTabWidth;
        switch (look) {
        case Look::kPressed:
            Plate(p, x0, 0, x0 + kTabWidth, kTabHeight, 7, 3, kTitleInk, Mix(c, kWhite, 1, 2), Mix(c, kWhite, 1, 4));
            break;
        case Look::kHover:
            Plate(p, x0, 0, x0 + kTabWidth, kTabHeight, 7, 2, kWhite, Mix(c, kWhite, 1, 3), c);
            break;
        case Look::kNormal:
        case Look::kDisabled:
            Plate(p, x0, 0, x0 + kTabWidth, kTabHeight, 7, 2, Mix(c, kBlack, 1, 2), c, Mix(c, kBlack, 1, 6));
            break;
        }
        kTabIcons[tab](p, x0 + kTabWidth / 2, 15);
        const char* label = kTabLabels[tab];
        Text(p, x0 + (kTabWidth - TextWidth(label, 1)) / 2, 29, label, 1, kDeep);
        if (look == Look::kDisabled)
            Greyed(p, x0, 0, x0 + kTabWidth, kTabHeight);
    }
    return p;
}

// The strips of tools beside the open tab: a rounded cap above and below
// the tools, in the tab's colour. Caps only ever show their first look.
constexpr int32_t kToolWidth = 36, kToolHeight = 34, kCapHeight = 8;
uint32_t StripRim(uint32_t c)
{
    return Mix(c, kBlack, 1, 2);
}
Picture StripCap(size_t tab, bool top)
{
    const uint32_t c = kTabColours[tab];
    Picture p(4 * kToolWidth, kCapHeight, kMagenta);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t y = 0; y < kCapHeight; ++y)
            for (int32_t x = 0; x < kToolWidth; ++x) {
                // The top cap is the top of a rounded box; the bottom cap its
                // bottom.
                const int32_t by = top ? y : y + kCapHeight;
                if (!InRoundBox(x, by, 0, 0, kToolWidth, 2 * kCapHeight, 6))
                    continue;
                const bool rim = !InRoundBox(x, by, 2, 2, kToolWidth - 2, 2 * kCapHeight - 2, 4);
                p.Put(i * kToolWidth + x, y, rim ? StripRim(c) : Mix(c, kWhite, 1, 4));
            }
    return p;
}

// One tool of a strip: the strip's rim at its sides, the tool's button in
// between.
Picture StripTool(size_t tab, Icon icon)
{
    const uint32_t c = kTabColours[tab];
    return LookStrip(
        kToolWidth, kToolHeight,
        [c](Picture& p, int32_t x0, Look look) {
            p.Fill(x0, 0, x0 + kToolWidth, kToolHeight, StripRim(c));
            LookBox(p, x0 + 2, 1, x0 + kToolWidth - 2, kToolHeight - 1, Mix(c, kWhite, 1, 4), look);
        },
        icon);
}

// The strips' tools.
void SingleBlockIcon(Picture& p, int32_t cx, int32_t cy)
{
    IsoBlock(p, cx, cy - 5, 9, 10, kLightBlock);
}
void LineIcon(Picture& p, int32_t cx, int32_t cy)
{
    // Three blocks along a line, the far one first.
    for (int32_t i = 0; i < 3; ++i)
        IsoBlock(p, cx - 8 + 8 * i, cy - 7 + 4 * i, 5, 5, kLightBlock);
}
void BoxIcon(Picture& p, int32_t cx, int32_t cy)
{
    // A box two blocks each way, its faces marked into the blocks.
    IsoBlock(p, cx, cy - 5, 11, 11, kLightBlock);
    const uint32_t seam = Mix(kLightBlock, kBlack, 1, 2);
    Line(p, cx - 6, cy - 3, cx + 5, cy - 8, seam);
    Line(p, cx - 5, cy - 8, cx + 6, cy - 3, seam);
    Line(p, cx - 11, cy + 1, cx, cy + 6, seam);
    Line(p, cx, cy + 6, cx + 11, cy + 1, seam);
    Line(p, cx - 6, cy - 2, cx - 6, cy + 8, seam);
    Line(p, cx + 6, cy - 2, cx + 6, cy + 8, seam);
}
void FillIcon(Picture& p, int32_t cx, int32_t cy)
{
    // A bucket poured over a block whose faces are all painted.
    IsoBlock(p, cx + 3, cy + 1, 8, 7, kRoof);
    FillPolygon(p, {{cx - 12, cy - 10}, {cx - 4, cy - 12}, {cx - 1, cy - 4}, {cx - 9, cy - 2}}, kGrey);
    Line(p, cx - 12, cy - 10, cx - 4, cy - 12, kDark);
    FillPolygon(p, {{cx - 3, cy - 6}, {cx - 1, cy - 4}, {cx + 3, cy - 6}, {cx + 4, cy - 4}, {cx - 1, cy - 2}}, kRoof);
}
void PaintFaceIcon(Picture& p, int32_t cx, int32_t cy)
{
    // A block with one face painted and the brush on it.
    IsoBlock(p, cx - 2, cy - 2, 9, 9, kLightBlock);
    FillPolygon(p, {{cx - 2, cy + 2}, {cx + 7, cy - 2}, {cx + 7, cy + 7}, {cx - 2, cy + 11}}, kRoof);
    Line(p, cx + 4, cy + 2, cx + 12, cy - 10, kWood, 2);
    p.Fill(cx + 2, cy, cx + 6, cy + 4, kDark);
}
void OverlayIcon(Picture& p, int32_t cx, int32_t cy)
{
    // A wall with a window put on it.
    p.Fill(cx - 12, cy - 11, cx + 12, cy + 11, kTan);
    for (int32_t y = cy - 8; y < cy + 11; y += 4)
        Line(p, cx - 12, y, cx + 11, y, Mix(kTan, kBlack, 1, 4));
    WindowGlyph(p, cx - 6, cy - 7, cx + 6, cy + 7);
}
void RegionIcon(Picture& p, int32_t cx, int32_t cy)
{
    // A prop in a marked region of a face.
    p.Fill(cx - 12, cy - 11, cx + 12, cy + 11, Mix(kLawn, kWhite, 1, 2));
    for (int32_t k = 0; k < 24; ++k)
        if (k % 4 < 2) {
            p.Put(cx - 12 + k, cy - 11, kDark);
            p.Put(cx - 12 + k, cy + 10, kDark);
            p.Put(cx - 12, cy - 11 + k * 22 / 24, kDark);
            p.Put(cx + 11, cy - 11 + k * 22 / 24, kDark);
        }
    Tree(p, cx, cy + 1, 6);
}
void MakeLandmarkIcon(Picture& p, int32_t cx, int32_t cy)
{
    // The building under a flag: it becomes a landmark.
    IsoBlock(p, cx - 3, cy + 1, 7, 7, kLightBlock);
    p.Fill(cx + 5, cy - 12, cx + 7, cy + 11, kDark);
    FillPolygon(p, {{cx + 7, cy - 12}, {cx + 15, cy - 9}, {cx + 7, cy - 5}}, kTitleInk);
}
void Floppy(Picture& p, int32_t cx, int32_t cy)
{
    FillPolygon(p, {{cx - 10, cy - 10}, {cx + 7, cy - 10}, {cx + 10, cy - 7}, {cx + 10, cy + 10}, {cx - 10, cy + 10}},
                kDark);
    p.Fill(cx - 6, cy - 10, cx + 5, cy - 3, kGrey);
    p.Fill(cx + 1, cy - 9, cx + 4, cy - 4, kDark);
    p.Fill(cx - 7, cy + 1, cx + 7, cy + 10, kWhite);
    for (int32_t y = cy + 3; y < cy + 9; y += 2)
        Line(p, cx - 5, y, cx + 5, y, kLight);
}
void SaveIcon(Picture& p, int32_t cx, int32_t cy)
{
    Floppy(p, cx, cy);
}
void SaveAsIcon(Picture& p, int32_t cx, int32_t cy)
{
    // The disk and a pen: saved under a name.
    Floppy(p, cx - 3, cy - 2);
    Line(p, cx + 1, cy + 11, cx + 11, cy + 1, kTitleInk, 3);
    Line(p, cx + 1, cy + 11, cx + 2, cy + 10, kBlack, 2);
}
void OpenFileIcon(Picture& p, int32_t cx, int32_t cy)
{
    Folder(p, cx, cy, true);
}
void NewFileIcon(Picture& p, int32_t cx, int32_t cy)
{
    // A fresh sheet with a plus.
    FillPolygon(p, {{cx - 9, cy - 11}, {cx + 4, cy - 11}, {cx + 9, cy - 6}, {cx + 9, cy + 11}, {cx - 9, cy + 11}},
                kWhite);
    FillPolygon(p, {{cx + 4, cy - 11}, {cx + 9, cy - 6}, {cx + 4, cy - 6}}, kGrey);
    p.Fill(cx - 2, cy - 6, cx + 2, cy + 8, kLawn);
    p.Fill(cx - 7, cy - 1, cx + 7, cy + 3, kLawn);
}
void CloseIcon(Picture& p, int32_t cx, int32_t cy)
{
    // An open door and the way out.
    p.Fill(cx - 11, cy - 11, cx + 1, cy + 11, kDeep);
    FillPolygon(p, {{cx - 10, cy - 10}, {cx - 3, cy - 8}, {cx - 3, cy + 12}, {cx - 10, cy + 10}}, kWood);
    p.Fill(cx + 1, cy - 2, cx + 8, cy + 2, kTitleInk);
    FillPolygon(p, {{cx + 7, cy - 6}, {cx + 12, cy}, {cx + 7, cy + 6}}, kTitleInk);
}

// The tool rows: erase, pick, undo and redo, in the tab's colour.
constexpr int32_t kRowButtonWidth = 28, kRowButtonHeight = 22;
void EraseIcon(Picture& p, int32_t cx, int32_t cy)
{
    FillPolygon(p, {{cx - 9, cy + 3}, {cx - 1, cy - 7}, {cx + 9, cy - 7}, {cx + 1, cy + 3}}, kWhite);
    FillPolygon(p, {{cx - 9, cy + 3}, {cx + 1, cy + 3}, {cx + 1, cy + 7}, {cx - 9, cy + 7}}, Rgb(226, 120, 140));
    FillPolygon(p, {{cx + 1, cy + 3}, {cx + 9, cy - 7}, {cx + 9, cy - 3}, {cx + 1, cy + 7}}, Rgb(176, 80, 100));
    Line(p, cx - 9, cy + 3, cx + 1, cy + 3, kDark);
}
void PickIcon(Picture& p, int32_t cx, int32_t cy)
{
    // A dropper.
    Line(p, cx - 7, cy + 7, cx + 3, cy - 3, kWhite, 3);
    Line(p, cx - 8, cy + 8, cx - 6, cy + 6, kDark, 2);
    FillCircle(p, cx + 5, cy - 5, 3, kDark);
    Line(p, cx + 1, cy - 7, cx + 7, cy - 1, kDark, 2);
}
// A curved arrow over the top, its head at the left (undo) or the right.
void CurvedArrow(Picture& p, int32_t cx, int32_t cy, int32_t r, bool right, uint32_t c)
{
    for (int32_t y = cy - r; y <= cy; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x) {
            const int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= r * r && d >= (r - 3) * (r - 3))
                p.Put(x, y, c);
        }
    const int32_t hx = right ? cx + r - 1 : cx - r + 2;
    FillPolygon(p, {{hx - 5, cy}, {hx + 4, cy}, {hx, cy + 5}}, c);
}
void UndoStepIcon(Picture& p, int32_t cx, int32_t cy)
{
    CurvedArrow(p, cx, cy + 2, 8, false, kDeep);
}
void RedoStepIcon(Picture& p, int32_t cx, int32_t cy)
{
    CurvedArrow(p, cx, cy + 2, 8, true, kDeep);
}
const Icon kRowIcons[] = {&EraseIcon, &PickIcon, &UndoStepIcon, &RedoStepIcon};

Picture RowButton(size_t tab, size_t button)
{
    const uint32_t c = kTabColours[tab];
    return LookStrip(
        kRowButtonWidth, kRowButtonHeight,
        [c](Picture& p, int32_t x0, Look look) { LookBox(p, x0, 0, x0 + kRowButtonWidth, kRowButtonHeight, c, look); },
        kRowIcons[button]);
}

// The preview page's buttons: zoom in and out, turn left and right.
constexpr int32_t kPreviewButtonSide = 24;
void Magnifier(Picture& p, int32_t cx, int32_t cy, bool plus)
{
    Line(p, cx + 2, cy + 2, cx + 8, cy + 8, kDeep, 3);
    FillCircle(p, cx - 2, cy - 2, 7, kDeep);
    FillCircle(p, cx - 2, cy - 2, 5, kWhite);
    p.Fill(cx - 5, cy - 3, cx + 2, cy - 1, kDeep);
    if (plus)
        p.Fill(cx - 3, cy - 5, cx - 1, cy + 2, kDeep);
}
void ZoomInIcon(Picture& p, int32_t cx, int32_t cy)
{
    Magnifier(p, cx, cy, true);
}
void ZoomOutIcon(Picture& p, int32_t cx, int32_t cy)
{
    Magnifier(p, cx, cy, false);
}
// Three quarters of a circle with its head: the building turned one way.
// Counter-clockwise the arc runs from the top round the left to the right,
// where its head points up; clockwise the mirror of it.
void TurnArrow(Picture& p, int32_t cx, int32_t cy, bool clockwise)
{
    const int32_t r = 8;
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x) {
            const int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const bool gap = y < cy && (clockwise ? x < cx : x > cx);
            if (!gap && d <= r * r && d >= (r - 3) * (r - 3))
                p.Put(x, y, kDeep);
        }
    const int32_t hx = clockwise ? cx - r + 1 : cx + r - 1;
    FillPolygon(p, {{hx - 5, cy + 1}, {hx, cy - 6}, {hx + 5, cy + 1}}, kDeep);
}
void TurnLeftIcon(Picture& p, int32_t cx, int32_t cy)
{
    TurnArrow(p, cx, cy, false);
}
void TurnRightIcon(Picture& p, int32_t cx, int32_t cy)
{
    TurnArrow(p, cx, cy, true);
}
Picture PreviewButton(Icon icon)
{
    return LookStrip(
        kPreviewButtonSide, kPreviewButtonSide,
        [](Picture& p, int32_t x0, Look look) {
            LookBox(p, x0, 0, x0 + kPreviewButtonSide, kPreviewButtonSide, kFace, look);
        },
        icon);
}

// The panel's logo: the editor's blocks and name on a plate, on the
// panel's own lavender.
const uint32_t kPanelBack = Rgb(0xC0, 0xC0, 0xFA);
constexpr int32_t kLogoWidth = 105, kLogoHeight = 120;
Picture PanelLogo()
{
    Picture p(kLogoWidth, kLogoHeight, kPanelBack);
    Plate(p, 0, 0, kLogoWidth, kLogoHeight, 12, 3, kTitleInk, Rgb(44, 52, 150), Rgb(22, 26, 92));
    const int32_t cx = kLogoWidth / 2;
    FillPolygon(p, {{cx - 40, 74}, {cx, 54}, {cx + 40, 74}, {cx, 94}}, Mix(kLawn, kDeep, 1, 3));
    IsoBlock(p, cx - 16, 58, 14, 14, Rgb(200, 200, 214));
    IsoBlock(p, cx + 16, 58, 14, 14, Rgb(214, 196, 170));
    IsoBlock(p, cx, 66, 14, 14, kLightBlock);
    IsoBlock(p, cx, 40, 14, 14, Rgb(236, 236, 244));
    FillPolygon(p, {{cx - 14, 40}, {cx, 16}, {cx + 14, 40}, {cx, 47}}, kRoof);
    Text(p, (kLogoWidth - TextWidth("DOMIVEX", 2)) / 2, 100, "DOMIVEX", 2, kTitleInk);
    return p;
}

// The command button below the logo: the game's menu.
constexpr int32_t kCommandWidth = 105, kCommandHeight = 28;
void MenuIcon(Picture& p, int32_t cx, int32_t cy)
{
    for (int32_t i = 0; i < 3; ++i)
        p.Fill(cx - 38, cy - 6 + 5 * i, cx - 24, cy - 4 + 5 * i, kDeep);
    Text(p, cx - 14, cy - 7, "MENU", 2, kDeep);
}
Picture CommandButton()
{
    return LookStrip(
        kCommandWidth, kCommandHeight,
        [](Picture& p, int32_t x0, Look look) { LookBox(p, x0, 0, x0 + kCommandWidth, kCommandHeight, kEdge, look); },
        &MenuIcon);
}

// A page's frame, cut in nine cells of 16 x 16 (corners, tiled edges, the
// middle unused): a rim in the tab's colour round a hatched band and a
// groove along the list.
Picture PageFrame(size_t tab)
{
    const uint32_t c = kTabColours[tab];
    constexpr int32_t side = 48;
    Picture p(side, side, c);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const int32_t edge = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
            uint32_t v = c;
            if (edge == 0)
                v = Mix(c, kBlack, 1, 2);
            else if (edge == 1)
                v = (x == 1 || y == 1) && x < side - 2 && y < side - 2 ? Mix(c, kWhite, 1, 2) : Mix(c, kBlack, 1, 3);
            else if (edge < 12)
                v = (x + y) % 4 == 0 ? Mix(c, kWhite, 1, 4) : c;
            else if (edge == 12)
                v = Mix(c, kBlack, 1, 3);
            else if (edge == 13)
                v = Mix(c, kWhite, 1, 3);
            p.Put(x, y, v);
        }
    return p;
}

// The building preview's ground: a blueprint under the building.
Picture PreviewGround()
{
    Picture p(171, 171, 0);
    Blueprint(p, Rgb(30, 36, 112), Rgb(12, 14, 48), 19);
    return p;
}

// The lists' scroll bar: twelve frames of 16 x 16; six for a horizontal
// bar (arrow, arrow pressed, thumb, track, arrow, arrow pressed) and the
// same six for a vertical one, in the lists' greys.
Picture ListScrollBar()
{
    constexpr int32_t side = 16;
    const uint32_t track = Rgb(72, 72, 100), button = Rgb(150, 150, 190), thumb = Rgb(190, 190, 225);
    Picture p(12 * side, side, kMagenta);
    for (int32_t bar = 0; bar < 2; ++bar) {
        const Arrow first = bar == 0 ? Arrow::kLeft : Arrow::kUp;
        const Arrow last = bar == 0 ? Arrow::kRight : Arrow::kDown;
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t x0 = (bar * 6 + i) * side;
            if (i == 3) {
                p.Fill(x0, 0, x0 + side, side, track);
                for (int32_t k = 0; k < side; ++k)
                    p.Put(bar == 0 ? x0 + k : x0 + 7, bar == 0 ? 7 : k, Mix(track, kBlack, 1, 2));
                continue;
            }
            const Look look = (i == 1 || i == 5) ? Look::kPressed : Look::kNormal;
            LookBox(p, x0, 0, x0 + side, side, i == 2 ? thumb : button, look);
            if (i == 2) {
                for (int32_t k = 5; k <= 10; k += 2)
                    if (bar == 0)
                        p.Fill(x0 + k, 4, x0 + k + 1, 12, kDark);
                    else
                        p.Fill(x0 + 4, k, x0 + 12, k + 1, kDark);
            } else {
                DrawArrow(p, x0, 0, side, side, i < 2 ? first : last, kDeep);
            }
        }
    }
    return p;
}

struct ImagePlan {
    uint32_t group;
    uint32_t instance;
    const char* file;  // the interface file below the game folder
    Picture (*draw)();
};

Picture HorizontalSlider() { return SliderSkin(true); }
Picture VerticalSlider() { return SliderSkin(false); }
Picture CheckMarks() { return ToggleMarks(false); }
Picture RadioMarks() { return ToggleMarks(true); }

constexpr uint32_t kInterfaceImageGroup = 0x82B9B75B;
constexpr const char* kDialogFile = "Res/UI/Shared/DLG.ixf";
constexpr const char* kControlsFile = "42DEC7D2_KestrixCtrls.ixf";
constexpr const char* kSystemFile = "Res/UI/Shared/SYS.ixf";

// The editor's screens, in the file of the game's main screens.
constexpr uint32_t kScreenImageGroup = 0x6410B233;
constexpr const char* kMainFile = "Res/UI/Shared/MAIN.ixf";
// The construct editor's tab panel and construct view.
constexpr uint32_t kConstructImageGroup = 0xC41602B3;
constexpr const char* kEditorFile = "02F78C6D_MainUI.ixf";

const ImagePlan kImages[] = {
    {kInterfaceImageGroup, 0xE2B14588, kDialogFile, &DialogBackground},
    {kInterfaceImageGroup, 0x62B19CE9, kSystemFile, &CaptionButtons},
    {kInterfaceImageGroup, 0xE2B66DB8, kControlsFile, &PushButton},
    {kInterfaceImageGroup, 0xC2B99E09, kControlsFile, &HorizontalSlider},
    {kInterfaceImageGroup, 0x02B99F6F, kControlsFile, &VerticalSlider},
    {kInterfaceImageGroup, 0xE2B99E01, kControlsFile, &ScrollBarSkin},
    {kInterfaceImageGroup, 0x82B99D9D, kControlsFile, &SpinnerArrows},
    {kInterfaceImageGroup, 0x62B99D31, kControlsFile, &ComboButton},
    {kInterfaceImageGroup, 0xC2D6E93A, kControlsFile, &CheckMarks},
    {kInterfaceImageGroup, 0x0000000A, kControlsFile, &RadioMarks},
    {kInterfaceImageGroup, 0xA2DEFD9A, kDialogFile, &OkButton},
    {kScreenImageGroup, 1, kMainFile, &StartBackground},
    {kScreenImageGroup, 2, kMainFile, &InfoButtonHover},
    {kScreenImageGroup, 4, kMainFile, &NewButtonHover},
    {kScreenImageGroup, 5, kMainFile, &OpenButtonHover},
    {kScreenImageGroup, 6, kMainFile, &ExitButtonHover},
    {kScreenImageGroup, 7, kMainFile, &Emblem},
    {kScreenImageGroup, 0x100, kMainFile, &BlocksIcon},
    {kScreenImageGroup, 0x101, kMainFile, &LayersIcon},
    {kScreenImageGroup, 0x102, kMainFile, &UndoIcon},
    {kScreenImageGroup, 0x103, kMainFile, &PaintsIcon},
    {kScreenImageGroup, 0x104, kMainFile, &DetailsIcon},
    {kScreenImageGroup, 0x105, kMainFile, &TurnIcon},
    {kScreenImageGroup, 0x106, kMainFile, &LandmarkIcon},
    {kScreenImageGroup, 0x200, kMainFile, &CentredBackground},
    // The construct view's plane handles and plot pictures.
    {kConstructImageGroup, 0xC4, kEditorFile, &PlaneXHandle},
    {kConstructImageGroup, 0xC5, kEditorFile, &PlaneYHandle},
    {kConstructImageGroup, 0xC6, kEditorFile, &FlatLeftHandle},
    {kConstructImageGroup, 0xC7, kEditorFile, &FlatRightHandle},
    {kConstructImageGroup, 0xC1, kEditorFile, &SmallPlot},
    {kConstructImageGroup, 0xC2, kEditorFile, &MediumPlot},
    {kConstructImageGroup, 0xC3, kEditorFile, &LargePlot},
    {kConstructImageGroup, 0x100, kEditorFile, &PreviewPage},
    // The tab panel: its logo and command button,
    {kConstructImageGroup, 0xA3, kEditorFile, &PanelLogo},
    {kConstructImageGroup, 0x101, kEditorFile, &CommandButton},
    // the five tabs' headers and their strips' caps,
    {kConstructImageGroup, 0x01, kEditorFile, [] { return TabHeader(0); }},
    {kConstructImageGroup, 0x02, kEditorFile, [] { return TabHeader(1); }},
    {kConstructImageGroup, 0x03, kEditorFile, [] { return TabHeader(2); }},
    {kConstructImageGroup, 0x36, kEditorFile, [] { return TabHeader(3); }},
    {kConstructImageGroup, 0x04, kEditorFile, [] { return TabHeader(4); }},
    {kConstructImageGroup, 0x11, kEditorFile, [] { return StripCap(0, true); }},
    {kConstructImageGroup, 0x12, kEditorFile, [] { return StripCap(1, true); }},
    {kConstructImageGroup, 0x13, kEditorFile, [] { return StripCap(2, true); }},
    {kConstructImageGroup, 0x38, kEditorFile, [] { return StripCap(3, true); }},
    {kConstructImageGroup, 0x14, kEditorFile, [] { return StripCap(4, true); }},
    {kConstructImageGroup, 0x15, kEditorFile, [] { return StripCap(0, false); }},
    {kConstructImageGroup, 0x16, kEditorFile, [] { return StripCap(1, false); }},
    {kConstructImageGroup, 0x17, kEditorFile, [] { return StripCap(2, false); }},
    {kConstructImageGroup, 0x39, kEditorFile, [] { return StripCap(3, false); }},
    {kConstructImageGroup, 0x18, kEditorFile, [] { return StripCap(4, false); }},
    // the strips' tools (blocks: one, a line, a box; paints: fill, one
    // face; details; props; the file commands),
    {kConstructImageGroup, 0x06, kEditorFile, [] { return StripTool(0, &SingleBlockIcon); }},
    {kConstructImageGroup, 0x07, kEditorFile, [] { return StripTool(0, &LineIcon); }},
    {kConstructImageGroup, 0x08, kEditorFile, [] { return StripTool(0, &BoxIcon); }},
    {kConstructImageGroup, 0x09, kEditorFile, [] { return StripTool(1, &FillIcon); }},
    {kConstructImageGroup, 0x0A, kEditorFile, [] { return StripTool(1, &PaintFaceIcon); }},
    {kConstructImageGroup, 0x0B, kEditorFile, [] { return StripTool(2, &OverlayIcon); }},
    {kConstructImageGroup, 0x37, kEditorFile, [] { return StripTool(3, &RegionIcon); }},
    {kConstructImageGroup, 0x201, kEditorFile, [] { return StripTool(4, &MakeLandmarkIcon); }},
    {kConstructImageGroup, 0x0C, kEditorFile, [] { return StripTool(4, &SaveIcon); }},
    {kConstructImageGroup, 0x0D, kEditorFile, [] { return StripTool(4, &SaveAsIcon); }},
    {kConstructImageGroup, 0x0E, kEditorFile, [] { return StripTool(4, &OpenFileIcon); }},
    {kConstructImageGroup, 0x0F, kEditorFile, [] { return StripTool(4, &NewFileIcon); }},
    {kConstructImageGroup, 0x10, kEditorFile, [] { return StripTool(4, &CloseIcon); }},
    // each list tab's row of erase, pick, undo and redo,
    {kConstructImageGroup, 0x19, kEditorFile, [] { return RowButton(0, 0); }},
    {kConstructImageGroup, 0x1C, kEditorFile, [] { return RowButton(0, 1); }},
    {kConstructImageGroup, 0x1F, kEditorFile, [] { return RowButton(0, 2); }},
    {kConstructImageGroup, 0x22, kEditorFile, [] { return RowButton(0, 3); }},
    {kConstructImageGroup, 0x1A, kEditorFile, [] { return RowButton(1, 0); }},
    {kConstructImageGroup, 0x1D, kEditorFile, [] { return RowButton(1, 1); }},
    {kConstructImageGroup, 0x20, kEditorFile, [] { return RowButton(1, 2); }},
    {kConstructImageGroup, 0x23, kEditorFile, [] { return RowButton(1, 3); }},
    {kConstructImageGroup, 0x1B, kEditorFile, [] { return RowButton(2, 0); }},
    {kConstructImageGroup, 0x1E, kEditorFile, [] { return RowButton(2, 1); }},
    {kConstructImageGroup, 0x21, kEditorFile, [] { return RowButton(2, 2); }},
    {kConstructImageGroup, 0x24, kEditorFile, [] { return RowButton(2, 3); }},
    {kConstructImageGroup, 0x3A, kEditorFile, [] { return RowButton(3, 0); }},
    {kConstructImageGroup, 0x3B, kEditorFile, [] { return RowButton(3, 1); }},
    {kConstructImageGroup, 0x3C, kEditorFile, [] { return RowButton(3, 2); }},
    {kConstructImageGroup, 0x3D, kEditorFile, [] { return RowButton(3, 3); }},
    // the list pages' frames and the lists' scroll bar,
    {kConstructImageGroup, 0x110, kEditorFile, [] { return PageFrame(0); }},
    {kConstructImageGroup, 0x111, kEditorFile, [] { return PageFrame(1); }},
    {kConstructImageGroup, 0x112, kEditorFile, [] { return PageFrame(2); }},
    {kConstructImageGroup, 0x113, kEditorFile, [] { return PageFrame(3); }},
    {kConstructImageGroup, 0xE460E641, kEditorFile, &ListScrollBar},
    // the building preview's ground and the preview page's buttons.
    {kConstructImageGroup, 0xB0, kEditorFile, &PreviewGround},
    {kConstructImageGroup, 0xB1, kEditorFile, [] { return PreviewButton(&TurnLeftIcon); }},
    {kConstructImageGroup, 0xB2, kEditorFile, [] { return PreviewButton(&TurnRightIcon); }},
    {kConstructImageGroup, 0xB3, kEditorFile, [] { return PreviewButton(&ZoomInIcon); }},
    {kConstructImageGroup, 0xB4, kEditorFile, [] { return PreviewButton(&ZoomOutIcon); }},
};

const char* const kInterfaceFiles[] = {
    "Res/UI/Shared/00640480_MainUI.ixf", kMainFile, kDialogFile, kSystemFile, kControlsFile, kEditorFile,
};

// --- Strings -----------------------------------------------------------------------------

constexpr uint32_t kDialogStrings = 0x63DE4715;
constexpr uint32_t kQueryStrings = 0x82E0074C;
constexpr uint32_t kAppStrings = 0x9A0884AD;
constexpr uint32_t kButtonStrings = 0x209E6378;
constexpr uint32_t kNoticeStrings = 0x041F2625;

const SampleGameString kStrings[] = {
    {kDialogStrings, 0x17, "Pick a building, name the landmark and save it."},
    {kDialogStrings, 0x18, "Landmarks go into the game's Plugin folder."},
    {kDialogStrings, 0x1CC, "Location:"},
    {kDialogStrings, 0x1CD, "File name:"},
    {kDialogStrings, 0x1D0, "Landmark name:"},
    {kDialogStrings, 0x25C, "Exit"},
    {kDialogStrings, 0x2BC, "Save"},
    {kDialogStrings, 0x2CC, "The file name %s holds a character that file names cannot hold."},
    {kDialogStrings, 0x2CE, "The folder for %s does not exist."},
    // The construct editor: the start screen's buttons,
    {kDialogStrings, 0x28, "New building"},
    {kDialogStrings, 0x29, "Open a building"},
    {kDialogStrings, 0x2C, "Exit"},
    // the new-building dialog,
    {kDialogStrings, 0x1A8, "New building"},
    {kDialogStrings, 0x1E0, "How large a lot shall the building have?"},
    {kDialogStrings, 0x190, "Small: 8 x 8, 28 levels high"},
    {kDialogStrings, 0x191, "Medium: 16 x 16, 64 levels high"},
    {kDialogStrings, 0x192, "Large: 24 x 24, 108 levels high"},
    {kDialogStrings, 0x193, "Huge: 32 x 32, 144 levels high"},
    {kAppStrings, 9, "Wide: 40 x 40, 80 levels high"},
    // the file chooser's titles, labels and messages,
    {kAppStrings, 0x31, "Open a building"},
    {kDialogStrings, 0x1A5, "Save the building"},
    {kDialogStrings, 0x1A6, "Open a building set"},
    {kDialogStrings, 0x1A7, "Save the building set"},
    {kDialogStrings, 0x1AB, "Choose a building set"},
    {kDialogStrings, 0x1AC, "Save the set list"},
    {kDialogStrings, 0x1CF, "Author:"},
    {kDialogStrings, 0x1D7, "Category:"},
    {kDialogStrings, 0x1D6, "Notes:"},
    {kDialogStrings, 0x1F6, "Choose the building set to work on."},
    {kDialogStrings, 0x1F7, "The set list names the buildings of a set."},
    {kDialogStrings, 0x2BD, "A file of that name is there already. Replace it?"},
    {kDialogStrings, 0x2CB, "The file cannot be written."},
    {kDialogStrings, 0x208, "Houses"},
    {kDialogStrings, 0x209, "Flats"},
    {kDialogStrings, 0x20A, "Shops"},
    {kDialogStrings, 0x20B, "Offices"},
    {kDialogStrings, 0x20C, "Workshops"},
    {kDialogStrings, 0x20D, "Factories"},
    {kDialogStrings, 0x20E, "Farms"},
    {kDialogStrings, 0x20F, "Town hall and courts"},
    {kDialogStrings, 0x210, "Schools"},
    {kDialogStrings, 0x211, "Hospitals"},
    {kDialogStrings, 0x212, "Police and fire"},
    {kDialogStrings, 0x213, "Parks and gardens"},
    {kDialogStrings, 0x214, "Sports"},
    {kDialogStrings, 0x215, "Culture"},
    {kDialogStrings, 0x216, "Transport"},
    {kDialogStrings, 0x217, "Other buildings"},
    // the question before a building with changes is put away,
    {kDialogStrings, 0x25A, "Unsaved changes"},
    {kDialogStrings, 0x25B, "The building has changes that are not saved. Save them first?"},
    // the centred screen's entries,
    {kDialogStrings, 0x320, "Blocks"},
    {kDialogStrings, 0x334, "Stack shapes level by level."},
    {kDialogStrings, 0x323, "Layers"},
    {kDialogStrings, 0x337, "Copy a level, paste it higher."},
    {kDialogStrings, 0x325, "Undo"},
    {kDialogStrings, 0x339, "Take steps back and redo them."},
    {kDialogStrings, 0x321, "Paints"},
    {kDialogStrings, 0x335, "Walls and roofs get their textures."},
    {kDialogStrings, 0x322, "Details"},
    {kDialogStrings, 0x336, "Windows, doors and trims on the faces."},
    {kDialogStrings, 0x324, "Turn and zoom"},
    {kDialogStrings, 0x338, "See the building from all four sides."},
    {kDialogStrings, 0x326, "Landmarks"},
    {kDialogStrings, 0x33A, "A saved building becomes a landmark of the game."},
    // the tab panel's tips: the tabs,
    {kDialogStrings, 0x78, "Blocks"},
    {kDialogStrings, 0x79, "Paints"},
    {kAppStrings, 0x34, "Details"},
    {kAppStrings, 0x04, "Props"},
    {kDialogStrings, 0x7B, "File"},
    // their tools,
    {kDialogStrings, 0x8C, "Place single blocks"},
    {kDialogStrings, 0x8D, "Place a line of blocks"},
    {kDialogStrings, 0x8E, "Place a box of blocks"},
    {kDialogStrings, 0x8F, "Fill the faces with the paint"},
    {kDialogStrings, 0x90, "Paint one face"},
    {kAppStrings, 0x35, "Put the detail on a face"},
    {kAppStrings, 0x06, "Put the prop on the faces"},
    {kAppStrings, 0x07, "Make a landmark of the building"},
    {kDialogStrings, 0x92, "Save"},
    {kDialogStrings, 0x93, "Save as"},
    {kDialogStrings, 0x94, "Open a building"},
    {kDialogStrings, 0x95, "New building"},
    {kDialogStrings, 0x96, "Close the editor"},
    {kAppStrings, 0x05, "The game's menu"},
    {kDialogStrings, 0xA0, "Erase"},
    {kDialogStrings, 0xA1, "Pick"},
    {kDialogStrings, 0xA2, "Undo"},
    {kDialogStrings, 0xA3, "Redo"},
    // the question before a landmark is made of a changed building,
    {kAppStrings, 0x24, "Make a landmark"},
    {kAppStrings, 0x36, "The building has changes that are not saved. Save it before it becomes a landmark?"},
    // the preview page's buttons,
    {kDialogStrings, 0xB4, "Zoom in"},
    {kDialogStrings, 0xB5, "Zoom out"},
    {kDialogStrings, 0xB6, "Turn left"},
    {kDialogStrings, 0xB7, "Turn right"},
    // the captions of the pages' lists,
    {kDialogStrings, 0x17C, "Walls"},
    {kDialogStrings, 0x17D, "Roofs"},
    {kDialogStrings, 0x17E, "Ground"},
    {kAppStrings, 0x32, "Colours"},
    {kDialogStrings, 0x180, "My paints"},
    {kDialogStrings, 0x186, "Traditional"},
    {kDialogStrings, 0x187, "Contemporary"},
    {kDialogStrings, 0x189, "My details"},
    {kAppStrings, 0x26, "Architecture"},
    {kAppStrings, 0x27, "Building decoration"},
    {kAppStrings, 0x28, "Plaza and street"},
    {kAppStrings, 0x29, "Yard objects"},
    {kAppStrings, 0x2A, "Flora"},
    {kAppStrings, 0x2F, "Industrial"},
    {kAppStrings, 0x2B, "Rooftops"},
    {kAppStrings, 0x2C, "Vehicles"},
    {kAppStrings, 0x2D, "My props"},
    // the editor's name and the start screen's corner.
    {kAppStrings, 0x30, "Domivex Building Editor"},
    {kNoticeStrings, 0x197, "Pictures and texts of the sample installation"},
    {kQueryStrings, 0x132, "Description:"},
    {kAppStrings, 0x37, "Lot size:"},
    {kButtonStrings, 0xC0, "Yes"},
    {kButtonStrings, 0xC2, "No"},
    {kButtonStrings, 0xB4, "OK"},
    {kButtonStrings, 0xB6, "Cancel"},
    {kButtonStrings, 0x114, "Abort"},
    {kButtonStrings, 0x118, "Ignore"},
    {kButtonStrings, 0x116, "Retry"},
    {kButtonStrings, 0x646, "..."},
};

struct StringTablePlan {
    const char* file;     // in the English text folder
    uint32_t group;       // the group it holds; 0 for none
    uint32_t otherGroup;  // a second one; 0 for none
};
const StringTablePlan kStringTables[] = {
    {"DVXStringsMain.ixf", kDialogStrings, 0},
    {"QuobeStringsMain.ixf", kButtonStrings, 0},
    {"ORBStringsApp.IXF", kAppStrings, kNoticeStrings},
    {"ORBStringsQuery.IXF", kQueryStrings, 0},
};
constexpr const char* kTextFolder = "Res/Text/English/";

// --- Fonts -------------------------------------------------------------------------------

struct FontPlan {
    const char* file;
    int32_t face;  // 0 sans, 1 serif
    int32_t height;
    bool bold;
    uint32_t ink;  // the colour a font keeps when nobody recolours it
};
constexpr int32_t kSansFaceIndex = 0;
constexpr int32_t kSerifFaceIndex = 1;
const FontPlan kFonts[] = {
    {"system9.fbf", kSansFaceIndex, 12, false, Rgb(49, 54, 124)},
    {"main10.fbf", kSansFaceIndex, 13, false, Rgb(49, 54, 124)},
    {"Serif17.fbf", kSerifFaceIndex, 20, false, Rgb(49, 54, 124)},
    {"main9.fbf", kSansFaceIndex, 12, false, Rgb(49, 54, 124)},
    {"title9.fbf", kSansFaceIndex, 12, true, Rgb(49, 54, 124)},
    {"systemloadsave.fbf", kSansFaceIndex, 14, false, Rgb(49, 54, 124)},
    // Shown as it is: the captions' white.
    {"title12.fbf", kSansFaceIndex, 16, true, Rgb(255, 255, 255)},
};

// --- Cursors -----------------------------------------------------------------------------

struct CursorPlan {
    const char* file;  // stem in the cursor folder
    int32_t hotX, hotY;
    void (*draw)(Picture&);
};
constexpr const char* kCursorFolder = "Res/UI/Shared/Cursors/";
constexpr int32_t kCursorSide = 32;

// Even-odd test of the pixel centre against a polygon.
bool InsidePolygon(const std::vector<std::pair<int32_t, int32_t>>& poly, int32_t x, int32_t y)
{
    bool inside = false;
    const int64_t px = 2 * x + 1, py = 2 * y + 1;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const int64_t xi = 2 * poly[i].first, yi = 2 * poly[i].second;
        const int64_t xj = 2 * poly[j].first, yj = 2 * poly[j].second;
        // Left of the edge's crossing, with the comparison turned for an
        // edge that runs upwards.
        const int64_t left = (px - xi) * (yj - yi), right = (xj - xi) * (py - yi);
        if ((yi > py) != (yj > py) && (yj > yi ? left < right : left > right))
            inside = !inside;
    }
    return inside;
}

// White inside, a black rim where a pixel has an outside neighbour.
void FillOutlined(Picture& p, const std::vector<std::pair<int32_t, int32_t>>& poly)
{
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            if (!InsidePolygon(poly, x, y))
                continue;
            const bool rim = !InsidePolygon(poly, x - 1, y) || !InsidePolygon(poly, x + 1, y) ||
                             !InsidePolygon(poly, x, y - 1) || !InsidePolygon(poly, x, y + 1);
            p.Put(x, y, rim ? kBlack : kWhite);
        }
}

void ArrowCursor(Picture& p)
{
    FillOutlined(p, {{0, 0}, {0, 18}, {5, 14}, {8, 21}, {11, 20}, {8, 13}, {14, 13}});
}

void WaitCursor(Picture& p)
{
    FillOutlined(p, {{2, 0}, {16, 0}, {16, 3}, {11, 10}, {16, 17}, {16, 20}, {2, 20}, {2, 17}, {7, 10}, {2, 3}});
    // The sand.
    p.Fill(6, 4, 13, 6, kDark);
    p.Fill(8, 14, 11, 18, kDark);
}

void TextEditCursor(Picture& p)
{
    p.Fill(3, 0, 12, 2, kBlack);
    p.Fill(3, 18, 12, 20, kBlack);
    p.Fill(6, 0, 9, 20, kBlack);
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
                p.Fill(17 + 2 * x, 4 + 2 * y, 19 + 2 * x, 6 + 2 * y, kBlack);
            }
}

void HandCursor(Picture& p)
{
    FillOutlined(p, {{6, 0}, {9, 0}, {9, 8}, {19, 9}, {20, 18}, {17, 24}, {8, 24}, {2, 14}, {4, 12}, {6, 14}});
}

const CursorPlan kCursors[] = {
    {"arrow", 0, 0, &ArrowCursor},
    {"wait cursor", 9, 10, &WaitCursor},
    {"text edit cursor", 7, 10, &TextEditCursor},
    {"help arrow cursor", 0, 0, &HelpArrowCursor},
    {"hand cursor", 7, 0, &HandCursor},
};

// --- Writers -----------------------------------------------------------------------------

bool MakeParent(const fs::path& file, std::string* error)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        *error = "cannot make " + file.parent_path().string();
        return false;
    }
    return true;
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    if (!MakeParent(path, error))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

void PutLE16(std::vector<uint8_t>& out, uint16_t v)
{
    out.resize(out.size() + 2);
    KXStoreLE16(out.data() + out.size() - 2, v);
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.resize(out.size() + 4);
    KXStoreLE32(out.data() + out.size() - 4, v);
}

uint16_t To565(uint32_t c)
{
    return static_cast<uint16_t>(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
}

// An interface picture as the image resource stores it (a 24-bit BMP made
// from a 5:6:5 buffer, which is what the program loads it into).
bool WriteImageRecord(cKXDBSegment* segment, uint32_t group, uint32_t instance, const Picture& picture)
{
    cKXBufferW95* buffer = new cKXBufferW95();
    buffer->AddRef();
    bool ok = buffer->Init(uint32_t(picture.width), uint32_t(picture.height), cKXPixelFormat(kKXPixelFormat565),
                           nullptr, 0, kKXMemorySystem, 0) &&
              buffer->Lock(kKXLockPixels);
    if (ok) {
        uint8_t* bits = static_cast<uint8_t*>(buffer->GetBits());
        const uint32_t pitch = buffer->GetPitch();
        ok = bits != nullptr;
        for (int32_t y = 0; ok && y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x)
                KXStoreLE16(bits + size_t(y) * pitch + size_t(x) * 2, To565(picture.At(x, y)));
        buffer->Unlock(kKXLockPixels);
    }
    if (ok) {
        cKXImageResource* image = new cKXImageResource();
        image->AddRef();
        image->SetBuffer(buffer);
        cSegmentRecord record(segment, cKXResKey{kORBResTypeBuffer, group, instance},
                              cSegmentRecord::Mode::kCreate);
        ok = record && image->Write(record.Record(), kKXImageFormBMP24) && record.Commit();
        image->Release();
    }
    buffer->Release();
    return ok;
}

// A fresh indexed file at the path (an older one is replaced), open for
// writing; null when it cannot be made.
cKXDBSegmentIndexedFile* CreateIndexedFile(const fs::path& path, std::string* error)
{
    if (!MakeParent(path, error))
        return nullptr;
    std::error_code ec;
    fs::remove(path, ec);
    cKXDBSegmentIndexedFile* file = new cKXDBSegmentIndexedFile();
    file->AddRef();
    if (!file->CreateFile(cWQString(plat::HostToWindowsPath(path.string())))) {
        file->Release();
        *error = "cannot make " + path.string();
        return nullptr;
    }
    return file;
}

bool CloseIndexedFile(cKXDBSegmentIndexedFile* file, bool ok, const fs::path& path, std::string* error)
{
    file->Shutdown();
    file->Release();
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}

bool WriteInterfaceFiles(const fs::path& root, SampleGameFileCounts& n, std::string* error)
{
    for (const char* name : kInterfaceFiles) {
        const fs::path path = root / name;
        cKXDBSegmentIndexedFile* file = CreateIndexedFile(path, error);
        if (file == nullptr)
            return false;
        bool ok = true;
        for (const ImagePlan& plan : kImages) {
            if (std::string(plan.file) != name)
                continue;
            ok = ok && WriteImageRecord(file, plan.group, plan.instance, plan.draw());
            n.images += ok ? 1 : 0;
        }
        if (!CloseIndexedFile(file, ok, path, error))
            return false;
        ++n.interfaceFiles;
    }
    return true;
}

bool WriteStringTables(const fs::path& root, SampleGameFileCounts& n, std::string* error)
{
    for (const StringTablePlan& table : kStringTables) {
        const fs::path path = root / kTextFolder / table.file;
        cKXDBSegmentIndexedFile* file = CreateIndexedFile(path, error);
        if (file == nullptr)
            return false;
        bool ok = true;
        for (const SampleGameString& s : kStrings) {
            if (s.group != table.group && s.group != table.otherGroup)
                continue;
            cSegmentRecord record(file, cKXResKey{kKXResTypeString, s.group, s.instance},
                                  cSegmentRecord::Mode::kCreate);
            ok = ok && record && record->WriteString(cWQString(s.text)) && record.Commit();
            n.strings += ok ? 1 : 0;
        }
        if (!CloseIndexedFile(file, ok, path, error))
            return false;
        ++n.stringTables;
    }
    return true;
}

// --- Sheet fonts -------------------------------------------------------------------------

// The smallest application that gives the pixel buffers their display
// (a memory one without a window system) and the font code its font manager.
class cSampleToolApp : public cKXApp {
public:
    cSampleToolApp() : cKXApp("make_sample_installation") {}
    void AddSystems() override
    {
        Add(new (std::nothrow) cKXDisplaySystemW95());
        Add(new (std::nothrow) cKXFontManager());
    }

private:
    static void Add(cKXSystem* system)
    {
        if (system == nullptr)
            return;
        system->AddRef();
        KXGetFrameWork()->AddSystem(system);
        system->Release();
    }
};

cKXApp* CreateSampleToolApp()
{
    return new (std::nothrow) cSampleToolApp();
}

void ReleaseSampleToolApp(cKXSystem* app)
{
    delete app;
}

// Runs that framework for one scope, unless one is running already; the
// program's application factory is put back after.
class cToolFramework {
public:
    cToolFramework()
    {
        if (KXGetFrameWork() != nullptr)
            return;
        mFactory = gKXAppFactory;
        mRelease = gKXAppReleaseCallback;
        gKXAppFactory = &CreateSampleToolApp;
        gKXAppReleaseCallback = &ReleaseSampleToolApp;
        mOwn = true;
        mStarted = KXFrameWorkInit(cWQCommandLine(""), false);
    }
    ~cToolFramework()
    {
        if (!mOwn)
            return;
        if (mStarted)
            KXFrameWorkShutdown();
        KXDestroyFrameWork();
        gKXAppFactory = mFactory;
        gKXAppReleaseCallback = mRelease;
    }
    cToolFramework(const cToolFramework&) = delete;
    cToolFramework& operator=(const cToolFramework&) = delete;

private:
    bool mOwn = false;
    bool mStarted = false;
    KXAppFactory mFactory = nullptr;
    KXAppReleaseCallback mRelease = nullptr;
};

bool CheckFace(const char* face, bool bold, std::string* error)
{
    plat::GlyphFaceFile file;
    if (plat::FindFaceFile(face, bold ? plat::kGlyphWeightBold : plat::kGlyphWeightNormal, false, file) &&
        file.family == face && file.bold == bold)
        return true;
    *error = std::string("the face \"") + face + (bold ? " Bold" : "") +
             "\" is not installed (scripts/setup installs it with fonts-liberation2)";
    return false;
}

// --- Kind pictures -----------------------------------------------------------------------

// The converter's building list and location box (and the editor's file
// chooser) lead every item with a one-byte kind code and draw it in their
// fonts: each sheet font gets a small picture at those codes, in its ink and
// a light shade of it, so that the colour a control gives the font holds.
constexpr uint8_t kInkIndex = 1;
constexpr uint8_t kShadeIndex = 11;  // the ink ten sixteenths of the way to the background

// Colour-table indices, top row first; 0 is the key.
struct GlyphPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> index;

    GlyphPicture(int32_t w, int32_t h) : width(w), height(h), index(size_t(w) * size_t(h), 0) {}
    void Put(int32_t x, int32_t y, uint8_t v)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            index[size_t(y) * size_t(width) + size_t(x)] = v;
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v)
    {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                Put(x, y, v);
    }
    // A one-pixel outline of the rectangle, right and bottom exclusive.
    void Frame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v)
    {
        Fill(x0, y0, x1, y0 + 1, v);
        Fill(x0, y1 - 1, x1, y1, v);
        Fill(x0, y0, x0 + 1, y1, v);
        Fill(x1 - 1, y0, x1, y1, v);
    }
    // Another picture laid over this one at (x, y); its key pixels let this
    // one show.
    void Lay(const GlyphPicture& p, int32_t x, int32_t y)
    {
        for (int32_t py = 0; py < p.height; ++py)
            for (int32_t px = 0; px < p.width; ++px)
                if (uint8_t v = p.index[size_t(py) * size_t(p.width) + size_t(px)])
                    Put(x + px, y + py, v);
    }
};

// Each picture is s rows tall (the font's capitals and one row more) and
// as wide as it needs.

// A folder: a tab at the top left over a shaded body.
GlyphPicture FolderPicture(int32_t s)
{
    GlyphPicture p(s + s / 3, s);
    const int32_t tab = std::max(2, s / 4);
    const int32_t tabWidth = p.width * 2 / 5;
    p.Fill(1, 1, tabWidth, tab, kShadeIndex);
    p.Frame(0, 0, tabWidth + 1, tab + 1, kInkIndex);
    p.Fill(1, tab + 1, p.width - 1, s - 1, kShadeIndex);
    p.Frame(0, tab, p.width, s, kInkIndex);
    return p;
}

// The parent folder: an arrow pointing up whose tail turns to the right.
GlyphPicture ParentPicture(int32_t s)
{
    const int32_t shaft = s >= 18 ? 3 : s >= 10 ? 2 : 1;
    const int32_t head = s * 2 / 5 + 1;  // rows of the arrowhead
    const int32_t x0 = head - 1;         // the shaft's left column
    GlyphPicture p(2 * (head - 1) + shaft + s / 4, s);
    for (int32_t r = 0; r < head; ++r)
        p.Fill(x0 - r, r, x0 + shaft + r, r + 1, kInkIndex);
    p.Fill(x0, head, x0 + shaft, s, kInkIndex);
    p.Fill(x0, s - shaft, p.width, s, kInkIndex);
    return p;
}

enum class DriveLook { kFixed, kRemovable };

// A drive: a low shaded box, with a lamp (fixed) or a slot (removable).
GlyphPicture DrivePicture(int32_t s, DriveLook look)
{
    GlyphPicture p(s + s / 3 + 1, s);
    const int32_t top = s / 3;
    p.Fill(1, top + 1, p.width - 1, s - 1, kShadeIndex);
    p.Frame(0, top, p.width, s, kInkIndex);
    if (look == DriveLook::kFixed) {
        p.Fill(p.width - 4, s - 3, p.width - 2, s - 2, kInkIndex);
    } else {
        const int32_t slot = (top + s) / 2;
        p.Fill(2, slot, p.width - 2, slot + 1, kInkIndex);
    }
    return p;
}

// A compact disc: a shaded ring with an inked rim and a hole in the middle,
// inked round too where there is room for it.
GlyphPicture DiscPicture(int32_t s)
{
    const int32_t d = s;
    GlyphPicture p(d, s);
    const int64_t outer = int64_t(d) * d, rim = int64_t(d - 3) * (d - 3);
    const int64_t hole = int64_t(d / 3) * (d / 3);
    const int64_t hub = d >= 14 ? int64_t(d / 3 + 2) * (d / 3 + 2) : hole;
    for (int32_t y = 0; y < s; ++y)
        for (int32_t x = 0; x < d; ++x) {
            // Twice the distance from the middle, squared.
            const int64_t dx = 2 * x + 1 - d, dy = 2 * y + 1 - d;
            const int64_t r = dx * dx + dy * dy;
            if (r > outer || r <= hole)
                continue;
            p.Put(x, y, r > rim || r <= hub ? kInkIndex : kShadeIndex);
        }
    return p;
}

enum class HouseLook { kPlain, kSolidRoof };

// A building: a roof over a shaded house with a door.
GlyphPicture HousePicture(int32_t s, HouseLook look)
{
    GlyphPicture p(s | 1, s);
    const int32_t mid = p.width / 2;
    const int32_t eaves = mid;  // the roof's bottom row
    for (int32_t r = 0; r <= eaves; ++r) {
        if (look == HouseLook::kSolidRoof || r == eaves) {
            p.Fill(mid - r, r, mid + r + 1, r + 1, kInkIndex);
        } else {
            p.Fill(mid - r + 1, r, mid + r, r + 1, kShadeIndex);
            p.Put(mid - r, r, kInkIndex);
            p.Put(mid + r, r, kInkIndex);
        }
    }
    p.Fill(2, eaves + 1, p.width - 2, s - 1, kShadeIndex);
    p.Frame(1, eaves, p.width - 1, s, kInkIndex);
    const int32_t door = std::max(2, s / 3);
    p.Fill(mid - 1, s - 1 - door, mid + 2, s - 1, kInkIndex);
    return p;
}

// A building set: two houses, one before the other.
GlyphPicture HouseSetPicture(int32_t s)
{
    const GlyphPicture house = HousePicture(s - 2, HouseLook::kPlain);
    GlyphPicture p(house.width + 3, s);
    p.Lay(house, 0, 0);
    p.Lay(house, 3, 2);
    return p;
}

struct KindPicture {
    uint8_t code;
    GlyphPicture picture;
};

std::vector<KindPicture> KindPictures(int32_t s)
{
    std::vector<KindPicture> pictures;
    pictures.push_back({6, FolderPicture(s)});
    pictures.push_back({12, ParentPicture(s)});
    pictures.push_back({14, DrivePicture(s, DriveLook::kFixed)});
    pictures.push_back({15, DrivePicture(s, DriveLook::kRemovable)});
    pictures.push_back({17, DiscPicture(s)});
    pictures.push_back({18, HousePicture(s, HouseLook::kPlain)});
    pictures.push_back({19, HousePicture(s, HouseLook::kSolidRoof)});
    pictures.push_back({30, HouseSetPicture(s)});
    return pictures;
}

// One blank column before and after a picture: the blank the lists put
// after the code keeps the name clear of it.
constexpr int32_t kPictureBearing = 1;

// A sheet of colour-table indices and its glyph records.
struct IndexSheet {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> index;
    std::vector<cKXGlyphRecord> glyphs;

    uint8_t At(int32_t x, int32_t y) const { return index[size_t(y) * size_t(width) + size_t(x)]; }
};

// The capital H gives the rows the pictures stand on: its first inked row
// and the row below its last, relative to the glyph's top.
void CapitalRows(const IndexSheet& sheet, int32_t* top, int32_t* baseline)
{
    const cKXGlyphRecord& g = sheet.glyphs['H'];
    *top = -1;
    *baseline = -1;
    for (int32_t y = g.top; y < g.bottom; ++y)
        for (int32_t x = g.left; x < g.right; ++x)
            if (sheet.At(x, y) != 0) {
                if (*top < 0)
                    *top = y - g.top;
                *baseline = y - g.top + 1;
            }
    if (*top < 0) {
        const int32_t line = g.bottom - g.top;
        *top = line / 5;
        *baseline = line * 4 / 5;
    }
}

// Adds a row below the sheet's glyphs and draws the kind pictures into it;
// their glyph records point there, one line tall like every other glyph.
void AddKindPictures(IndexSheet& sheet)
{
    const int32_t line = sheet.glyphs[0].bottom - sheet.glyphs[0].top;
    int32_t capTop = 0, baseline = 0;
    CapitalRows(sheet, &capTop, &baseline);
    const int32_t s = std::max(7, baseline - capTop + 1);
    const int32_t top = std::max(0, baseline - s);
    const std::vector<KindPicture> pictures = KindPictures(std::min(s, line - top));

    int32_t needed = 0;
    for (const KindPicture& k : pictures)
        needed += k.picture.width + 2 * kPictureBearing;
    const int32_t width = std::max(sheet.width, needed);
    const int32_t rowTop = sheet.height;
    IndexSheet grown;
    grown.width = width;
    grown.height = sheet.height + line;
    grown.index.assign(size_t(grown.width) * size_t(grown.height), 0);
    for (int32_t y = 0; y < sheet.height; ++y)
        std::copy_n(sheet.index.begin() + ptrdiff_t(y) * sheet.width, sheet.width,
                    grown.index.begin() + ptrdiff_t(y) * grown.width);
    grown.glyphs = sheet.glyphs;

    int32_t x = 0;
    for (const KindPicture& k : pictures) {
        const int32_t cell = k.picture.width + 2 * kPictureBearing;
        for (int32_t py = 0; py < k.picture.height; ++py)
            for (int32_t px = 0; px < k.picture.width; ++px)
                grown.index[size_t(rowTop + top + py) * size_t(width) + size_t(x + kPictureBearing + px)] =
                    k.picture.index[size_t(py) * size_t(k.picture.width) + size_t(px)];
        grown.glyphs[k.code] = {x, rowTop, x + cell, rowTop + line, cell};
        x += cell;
    }
    sheet = std::move(grown);
}

// The sheet file of a font rasterised by the font code: its glyphs become
// colour-table indices (0 the key, 1 the ink), so the program can recolour
// them; the control characters are left blank but for the kind codes, which
// get their pictures.
bool WriteSheetFont(const fs::path& path, const FontPlan& plan, std::string* error)
{
    cKXScalableFont* font = new cKXScalableFont(plan.face, plan.height, plan.bold ? kKXFontBold : 0, 0);
    font->AddRef();
    bool ok = font->Init() && font->GetSheet() != nullptr && font->GetGlyphs() != nullptr;
    std::vector<uint8_t> out;
    if (ok) {
        cKXBuffer* sheet = font->GetSheet();
        IndexSheet indexed;
        const int32_t w = indexed.width = int32_t(sheet->GetWidth());
        const int32_t h = indexed.height = int32_t(sheet->GetHeight());
        std::vector<uint8_t>& indices = indexed.index;
        indices.assign(size_t(w) * size_t(h), 0);
        ok = sheet->Lock(kKXLockPixels);
        if (ok) {
            const uint8_t* bits = static_cast<const uint8_t*>(sheet->GetBits());
            const uint32_t pitch = sheet->GetPitch();
            ok = bits != nullptr;
            for (int32_t y = 0; ok && y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    indices[size_t(y) * size_t(w) + size_t(x)] = KXLoadLE16(bits + size_t(y) * pitch + size_t(x) * 2) == 0;
            sheet->Unlock(kKXLockPixels);
        }
        const cKXGlyphRecord* glyphs = font->GetGlyphs();
        indexed.glyphs.assign(glyphs, glyphs + 256);
        for (uint32_t c = 0; ok && c < 0x20; ++c) {
            const cKXGlyphRecord& g = glyphs[c];
            for (int32_t y = g.top; y < g.bottom; ++y)
                for (int32_t x = g.left; x < g.right; ++x)
                    indices[size_t(y) * size_t(w) + size_t(x)] = 0;
        }
        if (ok)
            AddKindPictures(indexed);
        if (ok) {
            PutLE32(out, 0);
            PutLE32(out, uint32_t(indexed.width));
            PutLE32(out, uint32_t(indexed.height));
            PutLE32(out, kKXGlyphSheetIndexed);
            out.insert(out.end(), indexed.index.begin(), indexed.index.end());
            // Entry 0 the key; 1 to 15 the ink fading to the white of 16.
            PutLE16(out, To565(kMagenta));
            for (int32_t i = 0; i < 15; ++i)
                PutLE16(out, To565(Mix(plan.ink, kWhite, i, 16)));
            for (int32_t i = 16; i < 256; ++i)
                PutLE16(out, To565(kWhite));
            for (const cKXGlyphRecord& g : indexed.glyphs) {
                for (int32_t v : {g.left, g.top, g.right, g.bottom, g.advance})
                    PutLE32(out, uint32_t(v));
            }
        }
    }
    font->Release();
    if (!ok) {
        *error = "cannot rasterise " + path.filename().string();
        return false;
    }
    return WriteBytes(path, out, error);
}

bool WriteFonts(const fs::path& root, SampleGameFileCounts& n, std::string* error)
{
    if (!CheckFace(kSampleSansFace, false, error) || !CheckFace(kSampleSansFace, true, error) ||
        !CheckFace(kSampleSerifFace, false, error))
        return false;
    cKXFontManager* fonts = KXGetFontManager();
    if (fonts == nullptr) {
        *error = "no font manager to rasterise the fonts with";
        return false;
    }
    // The faces are put back as they were: a running program keeps its own.
    cWQString oldSans, oldSerif;
    const bool hadSans = fonts->GetFace(kSansFaceIndex, oldSans);
    const bool hadSerif = fonts->GetFace(kSerifFaceIndex, oldSerif);
    fonts->SetFace(kSansFaceIndex, cWQString(kSampleSansFace));
    fonts->SetFace(kSerifFaceIndex, cWQString(kSampleSerifFace));
    bool ok = true;
    for (const FontPlan& plan : kFonts) {
        ok = WriteSheetFont(root / kTextFolder / plan.file, plan, error);
        if (!ok)
            break;
        ++n.fonts;
    }
    fonts->SetFace(kSansFaceIndex, hadSans ? oldSans : cWQString(""));
    fonts->SetFace(kSerifFaceIndex, hadSerif ? oldSerif : cWQString(""));
    return ok;
}

// --- Cursor files ------------------------------------------------------------------------

// Bottom-up 24-bit rows, padded to four bytes.
void PutRows24(std::vector<uint8_t>& out, const Picture& p)
{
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
    const uint32_t imageSize = uint32_t(p.width * p.height * 4) + maskStride * uint32_t(p.height);
    std::vector<uint8_t> out;
    PutLE16(out, 0);
    PutLE16(out, 2);
    PutLE16(out, 1);
    out.push_back(uint8_t(p.width));
    out.push_back(uint8_t(p.height));
    out.push_back(0);
    out.push_back(0);
    PutLE16(out, uint16_t(hotX));
    PutLE16(out, uint16_t(hotY));
    PutLE32(out, 40 + imageSize);
    PutLE32(out, 22);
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

bool WriteCursors(const fs::path& root, SampleGameFileCounts& n, std::string* error)
{
    for (const CursorPlan& plan : kCursors) {
        Picture picture(kCursorSide, kCursorSide, kMagenta);
        plan.draw(picture);
        const fs::path stem = root / kCursorFolder / plan.file;
        if (!WriteBytes(fs::path(stem.string() + ".cur"), CursorFile(picture, plan.hotX, plan.hotY), error) ||
            !WriteBytes(fs::path(stem.string() + ".bmp"), CursorPicture(picture, plan.hotX, plan.hotY), error))
            return false;
        ++n.cursors;
    }
    return true;
}

bool WriteSettingsFile(const fs::path& root, std::string* error)
{
    // The program records the Plugin folder here and keeps the rest.
    const std::string text = "; Civoran settings of the sample installation\r\n[Options]\r\nSound=0\r\n\r\n"
                             "[Directories]\r\nPlugin=\r\n";
    return WriteBytes(root / "orbz.ini", std::vector<uint8_t>(text.begin(), text.end()), error);
}

template <class T, size_t N>
std::vector<std::string> Paths(const T (&plans)[N], std::string (*path)(const T&))
{
    std::vector<std::string> out;
    for (const T& plan : plans)
        out.push_back(path(plan));
    return out;
}

}  // namespace

const std::vector<std::string>& SampleInterfaceFilePaths()
{
    static const std::vector<std::string> paths(std::begin(kInterfaceFiles), std::end(kInterfaceFiles));
    return paths;
}

const std::vector<std::string>& SampleStringTablePaths()
{
    static const std::vector<std::string> paths = Paths<StringTablePlan>(
        kStringTables, [](const StringTablePlan& t) { return std::string(kTextFolder) + t.file; });
    return paths;
}

const std::vector<std::string>& SampleFontPaths()
{
    static const std::vector<std::string> paths =
        Paths<FontPlan>(kFonts, [](const FontPlan& f) { return std::string(kTextFolder) + f.file; });
    return paths;
}

const std::vector<std::string>& SampleCursorPaths()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const CursorPlan& plan : kCursors)
            for (const char* extension : {".cur", ".bmp"})
                out.push_back(std::string(kCursorFolder) + plan.file + extension);
        return out;
    }();
    return paths;
}

const std::vector<SampleGameString>& SampleGameStrings()
{
    static const std::vector<SampleGameString> strings(std::begin(kStrings), std::end(kStrings));
    return strings;
}

const std::vector<SampleInterfaceImage>& SampleInterfaceImages()
{
    static const std::vector<SampleInterfaceImage> images = [] {
        std::vector<SampleInterfaceImage> out;
        for (const ImagePlan& plan : kImages) {
            const Picture p = plan.draw();
            out.push_back({plan.group, plan.instance, p.width, p.height});
        }
        return out;
    }();
    return images;
}

std::vector<uint32_t> SampleInterfacePixels(uint32_t group, uint32_t instance)
{
    for (const ImagePlan& plan : kImages)
        if (plan.group == group && plan.instance == instance)
            return plan.draw().rgb;
    return {};
}

std::vector<SampleKindPicture> SampleKindPictures(int32_t s)
{
    std::vector<SampleKindPicture> out;
    for (KindPicture& k : KindPictures(s)) {
        for (uint8_t& v : k.picture.index)
            v = v == kInkIndex ? 1 : v == kShadeIndex ? 2 : 0;
        out.push_back({k.code, k.picture.width, k.picture.height, std::move(k.picture.index)});
    }
    return out;
}

bool WriteSampleGameFiles(const std::string& gameFolder, std::string* error, SampleGameFileCounts* counts)
{
    SampleGameFileCounts local;
    SampleGameFileCounts& n = counts != nullptr ? *counts : local;
    n = SampleGameFileCounts();
    const fs::path root(gameFolder);
    const cToolFramework framework;
    if (KXGetDisplaySystem() == nullptr) {
        *error = "no display system to draw the pictures with";
        return false;
    }
    return WriteInterfaceFiles(root, n, error) && WriteStringTables(root, n, error) && WriteFonts(root, n, error) &&
           WriteCursors(root, n, error) && WriteSettingsFile(root, error);
}
