// The snapshot: cropping, copying, packing and hazing pictures, the sprite
// set of a canvas (order, sizes, placements) and the rendering of views.
#include "building/render/snapshot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "building/render/block_renderer.h"
#include "building/model/pixel_convert.h"
#include "tests/building/construct_view_support.h"
#include "tests/building/format_display.h"

namespace travonel_test {
namespace {

// Checks how a drawn canvas becomes four scaled 16-bit sprites, and that the construct view yields
// those sprites and the model's preview. The early tests feed small hand-made pictures to the
// single steps: finding the crop, copying, packing and hazing. The next ones run the steps
// together through MakeViewSprites, or through CropViewSprites followed by MakeViewSpritePart,
// also on displays that run out of buffers. The later ones attach a model and a canvas to a view
// and render it, so they also depend on zoom, rotation and display format. Pictures are counted by
// reference, so a test releases what it is handed.
constexpr uint32_t kKey = kCanvasBackground;

// Base fixture with helpers for building keyed pictures and reading back their format and key. The
// helpers hand out counted buffers, and the caller has to release them.
class SnapshotTest : public cConstructViewTest {
protected:
    // A keyed canvas of the background with opaque rectangles on it.
    cKXBuffer* Scene(uint32_t w, uint32_t h, std::initializer_list<std::pair<cKXRect, uint32_t>> parts)
    {
        // The canvas starts as pure background and the rectangles are painted in list order, so a
        // later one covers an earlier one. Right and bottom are exclusive: {10, 40, 50, 120}
        // paints 40 x 80 pixels.
        std::vector<uint32_t> argb(size_t{w} * h, kKey);
        for (const auto& [r, c] : parts)
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    argb[size_t(y) * w + size_t(x)] = c;
        cKXBuffer* b = Picture32(w, h, argb);
        b->SetColorKey(kKey);
        return b;
    }
    // Each slot is set to null before its buffer is released, so the same set can be filled again
    // and a second call does nothing. Null slots are skipped, which lets it run on a set that was
    // never filled.
    static void Release(SpriteSet& set)
    {
        for (cKXBuffer*& b : set.images)
            if (b != nullptr)
                std::exchange(b, nullptr)->Release();
    }
    static uint32_t Code(cKXBuffer* b)
    {
        cKXPixelFormat f;
        b->GetPixelFormat(&f);
        return f.code;
    }
    // Fails the test when the picture has no key, so a returned 0 is not mistaken for a real key
    // value.
    static uint32_t Key(cKXBuffer* b)
    {
        uint32_t k = 0;
        EXPECT_TRUE(b->IsColorKeyed());
        b->GetColorKeyValue(&k);
        return k;
    }
};

TEST_F(SnapshotTest, CropFindsTheDrawnRectangle)
{
    struct Case {
        std::vector<cKXRect> parts;
        cKXRect crop;
    };
    // The last case shows that the crop is the union of what is drawn: left is min(10, 3) = 3, top
    // min(2, 20) = 2, right max(12, 4) = 12 and bottom max(3, 25) = 25.
    const Case cases[] = {
        {{}, {0, 0, 40, 30}},  // nothing drawn: the whole picture
        {{{5, 6, 7, 8}}, {5, 6, 7, 8}},
        {{{0, 0, 1, 1}, {39, 29, 40, 30}}, {0, 0, 40, 30}},
        {{{10, 2, 12, 3}, {3, 20, 4, 25}}, {3, 2, 12, 25}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> argb(40 * 30, kKey);
        for (const cKXRect& r : c.parts)
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    argb[size_t(y) * 40 + size_t(x)] = 0xFF102030;
        cKXBuffer* b = Picture32(40, 30, argb);
        b->SetColorKey(kKey);
        cKXRect out;
        CropToContent(b, &out);
        EXPECT_EQ(out, c.crop);
        b->Release();
    }
}

TEST_F(SnapshotTest, TransparencyIsTheKeyOrZeroAlpha)
{
    // The three pixels are the key, a white with alpha 0 and an opaque black. The first two count
    // as transparent for different reasons, the third does not.
    cKXBuffer* b = Picture32(3, 1, {kKey, 0x00FFFFFF, 0xFF000000});
    b->SetColorKey(kKey);
    // The row and column checks are made here between Lock and Unlock, whereas CropToContent is
    // called on an unlocked picture.
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    // The last two arguments are a half-open range: 0 to 2 covers the key and the alpha-0 pixel, 0
    // to 3 takes in the black one as well.
    EXPECT_TRUE(IsRowTransparent(b, 0, 0, 2));
    EXPECT_FALSE(IsRowTransparent(b, 0, 0, 3));
    // A range whose start lies past its end is empty and counts as transparent, although pixel 2
    // itself is opaque.
    EXPECT_TRUE(IsRowTransparent(b, 0, 2, 0));
    EXPECT_TRUE(IsColumnTransparent(b, 1, 0, 1));
    EXPECT_FALSE(IsColumnTransparent(b, 2, 0, 1));
    b->Unlock(kKXLockPixels);
    b->Release();
}

TEST_F(SnapshotTest, CopyImageRectKeepsPixelsAndKey)
{
    // The pixels are numbered row by row, so pixel (x, y) holds 4 * y + x + 1. The copy of {1, 1,
    // 3, 3} therefore holds 6, 7, 10 and 11: its (0, 0) is source (1, 1) = 6 and its (1, 1) is
    // source (2, 2) = 11.
    cKXBuffer* b = Picture32(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    b->SetColorKey(7);
    cKXBuffer* c = nullptr;
    CopyImageRect(b, {1, 1, 3, 3}, &c, mDisplay);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetWidth(), 2u);
    EXPECT_EQ(c->GetHeight(), 2u);
    EXPECT_EQ(Pixel32(c, 0, 0), 6u);
    EXPECT_EQ(Pixel32(c, 1, 1), 11u);
    EXPECT_EQ(Key(c), 7u);
    c->Release();
    // Rectangles that do not lie inside the source give nothing.
    for (const cKXRect r : {cKXRect{-1, 0, 2, 2}, cKXRect{0, 0, 5, 1}, cKXRect{2, 2, 2, 3}, cKXRect{0, 2, 4, 4}}) {
        // The pointer starts as a non-null dummy, so the null found afterwards must have been
        // written by CopyImageRect. The refused rectangles have a negative left, a right edge past
        // 4, no width, and a bottom past 3.
        c = reinterpret_cast<cKXBuffer*>(1);
        CopyImageRect(b, r, &c, mDisplay);
        EXPECT_EQ(c, nullptr);
    }
    b->Release();
}

TEST_F(SnapshotTest, PackingTo565And555)
{
    // The last pixel has half alpha and channels F8, FC and 08. In 5:6:5 they become 31, 63 and 1,
    // which is 0xFFE1; in 5:5:5 they become 31, 31 and 1, which is 0x7FE1. Its alpha is dropped,
    // so it does not turn into the key.
    cKXBuffer* b = Picture32(4, 1, {kKey, 0xFFFFFFFF, 0xFF123456, 0x80F8FC08});
    b->SetColorKey(kKey);
    struct Case {
        void (*convert)(cKXBuffer*, cKXBuffer**, cKXDisplayInterface*);
        uint32_t code;
        uint16_t key, white, mixed, half;
    };
    const Case cases[] = {
        {ConvertTo565, kKXPixelFormat565, 0xF81F, 0xFFFF, Pack888To565(0x123456), 0xFFE1},
        {ConvertTo555, kKXPixelFormat555, 0x7C1F, 0x7FFF, Pack888To555(0x123456), 0x7FE1},
    };
    for (const Case& c : cases) {
        cKXBuffer* out = nullptr;
        c.convert(b, &out, mDisplay);
        ASSERT_NE(out, nullptr);
        // 16-bit pictures take the layout of the display (5:6:5 here).
        if (c.code == kKXPixelFormat565) {
            EXPECT_EQ(Code(out), c.code);
        }
        EXPECT_EQ(out->GetBitsPerPixel(), 16u);
        EXPECT_EQ(Key(out), c.key);
        EXPECT_EQ(Pixel16(out, 0, 0), c.key);
        EXPECT_EQ(Pixel16(out, 1, 0), c.white);
        EXPECT_EQ(Pixel16(out, 2, 0), c.mixed);
        EXPECT_EQ(Pixel16(out, 3, 0), c.half);
        out->Release();
    }
    // Null in, null out; a 16-bit source is refused.
    cKXBuffer* out = reinterpret_cast<cKXBuffer*>(1);
    ConvertTo565(nullptr, &out, mDisplay);
    cKXBuffer* sixteen = Picture16(1, 1, kKXPixelFormat565, {0});
    ConvertTo565(sixteen, &out, mDisplay);
    EXPECT_EQ(out, nullptr);
    sixteen->Release();
    b->Release();
}

TEST_F(SnapshotTest, HazeMovesTowardsGreyAndPassesTheKey)
{
    struct Case {
        float factor;
        uint8_t r, g, b;
        uint32_t black, white;
    };
    // Each channel is multiplied by the factor, cut to a whole number and raised by the given
    // offset. White at 0.9 gives 229.5, cut to 229, and adding 16, 17 and 18 makes F5, F6 and F7.
    // Black gives the bare offsets, 0x10, 0x11 and 0x12.
    const Case cases[] = {
        {0.9f, 16, 17, 18, 0xFF101112, 0xFFF5F6F7},
        {0.8f, 33, 34, 35, 0xFF212223, 0xFFEDEEEF},
        {0.7f, 49, 51, 53, 0xFF313335, 0xFFE3E5E7},
    };
    for (const Case& c : cases) {
        cKXBuffer* b = Picture32(4, 1, {0xFF000000, 0xFFFFFFFF, kKey, 0x40FFFFFF});
        b->SetColorKey(kKey);
        ScaleImageColours(b, c.factor, c.r, c.g, c.b);
        EXPECT_EQ(Pixel32(b, 0, 0), c.black);
        EXPECT_EQ(Pixel32(b, 1, 0), c.white);
        // The key must pass unchanged, since a hazed background would no longer match the key and
        // would show as a solid colour.
        EXPECT_EQ(Pixel32(b, 2, 0), kKey);
        EXPECT_EQ(Pixel32(b, 3, 0), (c.white & 0x00FFFFFF) | 0x40000000);  // alpha stays
        b->Release();
    }
    // A 16-bit picture is left alone.
    cKXBuffer* sixteen = Picture16(1, 1, kKXPixelFormat565, {0x1234});
    ScaleImageColours(sixteen, 0.5f, 100, 100, 100);
    EXPECT_EQ(Pixel16(sixteen, 0, 0), 0x1234);
    sixteen->Release();
}

TEST_F(SnapshotTest, SpriteSetOrderSizesAndPlacements)
{
    // Rows 600..1499 drawn; a keyed hole in the upper right.
    cKXBuffer* canvas =
        Scene(384, 1792, {{{100, 600, 200, 1500}, 0xFFFFFFFF}, {{200, 1400, 300, 1500}, 0xFFFFFFFF}});
    SpriteSet set;
    // The second argument is the row the placements are measured from, here the canvas height, and
    // the flag picks 5:6:5 when true and 5:5:5 when false.
    ASSERT_TRUE(MakeViewSprites(canvas, 1792, true, &set, mDisplay));
    // From 1/16 up to 1/2.
    const float scales[4] = {0.0625f, 0.125f, 0.25f, 0.5f};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(set.images[i], nullptr);
        // The crop is {100, 600, 300, 1500}, so 200 x 900. Sizes are rounded up: at 1/16 the width
        // 12.5 becomes 13 and the height 56.25 becomes 57.
        const int32_t w = static_cast<int32_t>(std::ceil(200 * scales[i]));
        const int32_t h = static_cast<int32_t>(std::ceil(900 * scales[i]));
        EXPECT_EQ(set.images[i]->GetWidth(), uint32_t(w));
        EXPECT_EQ(set.images[i]->GetHeight(), uint32_t(h));
        // The offset runs from the crop's top down to the anchor row and is rounded down: (1792 -
        // 600) / 16 = 74.5 gives 74. The fourth value is then 57 - 74 = -17, negative because the
        // drawing ends at row 1500, above the anchor.
        const int32_t y = static_cast<int32_t>(std::floor((1792 - 600) * scales[i]));
        EXPECT_EQ((std::array{set.placements[i][0], set.placements[i][1], set.placements[i][2], set.placements[i][3]}),
                  (std::array{0, y, w, h - y}));
        EXPECT_EQ(Code(set.images[i]), kKXPixelFormat565);
        EXPECT_EQ(Key(set.images[i]), 0xF81Fu);
        // The hole stays keyed at every scale.
        EXPECT_EQ(Pixel16(set.images[i], uint32_t(w) - 1, 0), 0xF81F);
    }
    EXPECT_EQ(set.placements[3][1], 596);
    // The 1/2 copy keeps white; 1/4, 1/8 and 1/16 are hazed.
    EXPECT_EQ(Pixel16(set.images[3], 10, 100), 0xFFFF);
    // The sampled points all fall near source (120, 800), inside the tall white bar. The expected
    // colours are white as hazed in the test above: factor 0.9 at 1/4, 0.8 at 1/8 and 0.7 at 1/16.
    EXPECT_EQ(Pixel16(set.images[2], 5, 50), Pack888To565(0xF5F6F7));
    EXPECT_EQ(Pixel16(set.images[1], 3, 25), Pack888To565(0xEDEEEF));
    EXPECT_EQ(Pixel16(set.images[0], 2, 12), Pack888To565(0xE3E5E7));
    Release(set);

    // 555 packs the key as 0x7C1F.
    ASSERT_TRUE(MakeViewSprites(canvas, 1792, false, &set, mDisplay));
    EXPECT_EQ(Key(set.images[3]), 0x7C1Fu);
    // Column 99 is the last of the 100 pixel wide 1/2 sprite, and its row 0 lies in the hole of
    // the upper right.
    EXPECT_EQ(Pixel16(set.images[3], 99, 0), 0x7C1F);
    Release(set);
    canvas->Release();
}

TEST_F(SnapshotTest, ASpriteSetThatCannotBeMadeWholeHandsOutNothingAndKeepsNothing)
{
    // The canvas is made before the counted displays exist, so it uses up none of their budget.
    cKXBuffer* canvas = Scene(64, 128, {{{10, 40, 50, 120}, 0xFF336699}});
    // Each buffer in turn is the one that cannot be made, until the set is whole.
    bool whole = false;
    // The budget grows by one per pass, which moves the failure one buffer further along. The
    // limit of 64 ends the loop if the set never becomes whole.
    for (int32_t budget = 0; !whole && budget < 64; ++budget) {
        SCOPED_TRACE(budget);
        cKXCounted<cCountedBufferDisplay> display(new cCountedBufferDisplay(budget));
        SpriteSet set;
        whole = MakeViewSprites(canvas, 128, true, &set, display.Get());
        if (whole) {
            // Just the four sprites may still be held; a higher count would mean that an
            // intermediate picture was not let go.
            EXPECT_EQ(display->HeldElsewhere(), 4u);
            Release(set);
        } else {
            for (cKXBuffer* b : set.images)
                EXPECT_EQ(b, nullptr);
            EXPECT_EQ(display->HeldElsewhere(), 0u);
        }
        // A crop that fails holds nothing while it lives on.
        cKXCounted<cCountedBufferDisplay> cropDisplay(new cCountedBufferDisplay(budget));
        // Declared after its display, so it is destroyed first and can give back what it holds
        // while the display is still there.
        CroppedView crop;
        if (!CropViewSprites(canvas, 128, true, &crop, cropDisplay.Get())) {
            EXPECT_EQ(cropDisplay->HeldElsewhere(), 0u);
            EXPECT_EQ(crop.picture, nullptr);
            for (cKXBuffer* b : crop.sprites)
                EXPECT_EQ(b, nullptr);
        }
    }
    EXPECT_TRUE(whole);
    canvas->Release();
}

// The parts of a crop's sprites in any order hand over the sprites of
// MakeViewSprites once the last has ended; a part that fails keeps them all
// from being handed over, and the crop still releases them.
TEST_F(SnapshotTest, SpritePartsHandOverWhenTheLastEnds)
{
    cKXBuffer* canvas = Scene(96, 300, {{{10, 40, 50, 290}, 0xFF336699}, {{30, 100, 90, 110}, 0xFFC08040}});
    SpriteSet whole;
    ASSERT_TRUE(MakeViewSprites(canvas, 300, true, &whole, mDisplay));
    // Part 3 is left out of the second case. The third has an unknown part 7 and also lacks part
    // 3. The last runs the four valid parts, but the failed -1 among them still keeps the sprites
    // back.
    const struct {
        std::vector<int32_t> parts;
        bool handed;
    } cases[] = {{{3, 1, 0, 2}, true}, {{2, 0, 1}, false}, {{0, 1, 7, 2}, false}, {{0, -1, 1, 2, 3}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.parts));
        // A crop remembers how its parts went, so each case needs a new one; a failure carried
        // over would block the next case.
        CroppedView crop;
        ASSERT_TRUE(CropViewSprites(canvas, 300, true, &crop, mDisplay));
        SpriteSet set;
        for (int32_t part : c.parts) {
            // The result speaks for this one part alone: after the failed -1, parts 1, 2 and 3
            // still return true although nothing will be handed over.
            const bool inRange = part >= 0 && part < kViewSpriteParts;
            EXPECT_EQ(MakeViewSpritePart(crop, part, &set), inRange);
        }
        for (int32_t i = 0; i < 4; ++i) {
            if (!c.handed) {
                EXPECT_EQ(set.images[i], nullptr);
                continue;
            }
            ASSERT_NE(set.images[i], nullptr);
            EXPECT_EQ(set.images[i]->GetWidth(), whole.images[i]->GetWidth());
            EXPECT_EQ(set.images[i]->GetHeight(), whole.images[i]->GetHeight());
            EXPECT_EQ(Key(set.images[i]), 0xF81Fu);
            for (uint32_t y = 0; y < set.images[i]->GetHeight(); ++y)
                for (uint32_t x = 0; x < set.images[i]->GetWidth(); ++x)
                    ASSERT_EQ(Pixel16(set.images[i], x, y), Pixel16(whole.images[i], x, y)) << x << "," << y;
            for (int32_t j = 0; j < 4; ++j)
                EXPECT_EQ(set.placements[i][j], whole.placements[i][j]);
        }
        Release(set);
    }
    Release(whole);
    canvas->Release();
}

// Adds a model and a canvas attached to the view, for tests that render. The fixture owns the
// canvas reference.
class RenderSpritesTest : public SnapshotTest {
protected:
    // Puts one cube at the middle of the grid on level 1, at (12, 12, 1) for side 24 and (8, 8, 1)
    // for side 16. An ASSERT that fails here leaves this helper but not the calling test.
    void Attach(uint32_t side, uint32_t width, uint32_t height)
    {
        mModel = Model(side, 64);
        BlockRecord cube;
        cube.SetLevel(1);
        cube.SetKind(BlockRecord::kKindCube);
        ASSERT_TRUE(mModel->InsertBlock({static_cast<int32_t>(side / 2), static_cast<int32_t>(side / 2), 1}, cube));
        mCanvas = Canvas(width, height);
        ASSERT_TRUE(mView->ChangeModel(mModel, mCanvas));
    }
    // The null check covers tests that never attached a canvas or have released it themselves. The
    // canvas goes before the base fixture is taken down.
    void TearDown() override
    {
        if (mCanvas != nullptr)
            mCanvas->Release();
        SnapshotTest::TearDown();
    }
    cBlockModel* mModel = nullptr;
    cKXBuffer* mCanvas = nullptr;
};

TEST_F(RenderSpritesTest, ViewRendersCropsAndPlacesAgainstTheCanvasBottom)
{
    Attach(24, 384, 1792);
    SpriteSet set;
    ASSERT_TRUE(mView->RenderViewSprites(0, &mCanvas, &set));
    EXPECT_EQ(mView->GetZoom(), 3);
    // The anchor is half the canvas width, 384 / 2 = 192, at the bottom edge.
    EXPECT_EQ(mView->GetAnchor(), (cKXPoint{192, 1792}));
    EXPECT_TRUE(mView->GetRenderer()->GetOutlineFlag());
    // The canvas is keyed and holds the drawing; the crop is what it shows.
    EXPECT_EQ(Key(mCanvas), kKey);
    cKXRect crop;
    CropToContent(mCanvas, &crop);
    EXPECT_GT(crop.top, 0);
    // Blank rows remain below the drawing, so the offsets checked below hold only if they are
    // measured from the canvas bottom, not from the crop's.
    EXPECT_LT(crop.bottom, 1792);
    // The base plates of a 24 x 24 grid at zoom 3: 2 x 24 x 8 pixels across.
    EXPECT_LE(crop.Width(), 384);
    EXPECT_GE(crop.Width(), 2 * 24 * 8 - 2);
    const float scales[4] = {0.0625f, 0.125f, 0.25f, 0.5f};
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_NE(set.images[i], nullptr);
        EXPECT_EQ(set.images[i]->GetWidth(), uint32_t(std::ceil(crop.Width() * scales[i])));
        EXPECT_EQ(set.placements[i][1], int32_t(std::floor((1792 - crop.top) * scales[i])));
        EXPECT_EQ(Code(set.images[i]), kKXPixelFormat565);
    }
    Release(set);
}

