// The construct view under real input of a virtual X server: the editor
// harness walks to an opened building and stays in the construct mode
// (TRAVONEL_WALK_HOLD), printing the view's camera; then the X server's
// pointer, buttons, wheel and keys (xdotool) drive the view, and the
// server's own picture (xwd) is read at the cells the camera projects. Each
// picture is taken after the input stopped: a frame held back until a
// later event never shows. The guide planes' handles and the plot under
// the building are the sample installation's pictures, read where the view
// places them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/app/editor_harness_x_fixture.h"
#include "tools/sample/interface_files.h"

namespace {

using namespace std::chrono_literals;
using travonel_test::cRgb;
using travonel_test::cXwdPicture;

struct Point {
    int x = 0, y = 0;
};

// The view's camera as the harness printed it, and the projections of the
// view's picture (the cell arithmetic of the construct view), in the
// coordinates of the program's X window.
struct Camera {
    Point origin;  // the view picture's top left in the window
    Point left, right, bottom, anchor;
    int zoom = 0;
    int x0 = 0, y0 = 0, z0 = 0, nx = 0, ny = 0, nz = 0;

    Point At(int px, int py) const { return {origin.x + px, origin.y + py}; }
    // The top corner of a cell's footprint in the isometric view.
    Point Iso(int x, int y, int z) const
    {
        const int dx = x - x0, dy = y - y0, dz = z - z0;
        return At(anchor.x + (dy - dx) * (1 << zoom), anchor.y + (dy + dx - 2 * dz) * (1 << (zoom - 1)));
    }
    // A point inside a projection's cell, on the ghost block drawn there.
    Point Floor(int x, int y) const
    {
        const int dx = x - x0, dy = y - y0, h = 1 << (zoom - 1);
        return At(bottom.x + (dy - dx) * (1 << zoom) - h / 2, bottom.y + (dx + dy) * h + h);
    }
    Point LeftWall(int x, int level) const
    {
        const int dx = x - x0, dz = level - z0, h = 1 << (zoom - 1);
        return At(left.x - dx * (1 << zoom) - h, left.y + (dx - 2 * dz) * h - h);
    }
    Point RightWall(int y, int level) const
    {
        const int dy = y - y0, dz = level - z0, h = 1 << (zoom - 1);
        return At(right.x + dy * (1 << zoom) + h, right.y + (dy - 2 * dz) * h - h);
    }
    // Inside a guide plane drawn through the cursor, near one of its sides
    // (s and t in 1/16 of its two edges).
    Point Plane(Point p, int ex, int ey, int fx, int fy, int s, int t) const
    {
        return {p.x + (ex * s + fx * t) / 16, p.y + (ey * s + fy * t) / 16};
    }
    // The flat plane by its front edge from the corner at (x0 + nx, y0):
    // a level higher, the plane lies above this point.
    Point FlatPlane(int level) const
    {
        const int w = nx << zoom, h = ny << (zoom - 1);
        return Plane(Iso(x0, y0, level), w, h, -w, h, 5, 15);
    }
    // Plane y near its end at x0 + nx, plane x near its end at y0, both
    // low, below what the sample buildings hold there.
    Point RowPlane(int row) const
    {
        return Plane(Iso(x0, row, z0), -(nx << zoom), ny << (zoom - 1), 0, -(nz << zoom), 14, 3);
    }
    Point ColumnPlane(int column) const
    {
        return Plane(Iso(column, y0, z0), ny << zoom, ny << (zoom - 1), 0, -(nz << zoom), 2, 3);
    }
};


// The ghost block's colour (the tool's highlight, a pale yellow) against
// the view's greys, lilac background and bluish planes.
bool Ghostly(cRgb c)
{
    return c.r - c.b > 40 && c.g - c.b > 40;
}

class EditorViewInput : public travonel_test::cEditorHarnessXInput {
protected:
    void SetUp() override
    {
        cEditorHarnessXInput::SetUp();
        if (Stopped())
            return;
        std::vector<std::string> env = {"TRAVONEL_WALK_KEYS=1", "TRAVONEL_WALK_HOLD=1"};
        if (mHoldTab != 0)
            env.push_back("TRAVONEL_WALK_HOLD_TAB=" + std::to_string(mHoldTab));
        Launch({"walk", mFolder.Host("shot-")}, env);
        if (HasFatalFailure())
            return;
        const auto end = Clock::now() + 90s;
        while (Clock::now() < end && Numbers()["held:"].empty())
            std::this_thread::sleep_for(100ms);
        auto n = Numbers();
        ASSERT_EQ(n["held:"], (std::vector<int>{1})) << Log();
        // The tabs' view modes: construct 0, the painting tabs 1 to 3, the
        // fifth tab the plain view.
        ASSERT_EQ(n["viewmode:"], (std::vector<int>{mHoldTab}));
        const std::vector<int>& window = n["xwindow:"];
        const std::vector<int>& view = n["view:"];
        const std::vector<int>& corners = n["corners:"];
        const std::vector<int>& anchor = n["anchor:"];
        const std::vector<int>& box = n["box:"];
        ASSERT_EQ(window.size(), 1u);
        ASSERT_EQ(view.size(), 4u);
        ASSERT_EQ(corners.size(), 6u);
        ASSERT_EQ(anchor.size(), 2u);
        ASSERT_EQ(box.size(), 6u);
        ASSERT_EQ(n["zoom:"].size(), 1u);
        mWindow = std::to_string(static_cast<unsigned int>(window[0]));
        mX->ShootWindow(static_cast<unsigned int>(window[0]));
        mCam.origin = {view[0], view[1]};
        mCam.left = {corners[0], corners[1]};
        mCam.right = {corners[2], corners[3]};
        mCam.bottom = {corners[4], corners[5]};
        mCam.anchor = {anchor[0], anchor[1]};
        mCam.zoom = n["zoom:"][0];
        mCam.x0 = box[0], mCam.y0 = box[1], mCam.z0 = box[2], mCam.nx = box[3], mCam.ny = box[4], mCam.nz = box[5];
        mCursor = n["cell:"];
        ASSERT_EQ(mCursor.size(), 3u);
        const std::vector<int>& preview = n["preview:"];
        ASSERT_EQ(preview.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            mPreview[i] = preview[i];
        mView[0] = view[0];
        mView[1] = view[1];
        mView[2] = view[2];
        mView[3] = view[3];
    }

    std::map<std::string, std::vector<int>> Numbers() const { return Printed(); }
    bool SameView(const cXwdPicture& a, const cXwdPicture& b) const
    {
        return a.SameArea(b, mView[0], mView[1], mView[2], mView[3]);
    }
    // The tab panel's building preview shows the same.
    bool SamePreview(const cXwdPicture& a, const cXwdPicture& b) const
    {
        return a.SameArea(b, mPreview[0], mPreview[1], mPreview[2], mPreview[3]);
    }
    // Waits until two shots a while apart show the view alike; the last.
    bool Settled(cXwdPicture* shot) const
    {
        return travonel_test::SettledShot(*mX, shot, 1, 15s, 100ms,
                                          [this](const cXwdPicture& a, const cXwdPicture& b) { return SameView(a, b); });
    }
    // xdotool's words that put the pointer on a point of the window.
    std::string Move(Point p) const
    {
        return "mousemove --window " + mWindow + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " ";
    }

    int mHoldTab = 0;  // the tab the harness holds on, 0 the first
    Camera mCam;
    std::string mWindow;
    std::vector<int> mCursor;
    int mView[4] = {};
    int mPreview[4] = {};
};

TEST_F(EditorViewInput, HoverButtonsWheelAndKeysShowOnTheScreen)
{
    const Camera& c = mCam;
    const int level = mCursor[2];
    // Cells of the floor plan at the cursor's level, empty in the sample
    // buildings (whose walls stand in the middle of the grid): two for the
    // pointer, one for a block, a row for a drag.
    const int lastX = c.x0 + c.nx - 1, lastY = c.y0 + c.ny - 1;
    const Point f1 = c.Floor(c.x0 + 1, lastY - 1), f2 = c.Floor(lastX - 1, c.y0 + 1);
    const int bx = lastX - 1, by = c.y0 + 1;  // the block's cell
    const Point row[4] = {c.Floor(c.x0, lastY), c.Floor(c.x0 + 1, lastY), c.Floor(c.x0 + 2, lastY),
                          c.Floor(c.x0 + 3, lastY)};
    // The block's picture: its top in the isometric view, its cells in the
    // floor plan and in the two walls' slices through it.
    const Point isoTop{c.Iso(bx, by, level).x, c.Iso(bx, by, level).y - (1 << (c.zoom - 1))};
    const Point leftCell = c.LeftWall(bx, level), rightCell = c.RightWall(by, level);
    // Pointer cells of the walls, away from the block and from what the
    // slices of the sample buildings hold (a block of a slice drawn after
    // the ghost's cell would cover some of it).
    const Point w1 = c.LeftWall(c.x0, c.z0 + c.nz - 2), w2 = c.LeftWall(c.x0 + 1, c.z0 + 2);
    const Point r1 = c.RightWall(c.y0 + 3, c.z0 + 3);

    cXwdPicture start;
    ASSERT_TRUE(Settled(&start)) << "the picture does not settle";
    const cRgb background = start.At(c.At(20, 20).x, c.At(20, 20).y);
    const auto at = [](const cXwdPicture& p, Point q) { return p.At(q.x, q.y); };
    const auto ghostAt = [&](const cXwdPicture& p, Point q) { return Ghostly(at(p, q)); };

    // The pictures later steps compare with, kept by name.
    std::map<std::string, cXwdPicture> kept;
    struct Step {
        const char* what;
        std::string input;  // xdotool's words
        // What the picture shows once the input took effect: given the
        // picture before the input and a new one.
        std::function<bool(const cXwdPicture& before, const cXwdPicture& now)> shows;
        const char* keep;  // the name the settled picture is kept by, or null
    };
    const auto same = [&](const char* name) {
        return [&, name](const cXwdPicture&, const cXwdPicture& p) { return SameView(p, kept.at(name)); };
    };
    const std::vector<Step> steps = {
        // Hover on the floor plan: the ghost block on the pointer's cell
        // (not on the other), the flat plane through the cursor's level.
        {"the pointer onto the floor plan", Move(f1),
         [&](const cXwdPicture&, const cXwdPicture& p) {
             return ghostAt(p, f1) && !ghostAt(p, f2) && !(at(p, c.FlatPlane(level)) == background);
         },
         nullptr},
        {"the pointer to another cell", Move(f2),
         [&](const cXwdPicture&, const cXwdPicture& p) { return ghostAt(p, f2) && !ghostAt(p, f1); }, nullptr},
        // A click on the floor plan puts the cursor on its cell, which the
        // plane handles show: the pictures compared later are taken with
        // the cursor there. A right click on an empty cell erases nothing.
        {"a right click on the empty cell", "click 3",
         [&](const cXwdPicture& before, const cXwdPicture& p) { return ghostAt(p, f2) && !SameView(p, before); },
         nullptr},
        {"the pointer back", Move(f1), [&](const cXwdPicture&, const cXwdPicture& p) { return ghostAt(p, f1); },
         "floor"},
        // A left click with the block tool places a block on the cell, seen
        // in the floor plan and the isometric view once the pointer left it.
        {"a left click on the floor plan", Move(f2) + "click 1 " + Move(f1),
         [&](const cXwdPicture& before, const cXwdPicture& p) {
             return ghostAt(p, f1) && !(at(p, f2) == at(before, f2)) && !(at(p, isoTop) == at(before, isoTop));
         },
         "placed"},
        // The wheel and the level keys move the cursor's level: the flat
        // plane a level up, the floor plan's slice off the block, the ghost
        // still under the pointer; and back.
        {"the wheel up on the floor plan", "click 4",
         [&](const cXwdPicture& before, const cXwdPicture& p) {
             return !(at(p, c.FlatPlane(level + 1)) == background) && at(p, c.FlatPlane(level)) == background &&
                    !(at(p, f2) == at(before, f2)) && ghostAt(p, f1);
         },
         nullptr},
        {"the wheel down", "click 5", same("placed"), nullptr},
        {"Page Up", "key Prior",
         [&](const cXwdPicture& before, const cXwdPicture& p) {
             return !(at(p, c.FlatPlane(level + 1)) == background) && at(p, c.FlatPlane(level)) == background &&
                    !(at(p, f2) == at(before, f2)) && ghostAt(p, f1);
         },
         nullptr},
        {"Page Down", "key Next", same("placed"), nullptr},
        // Hover on a wall: the ghost on the pointer's cell, the plane of the
        // cursor's row (its column on the right wall) and the wall's slice
        // through it, which holds the block.
        {"the pointer onto the left wall", Move(w1),
         [&](const cXwdPicture& before, const cXwdPicture& p) {
             return ghostAt(p, w1) && !ghostAt(p, w2) && !(at(p, c.RowPlane(by)) == background) &&
                    !(at(p, leftCell) == at(before, leftCell));
         },
         "left"},
        {"the pointer to another cell of it", Move(w2),
         [&](const cXwdPicture&, const cXwdPicture& p) { return ghostAt(p, w2) && !ghostAt(p, w1); }, nullptr},
        {"the pointer back", Move(w1), same("left"), nullptr},
        // The wheel there moves the cursor's row: the slice leaves the block.
        {"the wheel down on the left wall", "click 5",
         [&](const cXwdPicture& before, const cXwdPicture& p) {
             return !(at(p, leftCell) == at(before, leftCell)) && ghostAt(p, w1);
         },
         nullptr},
        {"the wheel up", "click 4", same("left"), nullptr},
        {"the pointer onto the right wall", Move(r1),
         [&](const cXwdPicture& before, const cXwdPicture& p) {
             return ghostAt(p, r1) && !(at(p, c.ColumnPlane(bx)) == background) &&
                    !(at(p, rightCell) == at(before, rightCell));
         },
         nullptr},
        // The right button erases with the block tool: the view is as it was
        // before the block.
        {"a right click on the block's cell", Move(f2) + "click 3 " + Move(f1), same("floor"), nullptr},
        // A drag places a block on every cell it crosses; a drag with the
        // right button erases them again.
        {"a drag along a row of the floor plan",
         Move(row[0]) + "mousedown 1 " + Move(row[1]) + Move(row[2]) + Move(row[3]) + "mouseup 1 " + Move(f1),
         [&](const cXwdPicture& before, const cXwdPicture& p) {
             for (const Point& q : row)
                 if (at(p, q) == at(before, q))
                     return false;
             return true;
         },
         nullptr},
        {"a drag with the right button along it, the cursor put back",
         Move(row[0]) + "mousedown 3 " + Move(row[1]) + Move(row[2]) + Move(row[3]) + "mouseup 3 " + Move(f2) +
             "click 3 " + Move(f1),
         same("floor"), nullptr},
        // On the isometric model the construct tools do nothing: the pointer
        // on the block's top shows the ghost there, in place of the block.
        {"the pointer onto the block in the isometric view", Move(f2) + "click 1 " + Move(isoTop),
         [&](const cXwdPicture&, const cXwdPicture& p) { return ghostAt(p, isoTop); }, "model"},
    };
    // Each step's picture is the next one's before: the picture that showed
    // a step's effect is its frame, drawn whole.
    cXwdPicture before = std::move(start);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        cXwdPicture now;
        ASSERT_TRUE(mX->Xdo(step.input));
        ASSERT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return step.shows(before, p); }, 10s, &now))
            << Log();
        if (step.keep != nullptr) {
            ASSERT_TRUE(Settled(&now));
            ASSERT_TRUE(step.shows(before, now));
            kept[step.keep] = now;
        }
        before = std::move(now);
    }
    // Clicks of both buttons and the wheel there change nothing.
    ASSERT_TRUE(mX->Xdo("click 1 click 3 click 4 click 5"));
    cXwdPicture after;
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Settled(&after));
    EXPECT_TRUE(SameView(after, kept.at("model")));
}


