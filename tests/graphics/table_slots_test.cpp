// The graphics library's tables in the order the design gives them: for
// each, the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include "graphics/buffer_w95.h"
#include "graphics/ddraw_surface.h"
#include "graphics/graphics_system.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/stub_display.h"
#include "tests/support/table_slots.h"

namespace {

using travonel_test::CallEntry;
using travonel_test::ExpectTable;
using travonel_test::Face;
using travonel_test::tSlotPin;

// cKXGraphicsSystemW95's buffer table: the buffer's 115 entries, the
// destructor (two entries), the pixel buffer's own seven, then the graphics
// system's ten (the design's 123 to 132, one further for the destructor).
using Graphics = cKXGraphicsSystemW95;
const tSlotPin<Graphics> kGraphicsSystemBufferSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Graphics),
    TRAVONEL_SLOT(Graphics, 3, Init),
    TRAVONEL_SLOT(Graphics, 4, Shutdown),
    TRAVONEL_SLOT(Graphics, 5, RestoreContents),
    TRAVONEL_SLOT(Graphics, 6, Free),
    TRAVONEL_SLOT(Graphics, 7, Lock),
    TRAVONEL_SLOT(Graphics, 8, Unlock),
    TRAVONEL_SLOT(Graphics, 9, IsLocked),
    TRAVONEL_SLOT(Graphics, 10, LockSecond),
    TRAVONEL_SLOT(Graphics, 11, UnlockSecond),
    TRAVONEL_SLOT(Graphics, 12, IsSecondLocked),
    TRAVONEL_SLOT(Graphics, 13, CheckReady),
    TRAVONEL_SLOT(Graphics, 14, GetWidth),
    TRAVONEL_SLOT(Graphics, 15, GetHeight),
    TRAVONEL_SLOT(Graphics, 16, GetRect),
    TRAVONEL_SLOT(Graphics, 17, GetRectPtr),
    TRAVONEL_SLOT(Graphics, 18, GetMemorySize),
    TRAVONEL_SLOT(Graphics, 19, GetPixelFormat),
    TRAVONEL_SLOT(Graphics, 20, GetPixelFormatOut),
    TRAVONEL_SLOT(Graphics, 21, GetPalette),
    TRAVONEL_SLOT(Graphics, 22, SetPalette),
    TRAVONEL_SLOT(Graphics, 23, GetBitsPerPixel),
    TRAVONEL_SLOT(Graphics, 24, GetBytesPerPixel),
    TRAVONEL_SLOT(Graphics, 25, GetSurfaceMemoryFlag),
    TRAVONEL_SLOT(Graphics, 26, IsTextureSurface),
    TRAVONEL_SLOT(Graphics, 27, GetSecondDepth),
    TRAVONEL_SLOT(Graphics, 28, HasSecondSurface),
    TRAVONEL_SLOT(Graphics, 29, ClearToColor),
    TRAVONEL_SLOT(Graphics, 30, FillRectLTRB),
    TRAVONEL_SLOT(Graphics, 31, FillRect),
    TRAVONEL_SLOT(Graphics, 32, ClearDirect),
    TRAVONEL_SLOT(Graphics, 33, FillRectDirectLTRB),
    TRAVONEL_SLOT(Graphics, 34, FillRectDirect),
    TRAVONEL_SLOT(Graphics, 35, ClearSecond),
    TRAVONEL_SLOT(Graphics, 36, FillSecondRect),
    TRAVONEL_SLOT(Graphics, 37, FrameRect),
    TRAVONEL_SLOT(Graphics, 38, FrameRectInclusive),
    TRAVONEL_SLOT(Graphics, 39, FloodFill),
    TRAVONEL_SLOT(Graphics, 40, FloodFillUnbounded),
    TRAVONEL_SLOT(Graphics, 41, BoundaryFill),
    TRAVONEL_SLOT(Graphics, 42, BoundaryFillUnbounded),
    TRAVONEL_SLOT(Graphics, 43, ClipBlitRects),
    TRAVONEL_SLOT(Graphics, 44, ClipStretchRects),
    TRAVONEL_SLOT(Graphics, 45, GetPixel),
    TRAVONEL_SLOT(Graphics, 46, SetPixel),
    TRAVONEL_SLOT(Graphics, 47, BlendPixel),
    TRAVONEL_SLOT(Graphics, 48, GetSecondPixel),
    TRAVONEL_SLOT(Graphics, 49, SetSecondPixel),
    TRAVONEL_SLOT(Graphics, 50, SetColorKey),
    TRAVONEL_SLOT(Graphics, 51, IsColorKeyed),
    TRAVONEL_SLOT(Graphics, 52, IsTransparentAt),
    TRAVONEL_SLOT(Graphics, 53, GetColorKeyValue),
    TRAVONEL_SLOT(Graphics, 54, ClearColorKey),
    TRAVONEL_SLOT(Graphics, 55, SetBlitFlags),
    TRAVONEL_SLOT(Graphics, 56, ClearBlitFlags),
    TRAVONEL_SLOT(Graphics, 57, SetColorKeyRecord),
    TRAVONEL_SLOT(Graphics, 58, GetColorKeyPtr),
    TRAVONEL_SLOT(Graphics, 59, GetColorKeyRecord),
    TRAVONEL_SLOT(Graphics, 60, DrawLine),
    TRAVONEL_SLOT(Graphics, 61, DrawLineUnclipped),
    TRAVONEL_SLOT(Graphics, 62, DrawBlendLine),
    TRAVONEL_SLOT(Graphics, 63, DrawBlendLineUnclipped),
    TRAVONEL_SLOT(Graphics, 64, DrawCircleClipped),
    TRAVONEL_SLOT(Graphics, 65, DrawCircle),
    TRAVONEL_SLOT(Graphics, 66, FillCircleClipped),
    TRAVONEL_SLOT(Graphics, 67, FillCircle),
    TRAVONEL_SLOT(Graphics, 68, CreateCompatible),
    TRAVONEL_SLOT(Graphics, 69, BlitKeyed),
    TRAVONEL_SLOT(Graphics, 70, Blit),
    TRAVONEL_SLOT(Graphics, 71, BlitUnclippedKeyed),
    TRAVONEL_SLOT(Graphics, 72, BlitUnclipped),
    TRAVONEL_SLOT(Graphics, 73, StretchBlitKeyed),
    TRAVONEL_SLOT(Graphics, 74, StretchBlit),
    TRAVONEL_SLOT(Graphics, 75, StretchBlitUnclippedKeyed),
    TRAVONEL_SLOT(Graphics, 76, StretchBlitUnclipped),
    TRAVONEL_SLOT(Graphics, 77, CopySecondSurface),
    TRAVONEL_SLOT(Graphics, 78, BlitTo),
    TRAVONEL_SLOT(Graphics, 79, BlitToUnclipped),
    TRAVONEL_SLOT(Graphics, 80, StretchBlitTo),
    TRAVONEL_SLOT(Graphics, 81, StretchBlitToUnclipped),
    TRAVONEL_SLOT(Graphics, 82, CopyFrom),
    TRAVONEL_SLOT(Graphics, 83, CopySecondFrom),
    TRAVONEL_SLOT(Graphics, 84, TileBlit),
    TRAVONEL_SLOT(Graphics, 85, TileBlitUnclipped),
    TRAVONEL_SLOT(Graphics, 86, FrameBlit),
    TRAVONEL_SLOT(Graphics, 87, BlitRotated90),
    TRAVONEL_SLOT(Graphics, 88, BlitRotated),
    TRAVONEL_SLOT(Graphics, 89, BlitRotatedScaled),
    TRAVONEL_SLOT(Graphics, 90, AlphaBlit),
    TRAVONEL_SLOT(Graphics, 91, AlphaBlitUnclipped),
    TRAVONEL_SLOT(Graphics, 92, ReservedCall),
    TRAVONEL_SLOT(Graphics, 93, AlphaBlitAt),
    TRAVONEL_SLOT(Graphics, 94, AlphaBlitUnclippedAt),
    TRAVONEL_SLOT(Graphics, 95, FadeRectChecked),
    TRAVONEL_SLOT(Graphics, 96, FadeRect),
    TRAVONEL_SLOT(Graphics, 97, DrawBevel),
    TRAVONEL_SLOT(Graphics, 98, DrawBevelRGB),
    TRAVONEL_SLOT(Graphics, 99, RGBToPixel),
    TRAVONEL_SLOT(Graphics, 100, RGBToPixelOut),
    TRAVONEL_SLOT(Graphics, 101, PixelToRGB),
    TRAVONEL_SLOT(Graphics, 102, ConvertPixel),
    TRAVONEL_SLOT(Graphics, 103, ConvertFormat),
    TRAVONEL_SLOT(Graphics, 104, GetPackFunction),
    TRAVONEL_SLOT(Graphics, 105, GetUnpackFunction),
    TRAVONEL_SLOT(Graphics, 106, GetBits),
    TRAVONEL_SLOT(Graphics, 107, GetPitch),
    TRAVONEL_SLOT(Graphics, 108, GetSecondBits),
    TRAVONEL_SLOT(Graphics, 109, GetSecondPitch),
    TRAVONEL_SLOT(Graphics, 110, SetRestoreMode),
    TRAVONEL_SLOT(Graphics, 111, SetRestoreCallback),
    TRAVONEL_SLOT(Graphics, 112, SaveContents),
    TRAVONEL_SLOT(Graphics, 113, CountDifferentPixels),
    TRAVONEL_SLOT(Graphics, 114, CountDifferentSecondPixels),
    TRAVONEL_SLOT(Graphics, 117, ApplyPalette),
    TRAVONEL_SLOT(Graphics, 118, SoftwareBlit),
    TRAVONEL_SLOT(Graphics, 119, SoftwareStretchBlit),
    TRAVONEL_SLOT(Graphics, 120, CreateSurfaces),
    TRAVONEL_SLOT(Graphics, 121, SetupSurfaces),
    TRAVONEL_SLOT(Graphics, 122, CreateSecondSurface),
    TRAVONEL_SLOT(Graphics, 123, ReleaseSurfaces),
    TRAVONEL_SLOT(Graphics, 124, AttachDisplay),
    TRAVONEL_SLOT(Graphics, 125, CreateDisplaySurfaces),
    TRAVONEL_SLOT(Graphics, 126, CreatePrimarySurface),
    TRAVONEL_SLOT(Graphics, 127, SetupPrimarySurface),
    TRAVONEL_SLOT(Graphics, 128, CreateAttachedSurface),
    TRAVONEL_SLOT(Graphics, 129, ApplyPaletteToSurface),
    TRAVONEL_SLOT(Graphics, 130, CreateWindowedSurfaces),
    TRAVONEL_SLOT(Graphics, 131, SetupWindowedSurfaces),
    TRAVONEL_SLOT(Graphics, 132, ReleaseDisplaySurfaces),
    TRAVONEL_SLOT(Graphics, 133, CreateSurface),
};

