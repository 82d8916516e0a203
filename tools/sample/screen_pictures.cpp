// The construct editor's screens' pictures: the start screen with its
// buttons lit, the editor's emblem, the centred screen and its icons.

#include "tools/sample/drawing.h"
#include "tools/sample/interface_files.h"

namespace sample {

namespace {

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
    Text(p, cx - 12, cy - 18, "i", 5, hover ? kTitleInk : kDark);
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
// The centred screen puts it 12 pixels inside its left panel (8 to 258, see
// CentredBackground); it is as wide as leaves 12 on the other side too.
constexpr int32_t kEmblemWidth = 226;
Picture Emblem()
{
    Picture p(kEmblemWidth, 88, kMagenta);
    Plate(p, 0, 0, kEmblemWidth, 88, 16, 3, kTitleInk, Rgb(44, 52, 150), Rgb(22, 26, 92));
    IsoBlock(p, 60, 36, 24, 20, Rgb(200, 200, 214));
    IsoBlock(p, 108, 40, 24, 20, Rgb(214, 196, 170));
    IsoBlock(p, 84, 22, 24, 20, Rgb(236, 236, 244));
    FillPolygon(p, {{60, 22}, {84, 2}, {108, 22}, {84, 34}}, kRoof);
    for (int32_t row = 0; row < 3; ++row)
        p.Fill(150, 26 + row * 14, kEmblemWidth - 20 - row * 18, 32 + row * 14, row == 0 ? kTitleInk : kEdge);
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

}  // namespace

std::span<const ImagePlan> ScreenImages()
{
    static const ImagePlan kImages[] = {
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
    };
    return kImages;
}

}  // namespace sample