// The building preview of the tab panel follows every edit of the block
// tool on the floor plan: a block placed with a click, a column of blocks
// dragged, each removed again with the right button; the preview shows the
// building as it was once they are gone.
TEST_F(EditorViewInput, ThePreviewFollowsBlocksPlacedAndRemoved)
{
    const Camera& c = mCam;
    const int lastX = c.x0 + c.nx - 1, lastY = c.y0 + c.ny - 1;
    const Point cell = c.Floor(lastX - 1, c.y0 + 1);
    const Point row[3] = {c.Floor(c.x0, lastY), c.Floor(c.x0 + 1, lastY), c.Floor(c.x0 + 2, lastY)};
    const Point away = c.At(20, 20);
    cXwdPicture start;
    ASSERT_TRUE(Settled(&start)) << "the picture does not settle";
    const auto drag = [&](int button) {
        const std::string b = std::to_string(button);
        return Move(row[0]) + "mousedown " + b + " " + Move(row[1]) + Move(row[2]) + "mouseup " + b + " " + Move(away);
    };
    struct Step {
        const char* what;
        std::string input;
        bool asAtStart;  // the preview as before any edit, else changed from the step before
    };
    const Step steps[] = {
        {"a block placed with a click", Move(cell) + "click 1 " + Move(away), false},
        {"the block removed with the right button", Move(cell) + "click 3 " + Move(away), true},
        {"a row of blocks dragged", drag(1), false},
        {"the row removed with a right drag", drag(3), true},
    };
    cXwdPicture before = start;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(mX->Xdo(step.input));
        // The preview took the edit: its picture changed, or came back.
        const auto shows = [&](const cXwdPicture& p) {
            return step.asAtStart ? SamePreview(p, start) : !SamePreview(p, before);
        };
        cXwdPicture now;
        EXPECT_TRUE(mX->WaitForShot(shows, 10s, &now)) << Log();
        ASSERT_TRUE(Settled(&now));
        EXPECT_TRUE(shows(now));
        before = std::move(now);
    }
}