class GraphicsTableSlots : public testing::Test {
protected:
    GraphicsTableSlots() : mDisplay(new travonel_test::cStubDisplay(plat::SurfaceMachine())) { mDisplay->AddRef(); }
    ~GraphicsTableSlots() override
    {
        mGraphics.Close();
        mDisplay->Release();
        KXBufferResetStaticSetup();
    }

    travonel_test::cStubDisplay* mDisplay;
    cKXGraphicsSystemW95 mGraphics;
};

TEST_F(GraphicsTableSlots, GraphicsSystemBuffer)
{
    void* face = Face(&mGraphics, kKXIIDBuffer);
    ExpectTable(face, &mGraphics, kGraphicsSystemBufferSlots);
    mGraphics.Release();

    EXPECT_TRUE(CallEntry<bool>(face, 124, static_cast<cKXDisplaySystem*>(mDisplay))) << "124 AttachDisplay";
    cKXDDrawSurfaceOffscreen created;
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    ASSERT_TRUE(created.Create(8, 8, format, kKXMemorySystem, 0));
    plat::Surface* surface = created.GetSurface();
    EXPECT_FALSE(CallEntry<bool>(face, 133, &created, 8u, 8u, &format, kKXMemorySystem, true))
        << "133 CreateSurface refuses a created wrapper";
    EXPECT_EQ(created.GetSurface(), surface);
    // The surface driver makes no lone page of a flip chain: nothing is kept.
    cKXDDrawSurfaceOffscreen page;
    const uint32_t live = plat::GetLiveSurfaceCount();
    EXPECT_FALSE(CallEntry<bool>(face, 133, &page, 8u, 8u, &format, kKXMemorySystem, false));
    EXPECT_FALSE(page.IsCreated());
    EXPECT_EQ(plat::GetLiveSurfaceCount(), live);
}

}  // namespace
