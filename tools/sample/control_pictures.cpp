// The framework's controls' and dialogs' pictures: the dialog background,
// the caption buttons, the push button, slider, scroll bar, spinner and
// combo box skins, the toggles' marks and the OK button.

#include "tools/sample/drawing.h"
#include "tools/sample/interface_files.h"

namespace sample {

namespace {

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

// The scroll bar skin, on the interface's bevels.
void SkinFrame(Picture& p, const ScrollFrame& f)
{
    constexpr int32_t side = kScrollFrameSide;
    if (f.part == ScrollFrame::kTrack) {
        p.Fill(f.x0, 0, f.x0 + side, side, kDeep);
        return;
    }
    Bevel(p, f.x0, 0, f.x0 + side, side, f.look);
    if (f.part == ScrollFrame::kArrow)
        DrawArrow(p, f.x0, 0, side, side, f.arrow, kDark);
}
Picture ScrollBarSkin() { return ScrollBarFrames(&SkinFrame); }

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
        Text(p, i * w + 8 + o, 4 + o, "OK", 2, ink);
    }
    return p;
}

Picture HorizontalSlider() { return SliderSkin(true); }
Picture VerticalSlider() { return SliderSkin(false); }
Picture CheckMarks() { return ToggleMarks(false); }
Picture RadioMarks() { return ToggleMarks(true); }

}  // namespace

std::span<const ImagePlan> ControlImages()
{
    static const ImagePlan kImages[] = {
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
    };
    return kImages;
}

}  // namespace sample