// A picture of the construct view's as the sample installation writes it.
struct ViewPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, 0xFF00FF see-through

    static ViewPicture Of(uint32_t instance)
    {
        ViewPicture p;
        for (const SampleInterfaceImage& image : SampleInterfaceImages())
            if (image.group == 0xC41602B3 && image.instance == instance) {
                p.width = image.width;
                p.height = image.height;
            }
        p.rgb = SampleInterfacePixels(0xC41602B3, instance);
        return p;
    }
    bool Opaque(int x, int y) const { return Pixel(x, y) != 0xFF00FF; }
    uint32_t Pixel(int x, int y) const { return rgb[static_cast<size_t>(y * width + x)]; }
    cRgb At(int x, int y) const
    {
        const uint32_t c = Pixel(x, y);
        return {static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255)};
    }
};

// The guide planes' handles in the order the view keeps them: the flat
// plane's at the box's x end and at its y end, plane y's and plane x's.
// The top left of a handle's picture for a cursor cell: the projection of
// the view-box point it stands on, the picture aligned to it by its right
// or left edge, and centred on it or hanging from it.
Point HandleAt(const Camera& c, int n, const std::vector<int>& cursor, const ViewPicture& p)
{
    switch (n) {
    case 0: {
        const Point q = c.Iso(c.x0 + c.nx, c.y0, cursor[2]);
        return {q.x - p.width, q.y - p.height / 2};
    }
    case 1: {
        const Point q = c.Iso(c.x0, c.y0 + c.ny, cursor[2]);
        return {q.x, q.y - p.height / 2};
    }
    case 2: {
        const Point q = c.Iso(c.x0 + c.nx, cursor[1], c.z0);
        return {q.x - p.width, q.y};
    }
    default: return c.Iso(cursor[0], c.y0 + c.ny, c.z0);
    }
}