TEST_F(RenderSpritesTest, ViewsTurnTheModelCumulatively)
{
    Attach(16, 256, 1024);
    // An off-centre block shows where the model has turned to.
    BlockRecord cube;
    cube.SetLevel(1);
    cube.SetKind(BlockRecord::kKindCube);
    ASSERT_TRUE(mModel->InsertBlock({1, 2, 1}, cube));
    ASSERT_EQ(mModel->GetRotation(), 0);
    // Views 1 to 3 each turn the model one quarter further from where the last call left it, and
    // view 0 does not turn it. The numbers match the rotations only because the views are rendered
    // in order from rotation 0.
    const uint8_t expected[4] = {0, 1, 2, 3};
    std::vector<uint8_t> pictures[4];
    for (int32_t view = 0; view < 4; ++view) {
        SpriteSet set;
        ASSERT_TRUE(mView->RenderViewSprites(view, &mCanvas, &set));
        EXPECT_EQ(mModel->GetRotation(), expected[view]);
        pictures[view] = Snapshot(set.images[3]).bytes;
        Release(set);
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    // Another view number leaves the model as it is.
    SpriteSet set;
    ASSERT_TRUE(mView->RenderViewSprites(7, &mCanvas, &set));
    EXPECT_EQ(mModel->GetRotation(), 3);
    Release(set);
}

TEST_F(RenderSpritesTest, DisplayFormatChoosesThePacking)
{
    struct Case {
        uint32_t display;
        bool ok;
        uint32_t code;
    };
    // Code 7 stands for sprites packed 5:6:5 and code 5 for 5:5:5, told apart by their key.
    // Display formats 4 and 7 lead to the first, 5 and 10 to the second, and 14 and 3 are refused.
    for (const Case c : {Case{4, true, 7}, Case{7, true, 7}, Case{5, true, 5}, Case{10, true, 5},
                         Case{14, false, 0}, Case{3, false, 0}}) {
        SCOPED_TRACE(c.display);
        mDisplay->mCode = c.display;
        Attach(16, 256, 1024);
        // An unsupported display draws nothing.
        mCanvas->Lock(kKXLockColorFill);
        // A known colour over the whole canvas makes any drawing visible: after a refused format,
        // pixel (0, 0) must still hold it.
        mCanvas->ClearToColor(0xFF123456, nullptr);
        mCanvas->Unlock(kKXLockColorFill);
        SpriteSet set;
        EXPECT_EQ(mView->RenderViewSprites(0, &mCanvas, &set), c.ok);
        if (c.ok) {
            ASSERT_NE(set.images[3], nullptr);
            EXPECT_EQ(Key(set.images[3]), c.code == 7 ? 0xF81Fu : 0x7C1Fu);
        } else {
            for (cKXBuffer* b : set.images)
                EXPECT_EQ(b, nullptr);
            EXPECT_EQ(Pixel32(mCanvas, 0, 0), 0xFF123456u);
        }
        Release(set);
        // Attach makes a new canvas on each pass and overwrites the pointer, so this one is
        // released first. The null keeps TearDown from releasing it again.
        mCanvas->Release();
        mCanvas = nullptr;
    }
}

TEST_F(RenderSpritesTest, AFailedViewGivesNoImages)
{
    Attach(16, 256, 1024);
    SpriteSet set;
    // It has the same size as the attached canvas, so the refusal depends on which buffer it is,
    // not on its measurements.
    cKXBuffer* other = Canvas(256, 1024);
    // A canvas the view does not render into, or none at all.
    EXPECT_FALSE(mView->RenderViewSprites(0, &other, &set));
    cKXBuffer* none = nullptr;
    EXPECT_FALSE(mView->RenderViewSprites(0, &none, &set));
    EXPECT_FALSE(mView->RenderViewSprites(0, nullptr, &set));
    for (cKXBuffer* b : set.images)
        EXPECT_EQ(b, nullptr);
    other->Release();
}

TEST_F(RenderSpritesTest, SameModelRendersToIdenticalSprites)
{
    Attach(16, 256, 1024);
    SpriteSet a, b;
    ASSERT_TRUE(mView->RenderViewSprites(0, &mCanvas, &a));
    // Rendering view 0 again neither turns the model nor may pick up anything left on the canvas
    // by the first pass.
    ASSERT_TRUE(mView->RenderViewSprites(0, &mCanvas, &b));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Snapshot(a.images[i]).bytes, Snapshot(b.images[i]).bytes);
    Release(a);
    Release(b);
}

