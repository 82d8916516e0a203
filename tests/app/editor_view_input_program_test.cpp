// The construct view under real input of a virtual X server: the editor
// harness walks to an opened building and stays in the construct mode
// (TRAVONEL_WALK_HOLD), printing the view's camera; then the X server's
// pointer, buttons, wheel and keys (xdotool) drive the view, and the
// server's own picture (xwd) is read at the cells the camera projects. Each
// picture is taken after the input stopped: a frame held back until a
// later event never shows.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/virtual_x.h"
#include "tests/support/x_session.h"

namespace {

using namespace std::chrono_literals;
using travonel_test::cRgb;
using travonel_test::cXSession;
using travonel_test::cXwdPicture;
using Clock = std::chrono::steady_clock;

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

class EditorViewInput : public testing::Test {
protected:
    void SetUp() override
    {
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_EDITOR_HARNESS)
        GTEST_SKIP() << "built without SDL2";
#else
        const std::string missing = travonel_test::MissingXInput();
        if (!missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(mFolder.Ok());
        mX = std::make_unique<cXSession>(mFolder.Host());
        ASSERT_TRUE(mX->Ok()) << "Xvfb did not start";
        mProgram = mX->Start({TRAVONEL_EDITOR_HARNESS, mFolder.Host(), "walk", mFolder.Host("shot-")},
                             {"TRAVONEL_WALK_KEYS=1", "TRAVONEL_WALK_HOLD=1"}, mFolder.Host("harness.log"));
        ASSERT_GT(mProgram, 0);
        const auto end = Clock::now() + 90s;
        while (Clock::now() < end && Numbers()["held:"].empty())
            std::this_thread::sleep_for(100ms);
        auto n = Numbers();
        ASSERT_EQ(n["held:"], (std::vector<int>{1})) << Log();
        ASSERT_EQ(n["viewmode:"], (std::vector<int>{0}));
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
        mView[0] = view[0];
        mView[1] = view[1];
        mView[2] = view[2];
        mView[3] = view[3];
#endif
    }

    std::map<std::string, std::vector<int>> Numbers() const
    {
        return travonel_test::ReadPrintedNumbers(mFolder.Host("harness.log"));
    }
    std::string Log() const
    {
        std::ifstream in(mFolder.Host("harness.log"));
        return "harness output:\n" + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool SameView(const cXwdPicture& a, const cXwdPicture& b) const
    {
        return a.SameArea(b, mView[0], mView[1], mView[2], mView[3]);
    }
    // Waits until two shots a while apart show the view alike; the last.
    bool Settled(cXwdPicture* shot) const
    {
        cXwdPicture before = mX->Shot();
        const auto end = Clock::now() + 15s;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            *shot = mX->Shot();
            if (!shot->Empty() && SameView(*shot, before))
                return true;
            before = std::move(*shot);
        }
        return false;
    }
    // xdotool's words that put the pointer on a point of the window.
    std::string Move(Point p) const
    {
        return "mousemove --window " + mWindow + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " ";
    }

    cTestTempFolder mFolder;
    std::unique_ptr<cXSession> mX;
    pid_t mProgram = -1;
    Camera mCam;
    std::string mWindow;
    std::vector<int> mCursor;
    int mView[4] = {};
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
        {"a drag with the right button along it",
         Move(row[0]) + "mousedown 3 " + Move(row[1]) + Move(row[2]) + Move(row[3]) + "mouseup 3 " + Move(f1),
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

}  // namespace