// Pixels of a picture at a place that the X picture shows, of those the
// picture does not leave see-through, and how many there are.
std::pair<int, int> Matching(const cXwdPicture& shot, Point at, const ViewPicture& p)
{
    int matched = 0, opaque = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.Opaque(x, y)) {
                ++opaque;
                matched += shot.Near(at.x + x, at.y + y, p.At(x, y)) ? 1 : 0;
            }
    return {matched, opaque};
}

// Where the pointer takes a handle: the middle of its bar in the picture's
// middle column.
Point Grip(const ViewPicture& p)
{
    int first = -1, last = -1;
    for (int y = 0; y < p.height; ++y)
        if (p.Opaque(p.width / 2, y)) {
            first = first < 0 ? y : first;
            last = y;
        }
    return {p.width / 2, (first + last) / 2};
}

// The four handles stand where the view places them for the cursor cell;
// with the pointer off the guide projections Page Up moves the flat plane's
// two a level up (and Page Down back); and the real pointer drags each kind
// of handle along its axis, its plane (drawn while the pointer rests on the
// handle) moving with it.
TEST_F(EditorViewInput, TheHandlesStandWherePlacedAndDragTheirPlanes)
{
    const Camera& c = mCam;
    const ViewPicture pictures[4] = {ViewPicture::Of(0xC6), ViewPicture::Of(0xC7), ViewPicture::Of(0xC5),
                                     ViewPicture::Of(0xC4)};
    for (const ViewPicture& p : pictures)
        ASSERT_GT(p.width, 0);
    const auto shown = [&](const cXwdPicture& shot, int n, const std::vector<int>& cell) {
        const auto [matched, opaque] = Matching(shot, HandleAt(c, n, cell, pictures[n]), pictures[n]);
        return opaque > 0 && matched == opaque;
    };
    const auto gone = [&](const cXwdPicture& shot, int n, const std::vector<int>& cell) {
        const auto [matched, opaque] = Matching(shot, HandleAt(c, n, cell, pictures[n]), pictures[n]);
        return matched * 2 < opaque;
    };
    cXwdPicture start;
    ASSERT_TRUE(Settled(&start)) << "the picture does not settle";
    const cRgb background = start.At(c.At(20, 20).x, c.At(20, 20).y);
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(shown(start, n, mCursor)) << n;
    const auto at = [](const cXwdPicture& p, Point q) { return p.At(q.x, q.y); };
    // Points on the planes drawn through a cell, high in the box, above
    // what the sample building holds.
    const auto planeX = [&](int column) {
        return c.Plane(c.Iso(column, c.y0, c.z0), c.ny << c.zoom, c.ny << (c.zoom - 1), 0, -(c.nz << c.zoom), 8, 14);
    };
    const auto planeY = [&](int row) {
        return c.Plane(c.Iso(c.x0, row, c.z0), -(c.nx << c.zoom), c.ny << (c.zoom - 1), 0, -(c.nz << c.zoom), 8, 14);
    };
    struct Step {
        const char* what;
        int handle;     // the handle the pointer drags, or -1 for a key
        Point by;       // the drag's way on the screen
        const char* keys;
        std::vector<int> cell;  // the cursor cell afterwards
        std::function<bool(const cXwdPicture&)> plane;  // the moved plane shows, or null
    };
    const int cell = 1 << c.zoom, half = cell / 2;
    std::vector<int> cursor = mCursor;
    const auto with = [](std::vector<int> v, int axis, int by) {
        v[static_cast<size_t>(axis)] += by;
        return v;
    };
    const std::vector<int> up = with(cursor, 2, 1);
    const std::vector<int> xMoved = with(cursor, 0, 2), yMoved = with(xMoved, 1, 2), zMoved = with(yMoved, 2, 2);
    const std::vector<Step> steps = {
        {"Page Up with the pointer off the projections", -1, {}, "key Prior", up, nullptr},
        {"Page Down", -1, {}, "key Next", cursor, nullptr},
        // Two cells toward the front along x: the plane x handle down the
        // box's front right edge.
        {"a drag of the plane x handle", 3, {-2 * cell, 2 * half}, nullptr, xMoved,
         [&](const cXwdPicture& p) {
             return !(at(p, planeX(xMoved[0])) == background) && at(p, planeX(cursor[0])) == background;
         }},
        {"a drag of the plane y handle", 2, {2 * cell, 2 * half}, nullptr, yMoved,
         [&](const cXwdPicture& p) {
             return !(at(p, planeY(yMoved[1])) == background) && at(p, planeY(cursor[1])) == background;
         }},
        {"a drag of the flat plane's handle", 1, {0, -2 * cell}, nullptr, zMoved,
         [&](const cXwdPicture& p) {
             return !(at(p, c.FlatPlane(zMoved[2])) == background) && at(p, c.FlatPlane(cursor[2])) == background;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::string input;
        if (step.handle < 0) {
            input = Move(c.At(20, 20)) + step.keys;
        } else {
            const Point grip = Grip(pictures[step.handle]);
            const Point from = HandleAt(c, step.handle, cursor, pictures[step.handle]);
            const Point p{from.x + grip.x, from.y + grip.y};
            input = Move(p) + "mousedown 1 " + Move({p.x + step.by.x / 2, p.y + step.by.y / 2}) +
                    Move({p.x + step.by.x, p.y + step.by.y}) + "mouseup 1";
        }
        const std::vector<int> before = cursor;
        const auto shows = [&](const cXwdPicture& p) {
            for (int n = 0; n < 4; ++n) {
                if (!shown(p, n, step.cell))
                    return false;
                const bool moved = HandleAt(c, n, before, pictures[n]).x != HandleAt(c, n, step.cell, pictures[n]).x ||
                                   HandleAt(c, n, before, pictures[n]).y != HandleAt(c, n, step.cell, pictures[n]).y;
                if (moved && !gone(p, n, before))
                    return false;
            }
            return step.plane == nullptr || step.plane(p);
        };
        ASSERT_TRUE(mX->Xdo(input));
        cXwdPicture now;
        ASSERT_TRUE(mX->WaitForShot(shows, 10s, &now)) << Log();
        ASSERT_TRUE(Settled(&now));
        EXPECT_TRUE(shows(now));
        cursor = step.cell;
    }
}

class EditorPlainViewInput : public EditorViewInput {
protected:
    EditorPlainViewInput() { mHoldTab = 4; }
};

bool Lawn(cRgb c)
{
    return c.g > c.r + 30 && c.g > c.b + 30;
}
bool Paving(cRgb c)
{
    return c.r > 170 && c.g > 170 && c.b > 150 && c.r > c.b + 10 && c.r - c.g < 20;
}
bool Soil(cRgb c)
{
    return c.r > c.g + 20 && c.g > c.b + 10 && c.r < 160;
}

// The plain view (the fifth tab) at the home zoom draws the plot picture
// of the building's lot size under it, its middle at the lot's offset from
// the footprint's back corner: the screen shows the picture's own pixels
// round the footprint, lawn by its sides, pavement beyond its side corners,
// the slab below the front and the background beyond.
TEST_F(EditorPlainViewInput, ThePlotPictureLiesRoundTheBuilding)
{
    const Camera& c = mCam;
    ASSERT_EQ(c.z0, 0);
    ASSERT_EQ(c.nx, 8);  // the first sample building, lot size 1
    const ViewPicture plot = ViewPicture::Of(0xC1);
    ASSERT_GT(plot.width, 0);
    cXwdPicture shot;
    ASSERT_TRUE(Settled(&shot)) << "the picture does not settle";
    const cRgb background = shot.At(c.At(20, 20).x, c.At(20, 20).y);
    // The footprint's top surface, a level above the anchor.
    const int cell = 1 << c.zoom, n = c.nx;
    const Point top = c.At(c.anchor.x, c.anchor.y - cell);
    const Point left{top.x - n * cell, top.y + n * cell / 2}, right{top.x + n * cell, top.y + n * cell / 2},
        bottom{top.x, top.y + n * cell};
    const Point corner{top.x + 7 - plot.width / 2, top.y - 22 - plot.height / 2};  // the picture's top left
    const auto mid = [](Point p, Point q, int dy) { return Point{(p.x + q.x) / 2, (p.y + q.y) / 2 + dy}; };
    struct Probe {
        Point at;
        bool (*kind)(cRgb);
    };
    const Probe probes[] = {
        {mid(left, bottom, 3), &Lawn},
        {mid(right, bottom, 3), &Lawn},
        {{left.x + 2 * cell, left.y - cell - 3}, &Lawn},  // beside the building's back
        {{right.x - 2 * cell, right.y - cell - 3}, &Lawn},
        {{left.x - 20, left.y}, &Paving},
        {{right.x + 20, right.y}, &Paving},
        {{bottom.x - 2, bottom.y + 18}, &Soil},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.at.x << "," << probe.at.y);
        const Point in{probe.at.x - corner.x, probe.at.y - corner.y};
        ASSERT_TRUE(in.x >= 0 && in.y >= 0 && in.x < plot.width && in.y < plot.height);
        EXPECT_TRUE(probe.kind(plot.At(in.x, in.y)));
        EXPECT_TRUE(shot.Near(probe.at.x, probe.at.y, plot.At(in.x, in.y)));
    }
    for (const Point& p : {Point{left.x - 40, left.y}, Point{right.x + 40, right.y}, Point{bottom.x, bottom.y + 24}})
        EXPECT_EQ(shot.At(p.x, p.y), background) << p.x << "," << p.y;
}

}  // namespace