TEST_F(RenderSpritesTest, DrawModelWalksColumnsXOuterYInner)
{
    Attach(16, 256, 1024);
    // (9, 9) stands in front of the cube at (8, 8): drawn later, it hides it.
    BlockRecord cube;
    cube.SetLevel(1);
    cube.SetKind(BlockRecord::kKindCube);
    ASSERT_TRUE(mModel->InsertBlock({9, 9, 1}, cube));
    cBlockRenderer* r = mView->GetRenderer();
    // These tests draw without RenderViewSprites, so they set up the view themselves. The scale is
    // handed to the renderer after zoom and fit, because it is read from the view as those calls
    // left it.
    mView->SetZoom(3);
    mView->FitGridToWindow();
    r->SetScale(mView->GetScale());
    r->SetViewAngle(4, 0);
    // Draws one scene on a cleared canvas and returns a copy, since the next call draws over the
    // same canvas. The caller releases the copy.
    auto render = [&](auto&& body) {
        r->ClearTarget(kKey);
        r->BeginScene();
        body();
        r->EndScene();
        cKXBuffer* copy = nullptr;
        CopyImageRect(mCanvas, {0, 0, 256, 1024}, &copy, mDisplay);
        return copy;
    };
    cKXBuffer* model = render([&] { mView->DrawModel(); });
    const uint32_t colour = GetColourSetting(ColourSetting::SelectedHighlight);
    cKXBuffer* xOuter = render([&] {
        for (int32_t x = 0; x < 16; ++x)
            for (int32_t y = 0; y < 16; ++y)
                mView->DrawColumn(x, y, colour);
    });
    cKXBuffer* backwards = render([&] {
        for (int32_t x = 15; x >= 0; --x)
            for (int32_t y = 15; y >= 0; --y)
                mView->DrawColumn(x, y, colour);
    });
    EXPECT_EQ(Snapshot(model).bytes, Snapshot(xOuter).bytes);
    // The same columns in the opposite order give another picture, which shows that the order
    // decides what covers what and that the equality above is not trivial.
    EXPECT_NE(Snapshot(model).bytes, Snapshot(backwards).bytes);
    model->Release();
    xOuter->Release();
    backwards->Release();
}

