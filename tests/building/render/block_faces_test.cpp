/*
 * Draws blocks of known shape, rotation and level on small in-memory canvases and compares the
 * pixels with geometry and light sums worked out by hand. The first tests need no canvas: they
 * check the shape table, projected corners, colour arithmetic, atlas cells, record packing and hit
 * tests. The drawing tests share a fixture that owns a texture table and resets the global colour
 * settings, and they attach a renderer to a canvas before drawing and read the result from a
 * snapshot. The last test renders one mixed model twice here and once in a child process and
 * expects identical bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "building/render/block_renderer.h"
#include "building/render/colour_settings.h"
#include "building/model/image_library.h"
#include "building/model/texture.h"
#include "building/model/texture_table.h"
#include "tests/building/render/block_renderer_fixture.h"

namespace {

using travonel_test::cHeldBuffer;
using travonel_test::cMemoryImage;

// Pixel counts take whatever differs from this as drawn, so a test that counts must not draw in
// this colour itself.
constexpr uint32_t kBackground = 0xFFFF00FFu;

// Takes 0 to 255; a larger value would spill into the next channel.
uint32_t Grey(uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }

// The default level 8 leaves a textured face's light unscaled, and the default mask shows all the
// faces a shape lists. The link to a next record is 0.
BlockRecord Block(uint32_t kind, uint32_t rotation, uint32_t level = 8, uint32_t mask = 0xFF)
{
    BlockRecord b;
    b.word0 = PackBlockWord(kind, rotation, level, 0);
    b.word1 = mask;
    return b;
}

// A texture entry of one 16-bit value everywhere.
struct cPlainEntry {
    // Fills the texels as one run of size x size values. The inverse sizes are kept in step with
    // the float sizes, so a size of 0 is not allowed.
    explicit cPlainEntry(uint32_t size, uint16_t texel, eTextureFormat format = eTextureFormat::k565,
                         uint32_t flags = kImageFlagOpaque)
    {
        entry.mTexture = cTexture::Create(size, size, format);
        uint16_t* bits = entry.mTexture->GetBits();
        for (uint32_t i = 0; i < size * size; ++i) bits[i] = texel;
        entry.mFlags = flags;
        entry.mWidth = entry.mHeight = static_cast<float>(size);
        entry.mInvWidth = entry.mInvHeight = 1.0f / static_cast<float>(size);
    }
    cImageEntry entry{nullptr};
};

// Colour settings and the light azimuth belong to no single renderer, so what one test sets would
// reach the next. Both are set before a test, and the colours are put back after it because some
// tests change a light.
class BlockFacesTest : public travonel_test::BlockRendererTest {
protected:
    void SetUp() override
    {
        BlockRendererTest::SetUp();
        ResetColourSettingsToInitial();
        cBlockRenderer::SetLightAzimuth(0);
        // The reference taken here is the one TearDown releases.
        mTable = new cTextureTable;
        mTable->AddRef();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, with the base fixture last.
        mTable->Release();
        ResetColourSettingsToInitial();
        BlockRendererTest::TearDown();
    }
    // A renderer on a canvas with the origin at the canvas's centre, the
    // construct lights at angle 0, cleared to magenta.
    void Attach(cBlockRenderer& r, cKXBuffer* canvas, cKXPoint origin, float scale)
    {
        r.SetOrigin(origin);
        r.SetTextureTable(mTable);
        r.SetRenderTarget(canvas);
        r.SetScale(scale);
        r.SetViewAngle(0, 0);
        // Clearing comes after the target is set because it works on that target. Calling Attach
        // again between cases therefore also wipes the previous drawing.
        r.ClearTarget(kBackground);
    }
    cTextureTable* mTable = nullptr;
};

// Where a pixel centre of a canvas whose centre is the origin lies, relative
// to a block at the origin.
struct sRel {
    // In pixels, with y growing downward.
    double x, y;
};
sRel Relative(uint32_t i, uint32_t j, const cMemoryImage& image, cKXPoint origin, cKXPoint block)
{
    // With a 128 x 512 canvas, origin {64, 384} and block {70, 380}, pixel (70, 252) gives 0.375,
    // 0.375. For whole positions and even canvas sizes, y - x/2 and y + x/2 then stay off whole
    // and half numbers, so a pixel cannot lie exactly on a sloping face edge.
    return {i + 0.375 - image.width / 2.0 + origin.x - block.x, j + 0.375 - image.height / 2.0 + origin.y - block.y};
}
// The block's outline at scale s: tips at (0, s) and (0, -s), upright sides at x = s and x = -s.
// With s = 8 the sides run from y = -4 to 4, as 4 + 8/2 = 8.
bool InHexagon(sRel p, double s) { return std::fabs(p.x) <= s && std::fabs(p.y) + std::fabs(p.x) / 2 <= s; }

// Shoelace sum over the corners last placed by ProjectCorners, so that call must come first. With
// y down, a clockwise face is positive: (0,0), (1,0), (1,1), (0,1) gives 1. The modulo joins the
// last corner to the first, for three corners as well as four.
double SignedArea(const cBlockRenderer& r, const sShapeFace& face)
{
    double area = 0;
    const uint32_t n = face.CornerCount();
    for (uint32_t k = 0; k < n; ++k) {
        const sCornerPoint& a = r.GetProjectedCorner(face.corners[k]);
        const sCornerPoint& b = r.GetProjectedCorner(face.corners[(k + 1) % n]);
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return area / 2;
}

// Walks each shape's draw list for the four rotations up to the 0xFF end mark or six entries. The
// corners are projected anew for each rotation, since the sign of a face's area depends on the
// turn.
TEST(BlockShapeTable, ListedFacesFaceTheViewerAndBottomsAreNeverListed)
{
    cBlockRenderer r;
    r.SetScale(8);
    for (uint32_t shape = 0; shape < kBlockShapeCount; ++shape)
        for (uint32_t rotation = 0; rotation < 4; ++rotation) {
            r.ProjectCorners({0, 0}, rotation);
            const sBlockShape& s = GetBlockShape(shape);
            // Catches a repeated face, and also an empty list, which would otherwise pass without
            // a single check.
            std::set<uint32_t> seen;
            for (uint32_t i = 0; i < 6 && s.order[rotation][i] != 0xFF; ++i) {
                const uint32_t f = s.order[rotation][i];
                // Stops the test before the index is used on the face array.
                ASSERT_LT(f, 8u);
                const sShapeFace& face = s.faces[f];
                ASSERT_NE(face.code, kNoFace) << shape << "/" << rotation;
                EXPECT_NE(face.code, kFaceCodeBottom);
                EXPECT_TRUE(seen.insert(f).second) << "face listed twice";
                // Clockwise on the picture (y down), so the device draws it.
                EXPECT_GT(SignedArea(r, face), 0.0) << "shape " << shape << " rotation " << rotation << " face " << f;
            }
            EXPECT_FALSE(seen.empty());
        }
    // The full block has the cube's faces and lists.
    EXPECT_EQ(std::memcmp(&GetBlockShape(15), &GetBlockShape(0), sizeof(sBlockShape)), 0);
}

TEST(BlockShapeTable, TheCubeShowsItsTopAndTheTwoFacesTowardTheViewer)
{
    const sBlockShape& cube = GetBlockShape(0);
    // The end mark is compared too, so the four bytes also prove that no further face follows.
    // Face 0 is the top, 3 the front left and 4 the front right; after a half turn faces 1 and 2
    // take the front.
    const uint8_t rotation0[] = {0, 3, 4, 0xFF};
    const uint8_t rotation2[] = {0, 1, 2, 0xFF};
    EXPECT_EQ(std::memcmp(cube.order[0], rotation0, 4), 0);
    EXPECT_EQ(std::memcmp(cube.order[2], rotation2, 4), 0);
    EXPECT_EQ(cube.faces[0].code, 0x10);
    EXPECT_EQ(cube.faces[3].code, 0x07);
    EXPECT_EQ(cube.faces[4].code, 0x01);
    // The later lists differ only for shapes 1, 2 and 3.
    for (uint32_t shape = 4; shape < kBlockShapeCount; ++shape)
        for (uint32_t r = 0; r < 4; ++r)
            EXPECT_EQ(std::memcmp(GetBlockShape(shape).order[r], GetBlockShape(shape).order[r + 4], 6), 0);
}

TEST(BlockRendererCorners, ScaleAndRotationPlaceTheCorners)
{
    cBlockRenderer r;  // scale 2 from the start
    // Corner 0 is the lowest point of the block, so its y offset equals the scale.
    EXPECT_FLOAT_EQ(r.GetCornerOffset(0).y, 2.0f);
    r.SetScale(8);
    r.ProjectCorners({100, 50}, 0);
    // Corner 5 lies at (scale, -scale/2) from the block: 100 + 8 = 108 and 50 - 4 = 46.
    EXPECT_FLOAT_EQ(r.GetProjectedCorner(5).x, 108.0f);
    EXPECT_FLOAT_EQ(r.GetProjectedCorner(5).y, 46.0f);
    r.ProjectCorners({100, 50}, 1);  // corner 0 takes corner 1's place
    // Corner 1 lies at (scale, scale/2), which puts the turned corner 0 at 100 + 8 = 108 and 50 +
    // 4 = 54.
    EXPECT_FLOAT_EQ(r.GetProjectedCorner(0).x, 108.0f);
    EXPECT_FLOAT_EQ(r.GetProjectedCorner(0).y, 54.0f);
    r.ProjectCorners({100, 50}, 3);  // corner 11 takes corner 10's
    EXPECT_FLOAT_EQ(r.GetProjectedCorner(11).y, 46.0f);
}

TEST(BlockRendererColours, ScaleDarkenAndClass)
{
    // 127 x 0.875 = 111.125, rounded to 111.
    EXPECT_EQ(cBlockRenderer::ScaleColour(Grey(127), 0.875f), Grey(111));
    EXPECT_EQ(cBlockRenderer::ScaleColour(0x80FF0010u, 0.5f), 0x80800008u);  // 127.5 and 8 rounded, alpha kept
    // 400 is held at 255 instead of wrapping into the next channel.
    EXPECT_EQ(cBlockRenderer::ScaleColour(Grey(200), 2.0f), Grey(255));
    EXPECT_EQ(cBlockRenderer::DarkenColour(0xFFA0A0A0u, 32), 0xFF808080u);
    EXPECT_EQ(cBlockRenderer::DarkenColour(0x7F10203Fu, 32), 0x7F00001Fu);  // no channel below 0
    // Class 1 is a right-hand face, 2 a left-hand one, 4 an upward one, and 0 belongs to none of
    // these.
    const struct {
        uint8_t code;
        uint32_t cls;
    } classes[] = {{0x01, 1}, {0x03, 1}, {0x05, 2}, {0x07, 2}, {0x10, 4}, {0x38, 4}, {0x02, 0}, {0x09, 0}, {0x30, 0}};
    for (const auto& c : classes) EXPECT_EQ(cBlockRenderer::FaceClass(c.code), c.cls) << int(c.code);
    // Turned, a cube's side is classed by where it lies on the picture: its
    // front-left side (corners 7 4 0 3 on the picture) is a left-hand face,
    // its front-right side (4 5 1 0) a right-hand one, in every turn.
    const struct {
        uint8_t code;
        uint32_t rotation, cls;
    } turned[] = {{0x07, 0, 2}, {0x01, 0, 1}, {0x05, 1, 2}, {0x07, 1, 1}, {0x03, 2, 2}, {0x05, 2, 1},
                  {0x01, 3, 2}, {0x03, 3, 1}, {0x10, 3, 4}, {0x38, 2, 4}, {0x09, 1, 0}, {0x30, 1, 0}};
    // The same side changes class as the block turns: code 0x07 is left-hand at rotation 0 and
    // right-hand at rotation 1. Codes of class 4 or 0 keep their class in the turns tried.
    for (const auto& c : turned)
        EXPECT_EQ(cBlockRenderer::FaceClassOnPicture(c.code, c.rotation), c.cls)
            << int(c.code) << " turned " << c.rotation;
}

TEST(BlockRendererAtlas, CellsAreSixteenTexelSquaresColumnFirst)
{
    cBlockRenderer r;
    // The high digit picks the column and the low digit the row: 2 x 16 = 32 for the left edge and
    // 5 x 16 = 80 for the top. The other two arguments turn texels into texture coordinates.
    r.SetAtlasCell(0x25, 1.0f / 256, 1.0f / 256);
    const float uL = 32.0f / 256, uR = 48.0f / 256, vT = 80.0f / 256, vB = 96.0f / 256, vM = 88.0f / 256;
    // Points 0 to 3 are the cell's corners clockwise from the top left, 4 to 7 the middles of its
    // left and right edges, each listed twice, and 8 its centre.
    const float want[9][2] = {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}, {uL, vM},
                              {uR, vM}, {uR, vM}, {uL, vM}, {40.0f / 256, vM}};
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(r.GetTexCoord(i).x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(r.GetTexCoord(i).y, want[i][1]) << i;
    }
}

TEST(BlockRecordPacking, OldRecordsBecomeWordZeroAndTheMask)
{
    // Shape 15 and rotation 3 fill the top six bits (0xFC), level 2 adds 0x00040000 and the link 7
    // sits at the low end.
    EXPECT_EQ(PackBlockWord(15, 3, 2, 7), 0xFC040007u);
    uint8_t old[kOldBlockRecordBytes] = {};
    old[0] = 15;    // shape
    old[4] = 3;     // rotation
    old[6] = 2;     // level
    old[8] = 0x1B;  // mask
    old[72] = 7;    // next
    // The link is read low byte first: bytes 7 and 0x80 make 0x8007.
    old[73] = 0x80;
    BlockRecord b;
    // Set beforehand so that a conversion which clears or rewrites the face records is noticed.
    b.faces[2][1] = 0x42;
    PackBlockWord(old, b);
    EXPECT_EQ(b.word0, 0xFC048007u);
    EXPECT_EQ(b.Next(), 0x8007u);
    EXPECT_EQ(b.Level(), 2u);
    EXPECT_EQ(b.Kind(), 15u);
    EXPECT_EQ(b.Rotation(), 3u);
    EXPECT_EQ(b.word1, 0x1Bu);
    EXPECT_EQ(b.faces[2][1], 0x42);  // face records untouched
    // Wide fields are cut to their bits.
    old[0] = 0x13;
    // Rotation keeps two bits, so 6 becomes 2, and shape keeps four, so 0x13 becomes 3. The level
    // is read from bytes 6 and 7 as 0x3FF and keeps nine bits, 0x1FF. A value that was not cut
    // would run into the neighbouring field.
    old[4] = 6;
    old[6] = 0xFF;
    old[7] = 0x03;
    PackBlockWord(old, b);
    EXPECT_EQ(b.Kind(), 3u);
    EXPECT_EQ(b.Rotation(), 2u);
    EXPECT_EQ(b.Level(), 0x1FFu);
}

TEST(BlockRendererHitTest, TheFirstListedFaceHoldingThePointWins)
{
    cBlockRenderer r;
    r.SetScale(4);
    struct Case {
        uint32_t shape, rotation;
        cKXPoint at;  // relative to the block
        uint32_t face;
    };
    // At scale 4 the block reaches from y = -4 to 4 and its top is centred at y = -2. The point
    // (2, -1) is exactly on the top's rim, as 2 + 2 x 1 = 4, and goes to the top because that is
    // listed first.
    const Case cases[] = {
        {0, 0, {0, -2}, 0},     // the top's centre
        {0, 0, {2, -1}, 0},     // on the edge between the top and the right face
        {0, 0, {2, 1}, 4},      // front right
        {0, 0, {-2, 1}, 3},     // front left
        {0, 0, {0, 4}, 3},      // the bottom corner: on both fronts, the left listed first
        {0, 0, {10, 10}, 0xFF}, // outside
        {0, 2, {2, 1}, 2},      // turned half way: the back faces come to the front
        {0, 2, {-2, 1}, 1},
        {8, 0, {0, 2}, 0},      // the base plate lies at the foot
        {8, 0, {0, -2}, 0xFF},
        {1, 0, {-2, -1}, 0},    // the wedge's top triangle
        {1, 0, {2, -1}, 0xFF},  // half its top is cut away, the diagonal face unlisted
    };
    for (const Case& c : cases) {
        BlockRecord b = Block(c.shape, c.rotation);
        cKXPoint point{-c.at.x, -c.at.y};  // the caller gives block point minus the point
        EXPECT_EQ(r.HitTestBlock(point, b), c.face) << c.shape << "/" << c.rotation << " at " << c.at.x << "," << c.at.y;
        // The call flips the point's sign in place: {-2, -1} comes back as {2, 1}. A caller that
        // still needs the old value must keep a copy.
        EXPECT_EQ(point, c.at);
    }
    // Hit tests ignore visibility.
    BlockRecord hidden = Block(0, 0, 8, 0);
    // Becomes (0, -2), the centre of the top, which is hit although the mask is 0.
    cKXPoint point{0, 2};
    EXPECT_EQ(r.HitTestBlock(point, hidden), 0u);
}

// One cube on the canvas of the smallest plot class: every pixel inside the
// projected faces takes its face's lit colour, nothing else is touched; with
// outlines the edges are drawn over it, still inside the block.
TEST_F(BlockFacesTest, OneCubeOnAClassOneCanvasCountedByColour)
{
    const cKXPoint origin{64, 384};
    const float s = 16;
    cHeldBuffer canvas(Make32(128, 512));
    cBlockRenderer r;
    Attach(r, canvas.get(), origin, s);
    // Away from the origin by (6, -4), so a mistake in either position shows. The block lands
    // around canvas position (70, 252): 64 + 70 - 64 across and 256 + 380 - 384 down.
    const cKXPoint at{70, 380};
    r.DrawBlock(at, Block(0, 0), false, 0);

    // The configured lights: 115 above, North 144 on the left, West 80 on the right.
    const uint32_t top = cBlockRenderer::AddLight(Grey(115), kBlockColour);
    // A light counts as its distance from 127. The top's 148 implies a block colour of 160, since
    // 160 + 115 - 127 = 148. The sides then get 160 + 144 - 127 = 177 and 160 + 80 - 127 = 113,
    // and the checks accept one step less.
    const uint32_t left = cBlockRenderer::AddLight(r.GetLightTableEntry(0, 7), kBlockColour);
    const uint32_t right = cBlockRenderer::AddLight(r.GetLightTableEntry(0, 1), kBlockColour);
    EXPECT_EQ(top, Grey(148));
    EXPECT_TRUE(left == Grey(177) || left == Grey(176));
    EXPECT_TRUE(right == Grey(113) || right == Grey(112));

    const cMemoryImage image = Snapshot(canvas.get());
    size_t want[3] = {0, 0, 0}, got[3] = {0, 0, 0};
    for (uint32_t j = 0; j < image.height; ++j)
        for (uint32_t i = 0; i < image.width; ++i) {
            const sRel p = Relative(i, j, image, origin, at);
            // Works out the expected face from geometry alone. The top is a diamond centred s/2
            // above the block; each side is s wide and s high with its edges sloping by half. At x
            // = -8 the left side runs from y = -4 to 12.
            int face = -1;  // pixel centres never fall on an edge here
            if (std::fabs(p.x) + 2 * std::fabs(p.y + s / 2) < s)
                face = 0;
            else if (p.x > -s && p.x < 0 && p.y > p.x / 2 && p.y < s + p.x / 2)
                face = 1;
            else if (p.x > 0 && p.x < s && p.y > -p.x / 2 && p.y < s - p.x / 2)
                face = 2;
            const uint32_t pixel = Pixel32(image, i, j);
            if (face >= 0)
                ++want[face];
            const uint32_t colours[3] = {top, left, right};
            if (face >= 0)
                EXPECT_EQ(pixel, colours[face]) << i << "," << j;
            else
                EXPECT_EQ(pixel, kBackground) << i << "," << j;
            for (int f = 0; f < 3; ++f) got[f] += pixel == colours[f];
        }
    // The top diamond holds 2 s^2 / 2 pixels, each side s^2.
    EXPECT_EQ(want[0], 256u);
    EXPECT_EQ(want[1], 256u);
    EXPECT_EQ(want[2], 256u);
    EXPECT_EQ(got[0], want[0]);

    // Draws over the first picture without clearing, so that a pixel which is not on an edge can
    // be compared with the shaded image.
    r.SetOutlineFlag(true);
    r.DrawBlock(at, Block(0, 0), false, 0);
    const cMemoryImage outlined = Snapshot(canvas.get());
    size_t edges = 0;
    for (uint32_t j = 0; j < image.height; ++j)
        for (uint32_t i = 0; i < image.width; ++i) {
            const uint32_t pixel = Pixel32(outlined, i, j);
            if (pixel == kBackground)
                continue;
            // Lines end on the corners, which round onto the hexagon's rim.
            EXPECT_TRUE(InHexagon(Relative(i, j, image, origin, at), s + 1)) << i << "," << j;
            // The line colour, grey 128, differs from all three face colours, so edge pixels can
            // be told apart by colour.
            if (pixel == Grey(0x80))
                ++edges;
            else
                EXPECT_EQ(pixel, Pixel32(image, i, j)) << i << "," << j;
        }
    // Nine edges of 16 pixels across, corners shared.
    EXPECT_GE(edges, 9u * 16 - 9);
    // Three faces of four edges share three of them, which leaves nine. 9 x 16 = 144 is the upper
    // limit, and up to nine pixels may be lost where lines meet.
    EXPECT_LE(edges, 9u * 16);
    // Detaches the canvas while its holder still exists; the other canvas tests end the same way.
    r.SetRenderTarget(nullptr);
}

// Every shape in every rotation: shaded, outlined and textured. Nothing is
// drawn outside the block's hexagon, and a textured block covers exactly
// the pixels its shaded faces do.
TEST_F(BlockFacesTest, EveryShapeInEveryRotationStaysInsideItsBlock)
{
    const cKXPoint origin{32, 32};
    const float s = 8;
    cPlainEntry white(16, 0xFFFF);
    mTable->SetSlot(1, &white.entry);
    cHeldBuffer canvas(Make32(64, 64));
    cBlockRenderer r;
    // Without this flag an untextured shape 15 draws nothing, and the coverage check for it would
    // fail.
    r.SetFullBlockFlag(true);
    enum Pass { kShaded, kOutlined, kTextured };
    for (uint32_t shape = 0; shape < kBlockShapeCount; ++shape)
        for (uint32_t rotation = 0; rotation < 4; ++rotation) {
            // One entry per pixel, in the same scan order for each pass, so that two passes can be
            // compared as whole vectors.
            std::vector<bool> covered[3];
            for (Pass pass : {kShaded, kOutlined, kTextured}) {
                Attach(r, canvas.get(), origin, s);
                // The same renderer serves the three passes, so the flag must also be switched off
                // again.
                r.SetOutlineFlag(pass == kOutlined);
                BlockRecord b = Block(shape, rotation);
                // Fills every face record, because a full block takes its texture from a record
                // chosen by its rotation.
                if (pass == kTextured)
                    for (auto& face : b.faces) face[0] = 1;
                r.DrawBlock(origin, b, false, 0);
                const cMemoryImage image = Snapshot(canvas.get());
                for (uint32_t j = 0; j < image.height; ++j)
                    for (uint32_t i = 0; i < image.width; ++i) {
                        const bool drawn = Pixel32(image, i, j) != kBackground;
                        covered[pass].push_back(drawn);
                        if (drawn) {
                            EXPECT_TRUE(InHexagon(Relative(i, j, image, origin, origin), pass == kOutlined ? s + 1 : s))
                                << shape << "/" << rotation << " pass " << pass << " at " << i << "," << j;
                        }
                    }
            }
            // Two empty pictures would be equal, so the comparison below needs this check to mean
            // anything.
            EXPECT_GT(std::count(covered[kShaded].begin(), covered[kShaded].end(), true), 0)
                << shape << "/" << rotation;
            // The outlined pass is left out because its lines may reach one pixel past the rim.
            EXPECT_EQ(covered[kTextured], covered[kShaded]) << shape << "/" << rotation;
        }
    r.SetRenderTarget(nullptr);
}

TEST_F(BlockFacesTest, TheInteractiveSixteenBitPictureGetsTheSameFaces)
{
    const cKXPoint origin{16, 16};
    cHeldBuffer picture(Make(32, 32, kKXPixelFormat565));
    cBlockRenderer r;
    Attach(r, picture.get(), origin, 8);
    r.DrawBlock(origin, Block(0, 0), false, 0);
    const cMemoryImage image = Snapshot(picture.get());
    // Grey 148 packed by truncation: 18, 37, 18.
    EXPECT_EQ(image.At16(16, 11), 0x94B2);
    // 0xF81F is the magenta background in 5:6:5: red 31, green 0, blue 31.
    size_t drawn = 0;
    for (uint32_t j = 0; j < 32; ++j)
        for (uint32_t i = 0; i < 32; ++i) drawn += image.At16(i, j) != 0xF81F;
    EXPECT_EQ(drawn, 3u * 64);
    r.SetRenderTarget(nullptr);
}

TEST_F(BlockFacesTest, MasksAndFixedColours)
{
    const cKXPoint origin{16, 16};
    cHeldBuffer canvas(Make32(32, 32));
    cBlockRenderer r;
    // No visible face: DrawBlock draws nothing, DrawBlockFlat every listed face.
    Attach(r, canvas.get(), origin, 8);
    // Bit 8 of the mask is set but the low eight are clear, so a mask that is not zero still shows
    // no face.
    r.DrawBlock(origin, Block(0, 0, 8, 0x100), false, 0);
    EXPECT_EQ(CountNot(canvas.get(), kBackground), 0u);
    // The mask of 0 is ignored here. With 115 - 127 = -12 added, the top's 0x10, 0x20, 0x30 become
    // 0x04, 0x14, 0x24, and the missing alpha is filled in.
    r.DrawBlockFlat(origin, Block(0, 0, 8, 0), 0x00102030u);
    EXPECT_EQ(CountNot(canvas.get(), kBackground), 3u * 64);
    // Made opaque and lit: the top gets 115 - 127 added.
    EXPECT_EQ(At32(canvas.get(), 16, 11), cBlockRenderer::AddLight(Grey(115), 0xFF102030u));

    // A base plate is green even when a colour is asked for.
    Attach(r, canvas.get(), origin, 8);
    r.DrawBlock(origin, Block(8, 0), true, 0xFFFF0000u);
    EXPECT_EQ(At32(canvas.get(), 16, 16), cBlockRenderer::AddLight(Grey(115), kBasePlateColour));

    // A full block without a texture: nothing unless the full-block flag is on.
    Attach(r, canvas.get(), origin, 8);
    r.DrawBlock(origin, Block(15, 1), false, 0);
    r.DrawBlockOutline(origin, Block(15, 1), 7);
    EXPECT_EQ(CountNot(canvas.get(), kBackground), 0u);
    // No new clearing is needed, since the two calls before left the canvas untouched.
    r.SetFullBlockFlag(true);
    r.DrawBlock(origin, Block(15, 1), false, 0);
    EXPECT_EQ(At32(canvas.get(), 16, 11), cBlockRenderer::AddLight(Grey(115), kFullBlockColour));
    EXPECT_EQ(CountNot(canvas.get(), kBackground), 3u * 64);

    // An empty face slot draws nothing and is never hit.
    Attach(r, canvas.get(), origin, 8);
    // The face calls below take no block position or rotation for drawing; they use the corners
    // placed here.
    r.ProjectCorners(origin, 0);
    const sShapeFace& empty = GetBlockShape(8).faces[1];
    ASSERT_EQ(empty.code, kNoFace);
    r.DrawShadedFace(empty, kBlockColour, 0);
    r.DrawFaceOutline(empty, kBlockColour);
    EXPECT_EQ(CountNot(canvas.get(), kBackground), 0u);
    EXPECT_FALSE(r.HitTestFace(empty, {0, 0}, 0));

    // DrawBlockTop draws the top alone; DrawBlockOutline adds faces by class.
    Attach(r, canvas.get(), origin, 8);
    // At scale 8 each visible cube face covers 8 x 8 = 64 pixels, so the count tells how many
    // faces were drawn.
    r.DrawBlockTop(origin, Block(0, 0), false, 0);
    EXPECT_EQ(CountNot(canvas.get(), kBackground), 64u);
    Attach(r, canvas.get(), origin, 8);
    r.DrawBlockOutline(origin, Block(0, 0, 8, 0x1), 1);  // the top, and the right-hand face by class
    EXPECT_EQ(CountNot(canvas.get(), kBackground), 128u);
    r.SetRenderTarget(nullptr);
}

TEST_F(BlockFacesTest, TexturedFacesAddTheLevelShadedLight)
{
    // A light of 127 adds nothing, so at level 8 the top shows its texture's own colour.
    SetLightColour(LightSet::Construct, 4, {127 / 255.0f, 127 / 255.0f, 127 / 255.0f});
    cPlainEntry white(16, 0xFFFF);
    mTable->SetSlot(1, &white.entry);
    const cKXPoint origin{16, 16};
    cHeldBuffer canvas(Make32(32, 32));
    cBlockRenderer r;
    struct Case {
        uint32_t level, want;
    };
    // Light 127 scaled by 1 - 0.025 (8 - level), added to white around 127.
    const Case cases[] = {{8, 255}, {3, 255 + 111 - 127}, {0, 255 + 102 - 127}, {7, 255 + 124 - 127}};
    // Level 3 scales the light by 1 - 0.025 x 5 = 0.875, so 127 becomes 111 and white drops to 255
    // - 16 = 239. Level 0 scales by 0.8, giving 102 and 230.
    for (const Case& c : cases) {
        Attach(r, canvas.get(), origin, 8);
        BlockRecord b = Block(0, 0, c.level, 0x1);
        b.faces[0][0] = 1;
        r.DrawBlock(origin, b, false, 0);
        EXPECT_EQ(At32(canvas.get(), 16, 11), Grey(c.want)) << c.level;
        EXPECT_EQ(CountNot(canvas.get(), kBackground), 64u);
    }
    r.SetRenderTarget(nullptr);
}

TEST_F(BlockFacesTest, AnOpaqueOverlayCoversTheTexture)
{
    cPlainEntry white(16, 0xFFFF);
    cPlainEntry red(16, 0xFF00, eTextureFormat::k4444, 0);  // 4:4:4:4, alpha 15: opaque red
    // Red is full although alpha is 0, so ignoring alpha would turn the white face red.
    cPlainEntry clear(16, 0x0F00, eTextureFormat::k4444, 0);  // alpha 0
    mTable->SetSlot(1, &white.entry);
    mTable->SetSlot(2, &red.entry);
    mTable->SetSlot(3, &clear.entry);
    const cKXPoint origin{16, 16};
    cHeldBuffer canvas(Make32(32, 32));
    cBlockRenderer r;
    SetLightColour(LightSet::Construct, 4, {127 / 255.0f, 127 / 255.0f, 127 / 255.0f});
    const struct {
        uint8_t overlay;
        uint32_t want;
    } cases[] = {{2, 0xFFFF0000u}, {3, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        Attach(r, canvas.get(), origin, 8);
        BlockRecord b = Block(0, 0, 8, 0x1);
        b.faces[0][0] = 1;
        // Element 0 of a face record names the texture's slot and element 2 the overlay's.
        b.faces[0][2] = c.overlay;
        r.DrawBlock(origin, b, false, 0);
        // Alpha is forced on both sides of the comparison, so the check is about colour alone.
        EXPECT_EQ(At32(canvas.get(), 16, 11) | 0xFF000000u, c.want) << int(c.overlay);
    }
    r.SetRenderTarget(nullptr);
}

TEST_F(BlockFacesTest, FullBlocksLayTheirPictureOverTheWholeBlock)
{
    cPlainEntry blue(32, 0x001F);
    mTable->SetSlot(4, &blue.entry);
    SetLightColour(LightSet::Construct, 4, {127 / 255.0f, 127 / 255.0f, 127 / 255.0f});
    const cKXPoint origin{16, 16};
    cHeldBuffer canvas(Make32(32, 32));
    cBlockRenderer r;
    for (uint32_t rotation = 0; rotation < 4; ++rotation) {
        Attach(r, canvas.get(), origin, 8);
        BlockRecord b = Block(15, rotation);
        b.faces[rotation + 1][0] = 4;  // the record after the rotation's number serves every face
        r.DrawBlock(origin, b, false, 0);
        const auto counts = CountColours(canvas.get());
        // Background and blue must be the only colours. A side lit by its own light would add a
        // third, because its red and green would no longer be 0.
        ASSERT_EQ(counts.size(), 2u) << rotation;
        EXPECT_EQ(counts.at(0xFF0000FFu), 3u * 64) << rotation;
    }
    r.SetRenderTarget(nullptr);
}

TEST_F(BlockFacesTest, CornerPartsLinesAndQuads)
{
    const cKXPoint origin{16, 16};
    cHeldBuffer canvas(Make32(32, 32));
    cBlockRenderer r;
    // Each mask bit selects part of a face. For the top, 0x10 gives half of the 64 pixels and
    // adding 0x80 gives 16 more; a mask of 0 draws nothing.
    const struct {
        void (cBlockRenderer::*draw)(const cKXPoint&, uint32_t, uint32_t);
        uint32_t mask;
        size_t pixels;
    } cases[] = {
        {&cBlockRenderer::DrawTopFaces, 0xFF, 64},   {&cBlockRenderer::DrawTopFaces, 0x10, 32},
        {&cBlockRenderer::DrawTopFaces, 0x90, 48},   {&cBlockRenderer::DrawSideFacesA, 0xFF, 64},
        {&cBlockRenderer::DrawSideFacesA, 0x20, 32}, {&cBlockRenderer::DrawSideFacesB, 0xFF, 64},
        {&cBlockRenderer::DrawSideFacesB, 0x08, 32}, {&cBlockRenderer::DrawSideFacesB, 0, 0},
    };
    for (const auto& c : cases) {
        Attach(r, canvas.get(), origin, 8);
        (r.*c.draw)(origin, c.mask, 0xFF00FF00u);
        EXPECT_EQ(CountNot(canvas.get(), kBackground), c.pixels) << c.mask;
    }
    Attach(r, canvas.get(), origin, 8);
    r.DrawQuadAt({2, 3}, 1, 0, 0, 1, 4, 0xFF00FF00u);  // a 4 x 4 square
    EXPECT_EQ(CountNot(canvas.get(), kBackground), 16u);
    // A span from 2 to 6 covers four pixels, not five, so the square holds 4 x 4 = 16.
    const cKXPoint square[4] = {{2, 3}, {6, 3}, {6, 7}, {2, 7}};
    r.DrawQuadAt2(square, 0xFF0000FFu);
    EXPECT_EQ(CountColours(canvas.get()).at(0xFF0000FFu), 16u);
    // One end pixel is left out: a line from 0 to 5 colours five pixels, not six.
    r.DrawLineAt({0, 0}, {5, 0}, 0xFFFFFFFFu);
    EXPECT_EQ(CountColours(canvas.get()).at(0xFFFFFFFFu), 5u);
    r.SetRenderTarget(nullptr);
}

// A model of every shape, rotation and a few textures on one canvas.
void RenderSampleModel(cKXBuffer* canvas, cTextureTable* table)
{
    cBlockRenderer r;
    // Half of the caller's 256 x 256 canvas, which makes block positions equal to canvas
    // positions.
    r.SetOrigin({128, 128});
    r.SetTextureTable(table);
    r.SetRenderTarget(canvas);
    r.SetScale(8);
    r.SetViewAngle(2, 0);
    r.SetSmoothTextures(true);
    r.SetOutlineFlag(true);
    r.SetFullBlockFlag(true);
    r.ClearTarget(kBackground);
    r.BeginScene();
    for (uint32_t shape = 0; shape < kBlockShapeCount; ++shape)
        for (uint32_t rotation = 0; rotation < 4; ++rotation) {
            // Levels run from 0 to 8, so the model includes both dimmed and full light.
            BlockRecord b = Block(shape, rotation, (shape + rotation) % 9);
            for (uint32_t f = 0; f < 6; ++f) {
                // Cycles through no texture, slot 1 and slot 2, so one block mixes shaded and
                // textured faces.
                b.faces[f][0] = static_cast<uint8_t>((shape + f) % 3);
                b.faces[f][1] = static_cast<uint8_t>(shape * 16 + f);
                b.faces[f][2] = static_cast<uint8_t>(rotation == 3 ? 2 : 0);
            }
            // At scale 8 a block is 16 pixels wide. Shape 0 starts at (16, 16) and shape 1 at (36,
            // 30): the sideways step of 20 keeps neighbouring shapes apart although the rows are
            // 14 apart.
            const cKXPoint at{int32_t(16 + rotation * 56 + (shape % 2) * 20), int32_t(16 + shape * 14)};
            r.DrawBlock(at, b, shape == 5, 0xC0408020u);
        }
    r.EndScene();
    r.SetRenderTarget(nullptr);
}

class BlockFacesDeterminismTest : public BlockFacesTest {
protected:
    // Builds its textures and canvas afresh on each call, so equal results do not come from
    // reusing the earlier picture.
    std::vector<uint8_t> Render()
    {
        cPlainEntry checker(64, 0);
        // The product wraps at 32 bits and its upper half is kept, which gives a scattered but
        // repeatable pattern: texel 1 is 0x9E37.
        for (uint32_t i = 0; i < 64 * 64; ++i)
            checker.entry.mTexture->GetBits()[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
        // Alpha 8 of 15 makes the overlay partly transparent, so blending is part of the compared
        // result.
        cPlainEntry overlay(16, 0x8F08, eTextureFormat::k4444, 0);
        mTable->SetSlot(1, &checker.entry);
        mTable->SetSlot(2, &overlay.entry);
        cHeldBuffer canvas(Make32(256, 256));
        RenderSampleModel(canvas.get(), mTable);
        std::vector<uint8_t> bytes = Snapshot(canvas.get()).bytes;
        // The table lives on in the fixture while the two entries are local to this call, so their
        // slots are emptied before returning.
        mTable->SetSlot(1, nullptr);
        mTable->SetSlot(2, nullptr);
        return bytes;
    }
};

TEST_F(BlockFacesDeterminismTest, TheSameModelGivesTheSameBytesTwiceAndInAnotherProcess)
{
    const std::vector<uint8_t> first = Render();
    // The child process started below takes this branch: it writes its picture and returns, so it
    // starts no further process. The temporary stream closes at the end of its statement, which
    // completes the file.
    if (const char* dump = std::getenv("TRAVONEL_RENDER_DUMP")) {
        std::ofstream(dump, std::ios::binary).write(reinterpret_cast<const char*>(first.data()), first.size());
        return;
    }
    EXPECT_EQ(Render(), first);
    size_t drawn = 0;
    // Four bytes per pixel; the background starts with 0xFF, 0x00. A drawn pixel with the same two
    // bytes is not counted, so the total is a lower limit.
    for (size_t i = 0; i < first.size(); i += 4) drawn += first[i] != 0xFF || first[i + 1] != 0x00;
    EXPECT_GT(drawn, 5000u);

    const std::string path = ::testing::TempDir() + "block_faces_render.bin";
    // Removes a leftover file, so that an old picture cannot pass for the child's.
    std::remove(path.c_str());
    char self[4096] = {};
    // readlink adds no closing zero. The zeroed buffer and the size less one make sure there is
    // one.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The variable is set for the child alone, and the filter limits the child to this fixture's
    // test.
    const std::string command = "TRAVONEL_RENDER_DUMP='" + path + "' '" + self +
                                "' --gtest_filter=BlockFacesDeterminismTest.* >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    // The extra brackets keep this from being read as a function declaration. If the file is
    // missing, the vector is empty and the comparison fails.
    const std::vector<uint8_t> other((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(other, first);
    std::remove(path.c_str());
}

}  // namespace
