// The construct view's pictures: the guide planes' handles, the plots the
// building stands on at each lot size's home zoom, and the tab panel's
// preview page the view's preview lies in.

#include "tools/sample/drawing.h"
#include "tools/sample/interface_files.h"

namespace sample {

namespace {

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

}  // namespace

std::span<const ImagePlan> ConstructViewImages()
{
    static const ImagePlan kImages[] = {
        {kConstructImageGroup, 0xC4, kEditorFile, &PlaneXHandle},
        {kConstructImageGroup, 0xC5, kEditorFile, &PlaneYHandle},
        {kConstructImageGroup, 0xC6, kEditorFile, &FlatLeftHandle},
        {kConstructImageGroup, 0xC7, kEditorFile, &FlatRightHandle},
        {kConstructImageGroup, 0xC1, kEditorFile, &SmallPlot},
        {kConstructImageGroup, 0xC2, kEditorFile, &MediumPlot},
        {kConstructImageGroup, 0xC3, kEditorFile, &LargePlot},
        {kConstructImageGroup, 0x100, kEditorFile, &PreviewPage},
    };
    return kImages;
}

}  // namespace sample
