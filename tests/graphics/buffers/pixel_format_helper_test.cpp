/*
 * Checks how the blend form for 16-bit pixels is chosen, first through free functions and then
 * through the service object that sets the same choice. Tables and chosen form are shared by the
 * whole process, so each test goes back to 5:6:5 before it ends, and the check of the unbuilt
 * tables has to come before any build. Blending takes a source, a destination and a weight in
 * 32nds.
 */
#include "graphics/buffers/pixel_format_helper.h"

#include <gtest/gtest.h>

#include "foundation/com/com_director.h"
#include "graphics/blend/blend_tables.h"

namespace {

// White over black at weight 16: 15 in each 5-bit channel.
constexpr uint16_t kHalfWhite565 = (15 << 11) | (15 << 6) | 15;
// Half of 31 is 15.5, cut to 15. That gives 0x3DEF here and 0x7BCF in the 5:6:5 form, where the
// low bit of green stays 0.
constexpr uint16_t kHalfWhite555 = (15 << 10) | (15 << 5) | 15;

// Runs first: the choice before any selection.
TEST(PixelFormatHelperBlend, StartsWithThe565FormAndKeepsItForOtherCodes)
{
    EXPECT_EQ(KXBlendPixels(0xFFFF, 0x0000, 16), 0) << "unbuilt tables answer black";
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    EXPECT_EQ(KXBlendPixels(0xFFFF, 0x0000, 16), kHalfWhite565);

    for (uint32_t code : {6u, 8u, 4u, 14u}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(KXSelectBlendFunctions(cKXPixelFormat(code)));
        EXPECT_EQ(KXBlendPixels(0xFFFF, 0x0000, 16), kHalfWhite565);
    }
    // The tables were built for 5:6:5 and are not rebuilt here, yet the 5:5:5 form gives 0x3DEF
    // from them.
    ASSERT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(kKXPixelFormat555)));
    EXPECT_EQ(KXBlendPixels(0x7FFF, 0x0000, 16), kHalfWhite555);
    EXPECT_FALSE(KXSelectBlendFunctions(cKXPixelFormat(8)));
    EXPECT_EQ(KXBlendPixels(0x7FFF, 0x0000, 16), kHalfWhite555);
    ASSERT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(kKXPixelFormat565)));
}

TEST(PixelFormatHelperBlend, WeightZeroKeepsTheDestinationChannels)
{
    struct Run {
        uint32_t code;
        // 0xFFDF lacks bit 5, the low bit of the six-bit green, as the blend keeps five bits per
        // channel; 0x7FFF lacks the unused bit 15.
        uint16_t mask;  // the bits the form carries
    };
    for (const Run& run : {Run{kKXPixelFormat565, 0xFFDF}, Run{kKXPixelFormat555, 0x7FFF}}) {
        SCOPED_TRACE(run.code);
        ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(run.code)));
        ASSERT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(run.code)));
        for (uint32_t d = 0; d < 65536; ++d) {
            const uint16_t dst = static_cast<uint16_t>(d & (run.code == kKXPixelFormat555 ? 0x7FFF : 0xFFFF));
            // The product wraps at 32 bits and its upper half scatters the sources (d = 1 gives
            // 0x9E37), so a source that leaked in at weight 0 would show.
            const uint16_t src = static_cast<uint16_t>((d * 2654435761u) >> 16);
            ASSERT_EQ(KXBlendPixels(src, dst, 0), dst & run.mask) << src << " over " << dst;
        }
        const uint16_t white = run.code == kKXPixelFormat555 ? 0x7FFF : 0xFFFF;
        EXPECT_EQ(KXBlendPixels(white, 0, 16), run.code == kKXPixelFormat555 ? kHalfWhite555 : kHalfWhite565);
        // 31 x 31 / 32 is 30.03, cut to 30 per channel: 0x7BDE, or 0xF79E where green is stored as
        // 60.
        EXPECT_EQ(KXBlendPixels(white, 0, 31), run.code == kKXPixelFormat555 ? 0x7BDE : 0xF79E)
            << "31/32 of the source";
        EXPECT_EQ(KXBlendPixels(white, 0, 200), KXBlendPixels(white, 0, 31)) << "weights above 31 act as 31";
    }
    ASSERT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(kKXPixelFormat565)));
}

TEST(PixelFormatHelperService, IdsInterfacesAndSelection)
{
    const uint32_t lockBefore = GetAppCOMDirector()->GetRefCount();
    cKXInterface* made = KXCreatePixelFormatHelper();
    ASSERT_NE(made, nullptr);
    cKXSystemInterface* system = nullptr;
    ASSERT_TRUE(KXQuery(made, kKXIIDSystem, &system));
    EXPECT_EQ(system, static_cast<cKXSystem*>(made)) << "the factory hands out the system interface";
    EXPECT_EQ(system->GetServiceID(), kKXSIDPixelFormatHelper);
    EXPECT_EQ(KXValue(system->GetServiceID()), 0x24138215u);
    EXPECT_EQ(system->GetPriority(), -1000000);
    EXPECT_TRUE(system->Init());
    EXPECT_TRUE(system->OnTick(1));
    EXPECT_TRUE(system->OnSlowTick(1));
    EXPECT_TRUE(system->Install());
    EXPECT_TRUE(system->Shutdown());
    EXPECT_EQ(KXValue(kKXIIDPixelFormatHelper), 0xA41381FDu);
    EXPECT_EQ(KXValue(kKXCLSIDPixelFormatHelper), 0x64138209u);

    cKXPixelFormatHelperInterface* helper = nullptr;
    ASSERT_TRUE(KXQuery(system, kKXIIDPixelFormatHelper, &helper));
    // Two queries have succeeded and the count is 2, so the pointer from the factory carries no
    // reference of its own and needs no release.
    EXPECT_EQ(static_cast<cKXSystem*>(system)->GetRefCount(), 2u);
    // The helper's own table forwards to the same object.
    cKXSystemInterface* again = nullptr;
    ASSERT_TRUE(KXQuery(helper, kKXIIDSystem, &again));
    EXPECT_EQ(again, system);
    again->Release();
    cKXInterface* unknown = nullptr;
    ASSERT_TRUE(KXQuery(helper, kKXIIDUnknown, &unknown));
    unknown->Release();
    int marker = 0;
    void* untouched = &marker;
    // An unknown identifier answers false and leaves the caller's pointer alone, so a null pointer
    // is not the sign of failure.
    EXPECT_FALSE(helper->QueryInterface(KXIID{0x1234}, &untouched));
    EXPECT_EQ(untouched, &marker);

    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    EXPECT_TRUE(helper->SelectBlendFunctions(cKXPixelFormat(kKXPixelFormat555)));
    EXPECT_EQ(KXBlendPixels(0x7FFF, 0, 16), kHalfWhite555);
    EXPECT_FALSE(helper->SelectBlendFunctions(cKXPixelFormat(6)));
    EXPECT_EQ(KXBlendPixels(0x7FFF, 0, 16), kHalfWhite555);
    EXPECT_TRUE(helper->SelectBlendFunctions(cKXPixelFormat(kKXPixelFormat565)));
    EXPECT_EQ(KXBlendPixels(0xFFFF, 0, 16), kHalfWhite565);

    EXPECT_EQ(helper->Release(), 1u);
    EXPECT_EQ(system->Release(), 0u) << "the last reference destroys the helper";
    EXPECT_EQ(GetAppCOMDirector()->GetRefCount(), lockBefore);
}

}  // namespace
