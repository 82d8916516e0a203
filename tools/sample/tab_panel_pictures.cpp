// The construct editor's tab panel's pictures: the logo and command
// button, the five tabs' headers and their strips of tools, each list tab's
// row of buttons, the list pages' frames and scroll bar, and the building
// preview's ground and buttons.

#include <algorithm>
#include <cstdlib>

#include "tools/sample/drawing.h"
#include "tools/sample/interface_files.h"

namespace sample {

namespace {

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
// groove along the list. Below the list the page holds its tool row (the
// row 25 pixels above the page's bottom, 22 high), so the bottom cells keep
// the band plain and close the groove under the row, in the last three
// rows: its lit line, then the rim.
Picture PageFrame(size_t tab)
{
    const uint32_t c = kTabColours[tab];
    constexpr int32_t side = 48, cell = side / 3;
    Picture p(side, side, c);
    // The rim and the bevel inside it, at distance 0 and 1 from an edge.
    const auto rim = [&](int32_t x, int32_t y, int32_t edge) {
        if (edge == 0)
            return Mix(c, kBlack, 1, 2);
        return (x == 1 || y == 1) && x < side - 2 && y < side - 2 ? Mix(c, kWhite, 1, 2) : Mix(c, kBlack, 1, 3);
    };
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const int32_t across = std::min(x, side - 1 - x);
            const int32_t up = side - 1 - y;
            // The bottom cells: the band and groove only along the sides.
            const bool bottom = y >= side - cell;
            const int32_t edge = bottom ? std::min(across, up) : std::min(across, std::min(y, up));
            const int32_t band = bottom ? across : edge;
            uint32_t v = c;
            if (edge <= 1)
                v = rim(x, y, edge);
            else if (bottom && up == 2)
                v = Mix(c, kWhite, 1, 3);
            else if (band < 12)
                v = (x + y) % 4 == 0 ? Mix(c, kWhite, 1, 4) : c;
            else if (band == 12)
                v = Mix(c, kBlack, 1, 3);
            else if (band == 13)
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

// The lists' scroll bar, in the lists' greys.
void ListScrollFrame(Picture& p, const ScrollFrame& f)
{
    constexpr int32_t side = kScrollFrameSide;
    const uint32_t track = Rgb(72, 72, 100), button = Rgb(150, 150, 190), thumb = Rgb(190, 190, 225);
    const int32_t x0 = f.x0;
    switch (f.part) {
    case ScrollFrame::kTrack:
        p.Fill(x0, 0, x0 + side, side, track);
        for (int32_t k = 0; k < side; ++k)
            p.Put(f.horizontal ? x0 + k : x0 + 7, f.horizontal ? 7 : k, Mix(track, kBlack, 1, 2));
        break;
    case ScrollFrame::kThumb:
        LookBox(p, x0, 0, x0 + side, side, thumb, f.look);
        for (int32_t k = 5; k <= 10; k += 2)
            if (f.horizontal)
                p.Fill(x0 + k, 4, x0 + k + 1, 12, kDark);
            else
                p.Fill(x0 + 4, k, x0 + 12, k + 1, kDark);
        break;
    case ScrollFrame::kArrow:
        LookBox(p, x0, 0, x0 + side, side, button, f.look);
        DrawArrow(p, x0, 0, side, side, f.arrow, kDeep);
        break;
    }
}
Picture ListScrollBar() { return ScrollBarFrames(&ListScrollFrame); }

}  // namespace

std::span<const ImagePlan> TabPanelImages()
{
    static const ImagePlan kImages[] = {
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
    return kImages;
}

}  // namespace sample