TEST_F(RenderSpritesTest, TheBlockUnderThePointerIsMarked)
{
    Attach(16, 256, 1024);
    SetColourSetting(ColourSetting::ConstructSelectedBlock, 0xFFFF0000);
    cBlockRenderer* r = mView->GetRenderer();
    mView->SetZoom(3);
    mView->FitGridToWindow();
    r->SetScale(mView->GetScale());
    r->SetViewAngle(4, 0);
    auto render = [&] {
        r->ClearTarget(kKey);
        r->BeginScene();
        mView->DrawModel();
        r->EndScene();
        return Snapshot(mCanvas).bytes;
    };
    const auto plain = render();
    // FindBlockAt gives 0 when no block is there, so the index is checked before the hover record
    // uses it.
    const uint32_t cube = mModel->FindBlockAt({8, 8, 1});
    ASSERT_NE(cube, 0u);
    // Over the cube's top face: the face is drawn again in the tool's colour.
    mView->SetTool(4);
    mView->Hover() = {0, cube, {8, 8, 1}, kFaceCodeModel};
    const auto hovered = render();
    EXPECT_NE(hovered, plain);
    // Over nothing the picture is the plain one again.
    mView->Hover() = {};
    EXPECT_EQ(render(), plain);
    // The region tool in mode 3 highlights the blocks of its box.
    mView->SetViewMode(3);
    mView->SetTool(11);
    mView->FitGridToWindow();
    // Mode 3 has a picture of its own, so the highlight is compared with a new baseline instead of
    // the plain one.
    const auto mode3 = render();
    mView->Hover() = {0, cube, {8, 8, 1}, kFaceCodeModel};
    EXPECT_NE(render(), mode3);
}

