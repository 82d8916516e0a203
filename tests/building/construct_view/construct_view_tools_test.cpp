// The construct view's editing tools driven by scripted presses, drag
// steps and releases: line and box marks, blocks placed and erased, picks,
// face textures, fills, overlays and regions, each edit undone again.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "building/construct_view/construct_view_face_paint.h"
#include "building/model/image_library.h"
#include "building/model/texture_table.h"
#include "foundation/runtime/message_server.h"
#include "tests/building/component_library.h"
#include "tests/building/construct_view_support.h"

namespace travonel_test {
namespace {

// Keeps what the view sends instead of delivering it.
class cRecordingServer : public cKXMessageServer {
public:
    // Records the message and reports success, so the view carries on as if it had been queued;
    // the flag argument has no effect here.
    bool QueueMessage(const cKXMessage& message, bool) override
    {
        sent.push_back(message);
        return true;
    }
    // The first message of the type; type 0 when none was sent.
    cKXMessage First(uint32_t type) const
    {
        for (const cKXMessage& m : sent)
            if (m.type == type)
                return m;
        return {};
    }
    int Count(uint32_t type) const
    {
        int n = 0;
        for (const cKXMessage& m : sent)
            n += m.type == type;
        return n;
    }
    // In the order sent. Tests clear it midway so that counts and first matches cover only the
    // steps that follow.
    std::vector<cKXMessage> sent;
};

using Cell = std::tuple<int32_t, int32_t>;

// Joins a view, a 40-cell model and an image library to the recording server. Tests drive the view
// through ApplyTool, then read the result from the model, the mark tables or the recorded
// messages. View mode 0 is the starting point; tests that need another mode set it themselves.
class ConstructToolsTest : public cConstructViewTest {
protected:
    void SetUp() override
    {
        cConstructViewTest::SetUp();
        // The server is a plain member, so its storage lives and dies with the fixture. This
        // reference is held on the fixture's behalf, and those taken by others come on top of it.
        mServer.AddRef();
        mView->SetMessageServer(&mServer);
        mComponent = std::make_unique<cComponentLibrary>(mDisplay);
        mLibrary = mComponent->Get();
        mModel = Model(40, 64);
        mComponent->Show(mModel);
        cKXBuffer* canvas = Canvas(640, 1792);
        ASSERT_TRUE(mView->ChangeModel(mModel, canvas));
        canvas->Release();
        mView->SetViewMode(0);
    }
    void TearDown() override
    {
        mView->Shutdown();
        mView->SetMessageServer(nullptr);
        cConstructViewTest::TearDown();
        // Goes last because mLibrary belongs to it: the view is shut down and the base fixture
        // torn down while the library still exists.
        mComponent.reset();
    }
    ConstructHoverRecord Record(const GridPos& cell, uint16_t code, uint8_t face = 0)
    {
        ConstructHoverRecord r;
        r.cell = cell;
        r.faceCode = code;
        r.faceIndex = face;
        // Looked up when the record is built, so a path passed to Drag holds the blocks as they
        // were before the press. Zero means the cell is empty.
        r.block = mModel->FindBlockAt(cell, true, false);
        return r;
    }
    // Press at one record, drag over the others, release at the last.
    void Drag(int32_t tool, bool left, std::vector<ConstructHoverRecord> path, int32_t releasePhase = 2)
    {
        mView->SetTool(tool);
        // Exactly one button is held: left false means the right one, which the tools treat as
        // erasing.
        mView->SetButtonsHeld(left, !left);
        mView->Drag() = path.front();
        mView->ApplyTool(path.front(), 0);
        // Phase 0 is the press, 1 a drag step, 2 a release and 3 a release with Shift. Three
        // records give phases 0, 1, 1, 2, the last record being sent twice; a single record gives
        // just press and release. The path must not be empty.
        for (size_t i = 1; i < path.size(); ++i)
            mView->ApplyTool(path[i], 1);
        mView->ApplyTool(path.back(), releasePhase);
    }
    // Collects the non-zero cells as (first index, second index). Table 0 is indexed by x and
    // level, table 1 by y and level, table 2 by x and y, so rows and columns must fit the table
    // asked for.
    std::set<Cell> Marked(int32_t table, uint32_t rows, uint32_t columns)
    {
        std::set<Cell> cells;
        uint8_t* const* t = mView->GetMarkTable(table);
        for (uint32_t a = 0; a < rows; ++a)
            for (uint32_t b = 0; b < columns; ++b)
                if (t[a][b] != 0)
                    cells.insert({static_cast<int32_t>(a), static_cast<int32_t>(b)});
        return cells;
    }
    std::set<Cell> FloorMarks() { return Marked(2, 40, 40); }
    void Cube(const GridPos& cell, uint32_t kind = BlockRecord::kKindCube, uint32_t rotation = 0)
    {
        BlockRecord b;
        b.SetLevel(static_cast<uint32_t>(cell.z));
        b.SetKind(kind);
        b.SetRotation(rotation);
        ASSERT_TRUE(mModel->PlaceBlock(cell, b));
        // Closes the group so that the block is an undo step of its own, and a later Undo takes
        // back the tool's edit without touching the setup.
        mModel->EndUndoGroup();
    }
    bool Has(const GridPos& cell) { return mModel->FindBlockAt(cell, true, false) != 0; }
    uint32_t Image(const char* name, uint32_t colour, int32_t w, int32_t h)
    {
        cKXBuffer* picture = Filled32(static_cast<uint32_t>(w), static_cast<uint32_t>(h), colour);
        const cKXRect rect{0, 0, w, h};
        EXPECT_TRUE(mLibrary->CreateImage(cWQString(name), kImageKindSwatch, cWQString(), 0, picture, &rect, nullptr));
        picture->Release();
        cImageEntry* entry = nullptr;
        EXPECT_TRUE(mLibrary->FindImageByName(cWQString(name), &entry));
        return entry->mID;
    }

