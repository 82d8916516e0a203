/*
 * Draws flat, textured and line primitives with cBlockRenderer on 32-bit memory targets and reads
 * the pixels back. A drawing test calls SetOrigin and then SetRenderTarget, which takes up that
 * origin in the world transform, draws, and looks at the result with At32 or CountNot, mostly
 * against a colour cleared beforehand. The tests detach the target with a null SetRenderTarget
 * before its holder goes out of scope. The matrix helpers are checked on their own at the end.
 */
#include "building/render/block_renderer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "building/model/image_library.h"
#include "building/model/texture.h"
#include "tests/building/render/block_renderer_fixture.h"

namespace {

using travonel_test::cHeldBuffer;

using travonel_test::BlockRendererTest;

TEST_F(BlockRendererTest, TheOriginMapsToTheTargetCentreWithTheShift)
{
    cHeldBuffer target(Make32(384, 1792));
    cBlockRenderer renderer;
    renderer.SetOrigin({192, 1344});
    renderer.SetRenderTarget(target.get());
    ASSERT_TRUE(renderer.IsDeviceReady());
    // The transform moves by minus the origin and a further 0.375, here -(192 + 0.375). A vertex
    // at origin + 0.375 therefore lands at the centre of the target, (384 / 2, 1792 / 2) = (192,
    // 896).
    EXPECT_FLOAT_EQ(renderer.GetWorldTransform().m[3][0], -192.375f);
    EXPECT_FLOAT_EQ(renderer.GetWorldTransform().m[3][1], -1344.375f);
    renderer.ClearTarget(0xFF000000u);
    ASSERT_EQ(renderer.BeginScene(), 0u);
    // The corners fall on four pixel centres, and the fill rule gives the quad the top-left one
    // alone, hence the count of 1 below.
    sPolygonRecord quad = Quad(192.375f, 1344.375f, 1.0f, 0xFFFFFFFFu);
    renderer.DrawQuad(quad);
    renderer.EndScene();
    EXPECT_EQ(At32(target.get(), 192, 896), 0xFFFFFFFFu);
    EXPECT_EQ(CountNot(target.get(), 0xFF000000u), 1u);
    renderer.SetRenderTarget(nullptr);
}

TEST_F(BlockRendererTest, ClearFillsEveryPixelOpaque)
{
    cHeldBuffer target(Make32(7, 5));
    cBlockRenderer renderer;
    renderer.SetRenderTarget(target.get());
    renderer.ClearTarget(0xFFFF00FFu);
    EXPECT_EQ(CountNot(target.get(), 0xFFFF00FFu), 0u);
    renderer.SetRenderTarget(nullptr);
    // Detaching takes the device with it, so IsDeviceReady tells a caller that a target has to be
    // set again.
    EXPECT_FALSE(renderer.IsDeviceReady());
    EXPECT_EQ(renderer.GetRenderTarget(), nullptr);
}

// SetOrigin by itself leaves the transform alone; the origin is taken up when SetRenderTarget gets
// a different target. A caller that moves the origin and sets the same target again keeps drawing
// with the old one.
TEST_F(BlockRendererTest, TheSameTargetKeepsTheDeviceAndAnotherTakesTheNewOrigin)
{
    cHeldBuffer first(Make32(8, 8)), second(Make32(8, 8));
    cBlockRenderer renderer;
    renderer.SetOrigin({4, 4});
    renderer.SetRenderTarget(first.get());
    renderer.SetOrigin({0, 0});
    renderer.SetRenderTarget(first.get());  // nothing happens: the origin stays (4, 4)
    EXPECT_FLOAT_EQ(renderer.GetWorldTransform().m[3][0], -4.375f);
    renderer.SetRenderTarget(second.get());
    EXPECT_EQ(renderer.GetRenderTarget(), second.get());
    EXPECT_FLOAT_EQ(renderer.GetWorldTransform().m[3][0], -0.375f);
    renderer.SetRenderTarget(nullptr);
}

TEST_F(BlockRendererTest, DrawingOutsideASceneStillReachesThePixels)
{
    cHeldBuffer target(Make32(4, 4));
    cBlockRenderer renderer;
    renderer.SetOrigin({2, 2});
    renderer.SetRenderTarget(target.get());
    renderer.ClearTarget(0xFF000000u);
    sLineRecord line;
    // With the origin at (2, 2) on a target 4 wide, x = 0.375 goes to 0.375 - 2.375 + 2 = 0.
    line.v[0] = {0.375f, 0.375f, 1.0f, 0xFF00FF00u};
    line.v[1] = {3.375f, 0.375f, 1.0f, 0xFF00FF00u};
    line.style.flags = kPrimKindLine;
    renderer.DrawLine(line);
    // Pixel space (0, 0) to (3, 0), the last pixel not drawn.
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(At32(target.get(), x, 0), 0xFF00FF00u);
    EXPECT_EQ(CountNot(target.get(), 0xFF000000u), 3u);
    renderer.SetRenderTarget(nullptr);
}

// Adds a 2 by 2 texture with the key at the top left and bottom right and red in the other two
// texels, so that keyed and drawn pixels can be told apart by corner.
class TexturedRendererTest : public BlockRendererTest {
protected:
    void SetUp() override
    {
        BlockRendererTest::SetUp();
        mKeyed.mTexture = cTexture::Create(2, 2, eTextureFormat::k565);
        uint16_t* bits = mKeyed.mTexture->GetBits();
        bits[0] = kTextureKey565;
        bits[1] = 0xF800;
        bits[2] = 0xF800;
        bits[3] = kTextureKey565;
        mKeyed.mTexture->SetColorKey(kTextureKey565);
    }
    // A textured square over the pixel centres 0..n-1 with u, v 0..1; with the
    // origin at the centre, pixel-space p is the vertex p + 0.375.
    static sTexturedRecord Square(uint32_t n, uint32_t argb, uint32_t flags, cImageEntry* a)
    {
        sTexturedRecord r;
        // Taking off 0.5 puts the edges between pixel centres, so the pixels filled don't hang on
        // how ties are settled. For n = 4 the vertices run from -0.125 to 3.875, which is -0.5 to
        // 3.5 in pixel space.
        const float lo = -0.5f + 0.375f, hi = lo + float(n);
        const float c[4][4] = {{lo, lo, 0, 0}, {hi, lo, 1, 0}, {hi, hi, 1, 1}, {lo, hi, 0, 1}};
        for (int i = 0; i < 4; ++i) r.v[i] = {c[i][0], c[i][1], 1.0f, argb, c[i][2], c[i][3]};
        r.style = {flags, a, nullptr};
        return r;
    }
    cImageEntry mKeyed{nullptr};
};

TEST_F(TexturedRendererTest, AKeyedTextureLeavesItsKeyedPixels)
{
    cHeldBuffer target(Make32(4, 4));
    cBlockRenderer renderer;
    renderer.SetOrigin({2, 2});
    renderer.SetRenderTarget(target.get());
    renderer.ClearTarget(0xFF123456u);
    sTexturedRecord square = Square(4, 0xFFFFFFFFu, kPrimKindQuad | kPrimTextureA | kPrimColourKey, &mKeyed);
    renderer.DrawTexturedPrimitive(square);
    // Each texel covers 2 by 2 pixels, so the four corners show the four texels: the keyed ones
    // keep the clear colour, the others 0xF800 widened to full red.
    EXPECT_EQ(At32(target.get(), 0, 0), 0xFF123456u);
    EXPECT_EQ(At32(target.get(), 3, 0), 0xFFFF0000u);
    EXPECT_EQ(At32(target.get(), 0, 3), 0xFFFF0000u);
    EXPECT_EQ(At32(target.get(), 3, 3), 0xFF123456u);
    renderer.SetRenderTarget(nullptr);
}

// The keyed draw must leave no state behind that would stop the next face from blending.
TEST_F(TexturedRendererTest, ATranslucentFaceAfterAKeyedOneBlends)
{
    cHeldBuffer target(Make32(4, 4));
    cBlockRenderer renderer;
    renderer.SetOrigin({2, 2});
    renderer.SetRenderTarget(target.get());
    renderer.ClearTarget(0xFF000000u);
    sTexturedRecord keyed = Square(4, 0xFFFFFFFFu, kPrimKindQuad | kPrimTextureA | kPrimColourKey, &mKeyed);
    renderer.DrawTexturedPrimitive(keyed);
    // A half-white flat face over all of it.
    sPolygonRecord flat = Quad(-0.125f, -0.125f, 4.0f, 0x80FFFFFFu, kPrimKindQuad | kPrimTranslucentFlat);
    renderer.DrawQuad(flat);
    // Over black: (255 128 + 127)/255 = 128; over red: r 255, g and b 128.
    EXPECT_EQ(At32(target.get(), 0, 0) & 0x00FFFFFFu, 0x808080u);
    EXPECT_EQ(At32(target.get(), 3, 0) & 0x00FFFFFFu, 0xFF8080u);
    renderer.SetRenderTarget(nullptr);
}

// DrawTexturedPrimitive writes to the record it is given: with a null entry it clears
// kPrimTextureA in the flags, so a caller that uses the record again finds it changed.
TEST_F(TexturedRendererTest, AStageWithoutItsEntryIsDroppedFromTheStyle)
{
    cHeldBuffer target(Make32(4, 4));
    cBlockRenderer renderer;
    renderer.SetOrigin({2, 2});
    renderer.SetRenderTarget(target.get());
    sTexturedRecord square = Square(4, 0xFF102030u, kPrimKindQuad | kPrimTextureA, nullptr);
    renderer.DrawTexturedPrimitive(square);
    EXPECT_EQ(square.style.flags & kPrimTextureA, 0u);
    EXPECT_EQ(At32(target.get(), 1, 1), 0xFF102030u);  // no texture: the diffuse colour
    renderer.SetRenderTarget(nullptr);
}

TEST(BlockRendererMatrix, MultiplyIsBTimesAAndMayAlias)
{
    sMatrix4 m, r, a, b, out;
    MatrixIdentity(m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = float(i * 4 + j + 1);
    // m is both the output and an operand, so results written straight into it would spoil later
    // sums. The values 1 to 16 all differ, which shows up a swapped or lost element.
    MatrixMultiply(m, m, r);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], r.m[i][j]);
    MatrixIdentity(a);
    a.m[3][0] = 5.0f;  // a translation
    MatrixIdentity(b);
    b.m[0][0] = 2.0f;  // a scale
    MatrixMultiply(out, a, b);  // b x a: scale first, then translate
    EXPECT_EQ(out.m[0][0], 2.0f);
    // The other order would scale the translation too and give 5 x 2 = 10 here.
    EXPECT_EQ(out.m[3][0], 5.0f);
    MatrixRotationX(m, 0.0f);
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(m.m[1][2], 0.0f);
}

}  // namespace
