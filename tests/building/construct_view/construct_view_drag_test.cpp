// The construct view dragged headless with scripted window messages on the
// sample generator's buildings: the walk between two mouse moves, the
// Shift axis lock, the plane handles, the right button's erase and pick
// variants, the brush's face byte, the redraws a move asks for and the
// paint loop's repeat of a drag held still.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "building/model/image_library.h"
#include "building/model/texture_table.h"
#include "foundation/runtime/message.h"
#include "foundation/runtime/message_server.h"
#include "tests/building/construct_view_support.h"
#include "windows/core/win.h"

namespace travonel_test {
namespace {

using Cell = std::tuple<int32_t, int32_t, int32_t>;

constexpr uint32_t kLeft = 0x10, kRight = 0x20, kShift = 1, kControl = 2;

uint32_t gNow = 0;
uint32_t TestClock()
{
    return gNow;
}

class ConstructDragTest : public cConstructViewTest {
protected:
    void SetUp() override
    {
        cConstructViewTest::SetUp();
        // Class 2: a 16 x 16 grid, hollow walls on rows and columns 2 and
        // 13 from level 1 up to the roof at level 12.
        mModel = SampleModel(2, false);
        ASSERT_NE(mModel, nullptr);
        mCanvas = Canvas(800, 600);
        ASSERT_TRUE(mView->ChangeModel(mModel, mCanvas));
        mView->SetArea(0, 0, 800, 600);
        mView->ResetView();
    }
    void TearDown() override
    {
        mView->Shutdown();
        mCanvas->Release();
        cConstructViewTest::TearDown();
    }
    bool Send(uint32_t type, int32_t x, int32_t y, uint32_t flags)
    {
        return mView->DoMessage(cKXMessage{type, KXWinPointWord(x), KXWinPointWord(y), flags});
    }
    bool Move(const cKXPoint& p, uint32_t flags) { return Send(kKXWinMsgMouseMove, p.x, p.y, flags); }
    // The middle of a floor-plan cell (its level is the cursor's).
    cKXPoint FloorPoint(int32_t x, int32_t y) const
    {
        const cKXPoint p = mView->FloorNear({x, y, 0});
        return {p.x, p.y + (1 << (mView->GetAppliedZoom() - 1))};
    }
    std::set<Cell> BlocksAtLevel(int32_t level) const
    {
        std::set<Cell> out;
        for (int32_t x = 0; x < 16; ++x)
            for (int32_t y = 0; y < 16; ++y)
                if (mModel->FindBlockAt({x, y, level}, true, false) != 0)
                    out.insert({x, y, level});
        return out;
    }
    // Construct mode with the interior of the building in view.
    void Construct()
    {
        mView->SetViewMode(0);
        // High enough on the window for the floor plan below the model.
        mView->SetAnchor(400, 250);
        mView->FitGridToWindow();
        const GridBox& box = mView->GetViewBox();
        ASSERT_TRUE(box.Contains({4, 4, 1}) && box.Contains({9, 9, 1})) << box.x << "," << box.y << "," << box.z;
        mView->SetCursorCell({4, 4, 1});
    }