TEST_F(RenderSpritesTest, ColumnsStopAtTheModelsHeight)
{
    Attach(16, 256, 1024);
    BlockRecord cube;
    cube.SetKind(BlockRecord::kKindCube);
    cube.SetLevel(20);
    ASSERT_TRUE(mModel->InsertBlock({3, 3, 20}, cube));
    cBlockRenderer* r = mView->GetRenderer();
    mView->SetZoom(3);
    mView->FitGridToWindow();
    r->SetScale(mView->GetScale());
    r->SetViewAngle(4, 0);
    // Gives the first row that the column at (3, 3) draws on; a smaller number is higher up. The
    // key is set before cropping so that the cleared background counts as empty.
    auto topOf = [&] {
        r->ClearTarget(kKey);
        r->BeginScene();
        mView->DrawColumn(3, 3, 0);
        r->EndScene();
        mCanvas->SetColorKey(kKey);
        cKXRect crop;
        CropToContent(mCanvas, &crop);
        return crop.top;
    };
    const int32_t full = topOf();
    mModel->LimitHeight(10);  // the block at 20 now lies above the bounds
    // Rows count downwards, so losing the top block makes the number grow. A column that drew
    // nothing would crop to the whole picture with top 0, and the check would fail.
    EXPECT_GT(topOf(), full);
}