    cRecordingServer mServer;
    std::unique_ptr<cComponentLibrary> mComponent;
    cImageLibrary* mLibrary = nullptr;  // the component's
    cBlockModel* mModel = nullptr;
};

TEST_F(ConstructToolsTest, LineMarksLeaveOutTheLastCell)
{
    mView->Drag().faceCode = kFaceCodeFloor;
    ASSERT_TRUE(mView->MarkLine({0, 0, 1}, {3, 1, 1}));
    // Over three steps in x, y goes 0, 1/3, 2/3 and rounds to 0, 0, 1. The end cell (3, 1) is left
    // out.
    EXPECT_EQ(FloorMarks(), (std::set<Cell>{{0, 0}, {1, 0}, {2, 1}}));
    // All three tables, the third coordinate from the start.
    EXPECT_EQ(Marked(0, 40, 64), (std::set<Cell>{{0, 1}, {1, 1}, {2, 1}}));
    // Only two cells here, since the steps at x 0 and 1 share y 0 and level 1.
    EXPECT_EQ(Marked(1, 40, 64), (std::set<Cell>{{0, 1}, {1, 1}}));
    mView->ClearProjectionMarks();
    ASSERT_TRUE(mView->MarkLine({4, 4, 1}, {4, 4, 1}));
    EXPECT_TRUE(FloorMarks().empty());
    // A steep line in the right wall plane (y, level).
    mView->Drag().faceCode = kFaceCodeRightWall;
    ASSERT_TRUE(mView->MarkLine({5, 2, 1}, {5, 3, 4}));
    // Level is the longer axis: at levels 1, 2 and 3, y is 2, 2.33 and 2.67, rounded to 2, 2 and
    // 3. The end at level 4 is left out.
    EXPECT_EQ(Marked(1, 40, 64), (std::set<Cell>{{2, 1}, {2, 2}, {3, 3}}));
    mView->Drag().faceCode = kFaceCodeModel;
    EXPECT_FALSE(mView->MarkLine({0, 0, 1}, {3, 1, 1}));
}

TEST_F(ConstructToolsTest, BoxMarksStayInsideTheModel)
{
    // The corners may come in either order. Both x and y span 38 to 45 and are cut at 39, the last
    // cell of the 40-cell model.
    ASSERT_TRUE(mView->MarkBox({45, 45, 2}, {38, 38, 1}));
    EXPECT_EQ(FloorMarks(), (std::set<Cell>{{38, 38}, {38, 39}, {39, 38}, {39, 39}}));
    EXPECT_EQ(Marked(0, 40, 64), (std::set<Cell>{{38, 1}, {38, 2}, {39, 1}, {39, 2}}));
    // Far outside on every axis: clamped, never written beyond the tables.
    ASSERT_TRUE(mView->MarkBox({-100, -100, -100}, {1000, -5, 100000}));
    // The y range -100 to -5 lies wholly outside, yet row 0 is marked: coordinates are pulled to
    // the nearest edge, not dropped.
    EXPECT_TRUE(FloorMarks().count({0, 0}));
}

TEST_F(ConstructToolsTest, LineAndBoxToolsFillEraseAndUndo)
{
    const uint32_t history = mModel->GetHistoryPosition();
    Drag(6, true, {Record({2, 2, 1}, kFaceCodeFloor), Record({4, 2, 1}, kFaceCodeFloor), Record({6, 2, 1}, kFaceCodeFloor)});
    // The release cell x = 6 is filled too, although line marks alone stop before their end.
    for (int32_t x = 2; x <= 6; ++x)
        EXPECT_TRUE(Has({x, 2, 1})) << x;
    EXPECT_TRUE(FloorMarks().empty());
    EXPECT_GE(mServer.Count(kMsgConstructModelEdited), 1);
    ASSERT_TRUE(mModel->Undo());
    EXPECT_FALSE(Has({4, 2, 1}));
    // A single Undo returns to the starting position, so the whole line is one history step.
    EXPECT_EQ(mModel->GetHistoryPosition(), history);

    // Box, then erased with the right button.
    Drag(7, true, {Record({10, 10, 1}, kFaceCodeFloor), Record({12, 11, 1}, kFaceCodeFloor)});
    EXPECT_TRUE(Has({12, 11, 1}));
    EXPECT_TRUE(Has({10, 11, 1}));
    Drag(7, false, {Record({10, 10, 1}, kFaceCodeFloor), Record({11, 11, 1}, kFaceCodeFloor)});
    EXPECT_FALSE(Has({10, 10, 1}));
    // The erased box spans x 10 to 11, so the block at x = 12 survives.
    EXPECT_TRUE(Has({12, 11, 1}));

    // Released with Shift: nothing changes, the marks stay.
    Drag(7, true, {Record({20, 20, 1}, kFaceCodeFloor), Record({22, 22, 1}, kFaceCodeFloor)}, 3);
    EXPECT_FALSE(Has({21, 21, 1}));
    EXPECT_FALSE(FloorMarks().empty());
}

TEST_F(ConstructToolsTest, DraggingPastTheViewBoxScrolls)
{
    const GridBox box = mView->GetViewBox();
    mView->SetTool(6);
    mView->Drag() = Record({2, 2, 1}, kFaceCodeFloor);
    mView->ApplyTool(mView->Drag(), 0);
    // Two past the last cell in x, since that cell is box.x + sizeX - 1; with a box at 0 of size
    // 20, 21 scrolls and 20 does not.
    mView->ApplyTool(Record({box.x + box.sizeX + 1, -1, 1}, kFaceCodeFloor), 1);
    EXPECT_EQ(mView->AutoScroll(), (GridPos{1, -1, 0}));
    // One past the last cell does not scroll yet.
    mView->ApplyTool(Record({box.x + box.sizeX, box.y + box.sizeY, 1}, kFaceCodeFloor), 1);
    // The earlier scroll is also reset to zero by this step.
    EXPECT_EQ(mView->AutoScroll(), (GridPos{0, 0, 0}));
}

TEST_F(ConstructToolsTest, SingleBlocksEraseAndPick)
{
    mView->SetBrushShape(2, 1);
    Drag(5, true, {Record({5, 5, 1}, kFaceCodeFloor)});
    ASSERT_TRUE(Has({5, 5, 1}));
    const BlockRecord& placed = mModel->GetRecord(mModel->FindBlockAt({5, 5, 1}, true, false));
    EXPECT_EQ(placed.Kind(), 2u);
    EXPECT_EQ(placed.Rotation(), 1u);
    // The ghost at the hover column is the same block.
    EXPECT_EQ(mView->BrushBlock().Kind(), 2u);
    EXPECT_EQ(mView->BrushBlock().Rotation(), 1u);
    ASSERT_TRUE(mModel->Undo());
    EXPECT_FALSE(Has({5, 5, 1}));

    Cube({7, 7, 1}, 1, 2);
    mServer.sent.clear();
    Drag(4, true, {Record({7, 7, 1}, kFaceCodeModel)});
    // After the type come 0, the block's kind 1 and its rotation 2.
    EXPECT_EQ(mServer.First(kMsgConstructPicked), (cKXMessage{kMsgConstructPicked, 0, 1, 2}));
    Drag(3, true, {Record({7, 7, 1}, kFaceCodeFloor)});
    EXPECT_FALSE(Has({7, 7, 1}));
    ASSERT_TRUE(mModel->Undo());
    EXPECT_TRUE(Has({7, 7, 1}));

    // Mode 3 picks only full blocks.
    mView->SetViewMode(3);
    mServer.sent.clear();
    Drag(4, true, {Record({7, 7, 1}, kFaceCodeModel)});
    // The same kind 1 block that was reported in mode 0 is now passed over.
    EXPECT_EQ(mServer.Count(kMsgConstructPicked), 0);
}

TEST_F(ConstructToolsTest, FaceToolsPaintThroughTheView)
{
    for (int32_t x = 3; x <= 6; ++x)
        Cube({x, 3, 1});
    const uint32_t face = Image("face", 0xFF102030, 16, 16), overlay = Image("over", 0xFF302010, 16, 16);
    mView->SetViewMode(1);
    mView->SetFaceImage(face);
    mView->SetOverlayImage(overlay);
    // Tool 8 paints the one face, tool 9 fills the row.
    Drag(8, true, {Record({3, 3, 1}, kFaceCodeModel, 0)});
    const uint8_t slot = mModel->GetRecord(mModel->FindBlockAt({3, 3, 1}, true, false)).faces[0][0];
    EXPECT_NE(slot, 0);
    EXPECT_EQ(mModel->GetRecord(mModel->FindBlockAt({4, 3, 1}, true, false)).faces[0][0], 0);
    // Clears the painted face again; otherwise x = 3 would pass the fill check below without being
    // filled.
    ASSERT_TRUE(mModel->Undo());
    // Starts inside the row, so the fill has to spread both ways, to x = 3 and to x = 6.
    Drag(9, true, {Record({4, 3, 1}, kFaceCodeModel, 0)});
    for (int32_t x = 3; x <= 6; ++x)
        EXPECT_NE(mModel->GetRecord(mModel->FindBlockAt({x, 3, 1}, true, false)).faces[0][0], 0) << x;
    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(mModel->GetRecord(mModel->FindBlockAt({6, 3, 1}, true, false)).faces[0][0], 0);

    mView->SetViewMode(2);
    Drag(10, true, {Record({5, 3, 1}, kFaceCodeModel, 0)});
    // The overlay goes into entry 2 of the face, apart from the face image in entry 0; zero means
    // none.
    EXPECT_NE(mModel->GetRecord(mModel->FindBlockAt({5, 3, 1}, true, false)).faces[0][2], 0);
    mServer.sent.clear();
    Drag(4, true, {Record({5, 3, 1}, kFaceCodeModel, 0)});
    EXPECT_EQ(mServer.First(kMsgConstructPicked), (cKXMessage{kMsgConstructPicked, 2, 0, overlay}));
    Drag(10, false, {Record({5, 3, 1}, kFaceCodeModel, 0)});
    EXPECT_EQ(mModel->GetRecord(mModel->FindBlockAt({5, 3, 1}, true, false)).faces[0][2], 0);
}

TEST_F(ConstructToolsTest, HandleReleaseReportsTheViewBoxWhateverTheTool)
{
    for (int32_t tool : {3, 5, 9, 12}) {
        mServer.sent.clear();
        // Press and release fall on the same handle with no drag step between, and the view box
        // message still goes out exactly once.
        Drag(tool, true, {Record({1, 1, 1}, kFaceCodePlaneXHandle)});
        EXPECT_EQ(mServer.Count(kMsgConstructViewBoxChanged), 1) << tool;
    }
}

}  // namespace
}  // namespace travonel_test