    cBlockModel* mModel = nullptr;
    cKXBuffer* mCanvas = nullptr;
};

TEST_F(ConstructDragTest, ShiftDragsStayOnTheFirstAxisMoved)
{
    struct Case {
        const char* name;
        uint32_t shift;
        GridPos path[3];  // floor cells the pointer visits, one move each after the press
        std::set<Cell> placed;
        int32_t lock;
    };
    const Case cases[] = {
        // First along y: x stays 4 for the rest of the drag.
        {"y first", kShift, {{4, 5, 1}, {6, 7, 1}, {8, 7, 1}}, {{4, 4, 1}, {4, 5, 1}, {4, 6, 1}, {4, 7, 1}}, 2},
        // First along x: y stays 4.
        {"x first", kShift, {{5, 4, 1}, {7, 6, 1}, {7, 8, 1}}, {{4, 4, 1}, {5, 4, 1}, {6, 4, 1}, {7, 4, 1}}, 1},
        // Without Shift the blocks follow the pointer, every cell on the way.
        {"free", 0, {{4, 5, 1}, {4, 7, 1}, {6, 7, 1}}, {{4, 4, 1}, {4, 5, 1}, {4, 6, 1}, {4, 7, 1}, {5, 7, 1}, {6, 7, 1}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Construct();
        mView->SetTool(5);
        const std::set<Cell> before = BlocksAtLevel(1);
        ASSERT_TRUE(Send(kKXWinMsgLeftButtonDown, FloorPoint(4, 4).x, FloorPoint(4, 4).y, kLeft));
        ASSERT_EQ(mView->Drag().faceCode, kFaceCodeFloor);
        for (const GridPos& p : c.path)
            Move(FloorPoint(p.x, p.y), kLeft | c.shift);
        EXPECT_EQ(mView->GetAxisLock(), c.lock);
        Send(kKXWinMsgLeftButtonUp, FloorPoint(c.path[2].x, c.path[2].y).x, FloorPoint(c.path[2].x, c.path[2].y).y,
             0);
        std::set<Cell> placed;
        for (const Cell& cell : BlocksAtLevel(1))
            if (before.count(cell) == 0)
                placed.insert(cell);
        EXPECT_EQ(placed, c.placed);
        // A move without Shift turns the lock off.
        Move({0, 0}, 0);
        EXPECT_EQ(mView->GetAxisLock(), -1);
        while (mModel->Undo()) {
        }
    }
}

TEST_F(ConstructDragTest, OneFastMovePaintsEveryFaceOnTheWay)
{
    cKXBuffer* picture = Filled32(16, 16, 0xFF00FF00);
    const cKXRect rect{0, 0, 16, 16};
    ASSERT_TRUE(SampleLibrary().CreateImage(cWQString("green"), kImageKindSwatch, cWQString(), 0, picture, &rect,
                                            nullptr));
    picture->Release();
    cImageEntry* green = nullptr;
    ASSERT_TRUE(SampleLibrary().FindImageByName(cWQString("green"), &green));
    // The reader gave the model the library it resolved its textures in.
    ASSERT_EQ(mModel->GetImageLibrary(), &SampleLibrary());
    mView->SetViewMode(1);
    mView->SetTool(8);
    mView->SetFaceImage(green->mID);
    // A row of the picture across the front walls: the two ends over blocks.
    const int32_t y = mView->GetAnchor().y;
    int32_t from = -1, to = -1;
    for (int32_t x = 0; x < 800; ++x) {
        ConstructHoverRecord h;
        if (mView->PickIsoBlock({x, y}, h)) {
            from = from < 0 ? x : from;
            to = x;
        }
    }
    ASSERT_LT(from, to);
    // The blocks the row crosses over at least a quarter of a cell's width.
    std::map<Cell, int32_t> widths;
    for (int32_t x = from; x <= to; ++x) {
        ConstructHoverRecord h;
        if (mView->PickIsoBlock({x, y}, h))
            ++widths[{h.cell.x, h.cell.y, h.cell.z}];
    }
    std::set<Cell> crossed;
    for (const auto& [cell, width] : widths)
        if (width >= (2 << mView->GetAppliedZoom()) / 4)
            crossed.insert(cell);
    ASSERT_GT(crossed.size(), 4u);
    ASSERT_TRUE(Send(kKXWinMsgLeftButtonDown, from, y, kLeft));
    Move({to, y}, kLeft);
    Send(kKXWinMsgLeftButtonUp, to, y, 0);
    // Every block the row crosses got the texture on some face.
    for (const Cell& c : crossed) {
        const uint32_t index = mModel->FindBlockAt({std::get<0>(c), std::get<1>(c), std::get<2>(c)}, true, false);
        ASSERT_NE(index, 0u);
        const BlockRecord& b = mModel->GetRecord(index);
        bool painted = false;
        for (uint32_t f = 0; f < 6; ++f)
            painted = painted || b.faces[f][0] != 0;
        EXPECT_TRUE(painted) << std::get<0>(c) << "," << std::get<1>(c) << "," << std::get<2>(c);
    }
    // The whole drag is one step of the history.
    EXPECT_TRUE(mModel->Undo());
    for (const Cell& c : crossed) {
        const BlockRecord& b =
            mModel->GetRecord(mModel->FindBlockAt({std::get<0>(c), std::get<1>(c), std::get<2>(c)}, true, false));
        for (uint32_t f = 0; f < 6; ++f)
            EXPECT_EQ(b.faces[f][0], 0);
    }
}

TEST_F(ConstructDragTest, PlaneHandlesMoveTheCursorAndScrollAtTheEnds)
{
    // Handle pictures, so that the handles have rectangles to press.
    cKXBuffer* picture = Filled32(9, 9, 0xFF808080);
    for (int32_t n = 0; n < 4; ++n)
        mView->SetHandleImage(n, picture);
    picture->Release();
    struct Case {
        const char* name;
        int32_t rect;
        uint16_t code;
        int32_t dy;  // where the pointer goes, above (-) or below (+) the anchor
        int32_t GridPos::*axis;
        bool top;  // the cursor at the box's last cell on the axis, else its first
        int32_t scroll;
    };
    const Case cases[] = {
        {"plane x, down", 3, kFaceCodePlaneXHandle, 3000, &GridPos::x, true, 1},
        {"plane x, up", 3, kFaceCodePlaneXHandle, -3000, &GridPos::x, false, -1},
        {"plane y, up", 2, kFaceCodePlaneYHandle, -3000, &GridPos::y, false, -1},
        {"plane y, down", 2, kFaceCodePlaneYHandle, 3000, &GridPos::y, true, 1},
        {"flat, up", 0, kFaceCodeFlatHandle, -3000, &GridPos::z, true, 1},
        {"flat, down", 0, kFaceCodeFlatHandle, 3000, &GridPos::z, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Construct();
        mView->LayoutHandles();
        const cKXRect r = mView->GetHandleRect(c.rect);
        ASSERT_NE(r.left, -1);
        const cKXPoint at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ASSERT_TRUE(Send(kKXWinMsgLeftButtonDown, at.x, at.y, kLeft));
        ASSERT_EQ(mView->Drag().faceCode, c.code);
        Move({at.x, mView->GetAnchor().y + c.dy}, kLeft);
        const GridBox& box = mView->GetViewBox();
        const int32_t origin = c.axis == &GridPos::x ? box.x : c.axis == &GridPos::y ? box.y : box.z;
        const int32_t extent = c.axis == &GridPos::x ? box.sizeX : c.axis == &GridPos::y ? box.sizeY : box.sizeZ;
        EXPECT_EQ(mView->GetCursorCell().*c.axis, c.top ? origin + extent - 1 : origin);
        EXPECT_EQ(mView->AutoScroll().*c.axis, c.scroll);
        Send(kKXWinMsgLeftButtonUp, at.x, at.y, 0);
        EXPECT_EQ(mView->Drag().faceCode, 0);
    }
}

TEST_F(ConstructDragTest, TheRightButtonArmsEraseOrPickUntilRelease)
{
    const uint32_t selected = GetColourSetting(ColourSetting::ConstructSelectedBlock);
    struct Case {
        int32_t mode, tool;
        uint32_t flags;
        uint32_t cursor, highlight;
        int32_t activeTool;
    };
    const Case cases[] = {
        {0, 5, kRight, 0x237A84E9, 0xFFF7574D, 5},
        {0, 7, kRight | kControl, 0xA37A855B, selected, 4},
        {1, 8, kRight, 0x237A84E9, 0xFFF7574D, 8},
        {1, 9, kRight | kControl, 0xA37A855B, selected, 4},
        {2, 10, kRight, 0x237A84E9, 0xFFF7574D, 10},
        {3, 11, kRight | kControl, 0xA37A855B, selected, 4},
        // Below 5 the highlight is the selection's and the cursor the tool's.
        {0, 3, kRight, 0x237A84E9, selected, 3},
        {4, 0, kRight | kControl, 0, selected, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tool " << c.tool << " flags " << c.flags);
        mView->SetViewMode(c.mode);
        mView->SetTool(c.tool);
        // Away from the model and the projections: nothing is edited.
        ASSERT_TRUE(Send(kKXWinMsgRightButtonDown, 1, 1, c.flags));
        for (int i = 0; i < 3; ++i) {
            Move({2 + i, 1}, c.flags);
            EXPECT_EQ(mView->GetCursorID(), c.cursor) << "move " << i;
            EXPECT_EQ(mView->GetHighlightColour(), c.highlight) << "move " << i;
            EXPECT_EQ(mView->GetActiveTool(), c.activeTool) << "move " << i;
        }
        Send(kKXWinMsgRightButtonUp, 5, 1, 0);
        Move({6, 1}, 0);
        EXPECT_EQ(mView->GetActiveTool(), c.tool);
        EXPECT_EQ(mView->GetTool(), c.tool);
    }
}

// Keeps the edit reports and picks the view sends instead of delivering
// them.
class cEditCountingServer : public cKXMessageServer {
public:
    bool QueueMessage(const cKXMessage& message, bool) override
    {
        edited += message.type == kMsgConstructModelEdited;
        if (message.type == kMsgConstructPicked)
            picked.push_back(message);
        return true;
    }
    int edited = 0;
    std::vector<cKXMessage> picked;
};

// A press and release on a floor-plan cell through the window messages:
// every tool that changes the model there reports the edit once the button
// is up (the page with the building preview redraws on that report), the
// model holding the change.
TEST_F(ConstructDragTest, EveryEditOnTheFloorPlanIsReportedAtRelease)
{
    cEditCountingServer server;
    server.AddRef();
    mView->SetMessageServer(&server);
    Construct();
    const GridPos cell{5, 6, 1};
    ASSERT_EQ(mModel->FindBlockAt(cell, true, false), 0u);
    struct Case {
        int32_t tool;
        bool left;
        uint32_t flags;
        bool blockAfter;
    };
    const Case cases[] = {
        {5, true, kLeft, true},     // a block placed
        {5, false, kRight, false},  // removed with the right button
        {6, true, kLeft, true},     // a line of one cell
        {3, true, kLeft, false},    // the erase tool
        {7, true, kLeft, true},     // a box of one cell
        {7, false, kRight, false},  // erased with the right button
    };
    const cKXPoint at = FloorPoint(cell.x, cell.y);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " flags " << c.flags);
        mView->SetTool(c.tool);
        server.edited = 0;
        ASSERT_TRUE(Send(c.left ? kKXWinMsgLeftButtonDown : kKXWinMsgRightButtonDown, at.x, at.y, c.flags));
        ASSERT_EQ(mView->Drag().faceCode, kFaceCodeFloor);
        EXPECT_EQ(server.edited, 0);
        Send(c.left ? kKXWinMsgLeftButtonUp : kKXWinMsgRightButtonUp, at.x, at.y, 0);
        EXPECT_EQ(mModel->FindBlockAt(cell, true, false) != 0, c.blockAfter);
        EXPECT_EQ(server.edited, 1);
    }
    mView->SetMessageServer(nullptr);
}

// The pick tool in the construct mode, by a click on a block of the model
// and by one on its cell in the floor plan, and the right button's pick
// with Control: each takes the block's shape and turn for the brush.
TEST_F(ConstructDragTest, PicksInTheConstructModeTakeTheBlocksShape)
{
    cEditCountingServer server;
    server.AddRef();
    mView->SetMessageServer(&server);
    Construct();
    // Outside the walls, in front: seen in the isometric picture.
    const GridPos cell{15, 14, 1};
    ASSERT_EQ(mModel->FindBlockAt(cell, true, false), 0u);
    BlockRecord wedge;
    wedge.SetKind(2);
    wedge.SetRotation(3);
    wedge.SetLevel(1);
    ASSERT_TRUE(mModel->PlaceBlock(cell, wedge));
    mModel->EndUndoGroup();
    // A point of the isometric picture over the block, near its cell's.
    const cKXPoint near = mView->GridToScreen(cell);
    cKXPoint onBlock{-1, -1};
    for (int32_t y = near.y - 64; y < near.y + 64 && onBlock.x < 0; ++y)
        for (int32_t x = near.x - 64; x < near.x + 64 && onBlock.x < 0; ++x) {
            ConstructHoverRecord h;
            if (mView->PickIsoBlock({x, y}, h) && h.cell == cell)
                onBlock = {x, y};
        }
    ASSERT_GE(onBlock.x, 0);
    const cKXPoint onFloor = FloorPoint(cell.x, cell.y);
    struct Case {
        const char* what;
        cKXPoint at;
        int32_t tool;
        bool left;
        uint32_t flags;
    };
    const Case cases[] = {
        {"the pick tool on the model", onBlock, 4, true, kLeft},
        {"the pick tool on the floor plan", onFloor, 4, true, kLeft},
        {"Control and the right button on the floor plan", onFloor, 5, false, kRight | kControl},
        {"Control and the right button on the model", onBlock, 6, false, kRight | kControl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mView->SetTool(c.tool);
        mView->SetBrushShape(0, 0);
        server.picked.clear();
        ASSERT_TRUE(Send(c.left ? kKXWinMsgLeftButtonDown : kKXWinMsgRightButtonDown, c.at.x, c.at.y, c.flags));
        Send(c.left ? kKXWinMsgLeftButtonUp : kKXWinMsgRightButtonUp, c.at.x, c.at.y, 0);
        EXPECT_EQ(server.picked, (std::vector<cKXMessage>{{kMsgConstructPicked, 0, 2, 3}}));
        // The ghost block under the pointer is the picked shape.
        Move(onFloor, 0);
        EXPECT_EQ(mView->BrushBlock().Kind(), 2u);
        EXPECT_EQ(mView->BrushBlock().Rotation(), 3u);
        EXPECT_NE(mModel->FindBlockAt(cell, true, false), 0u) << "a pick changes nothing";
    }
    mView->SetMessageServer(nullptr);
}

TEST_F(ConstructDragTest, TheBrushShowsNoFaceTextureOverAnEmptyCell)
{
    struct Case {
        GridPos cursor;
        uint8_t kept;
    };
    // A wall block, then the empty inside of the building.
    for (const Case& c : {Case{{2, 5, 3}, 7}, Case{{6, 6, 3}, 0}}) {
        mView->SetCursorCell(c.cursor);
        mView->BrushBlock().faces[0][0] = 7;
        Move({1, 1}, 0);
        EXPECT_EQ(mView->BrushBlock().faces[0][0], c.kept);
    }
}

TEST_F(ConstructDragTest, MovesRedrawWhatChangedUnderThePointer)
{
    Construct();
    Move({1, 1}, 0);
    ASSERT_EQ(mView->Hover().faceCode, 0);
    struct Case {
        const char* name;
        cKXPoint to;
        uint32_t layers;
    };
    const uint32_t floorCell = (1u << 4) | (1u << 1);
    const Case cases[] = {
        {"onto the floor plan", FloorPoint(5, 5), 1u << 0},
        // A new code leaves the cell it remembers, so the cell is drawn next.
        {"same cell, just entered", FloorPoint(5, 5), floorCell},
        {"same cell", FloorPoint(5, 5), 0},
        {"next cell of the floor plan", FloorPoint(6, 5), floorCell},
        {"off the projections", {1, 1}, 1u << 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mView->ClearDirty();
        Move(c.to, 0);
        EXPECT_EQ(mView->GetPictureMask(0), c.layers);
    }
}

TEST_F(ConstructDragTest, SweepsInEveryModeStayInsideTheGrid)
{
    // Presses and drags all over and beyond the picture with both buttons:
    // every cell the view names lies in the grid (the sanitizer build checks
    // that nothing is read outside it).
    for (int32_t mode = 0; mode <= 4; ++mode) {
        static constexpr int32_t kTools[5] = {7, 8, 10, 11, 0};
        mView->SetViewMode(mode);
        mView->SetTool(kTools[mode]);
        for (const uint32_t button : {kLeft, kRight}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " button " << button);
            const uint32_t down = button == kLeft ? kKXWinMsgLeftButtonDown : kKXWinMsgRightButtonDown;
            const uint32_t up = button == kLeft ? kKXWinMsgLeftButtonUp : kKXWinMsgRightButtonUp;
            Send(down, 400, 300, button);
            for (int32_t y = -300; y < 900; y += 97)
                for (int32_t x = -300; x < 1100; x += 89) {
                    Move({x, y}, button | kShift);
                    const GridPos& h = mView->Hover().cell;
                    if (mView->Hover().faceCode == kFaceCodeModel) {
                        ASSERT_TRUE(mModel->GetBounds().Contains(h)) << x << "," << y;
                    }
                    ASSERT_TRUE(mModel->GetBounds().Contains(mView->GetCursorCell()));
                }
            Send(up, 400, 300, 0);
        }
    }
}

TEST_F(ConstructDragTest, TwoViewsKeepTheirOwnDrags)
{
    Construct();
    cConstructView* other = new cConstructView(mDisplay);
    other->AddRef();
    cBlockModel* second = SampleModel(2, false);
    cKXBuffer* canvas = Canvas(800, 600);
    ASSERT_TRUE(other->ChangeModel(second, canvas));
    other->SetArea(0, 0, 800, 600);
    other->ResetView();
    other->SetViewMode(0);
    other->SetAnchor(400, 250);
    other->FitGridToWindow();
    other->SetCursorCell({9, 9, 1});
    mView->SetTool(6);
    other->SetTool(6);
    const cKXPoint a = FloorPoint(4, 4);
    const cKXPoint p = other->FloorNear({9, 9, 0});
    const cKXPoint b{p.x, p.y + (1 << (other->GetAppliedZoom() - 1))};
    ASSERT_TRUE(Send(kKXWinMsgLeftButtonDown, a.x, a.y, kLeft));
    ASSERT_TRUE(other->OnLeftButtonDown(b.x, b.y, kLeft));
    ASSERT_EQ(other->Drag().faceCode, kFaceCodeFloor);
    Move(FloorPoint(4, 6), kLeft | kShift);
    other->OnMouseMove(b.x + 40, b.y, kLeft);
    EXPECT_EQ(mView->GetPressCell().x, 4);
    EXPECT_EQ(mView->GetPressCell().y, 4);
    EXPECT_EQ(other->GetPressCell().x, 9);
    EXPECT_EQ(other->GetPressCell().y, 9);
    // The Shift lock of one view is not the other's.
    EXPECT_EQ(mView->GetAxisLock(), 2);
    EXPECT_EQ(other->GetAxisLock(), -1);
    // Nor the time a held drag has waited for its auto-scroll.
    mView->DragAccumulator() = 100;
    EXPECT_EQ(other->DragAccumulator(), 0u);
    other->OnLeftButtonUp(b.x, b.y, 0);
    Send(kKXWinMsgLeftButtonUp, a.x, a.y, 0);
    other->Shutdown();
    EXPECT_EQ(other->Release(), 0u);
    canvas->Release();
}

// A view attached for the screen too, so that it paints, on the test clock.
class ConstructHeldDragTest : public ConstructDragTest {
protected:
    void SetUp() override
    {
        ConstructDragTest::SetUp();
        ASSERT_TRUE(mView->SetModel(mModel));
        ASSERT_NE(mView->GetOwnPicture(), nullptr);
        mView->SetClock(TestClock);
        gNow = 1000;
        mView->PaintFrame();
        mView->DragAccumulator() = 0;
    }
    void Paint(uint32_t milliseconds)
    {
        gNow += milliseconds;
        mView->PaintFrame();
    }
    uint32_t AddImage(const char* name, uint32_t argb)
    {
        cKXBuffer* picture = Filled32(16, 16, argb);
        const cKXRect rect{0, 0, 16, 16};
        EXPECT_TRUE(SampleLibrary().CreateImage(cWQString(name), kImageKindSwatch, cWQString(), 0, picture, &rect,
                                                nullptr));
        picture->Release();
        cImageEntry* entry = nullptr;
        EXPECT_TRUE(SampleLibrary().FindImageByName(cWQString(name), &entry));
        return entry != nullptr ? entry->mID : 0;
    }
    // The id of the image on a face of the block at a cell; 0 for none.
    uint32_t FaceImage(const GridPos& cell, uint8_t face)
    {
        const uint32_t index = mModel->FindBlockAt(cell, false, false);
        if (index == 0)
            return 0;
        const uint32_t slot = mModel->GetRecord(index).faces[face][0];
        cTextureTable* table = nullptr;
        mModel->GetTextureTable(&table);
        if (table == nullptr)
            return 0;
        cImageEntry* entry = nullptr;
        const bool found = slot != 0 && table->GetSlot(slot, &entry) && entry != nullptr;
        table->Release();
        return found ? entry->mID : 0;
    }
};

TEST_F(ConstructHeldDragTest, APaintingToolHeldStillKeepsPaintingAfter135Milliseconds)
{
    const uint32_t green = AddImage("green", 0xFF00FF00), blue = AddImage("blue", 0xFF0000FF),
                   red = AddImage("red", 0xFFFF0000), grey = AddImage("grey", 0xFF808080);
    // The reader gave the model the library it resolved its textures in.
    ASSERT_EQ(mModel->GetImageLibrary(), &SampleLibrary());
    mView->SetViewMode(1);
    mView->SetTool(8);
    // A point of the picture over a block face.
    const int32_t y = mView->GetAnchor().y;
    cKXPoint at{-1, y};
    for (int32_t x = 0; x < 800 && at.x < 0; ++x) {
        ConstructHoverRecord h;
        if (mView->PickIsoBlock({x + 4, y}, h) && mView->PickIsoBlock({x, y}, h))
            at.x = x + 2;
    }
    ASSERT_GE(at.x, 0);
    mView->SetFaceImage(green);
    ASSERT_TRUE(Send(kKXWinMsgLeftButtonDown, at.x, at.y, kLeft));
    const ConstructHoverRecord drag = mView->Drag();
    ASSERT_EQ(drag.faceCode, kFaceCodeModel);
    ASSERT_EQ(FaceImage(drag.cell, drag.faceIndex), green);
    // Each paint with the image the tool then holds: the step is repeated
    // once the drag has waited more than 135 ms and, with nothing to
    // scroll, at every paint after.
    struct Step {
        uint32_t milliseconds;
        uint32_t image;
        uint32_t painted;
        uint32_t waited;
    };
    const Step steps[] = {
        {100, blue, green, 100},
        {35, blue, green, 135},
        {5, blue, blue, 140},
        {1, red, red, 141},
        {0, grey, grey, 141},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.waited);
        mView->SetFaceImage(s.image);
        Paint(s.milliseconds);
        EXPECT_EQ(FaceImage(drag.cell, drag.faceIndex), s.painted);
        EXPECT_EQ(mView->DragAccumulator(), s.waited);
        EXPECT_EQ(mView->AutoScroll(), (GridPos{0, 0, 0}));
    }
    // Released: nothing is repeated and the wait is kept.
    Send(kKXWinMsgLeftButtonUp, at.x, at.y, 0);
    mView->SetFaceImage(red);
    Paint(200);
    EXPECT_EQ(FaceImage(drag.cell, drag.faceIndex), grey);
    EXPECT_EQ(mView->DragAccumulator(), 341u);
    // The press and its repeats are one step of the history.
    EXPECT_TRUE(mModel->Undo());
    EXPECT_EQ(FaceImage(drag.cell, drag.faceIndex), 0u);
}

TEST_F(ConstructHeldDragTest, AHandleHeldPastTheBoxScrollsOncePer135Milliseconds)
{
    cKXBuffer* picture = Filled32(9, 9, 0xFF808080);
    for (int32_t n = 0; n < 4; ++n)
        mView->SetHandleImage(n, picture);
    picture->Release();
    Construct();
    mView->SetViewBox({2, 2, 1, 8, 8, 8});
    mView->SetCursorCell({4, 4, 1});
    mView->LayoutHandles();
    const cKXRect r = mView->GetHandleRect(2);  // plane y
    ASSERT_NE(r.left, -1);
    const cKXPoint at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ASSERT_TRUE(Send(kKXWinMsgLeftButtonDown, at.x, at.y, kLeft));
    ASSERT_EQ(mView->Drag().faceCode, kFaceCodePlaneYHandle);
    Move({at.x, mView->GetAnchor().y + 3000}, kLeft);
    ASSERT_EQ(mView->AutoScroll(), (GridPos{0, 1, 0}));
    ASSERT_EQ(mView->GetCursorCell().y, 9);
    // With the vector cleared only the repeated step can bring it back.
    mView->AutoScroll() = {};
    struct Step {
        uint32_t milliseconds;
        int32_t boxY;
        uint32_t waited;
    };
    const Step steps[] = {
        {100, 2, 100}, {40, 3, 0}, {100, 3, 100}, {35, 3, 135}, {1, 4, 0}, {134, 4, 134}, {2, 5, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.boxY * 1000 + static_cast<int32_t>(s.waited));
        Paint(s.milliseconds);
        EXPECT_EQ(mView->GetViewBox().y, s.boxY);
        EXPECT_EQ(mView->DragAccumulator(), s.waited);
        // The handle's cell follows the box: always its last row.
        EXPECT_EQ(mView->GetCursorCell().y, mView->GetViewBox().y + 7);
    }
    // Released: the vector is dropped, the wait kept and nothing scrolls.
    Send(kKXWinMsgLeftButtonUp, at.x, at.y, 0);
    Paint(300);
    EXPECT_EQ(mView->AutoScroll(), (GridPos{0, 0, 0}));
    EXPECT_EQ(mView->DragAccumulator(), 300u);
    EXPECT_EQ(mView->GetViewBox().y, 5);
}

TEST_F(ConstructHeldDragTest, ALineHeldPastTheFloorPlanFollowsTheScroll)
{
    Construct();
    mView->SetViewBox({2, 2, 1, 8, 8, 8});
    mView->SetCursorCell({4, 4, 1});
    mView->SetTool(6);
    const GridPos far{10, 4, 1};
    ASSERT_EQ(mModel->FindBlockAt(far, true, false), 0u);
    const cKXPoint press = FloorPoint(4, 4);
    ASSERT_TRUE(Send(kKXWinMsgLeftButtonDown, press.x, press.y, kLeft));
    ASSERT_EQ(mView->Drag().faceCode, kFaceCodeFloor);
    const cKXPoint past = FloorPoint(12, 4);
    Move(past, kLeft);
    ASSERT_EQ(mView->AutoScroll(), (GridPos{1, 0, 0}));
    uint8_t* const* floor = mView->GetMarkTable(2);
    auto lastMarked = [&] {
        int32_t last = -1;
        for (int32_t x = 0; x < 16; ++x)
            if (floor[x][4] != 0)
                last = x;
        return last;
    };
    ASSERT_EQ(lastMarked(), 11);
    // Each paint scrolls one cell and takes the cursor along; the step
    // repeated before it hit-tests the still pointer in the box scrolled by
    // the paint before, so the line's marks follow one paint behind, up to
    // the model's last cell.
    struct Step {
        int32_t boxX;
        int32_t marked;
        int32_t cursorX;
    };
    const Step steps[] = {{3, 11, 5}, {4, 12, 6}, {5, 13, 7}, {6, 14, 8}, {7, 14, 9}, {8, 14, 10}, {8, 14, 10}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.boxX);
        Paint(140);
        EXPECT_EQ(mView->GetViewBox().x, s.boxX);
        EXPECT_EQ(lastMarked(), s.marked);
        EXPECT_EQ(mView->GetCursorCell().x, s.cursorX);
        EXPECT_EQ(mView->DragAccumulator(), 0u);
    }
    // The release fills the line to the cursor, as one undo step.
    Send(kKXWinMsgLeftButtonUp, past.x, past.y, 0);
    EXPECT_NE(mModel->FindBlockAt(far, true, false), 0u);
    EXPECT_TRUE(mModel->Undo());
    EXPECT_EQ(mModel->FindBlockAt(far, true, false), 0u);
}

}  // namespace
}  // namespace travonel_test