TEST_F(RenderSpritesTest, PreviewIsFittedCentredAndTheViewRestored)
{
    Attach(16, 256, 1024);
    cKXBuffer* preview = mModel->GetPreview();
    ASSERT_NE(preview, nullptr);
    // Zoom 2 differs from the 3 used for sprites, so the check after the preview shows that the
    // view's own zoom came back.
    mView->SetZoom(2);
    const cKXPoint anchor = mView->GetAnchor();
    mView->RenderPreview();
    EXPECT_EQ(mView->GetZoom(), 2);
    EXPECT_EQ(mView->GetRenderer()->GetRenderTarget(), mCanvas);
    EXPECT_EQ(mModel->GetRotation(), 0);
    // Outside sprite rendering the anchor is the middle of the canvas, 256 / 2 and 1024 / 2, not
    // its bottom edge.
    EXPECT_EQ(mView->GetAnchor(), (cKXPoint{128, 512}));
    (void)anchor;
    // The picture fills the preview but for two pixels on each side, centred.
    const int32_t w = static_cast<int32_t>(preview->GetWidth()), h = static_cast<int32_t>(preview->GetHeight());
    cKXRect crop;
    CropToContent(preview, &crop);
    EXPECT_GE(crop.left, 2);
    EXPECT_GE(crop.top, 2);
    EXPECT_LE(crop.right, w - 2);
    EXPECT_LE(crop.bottom, h - 2);
    // At least one direction must fill the preview. Two pixels on each side take 4, and one more
    // is allowed for rounding, hence 5.
    EXPECT_TRUE(crop.Width() >= w - 5 || crop.Height() >= h - 5);
    // The left and right margins may differ by one pixel, as an odd remainder cannot be split
    // evenly.
    EXPECT_LE(std::abs(crop.left - (w - crop.right)), 1);
    EXPECT_LE(std::abs(crop.top - (h - crop.bottom)), 1);
}

