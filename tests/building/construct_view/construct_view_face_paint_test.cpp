// Face painting of the construct view: tile parameters for the 64 x 64
// examples, the fill's queue and its spread over coplanar faces, overlays
// over several cells, and every change undone as one step.
#include "building/construct_view/construct_view_face_paint.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "building/render/block_renderer.h"
#include "building/model/image_library.h"
#include "building/model/texture_table.h"
#include "tests/building/component_library.h"
#include "tests/building/construct_view_support.h"

namespace travonel_test {
namespace {

constexpr uint8_t kTop = 0x10;  // the cube's top face code
constexpr uint32_t kCubeTop = 0, kCubePlusY = 4;

struct TileCase {
    uint8_t code;
    GridPos offset;  // P - C
    uint8_t expected;
};

TEST(TileParameter, SixtyFourPixelImageExamples)
{
    const GridPos c{10, 10, 4};
    const TileCase cases[] = {
        {kTop, {0, 0, 0}, 0x30},   {kTop, {1, 0, 0}, 0x33},   {kTop, {0, 1, 0}, 0x20},
        {kTop, {-1, 0, 0}, 0x31},  {kTop, {0, -1, 0}, 0x00}, {0x38, {1, 0, 0}, 0x33},
        {1, {0, 0, 0}, 0x03},      {1, {1, 0, 0}, 0xF3},      {1, {0, 0, 1}, 0x02},
        {1, {0, 0, -1}, 0x00},     {7, {1, 0, 0}, 0x13},      {7, {0, 1, 0}, 0x13},
    };
    for (const TileCase& t : cases) {
        const GridPos p{c.x + t.offset.x, c.y + t.offset.y, c.z + t.offset.z};
        EXPECT_EQ(TileParameterFor(t.code, p, c, 64, 64, 0), t.expected)
            << "code " << int(t.code) << " offset " << t.offset.x << "," << t.offset.y << "," << t.offset.z;
    }
}

TEST(TileParameter, ZeroSizesRotationsAndOtherFaces)
{
    const GridPos c{10, 10, 4}, right{11, 10, 4};
    // No width: column 0; no height: the column alone.
    EXPECT_EQ(TileParameterFor(kTop, c, c, 0, 64, 0), 0x00);
    EXPECT_EQ(TileParameterFor(kTop, right, c, 64, 0, 0), 0x30);
    // The top face at the cursor by model rotation.
    const uint8_t byRotation[4] = {0x30, 0x33, 0x03, 0x00};
    for (uint32_t r = 0; r < 4; ++r)
        EXPECT_EQ(TileParameterFor(kTop, c, c, 64, 64, r), byRotation[r]) << r;
    // Faces towards -x and -y step the column the other way round from +x and +y.
    EXPECT_EQ(TileParameterFor(3, c, c, 64, 64, 0), 0x00);
    EXPECT_NE(TileParameterFor(3, GridPos{10, 11, 4}, c, 64, 64, 0) & 0xF0, 0x00);
    // A face towards the ground has no horizontal direction.
    EXPECT_EQ(TileParameterFor(0x28, right, c, 64, 64, 0), 0x00);
}

TEST(FaceGeometry, NormalsTurnedCodesAndCornerSteps)
{
    const FaceNormalVector up = FaceNormal(kTop), y = FaceNormal(1), x = FaceNormal(7), down = FaceNormal(0x28);
    EXPECT_EQ(up.z, 1.0f);
    EXPECT_EQ(y.y, 1.0f);
    EXPECT_EQ(x.x, 1.0f);
    EXPECT_EQ(down.z, -1.0f);
    EXPECT_EQ(TurnedFaceCode(7, 1), 1);      // +x turns to +y
    EXPECT_EQ(TurnedFaceCode(0x13, 2), 0x17);
    // The cube's top face: the cell above shares its four corners as a base.
    const ShapeFace& top = kBlockShapeTable[0].faces[kCubeTop];
    const uint32_t mask = FaceCornerMask(top, 0);
    EXPECT_EQ(mask, 0xF0u);
    EXPECT_EQ(NeighbourCornerMask(mask, 0, 0, 1), 0x0Fu);
    EXPECT_EQ(NeighbourCornerMask(mask, 0, 0, -1), 0u);
    // A side neighbour shares an edge of the top.
    EXPECT_NE(NeighbourCornerMask(mask, 1, 0, 0), 0u);
    EXPECT_NE(NeighbourCornerMask(mask, 0, -1, 0), 0u);
}

TEST(FaceQueue, HoldsAtMost127Waiting)
{
    cFaceQueue queue;
    for (uint32_t i = 0; i < 127; ++i)
        EXPECT_TRUE(queue.Push(i + 1, 0, {0, 0, 0}));
    EXPECT_FALSE(queue.Push(999, 0, {0, 0, 0}));
    EXPECT_EQ(queue.Waiting(), 127);
    EXPECT_EQ(queue.Take().block, 1u);
    EXPECT_TRUE(queue.Push(128, 0, {0, 0, 0}));
    // The ring wraps: entry 127 lies in slot 127, entry 128 in slot 0.
    for (uint32_t i = 2; i <= 128; ++i)
        EXPECT_EQ(queue.Take().block, i);
    EXPECT_TRUE(queue.Empty());
    queue.Clear();
    EXPECT_EQ(queue.Tail(), 0);
}

class FacePaintTest : public cConstructViewTest {
protected:
    void SetUp() override
    {
        cConstructViewTest::SetUp();
        mComponent = std::make_unique<cComponentLibrary>(mDisplay);
        mLibrary = mComponent->Get();
        mModel = Model(40, 64);
        mComponent->Show(mModel);
        cKXBuffer* canvas = Canvas(640, 1792);
        ASSERT_TRUE(mView->ChangeModel(mModel, canvas));
        canvas->Release();
        mPainter = std::make_unique<cConstructFacePainter>(*mView);
    }
    void TearDown() override
    {
        mPainter.reset();
        mView->Shutdown();
        cConstructViewTest::TearDown();
        mComponent.reset();
    }
    // An image of the size, answered by id.
    uint32_t Image(const char* name, uint32_t colour, int32_t w, int32_t h)
    {
        cKXBuffer* picture = Filled32(static_cast<uint32_t>(w), static_cast<uint32_t>(h), colour);
        const cKXRect rect{0, 0, w, h};
        EXPECT_TRUE(mLibrary->CreateImage(cWQString(name), kImageKindSwatch, cWQString(), 0, picture, &rect, nullptr));
        picture->Release();
        cImageEntry* entry = nullptr;
        EXPECT_TRUE(mLibrary->FindImageByName(cWQString(name), &entry));
        cImageEntry* byID = nullptr;
        EXPECT_TRUE(mLibrary->FindImageByID(entry->mID, &byID));
        return entry->mID;
    }
    cImageEntry* Entry(uint32_t id)
    {
        cImageEntry* entry = nullptr;
        mLibrary->FindImageByID(id, &entry);
        return entry;
    }
    // Cubes over x0..x1, y0..y1 at the level.
    void Slab(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t level)
    {
        BlockRecord cube;
        cube.SetLevel(static_cast<uint32_t>(level));
        cube.SetKind(BlockRecord::kKindCube);
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                ASSERT_TRUE(mModel->PlaceBlock({x, y, level}, cube));
        mModel->EndUndoGroup();
    }
    ConstructHoverRecord Hover(const GridPos& cell, uint8_t face)
    {
        ConstructHoverRecord r;
        r.cell = cell;
        r.faceIndex = face;
        r.block = mModel->FindBlockAt(cell, true, false);
        return r;
    }
    // An image with its palette entry: a region of w x h x d blocks.
    uint32_t RegionImage(const char* name, uint32_t colour, uint32_t w, uint32_t h, uint32_t d)
    {
        const uint32_t id = Image(name, colour, 16, 16);
        cPaletteEntry* palette = new cPaletteEntry();
        palette->mName = cWQString(name);
        palette->mColumn = w;
        palette->mRow = h;
        palette->mLayer = d;
        mLibrary->AddPaletteEntry(palette);
        mLibrary->LinkPaletteEntry(cWQString(name));
        return id;
    }
    const BlockRecord& At(const GridPos& cell) { return mModel->GetRecord(mModel->FindBlockAt(cell, true, false)); }
    // The view's picture of the model with the hover (nothing hovered when
    // its face code is 0).
    std::vector<uint32_t> Picture(const ConstructHoverRecord& hover)
    {
        mView->Hover() = hover;
        cBlockRenderer* renderer = mView->GetRenderer();
        renderer->ClearTarget(0xFF000000);
        EXPECT_EQ(renderer->BeginScene(), 0u);
        mView->DrawModel();
        renderer->EndScene();
        cKXBuffer* canvas = renderer->GetRenderTarget();
        std::vector<uint32_t> pixels;
        if (!canvas->Lock(kKXLockPixels))
            return pixels;
        for (uint32_t y = 0; y < canvas->GetHeight(); ++y)
            for (uint32_t x = 0; x < canvas->GetWidth(); ++x)
                pixels.push_back(canvas->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        canvas->Unlock(kKXLockPixels);
        return pixels;
    }
    // The colours of the pixels the hover changes, with their counts.
    std::map<uint32_t, int> MarkColours(ConstructHoverRecord hover)
    {
        hover.faceCode = kFaceCodeModel;
        const std::vector<uint32_t> plain = Picture(ConstructHoverRecord{});
        const std::vector<uint32_t> marked = Picture(hover);
        EXPECT_EQ(plain.size(), marked.size());
        std::map<uint32_t, int> counts;
        for (size_t i = 0; i < plain.size() && i < marked.size(); ++i)
            if (plain[i] != marked[i])
                ++counts[marked[i]];
        return counts;
    }
    uint8_t SlotOf(uint32_t id)
    {
        cTextureTable* table = nullptr;
        mModel->GetTextureTable(&table);
        uint8_t found = 0;
        for (uint32_t slot = 1; slot < 256 && found == 0; ++slot) {
            cImageEntry* entry = nullptr;
            if (table->GetSlot(slot, &entry) && entry == Entry(id))
                found = static_cast<uint8_t>(slot);
        }
        table->Release();
        return found;
    }

    std::unique_ptr<cComponentLibrary> mComponent;
    cImageLibrary* mLibrary = nullptr;  // the component's
    cBlockModel* mModel = nullptr;
    std::unique_ptr<cConstructFacePainter> mPainter;
};

TEST_F(FacePaintTest, FillSpreadsOverTheConnectedTopFacesAndUndoesAsOne)
{
    Slab(10, 14, 10, 14, 1);
    Slab(20, 22, 10, 12, 1);  // not connected
    const uint32_t history = mModel->GetHistoryPosition();
    const uint32_t id = Image("brick", 0xFF804020, 64, 64);
    const GridPos c{12, 12, 1};
    mPainter->FillFaceTexture(Hover(c, kCubeTop), id);
    ASSERT_EQ(mView->GetCursorCell(), c);
    const uint8_t slot = SlotOf(id);
    ASSERT_NE(slot, 0);
    for (int32_t x = 10; x <= 14; ++x)
        for (int32_t y = 10; y <= 14; ++y) {
            const BlockRecord& b = At({x, y, 1});
            EXPECT_EQ(b.faces[kCubeTop][0], slot) << x << "," << y;
            EXPECT_EQ(b.faces[kCubeTop][1], TileParameterFor(kTop, {x, y, 1}, c, 64, 64, 0)) << x << "," << y;
            EXPECT_EQ(b.faces[kCubePlusY][0], 0);
        }
    EXPECT_EQ(At({12, 12, 1}).faces[kCubeTop][1], 0x30);
    EXPECT_EQ(At({13, 12, 1}).faces[kCubeTop][1], 0x33);
    EXPECT_EQ(At({21, 11, 1}).faces[kCubeTop][0], 0);

    // The same image again changes nothing.
    const uint32_t after = mModel->GetHistoryPosition();
    mPainter->FillFaceTexture(Hover({11, 11, 1}, kCubeTop), id);
    EXPECT_EQ(mModel->GetHistoryPosition(), after);

    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(mModel->GetHistoryPosition(), history);
    for (int32_t x = 10; x <= 14; ++x)
        EXPECT_EQ(At({x, 12, 1}).faces[kCubeTop][0], 0) << x;
}

TEST_F(FacePaintTest, FillStopsAtFacesOfAnotherTextureOrPlane)
{
    Slab(5, 9, 5, 5, 1);
    const uint32_t red = Image("red", 0xFFFF0000, 16, 16), blue = Image("blue", 0xFF0000FF, 16, 16);
    mPainter->FillFaceTexture(Hover({7, 5, 1}, kCubeTop), red);
    // A raised block breaks the plane; a blue face the texture.
    Slab(9, 9, 5, 5, 2);
    mPainter->FillFaceTexture(Hover({5, 5, 1}, kCubeTop), blue);
    mPainter->FillFaceTexture(Hover({7, 5, 1}, kCubePlusY), blue);
    EXPECT_EQ(At({5, 5, 1}).faces[kCubeTop][0], SlotOf(blue));
    EXPECT_EQ(At({8, 5, 1}).faces[kCubeTop][0], SlotOf(blue));
    // The +y faces of the row are one plane.
    for (int32_t x = 5; x <= 9; ++x)
        EXPECT_EQ(At({x, 5, 1}).faces[kCubePlusY][0], SlotOf(blue)) << x;
    EXPECT_EQ(At({9, 5, 2}).faces[kCubeTop][0], 0);
}

TEST_F(FacePaintTest, BadRecordsFullBlocksAndUnknownImagesChangeNothing)
{
    Slab(3, 4, 3, 4, 1);
    BlockRecord full;
    full.SetLevel(1);
    full.SetKind(BlockRecord::kKindFull);
    ASSERT_TRUE(mModel->PlaceBlock({6, 6, 1}, full));
    mModel->EndUndoGroup();
    const uint32_t id = Image("stone", 0xFF808080, 32, 32);
    const uint32_t history = mModel->GetHistoryPosition();
    ConstructHoverRecord stale = Hover({3, 3, 1}, kCubeTop);
    stale.block = cBlockModel::kPoolSize + 5;  // beyond the pool
    const ConstructHoverRecord records[] = {
        stale,
        Hover({6, 6, 1}, kCubeTop),                       // a full block
        Hover({3, 3, 1}, 7),                              // no such face
        [&] { ConstructHoverRecord r = Hover({3, 3, 1}, kCubeTop); r.cell = {-1, 70000, 1}; return r; }(),
    };
    for (const ConstructHoverRecord& r : records) {
        mPainter->FillFaceTexture(r, id);
        mPainter->PaintOverlay(r, id);
    }
    mPainter->FillFaceTexture(Hover({3, 3, 1}, kCubeTop), 0);
    EXPECT_FALSE(mPainter->PaintOverlay(Hover({3, 3, 1}, kCubeTop), 0x7777));
    EXPECT_EQ(mModel->GetHistoryPosition(), history);
}

TEST_F(FacePaintTest, OverlaysCoverTheirCells)
{
    Slab(10, 14, 10, 14, 1);
    const uint32_t small = Image("small", 0xFF00FF00, 16, 16), large = Image("large", 0xFF00FFFF, 32, 48);
    ASSERT_TRUE(mPainter->PaintOverlay(Hover({12, 12, 1}, kCubeTop), small));
    int overlays = 0;
    for (int32_t x = 10; x <= 14; ++x)
        for (int32_t y = 10; y <= 14; ++y)
            overlays += At({x, y, 1}).faces[kCubeTop][2] != 0;
    EXPECT_EQ(overlays, 1);
    EXPECT_EQ(At({12, 12, 1}).faces[kCubeTop][2], SlotOf(small));
    ASSERT_TRUE(mPainter->PaintOverlay(Hover({12, 12, 1}, kCubeTop), 0));
    EXPECT_EQ(At({12, 12, 1}).faces[kCubeTop][2], 0);

    // 32 x 48 with the model at rotation 1: two cells down x, three up y.
    mModel->SetRotation(1);
    ASSERT_TRUE(mPainter->PaintOverlay(Hover({12, 11, 1}, kCubeTop), large));
    std::set<std::pair<int32_t, int32_t>> covered;
    for (int32_t x = 10; x <= 14; ++x)
        for (int32_t y = 10; y <= 14; ++y)
            if (At({x, y, 1}).faces[kCubeTop][2] == SlotOf(large))
                covered.insert({x, y});
    EXPECT_EQ(covered, (std::set<std::pair<int32_t, int32_t>>{{12, 11}, {12, 12}, {12, 13}, {11, 11}, {11, 12}, {11, 13}}));
    // The whole overlay undoes at once.
    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(At({11, 13, 1}).faces[kCubeTop][2], 0);
    EXPECT_EQ(At({12, 11, 1}).faces[kCubeTop][2], 0);
}

TEST_F(FacePaintTest, RegionsArePlacedInFrontOfAFaceAndTakenAgain)
{
    Slab(10, 10, 10, 10, 1);
    const uint32_t id = RegionImage("window", 0xFF123456, 1, 1, 1);
    mPainter->PaintRegion(Hover({10, 10, 1}, kCubeTop), id);
    const uint32_t index = mModel->FindBlockAt({10, 10, 2}, true, false);
    ASSERT_NE(index, 0u);
    const BlockRecord& region = mModel->GetRecord(index);
    EXPECT_TRUE(region.IsFull());
    // The set holds only its first image: the front face (1 at rotation 0) shows it.
    EXPECT_EQ(region.faces[1][0], SlotOf(id));
    for (uint32_t face = 2; face <= 4; ++face)
        EXPECT_EQ(region.faces[face][0], 0) << face;
    EXPECT_EQ(mView->GetCursorCell(), (GridPos{10, 10, 2}));

    // Taking it from the face below answers its image and removes it.
    EXPECT_EQ(mPainter->TakeRegion(Hover({10, 10, 1}, kCubeTop)), id);
    EXPECT_EQ(mModel->FindBlockAt({10, 10, 2}, true, false), 0u);
    EXPECT_EQ(mPainter->TakeRegion(Hover({10, 10, 1}, kCubeTop)), 0u);

    // A slanted face points nowhere clearly: nothing is placed.
    BlockRecord wedge;
    wedge.SetLevel(1);
    wedge.SetKind(1);
    ASSERT_TRUE(mModel->PlaceBlock({20, 20, 1}, wedge));
    mModel->EndUndoGroup();
    const uint32_t history = mModel->GetHistoryPosition();
    mPainter->PaintRegion(Hover({20, 20, 1}, 1), id);
    EXPECT_EQ(mModel->GetHistoryPosition(), history);
}

TEST_F(FacePaintTest, TheHoveredFaceShowsWhereNoRegionCanGo)
{
    BlockRecord block;
    auto place = [&](const GridPos& cell, uint32_t kind) {
        block.Init();
        block.SetKind(kind);
        block.SetLevel(static_cast<uint32_t>(cell.z));
        ASSERT_TRUE(mModel->PlaceBlock(cell, block));
    };
    place({10, 10, 1}, BlockRecord::kKindCube);
    place({20, 20, 1}, 1);  // a wedge: face 1 is slanted
    place({12, 39, 1}, BlockRecord::kKindCube);  // at the grid's edge
    place({14, 14, 63}, BlockRecord::kKindCube);  // on the top level
    place({5, 5, 0}, BlockRecord::kKindBaseTile);
    place({30, 30, 1}, BlockRecord::kKindFull);
    mModel->EndUndoGroup();
    mView->SetViewMode(3);
    mView->SetTool(11);
    const uint32_t highlight = mView->GetHighlightColour();
    ASSERT_NE(highlight, kConstructRegionBlockedColour);
    struct Case {
        GridPos cell;
        uint8_t face;
        bool blocked;
    };
    const Case cases[] = {
        {{10, 10, 1}, kCubeTop, false},    {{10, 10, 1}, kCubePlusY, false},
        {{20, 20, 1}, 1, true},            // no direction
        {{12, 39, 1}, kCubePlusY, true},   // out of the grid
        {{12, 39, 1}, kCubeTop, false},    {{14, 14, 63}, kCubeTop, true},
        {{5, 5, 0}, 0, false},             // a base plate does not step
        {{30, 30, 1}, 0, false},           // nor does a full block
        {{25, 25, 1}, 0, true},            // no block there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell.x << "," << c.cell.y << "," << c.cell.z << " face " << int(c.face));
        mView->Hover() = Hover(c.cell, c.face);
        mView->Hover().faceCode = kFaceCodeModel;
        EXPECT_EQ(mView->HoveredFaceColour(), c.blocked ? kConstructRegionBlockedColour : highlight);
    }
    // Outside the region mode the face shows the tool's colour.
    mView->SetViewMode(1);
    mView->Hover() = Hover({20, 20, 1}, 1);
    EXPECT_EQ(mView->HoveredFaceColour(), mView->GetHighlightColour());

    // On the picture: the hover on the top face of the cube on the top level
    // changes pixels to the blocked colour; on the top face of a cube that
    // has room above, to none of it.
    mView->SetViewMode(3);
    mView->SetTool(11);
    std::map<uint32_t, int> blocked = MarkColours(Hover({14, 14, 63}, kCubeTop));
    std::map<uint32_t, int> open = MarkColours(Hover({10, 10, 1}, kCubeTop));
    EXPECT_GT(blocked[kConstructRegionBlockedColour], 0);
    EXPECT_FALSE(open.empty()) << "the open face is marked too";
    EXPECT_EQ(open.count(kConstructRegionBlockedColour), 0u);
}

}  // namespace
}  // namespace travonel_test