TEST_F(SnapshotTest, PreviewOfAViewThatIsNotShown)
{
    // Without an area the view has no picture of its own: SetModel says so
    // but keeps the model, and the preview still renders.
    cBlockModel* model = Model(24, 64);
    EXPECT_FALSE(mView->SetModel(model));
    EXPECT_EQ(mView->GetModel(), model);
    mView->RenderPreview();
    cKXRect crop;
    CropToContent(model->GetPreview(), &crop);
    // An empty preview would crop to the whole picture, with left 0 and full width, so these two
    // checks also prove that something was drawn.
    EXPECT_GT(crop.left, 0);
    EXPECT_LT(crop.Width(), static_cast<int32_t>(model->GetPreview()->GetWidth()));
    // The view had no render target before the preview, so it must have none afterwards.
    EXPECT_EQ(mView->GetRenderer()->GetRenderTarget(), nullptr);
}

TEST_F(RenderSpritesTest, PreviewOfATurnedModelTurnsBack)
{
    Attach(16, 256, 1024);
    // Starting from rotation 1 tells a model that is turned back from one that is merely reset to
    // 0.
    ASSERT_TRUE(mModel->Rotate(1));
    mView->RenderPreview();
    EXPECT_EQ(mModel->GetRotation(), 1);
}

// On a display of the 5:5:5 layout the sprites are 5:5:5 pictures.
class RenderSprites555Test : public RenderSpritesTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the surface machine is started again with 5:5:5
        // masks: red in bits 10 to 14 and green in bits 5 to 9. The display code is set as well,
        // because it chooses the packing while the masks give the layout of 16-bit pictures.
        RenderSpritesTest::SetUp();
        plat::SurfaceMachine machine;
        machine.redMask16 = 0x7C00;
        machine.greenMask16 = 0x03E0;
        Start(machine);
        mDisplay->mCode = kKXPixelFormat1555;
    }
};

TEST_F(RenderSprites555Test, SpritesOfA555Display)
{
    Attach(16, 256, 1024);
    SpriteSet set;
    ASSERT_TRUE(mView->RenderViewSprites(0, &mCanvas, &set));
    for (cKXBuffer* b : set.images) {
        ASSERT_NE(b, nullptr);
        // Here the reported format can be checked too, since the display's layout and the chosen
        // packing agree.
        EXPECT_EQ(Code(b), kKXPixelFormat555);
        EXPECT_EQ(Key(b), 0x7C1Fu);
    }
    Release(set);
}

}  // namespace
}  // namespace travonel_test
