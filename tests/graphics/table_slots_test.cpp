// The graphics library's tables in the order the design gives them: for
// each, the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include "graphics/blend/blend_util.h"
#include "graphics/text/bitmap_font.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/buffers/ddraw_surface.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font_manager.h"
#include "graphics/display/graphics_director.h"
#include "graphics/display/graphics_system.h"
#include "graphics/display/main_window.h"
#include "graphics/blend/palette.h"
#include "graphics/buffers/pixel_format_helper.h"
#include "graphics/sprites/rle_image.h"
#include "graphics/text/scalable_font.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/stub_display.h"
#include "tests/support/table_slots.h"
#include "tests/support/test_win_mgr.h"

namespace {

using travonel_test::CallEntry;
using travonel_test::ExpectIdTable;
using travonel_test::ExpectTable;
using travonel_test::Face;
using travonel_test::tHeld;
using travonel_test::tSlotPin;

// The buffer's 115 entries (0x20732180), which the pixel buffer, the sprite
// image's buffer view and the graphics system go on from; the pixel
// buffer's own entries after its destructor (two entries); its surfaces
// interface (0x6474E384).
const tSlotPin<cKXBuffer> kBufferSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXBuffer),
    TRAVONEL_SLOT(cKXBuffer, 3, Init),
    TRAVONEL_SLOT(cKXBuffer, 4, Shutdown),
    TRAVONEL_SLOT(cKXBuffer, 5, RestoreContents),
    TRAVONEL_SLOT(cKXBuffer, 6, Free),
    TRAVONEL_SLOT(cKXBuffer, 7, Lock),
    TRAVONEL_SLOT(cKXBuffer, 8, Unlock),
    TRAVONEL_SLOT(cKXBuffer, 9, IsLocked),
    TRAVONEL_SLOT(cKXBuffer, 10, LockSecond),
    TRAVONEL_SLOT(cKXBuffer, 11, UnlockSecond),
    TRAVONEL_SLOT(cKXBuffer, 12, IsSecondLocked),
    TRAVONEL_SLOT(cKXBuffer, 13, CheckReady),
    TRAVONEL_SLOT(cKXBuffer, 14, GetWidth),
    TRAVONEL_SLOT(cKXBuffer, 15, GetHeight),
    TRAVONEL_SLOT(cKXBuffer, 16, GetRect),
    TRAVONEL_SLOT(cKXBuffer, 17, GetRectPtr),
    TRAVONEL_SLOT(cKXBuffer, 18, GetMemorySize),
    TRAVONEL_SLOT(cKXBuffer, 19, GetPixelFormat),
    TRAVONEL_SLOT(cKXBuffer, 20, GetPixelFormatOut),
    TRAVONEL_SLOT(cKXBuffer, 21, GetPalette),
    TRAVONEL_SLOT(cKXBuffer, 22, SetPalette),
    TRAVONEL_SLOT(cKXBuffer, 23, GetBitsPerPixel),
    TRAVONEL_SLOT(cKXBuffer, 24, GetBytesPerPixel),
    TRAVONEL_SLOT(cKXBuffer, 25, GetSurfaceMemoryFlag),
    TRAVONEL_SLOT(cKXBuffer, 26, IsTextureSurface),
    TRAVONEL_SLOT(cKXBuffer, 27, GetSecondDepth),
    TRAVONEL_SLOT(cKXBuffer, 28, HasSecondSurface),
    TRAVONEL_SLOT(cKXBuffer, 29, ClearToColor),
    TRAVONEL_SLOT(cKXBuffer, 30, FillRectLTRB),
    TRAVONEL_SLOT(cKXBuffer, 31, FillRect),
    TRAVONEL_SLOT(cKXBuffer, 32, ClearDirect),
    TRAVONEL_SLOT(cKXBuffer, 33, FillRectDirectLTRB),
    TRAVONEL_SLOT(cKXBuffer, 34, FillRectDirect),
    TRAVONEL_SLOT(cKXBuffer, 35, ClearSecond),
    TRAVONEL_SLOT(cKXBuffer, 36, FillSecondRect),
    TRAVONEL_SLOT(cKXBuffer, 37, FrameRect),
    TRAVONEL_SLOT(cKXBuffer, 38, FrameRectInclusive),
    TRAVONEL_SLOT(cKXBuffer, 39, FloodFill),
    TRAVONEL_SLOT(cKXBuffer, 40, FloodFillUnbounded),
    TRAVONEL_SLOT(cKXBuffer, 41, BoundaryFill),
    TRAVONEL_SLOT(cKXBuffer, 42, BoundaryFillUnbounded),
    TRAVONEL_SLOT(cKXBuffer, 43, ClipBlitRects),
    TRAVONEL_SLOT(cKXBuffer, 44, ClipStretchRects),
    TRAVONEL_SLOT(cKXBuffer, 45, GetPixel),
    TRAVONEL_SLOT(cKXBuffer, 46, SetPixel),
    TRAVONEL_SLOT(cKXBuffer, 47, BlendPixel),
    TRAVONEL_SLOT(cKXBuffer, 48, GetSecondPixel),
    TRAVONEL_SLOT(cKXBuffer, 49, SetSecondPixel),
    TRAVONEL_SLOT(cKXBuffer, 50, SetColorKey),
    TRAVONEL_SLOT(cKXBuffer, 51, IsColorKeyed),
    TRAVONEL_SLOT(cKXBuffer, 52, IsTransparentAt),
    TRAVONEL_SLOT(cKXBuffer, 53, GetColorKeyValue),
    TRAVONEL_SLOT(cKXBuffer, 54, ClearColorKey),
    TRAVONEL_SLOT(cKXBuffer, 55, SetBlitFlags),
    TRAVONEL_SLOT(cKXBuffer, 56, ClearBlitFlags),
    TRAVONEL_SLOT(cKXBuffer, 57, SetColorKeyRecord),
    TRAVONEL_SLOT(cKXBuffer, 58, GetColorKeyPtr),
    TRAVONEL_SLOT(cKXBuffer, 59, GetColorKeyRecord),
    TRAVONEL_SLOT(cKXBuffer, 60, DrawLine),
    TRAVONEL_SLOT(cKXBuffer, 61, DrawLineUnclipped),
    TRAVONEL_SLOT(cKXBuffer, 62, DrawBlendLine),
    TRAVONEL_SLOT(cKXBuffer, 63, DrawBlendLineUnclipped),
    TRAVONEL_SLOT(cKXBuffer, 64, DrawCircleClipped),
    TRAVONEL_SLOT(cKXBuffer, 65, DrawCircle),
    TRAVONEL_SLOT(cKXBuffer, 66, FillCircleClipped),
    TRAVONEL_SLOT(cKXBuffer, 67, FillCircle),
    TRAVONEL_SLOT(cKXBuffer, 68, CreateCompatible),
    TRAVONEL_SLOT(cKXBuffer, 69, BlitKeyed),
    TRAVONEL_SLOT(cKXBuffer, 70, Blit),
    TRAVONEL_SLOT(cKXBuffer, 71, BlitUnclippedKeyed),
    TRAVONEL_SLOT(cKXBuffer, 72, BlitUnclipped),
    TRAVONEL_SLOT(cKXBuffer, 73, StretchBlitKeyed),
    TRAVONEL_SLOT(cKXBuffer, 74, StretchBlit),
    TRAVONEL_SLOT(cKXBuffer, 75, StretchBlitUnclippedKeyed),
    TRAVONEL_SLOT(cKXBuffer, 76, StretchBlitUnclipped),
    TRAVONEL_SLOT(cKXBuffer, 77, CopySecondSurface),
    TRAVONEL_SLOT(cKXBuffer, 78, BlitTo),
    TRAVONEL_SLOT(cKXBuffer, 79, BlitToUnclipped),
    TRAVONEL_SLOT(cKXBuffer, 80, StretchBlitTo),
    TRAVONEL_SLOT(cKXBuffer, 81, StretchBlitToUnclipped),
    TRAVONEL_SLOT(cKXBuffer, 82, CopyFrom),
    TRAVONEL_SLOT(cKXBuffer, 83, CopySecondFrom),
    TRAVONEL_SLOT(cKXBuffer, 84, TileBlit),
    TRAVONEL_SLOT(cKXBuffer, 85, TileBlitUnclipped),
    TRAVONEL_SLOT(cKXBuffer, 86, FrameBlit),
    TRAVONEL_SLOT(cKXBuffer, 87, BlitRotated90),
    TRAVONEL_SLOT(cKXBuffer, 88, BlitRotated),
    TRAVONEL_SLOT(cKXBuffer, 89, BlitRotatedScaled),
    TRAVONEL_SLOT(cKXBuffer, 90, AlphaBlit),
    TRAVONEL_SLOT(cKXBuffer, 91, AlphaBlitUnclipped),
    TRAVONEL_SLOT(cKXBuffer, 92, ReservedCall),
    TRAVONEL_SLOT(cKXBuffer, 93, AlphaBlitAt),
    TRAVONEL_SLOT(cKXBuffer, 94, AlphaBlitUnclippedAt),
    TRAVONEL_SLOT(cKXBuffer, 95, FadeRectChecked),
    TRAVONEL_SLOT(cKXBuffer, 96, FadeRect),
    TRAVONEL_SLOT(cKXBuffer, 97, DrawBevel),
    TRAVONEL_SLOT(cKXBuffer, 98, DrawBevelRGB),
    TRAVONEL_SLOT(cKXBuffer, 99, RGBToPixel),
    TRAVONEL_SLOT(cKXBuffer, 100, RGBToPixelOut),
    TRAVONEL_SLOT(cKXBuffer, 101, PixelToRGB),
    TRAVONEL_SLOT(cKXBuffer, 102, ConvertPixel),
    TRAVONEL_SLOT(cKXBuffer, 103, ConvertFormat),
    TRAVONEL_SLOT(cKXBuffer, 104, GetPackFunction),
    TRAVONEL_SLOT(cKXBuffer, 105, GetUnpackFunction),
    TRAVONEL_SLOT(cKXBuffer, 106, GetBits),
    TRAVONEL_SLOT(cKXBuffer, 107, GetPitch),
    TRAVONEL_SLOT(cKXBuffer, 108, GetSecondBits),
    TRAVONEL_SLOT(cKXBuffer, 109, GetSecondPitch),
    TRAVONEL_SLOT(cKXBuffer, 110, SetRestoreMode),
    TRAVONEL_SLOT(cKXBuffer, 111, SetRestoreCallback),
    TRAVONEL_SLOT(cKXBuffer, 112, SaveContents),
    TRAVONEL_SLOT(cKXBuffer, 113, CountDifferentPixels),
    TRAVONEL_SLOT(cKXBuffer, 114, CountDifferentSecondPixels),
};

// Entries 0 to 114 are pinned by kBufferSlots and the destructor fills 115 and 116, so the class's
// own operations begin at 117. These numbers hang on the length of the base table: one more
// virtual in cKXBuffer would move ApplyPalette from 117 to 118, and every later pin here and in
// kGraphicsSystemBufferSlots with it.
const tSlotPin<cKXBufferW95> kBufferW95Slots[] = {
    TRAVONEL_SLOT(cKXBufferW95, 117, ApplyPalette),
    TRAVONEL_SLOT(cKXBufferW95, 118, SoftwareBlit),
    TRAVONEL_SLOT(cKXBufferW95, 119, SoftwareStretchBlit),
    TRAVONEL_SLOT(cKXBufferW95, 120, CreateSurfaces),
    TRAVONEL_SLOT(cKXBufferW95, 121, SetupSurfaces),
    TRAVONEL_SLOT(cKXBufferW95, 122, CreateSecondSurface),
    TRAVONEL_SLOT(cKXBufferW95, 123, ReleaseSurfaces),
};

// A separate base has a table of its own, so the count starts again at 0: three interface entries,
// then the class's own from 3. Entries added to cKXBuffer or cKXBufferW95 move nothing here.
const tSlotPin<cKXBufferSurfaces> kBufferSurfacesSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXBufferSurfaces),
    TRAVONEL_SLOT(cKXBufferSurfaces, 3, GetColorSurface),
    TRAVONEL_SLOT(cKXBufferSurfaces, 4, GetDepthSurface),
};

// cKXGraphicsSystemW95's buffer table: the pixel buffer's, then the graphics
// system's ten (the design's 123 to 132, one further for the destructor).
using Graphics = cKXGraphicsSystemW95;
// The same table carries on where kBufferW95Slots stops: ReleaseSurfaces is 123, AttachDisplay
// 124. A derived class puts its new virtuals behind those of its first base, while an override
// keeps the base's entry and takes no new one, so this list holds just what the graphics system
// adds.
const tSlotPin<Graphics> kGraphicsSystemBufferSlots[] = {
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

// Fixture for the two tests that need a graphics system: one reads it through its buffer face, the
// other through its graphics-system face. GoogleTest builds a new fixture for each test, so a
// display attached in one test is not there in the next.
class GraphicsTableSlots : public testing::Test {
protected:
    // The display is a counted heap object. The reference taken here is the fixture's own and is
    // paired with the Release in the destructor; there is no delete anywhere in the fixture.
    GraphicsTableSlots() : mDisplay(new travonel_test::cStubDisplay(plat::SurfaceMachine())) { mDisplay->AddRef(); }
    // The order matters. Members are destroyed after this body has run, so without the explicit
    // Close the graphics system would still be open to a display whose reference had already been
    // given back. Closing first lets it finish while the fixture still holds the display. The
    // GraphicsSystem test gets here without having opened anything, so Close must also accept a
    // system that is not open.
    ~GraphicsTableSlots() override
    {
        mGraphics.Close();
        mDisplay->Release();
        // Statics outlive the fixture and would carry over into the next test in the same process.
        // The call comes last, once the graphics system is closed and the display reference is
        // gone.
        KXBufferResetStaticSetup();
    }

    // A raw pointer with one counted reference behind it, held from constructor to destructor.
    travonel_test::cStubDisplay* mDisplay;
    // Held by value, so its storage lasts as long as the fixture whatever its reference count
    // does. Tests give back the references they take from Face but do not delete the object.
    cKXGraphicsSystemW95 mGraphics;
};

// One table is read against three pin lists, one for each class that adds to it: 0 to 114, 117 to
// 123 and 124 to 133. Entries 115 and 116, the destructor, are the gap. After the positions are
// checked, two of the entries are called by number to show that they behave as the named
// operations.
TEST_F(GraphicsTableSlots, GraphicsSystemBuffer)
{
    // Face looks the id up and hands back a counted pointer, so each direct use in these tests
    // needs a matching Release. It returns void*, which keeps the checks on the bare table and not
    // on a C++ type.
    void* face = Face(&mGraphics, kKXIIDBuffer);
    // The object is cast to the class that the pin list is typed for. The face stays the same in
    // all three calls; what changes is the class whose member functions are looked for in it.
    ExpectTable(face, static_cast<cKXBuffer*>(&mGraphics), kBufferSlots);
    ExpectTable(face, static_cast<cKXBufferW95*>(&mGraphics), kBufferW95Slots);
    ExpectTable(face, &mGraphics, kGraphicsSystemBufferSlots);
    // This gives back the reference from Face. The face is still used below, which works because
    // mGraphics is a member of the fixture and its address stays good until the fixture ends.
    mGraphics.Release();

    // A call by entry number has no declared signature to convert its arguments to. The stub is
    // therefore cast by hand to the display type the operation takes; with several bases, the
    // address of that part may differ from the address of the whole object. For the same reason
    // the sizes below are written as 8u and not 8.
    EXPECT_TRUE(CallEntry<bool>(face, 124, static_cast<cKXDisplaySystem*>(mDisplay))) << "124 AttachDisplay";
    cKXDDrawSurfaceOffscreen created;
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    // An assertion and not an expectation: the checks below compare against this wrapper's surface
    // and mean nothing if none was made. On failure the test returns here and the fixture's
    // destructor still runs.
    ASSERT_TRUE(created.Create(8, 8, format, kKXMemorySystem, 0));
    // Remembered so that the check after the refused call can tell the same surface from a new one
    // put in its place.
    plat::Surface* surface = created.GetSurface();
    // The wrapper already holds a surface, and the last argument is true. The second call below
    // turns both around, with an empty wrapper and false, so the two refusals do not rest on the
    // same condition.
    EXPECT_FALSE(CallEntry<bool>(face, 133, &created, 8u, 8u, &format, kKXMemorySystem, true))
        << "133 CreateSurface refuses a created wrapper";
    // A refusal alone would not show that the wrapper was left as it was; the unchanged pointer
    // does.
    EXPECT_EQ(created.GetSurface(), surface);
    // The surface driver makes no lone page of a flip chain: nothing is kept.
    cKXDDrawSurfaceOffscreen page;
    // Taken after the first wrapper got its surface, so that one is already in the count. Equal
    // counts before and after the call mean that nothing stays behind, even if a surface was made
    // and released on the way.
    const uint32_t live = plat::GetLiveSurfaceCount();
    EXPECT_FALSE(CallEntry<bool>(face, 133, &page, 8u, 8u, &format, kKXMemorySystem, false));
    // The two checks look at different places: this one at the wrapper the caller sees, the next
    // at the count of live surfaces, which would also show one that no wrapper refers to.
    EXPECT_FALSE(page.IsCreated());
    EXPECT_EQ(plat::GetLiveSurfaceCount(), live);
}


// The entries every system table starts with (0x6c), on the cKXSystem
// part, and the cKXUnknown part's (id 1).
const tSlotPin<cKXSystem> kSystemSlots[] = {TRAVONEL_SYSTEM_SLOTS(cKXSystem)};
// cKXUnknown is reached by its own id and has a table apart from the system one, so it needs its
// own pins. The pixel-format helper's test is the one that uses them.
const tSlotPin<cKXUnknown> kUnknownSlots[] = {TRAVONEL_UNKNOWN_SLOTS(cKXUnknown)};

// Checks the pixel buffer without a display or any surface: both of its faces by id, its own
// entries behind the shared ones, then two calls whose answers need no setup.
TEST(GraphicsTableSlotsOf, PixelBuffer)
{
    tHeld<cKXBufferW95> buffer(new cKXBufferW95);
    ExpectIdTable(buffer.get(), kKXIIDBuffer, static_cast<cKXBuffer*>(buffer.get()), kBufferSlots);
    // The object's own address serves as the face, as no id is asked for these entries. That holds
    // because the cKXBuffer part lies at the start of the object, where the table pointer for
    // entries 0 to 123 is found. If another base with virtuals were put first, this check and the
    // calls by number below would read the wrong table.
    ExpectTable(buffer.get(), buffer.get(), kBufferW95Slots);
    ExpectIdTable(buffer.get(), kKXIIDBufferSurfaces, static_cast<cKXBufferSurfaces*>(buffer.get()),
                  kBufferSurfacesSlots);
    // The buffer has been constructed but Init has not been called, so it has nothing to be ready
    // with.
    EXPECT_FALSE(CallEntry<bool>(buffer.get(), 13)) << "13 CheckReady: nothing created";
    // All four arguments are null: the entry has to refuse before it reads any of them. The first
    // is cast because a bare nullptr has no pointer type of its own for a call without a signature
    // to go by.
    EXPECT_FALSE(CallEntry<bool>(buffer.get(), 119, static_cast<cKXBuffer*>(nullptr), nullptr, nullptr, nullptr))
        << "119 SoftwareStretchBlit is never offered";
}

// The sprite image: the buffer view at the start (0x20732180) with its two
// refusing entries after the destructor, and the image interface
// (0x0487534F) with the thirteen weighted pairs.
const tSlotPin<cKXRLEImage> kRLEImageViewSlots[] = {
    TRAVONEL_SLOT(cKXRLEImage, 117, ReservedViewCall1),
    TRAVONEL_SLOT(cKXRLEImage, 118, ReservedViewCall2),
};

// The thirteen pairs fill 14 to 39, which is 14 + 2 * 13 = 40 as the first free entry. In each
// pair the plain operation has the even number and its Unclipped partner the odd one after it, so
// BlitTinted is 32 and BlitTintedUnclipped 33. A single entry put in before or among them would
// turn this parity round for all that follow.
const tSlotPin<cKXRLEImageInterface> kRLEImageSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXRLEImageInterface),
    TRAVONEL_SLOT(cKXRLEImageInterface, 3, SetData),
    TRAVONEL_SLOT(cKXRLEImageInterface, 4, GetDataCopy),
    TRAVONEL_SLOT(cKXRLEImageInterface, 5, Encode),
    TRAVONEL_SLOT(cKXRLEImageInterface, 6, EncodeRect),
    TRAVONEL_SLOT(cKXRLEImageInterface, 7, CompareWithBuffer),
    TRAVONEL_SLOT(cKXRLEImageInterface, 8, CompareHeldWithBuffer),
    TRAVONEL_SLOT(cKXRLEImageInterface, 9, DecodeTo),
    TRAVONEL_SLOT(cKXRLEImageInterface, 10, DecodeToNewBuffer),
    TRAVONEL_SLOT(cKXRLEImageInterface, 11, ReservedCall),
    TRAVONEL_SLOT(cKXRLEImageInterface, 12, SetFlag),
    TRAVONEL_SLOT(cKXRLEImageInterface, 13, GetOuter),
    TRAVONEL_SLOT(cKXRLEImageInterface, 14, BlitAlphaMap),
    TRAVONEL_SLOT(cKXRLEImageInterface, 15, BlitAlphaMapUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 16, ZoomAlphaMap),
    TRAVONEL_SLOT(cKXRLEImageInterface, 17, ZoomAlphaMapUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 18, BlitAlphaMapRect),
    TRAVONEL_SLOT(cKXRLEImageInterface, 19, BlitAlphaMapRectUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 20, ZoomAlphaMapRect),
    TRAVONEL_SLOT(cKXRLEImageInterface, 21, ZoomAlphaMapRectUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 22, BlitTranslucent),
    TRAVONEL_SLOT(cKXRLEImageInterface, 23, BlitTranslucentUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 24, ZoomTranslucent),
    TRAVONEL_SLOT(cKXRLEImageInterface, 25, ZoomTranslucentUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 26, BlitAlphaMapScaled),
    TRAVONEL_SLOT(cKXRLEImageInterface, 27, BlitAlphaMapScaledUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 28, ZoomAlphaMapScaled),
    TRAVONEL_SLOT(cKXRLEImageInterface, 29, ZoomAlphaMapScaledUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 30, BlitSelfBlend),
    TRAVONEL_SLOT(cKXRLEImageInterface, 31, BlitSelfBlendUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 32, BlitTinted),
    TRAVONEL_SLOT(cKXRLEImageInterface, 33, BlitTintedUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 34, ZoomTinted),
    TRAVONEL_SLOT(cKXRLEImageInterface, 35, ZoomTintedUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 36, BlitTwoMaps),
    TRAVONEL_SLOT(cKXRLEImageInterface, 37, BlitTwoMapsUnclipped),
    TRAVONEL_SLOT(cKXRLEImageInterface, 38, ZoomTwoMaps),
    TRAVONEL_SLOT(cKXRLEImageInterface, 39, ZoomTwoMapsUnclipped),
};

// The image has two faces with overlapping numbers: the buffer view at the start of the object and
// the image interface elsewhere in it. The test checks each against its own pins and then makes a
// call through each.
TEST(GraphicsTableSlotsOf, RLEImage)
{
    tHeld<cKXRLEImage> image(new cKXRLEImage);
    // The image uses the same pins as the pixel buffer, so code that holds a cKXBuffer pointer can
    // call either by the same numbers. The two part ways after the destructor: 117 is ApplyPalette
    // in a pixel buffer and ReservedViewCall1 here.
    ExpectIdTable(image.get(), kKXIIDBuffer, static_cast<cKXBuffer*>(image.get()), kBufferSlots);
    ExpectTable(image.get(), image.get(), kRLEImageViewSlots);
    // Called on a new image with no data set: the refusal does not wait for content.
    EXPECT_FALSE(CallEntry<bool>(image.get(), 117)) << "117 refuses";
    ExpectIdTable(image.get(), kKXIIDRLEImage, static_cast<cKXRLEImageInterface*>(image.get()), kRLEImageSlots);
    // The call below has to go through this face. In the table at the start of the object, entry
    // 13 is CheckReady and not GetOuter, so using image.get() would call a different operation
    // without any complaint from the compiler.
    void* face = Face(image.get(), kKXIIDRLEImage);
    // GetOuter leads from the image interface back to the buffer view. The result is a plain
    // address, so the image is cast to cKXBuffer first to compare it with the address of that same
    // part.
    EXPECT_EQ(CallEntry<void*>(face, 13), static_cast<cKXBuffer*>(image.get())) << "13 GetOuter";
    // Face returned void*, and a cast from void* does not move the address. It must name the very
    // interface the id stood for, or Release would be looked up in a table of another shape.
    static_cast<cKXRLEImageInterface*>(face)->Release();
}

// The pixel-format helper: its interface (0xA41381FD), the plain system
// table and the cKXUnknown part.
const tSlotPin<cKXPixelFormatHelperInterface> kPixelFormatHelperSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXPixelFormatHelperInterface),
    TRAVONEL_SLOT(cKXPixelFormatHelperInterface, 3, SelectBlendFunctions),
};

// Three ids lead to three parts of one helper, each with its own table. Each expected pointer is a
// cast of the same object, so the test also shows that an id does not hand out a neighbouring
// part.
TEST(GraphicsTableSlotsOf, PixelFormatHelper)
{
    // The holder takes cKXSystem as a second type here, as it does for the font manager and the
    // blend utility. These are the held objects whose system table is checked as well.
    tHeld<cKXPixelFormatHelper, cKXSystem> helper(new cKXPixelFormatHelper);
    ExpectIdTable(helper.get(), kKXIIDPixelFormatHelper, static_cast<cKXPixelFormatHelperInterface*>(helper.get()),
                  kPixelFormatHelperSlots);
    ExpectIdTable(helper.get(), kKXIIDSystem, static_cast<cKXSystem*>(helper.get()), kSystemSlots);
    ExpectIdTable(helper.get(), kKXIIDUnknown, static_cast<cKXUnknown*>(helper.get()), kUnknownSlots);
}

// The font manager's own table first (0x00673960), its system part (0x6c).
const tSlotPin<cKXFontManager> kFontManagerSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXFontManager),
    TRAVONEL_SLOT(cKXFontManager, 3, RegisterSystemFaces),
    TRAVONEL_SLOT(cKXFontManager, 4, Shutdown),
    TRAVONEL_SLOT(cKXFontManager, 5, LoadFontFile),
    TRAVONEL_SLOT(cKXFontManager, 6, CreateFont),
    TRAVONEL_SLOT(cKXFontManager, 7, ReleaseFont),
    TRAVONEL_SLOT(cKXFontManager, 8, SetFace),
    TRAVONEL_SLOT(cKXFontManager, 9, GetFace),
};

// cKXFont (0x10673960), as the scalable and the bitmap font give it.
const tSlotPin<cKXFont> kFontSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXFont),
    TRAVONEL_SLOT(cKXFont, 3, Init),
    TRAVONEL_SLOT(cKXFont, 4, Shutdown),
    TRAVONEL_SLOT(cKXFont, 5, BeginDraw),
    TRAVONEL_SLOT(cKXFont, 6, EndDraw),
    TRAVONEL_SLOT(cKXFont, 7, IsEqual),
    TRAVONEL_SLOT(cKXFont, 8, SetGlyphPalette),
    TRAVONEL_SLOT(cKXFont, 9, GetFace),
    TRAVONEL_SLOT(cKXFont, 10, GetSize),
    TRAVONEL_SLOT(cKXFont, 11, GetColor),
    TRAVONEL_SLOT(cKXFont, 12, GetBackColor),
    TRAVONEL_SLOT(cKXFont, 13, SetColor),
    TRAVONEL_SLOT(cKXFont, 14, SetColors),
    TRAVONEL_SLOT(cKXFont, 15, GetStyle),
    TRAVONEL_SLOT(cKXFont, 16, HasStyle),
    TRAVONEL_SLOT(cKXFont, 17, GetSourceKind),
    TRAVONEL_SLOT(cKXFont, 18, IsBreakChar),
    TRAVONEL_SLOT(cKXFont, 19, IsNewLine),
    TRAVONEL_SLOT(cKXFont, 20, IsSpace),
    TRAVONEL_SLOT(cKXFont, 21, IsDrawable),
    TRAVONEL_SLOT(cKXFont, 22, GetTextRect),
    TRAVONEL_SLOT(cKXFont, 23, GetCharWidth),
    TRAVONEL_SLOT(cKXFont, 24, GetCharHeight),
    TRAVONEL_SLOT(cKXFont, 25, GetCharAdvance),
    TRAVONEL_SLOT(cKXFont, 26, FitLine),
    TRAVONEL_SLOT(cKXFont, 27, CountFitChars),
    TRAVONEL_SLOT(cKXFont, 28, CountLines),
    TRAVONEL_SLOT(cKXFont, 29, GetWidthForHeight),
    TRAVONEL_SLOT(cKXFont, 30, GetTextWidth),
    TRAVONEL_SLOT(cKXFont, 31, GetTrimmedWidth),
    TRAVONEL_SLOT(cKXFont, 32, DrawGlyph),
    TRAVONEL_SLOT(cKXFont, 33, DrawTextColors),
    TRAVONEL_SLOT(cKXFont, 34, DrawTextColor),
    TRAVONEL_SLOT(cKXFont, 35, DrawTextClipped),
    TRAVONEL_SLOT(cKXFont, 36, DrawText),
    TRAVONEL_SLOT(cKXFont, 37, DrawTextMnemonic),
    TRAVONEL_SLOT(cKXFont, 38, DrawWrappedAlignedColors),
    TRAVONEL_SLOT(cKXFont, 39, DrawWrappedAlignedColor),
    TRAVONEL_SLOT(cKXFont, 40, DrawWrappedIndent),
    TRAVONEL_SLOT(cKXFont, 41, DrawTextFlow),
    TRAVONEL_SLOT(cKXFont, 42, DrawWrappedAligned),
    TRAVONEL_SLOT(cKXFont, 43, DrawWrappedClipped),
    TRAVONEL_SLOT(cKXFont, 44, DrawWrapped),
    TRAVONEL_SLOT(cKXFont, 45, GetFileName),
};

// Checks the manager's two tables, then one set of font pins against both font classes. The calls
// by number read back constructor arguments, which ties the entries to the values they should
// give.
TEST(GraphicsTableSlotsOf, FontsAndFontManager)
{
    tHeld<cKXFontManager, cKXSystem> manager(new cKXFontManager);
    // No cast is needed: the pins are typed for cKXFontManager itself, whose own table is at the
    // start. The system part in the next check lies further in, so that one is cast.
    ExpectIdTable(manager.get(), kKXIIDFontManager, manager.get(), kFontManagerSlots);
    ExpectIdTable(manager.get(), kKXIIDSystem, static_cast<cKXSystem*>(manager.get()), kSystemSlots);
    cWQString face;
    // Asked for index 5 of a new manager. An index with no face behind it is answered with false
    // and not with an empty string reported as found.
    EXPECT_FALSE(CallEntry<bool>(manager.get(), 9, 5, &face)) << "9 GetFace: nothing stored";

    // The second constructor argument is the size, and entry 10 must give it back. The first is 0,
    // so an entry that returned the face by mistake would give 0 and not 12.
    tHeld<cKXScalableFont> scalable(new cKXScalableFont(0, 12, 0, 0));
    ExpectIdTable(scalable.get(), kKXIIDFont, static_cast<cKXFont*>(scalable.get()), kFontSlots);
    EXPECT_EQ(CallEntry<uint32_t>(scalable.get(), 10), 12u) << "10 GetSize";
    // The other way round from the scalable font: the first argument, 1, is read back as the face
    // through entry 9. With a size of 14 beside it, a mix-up of the two fields would show.
    tHeld<cKXBitmapFont> bitmap(new cKXBitmapFont(1, 14, 0, 0));
    // The same list as for the scalable font, so a caller can draw with either kind through a
    // cKXFont pointer. Entries that the two classes may add for themselves are not pinned.
    ExpectIdTable(bitmap.get(), kKXIIDFont, static_cast<cKXFont*>(bitmap.get()), kFontSlots);
    EXPECT_EQ(CallEntry<uint32_t>(bitmap.get(), 9), 1u) << "9 GetFace";
}

// cKXPalette (0x5DE).
const tSlotPin<cKXPalette> kPaletteSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXPalette),
    TRAVONEL_SLOT(cKXPalette, 3, Init),
    TRAVONEL_SLOT(cKXPalette, 4, Shutdown),
    TRAVONEL_SLOT(cKXPalette, 5, GetCount),
    TRAVONEL_SLOT(cKXPalette, 6, GetBits),
    TRAVONEL_SLOT(cKXPalette, 7, GetEntry),
    TRAVONEL_SLOT(cKXPalette, 8, SetEntry),
    TRAVONEL_SLOT(cKXPalette, 9, Touch),
    TRAVONEL_SLOT(cKXPalette, 10, Alloc),
    TRAVONEL_SLOT(cKXPalette, 11, GetData),
    TRAVONEL_SLOT(cKXPalette, 12, Reserved1),
    TRAVONEL_SLOT(cKXPalette, 13, Reserved2),
};

// The palette's own table is the one its id hands out, so the object is passed as it stands. The
// two reserved entries at 12 and 13 are pinned for their position alone; no entry is called.
TEST(GraphicsTableSlotsOf, Palette)
{
    tHeld<cKXPalette> palette(new cKXPalette);
    ExpectIdTable(palette.get(), kKXIIDPalette, palette.get(), kPaletteSlots);
}

// The surface wrappers (no ids): the base's entries after its destructor
// (two), then what each kind adds; and the result check.
const tSlotPin<cKXDDrawSurface> kDDrawSurfaceSlots[] = {
    TRAVONEL_SLOT(cKXDDrawSurface, 2, ReleaseSurface),
    TRAVONEL_SLOT(cKXDDrawSurface, 3, Restore),
    TRAVONEL_SLOT(cKXDDrawSurface, 4, Lock),
    TRAVONEL_SLOT(cKXDDrawSurface, 5, Unlock),
    TRAVONEL_SLOT(cKXDDrawSurface, 6, SetBlitOptions),
    TRAVONEL_SLOT(cKXDDrawSurface, 7, Fill),
    TRAVONEL_SLOT_OF(cKXDDrawSurface, 8, GetPixel, uint16_t (cKXDDrawSurface::*)(const int32_t*)),
    TRAVONEL_SLOT_OF(cKXDDrawSurface, 9, GetPixel, uint16_t (cKXDDrawSurface::*)(int32_t, int32_t)),
    TRAVONEL_SLOT_OF(cKXDDrawSurface, 10, SetPixel, void (cKXDDrawSurface::*)(const int32_t*, uint16_t)),
    TRAVONEL_SLOT_OF(cKXDDrawSurface, 11, SetPixel, void (cKXDDrawSurface::*)(int32_t, int32_t, uint16_t)),
    TRAVONEL_SLOT(cKXDDrawSurface, 12, BlitFrom),
    TRAVONEL_SLOT(cKXDDrawSurface, 13, AddAttached),
    TRAVONEL_SLOT(cKXDDrawSurface, 14, DeleteAttached),
    TRAVONEL_SLOT(cKXDDrawSurface, 15, Flip),
    TRAVONEL_SLOT(cKXDDrawSurface, 16, FlipTo),
};

// Goes on from the base's last entry, FlipTo at 16. The numbers from 17 up have a meaning only
// together with the class: 18 is Detach here and SetPalette in an offscreen surface.
const tSlotPin<cKXDDrawSurfaceAttached> kDDrawAttachedSlots[] = {
    TRAVONEL_SLOT(cKXDDrawSurfaceAttached, 17, Create),
    TRAVONEL_SLOT(cKXDDrawSurfaceAttached, 18, Detach),
    TRAVONEL_SLOT(cKXDDrawSurfaceAttached, 19, SetParent),
};

// Starts at 17 like the attached surface, since both derive from the base side by side. The screen
// and primary surfaces build on this list, so a new entry here would push both of theirs back.
const tSlotPin<cKXDDrawSurfaceOffscreen> kDDrawOffscreenSlots[] = {
    TRAVONEL_SLOT(cKXDDrawSurfaceOffscreen, 17, Create),
    TRAVONEL_SLOT(cKXDDrawSurfaceOffscreen, 18, SetPalette),
    TRAVONEL_SLOT(cKXDDrawSurfaceOffscreen, 19, RemovePalette),
    TRAVONEL_SLOT(cKXDDrawSurfaceOffscreen, 20, SetColorKey),
    TRAVONEL_SLOT(cKXDDrawSurfaceOffscreen, 21, AttachClipper),
    TRAVONEL_SLOT(cKXDDrawSurfaceOffscreen, 22, GetPixelFormat),
};

// Builds on the offscreen surface, whose last entry is 22.
const tSlotPin<cKXDDrawSurfaceScreen> kDDrawScreenSlots[] = {
    TRAVONEL_SLOT(cKXDDrawSurfaceScreen, 23, CreateScreen),
};

// A sibling of the screen surface, not built on it: both start at 23, where this one has LockFront
// and the screen surface CreateScreen.
const tSlotPin<cKXDDrawSurfacePrimary> kDDrawPrimarySlots[] = {
    TRAVONEL_SLOT(cKXDDrawSurfacePrimary, 23, LockFront),
    TRAVONEL_SLOT(cKXDDrawSurfacePrimary, 24, UnlockFront),
    TRAVONEL_SLOT(cKXDDrawSurfacePrimary, 25, BlitFront),
    TRAVONEL_SLOT(cKXDDrawSurfacePrimary, 26, CreateChain),
};

// Not a surface at all, but laid out in the same way: there are no interface entries, the
// destructor takes 0 and 1, and the class's own operations begin at 2.
const tSlotPin<cKXDXResult> kDXResultSlots[] = {
    TRAVONEL_SLOT(cKXDXResult, 2, SetExpected),
    TRAVONEL_SLOT(cKXDXResult, 3, GetResult),
    TRAVONEL_SLOT(cKXDXResult, 4, IsExpected),
    TRAVONEL_SLOT(cKXDXResult, 5, Report),
};

// The wrappers have neither ids nor the interface entries, so they are plain locals and the
// address of each object is its face. Each class is checked level by level, from the base list
// down to its own additions.
TEST(GraphicsTableSlotsOf, SurfaceWrappers)
{
    cKXDDrawSurfaceAttached depth;
    // The pins for GetPixel and SetPixel spell out full signatures because each name has two
    // overloads, and a bare member name would not say which one is meant. Both entries of such a
    // pair are checked, so swapping the overloads in the class would fail here for every kind of
    // surface.
    ExpectTable(&depth, static_cast<cKXDDrawSurface*>(&depth), kDDrawSurfaceSlots);
    ExpectTable(&depth, &depth, kDDrawAttachedSlots);
    cKXDDrawSurfaceOffscreen offscreen;
    ExpectTable(&offscreen, static_cast<cKXDDrawSurface*>(&offscreen), kDDrawSurfaceSlots);
    ExpectTable(&offscreen, &offscreen, kDDrawOffscreenSlots);
    cKXDDrawSurfaceScreen screen;
    ExpectTable(&screen, static_cast<cKXDDrawSurface*>(&screen), kDDrawSurfaceSlots);
    // Three lists cover one table here: 2 to 16 from the base, 17 to 22 from the offscreen surface
    // and 23 from the class itself. The primary surface below follows the same steps, with 23 to
    // 26 as its own.
    ExpectTable(&screen, static_cast<cKXDDrawSurfaceOffscreen*>(&screen), kDDrawOffscreenSlots);
    ExpectTable(&screen, &screen, kDDrawScreenSlots);
    cKXDDrawSurfacePrimary primary;
    ExpectTable(&primary, static_cast<cKXDDrawSurface*>(&primary), kDDrawSurfaceSlots);
    ExpectTable(&primary, static_cast<cKXDDrawSurfaceOffscreen*>(&primary), kDDrawOffscreenSlots);
    ExpectTable(&primary, &primary, kDDrawPrimarySlots);
    // This wrapper was never created. Having nothing to release counts as success, so cleanup code
    // may call ReleaseSurface without asking first whether there is a surface.
    EXPECT_TRUE(CallEntry<bool>(&offscreen, 2)) << "2 ReleaseSurface";

    // The value given here is what entry 3 returns and what entry 4 is later compared with. No
    // surface call is involved.
    cKXDXResult result(5);
    ExpectTable(&result, &result, kDXResultSlots);
    EXPECT_EQ(CallEntry<int32_t>(&result, 3), 5) << "3 GetResult";
    // The expected value is set to the same 5 the object was built with, so IsExpected below has a
    // match to report. The call must come before that check.
    CallEntry<void>(&result, 2, 5);  // SetExpected
    EXPECT_TRUE(CallEntry<bool>(&result, 4)) << "4 IsExpected";
}

// cKXGraphicsSystem (0xE3094DC8), the graphics system's second table.
const tSlotPin<cKXGraphicsSystem> kGraphicsSystemSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXGraphicsSystem),
    TRAVONEL_SLOT(cKXGraphicsSystem, 3, GetBuffer),
    TRAVONEL_SLOT(cKXGraphicsSystem, 4, Open),
    TRAVONEL_SLOT(cKXGraphicsSystem, 5, Close),
    TRAVONEL_SLOT(cKXGraphicsSystem, 6, Resume),
    TRAVONEL_SLOT(cKXGraphicsSystem, 7, Suspend),
    TRAVONEL_SLOT(cKXGraphicsSystem, 8, IsOpen),
    TRAVONEL_SLOT(cKXGraphicsSystem, 9, GetScreenRect),
    TRAVONEL_SLOT(cKXGraphicsSystem, 10, SetScreenRect),
    TRAVONEL_SLOT(cKXGraphicsSystem, 11, IsFlipping),
    TRAVONEL_SLOT(cKXGraphicsSystem, 12, Present),
    TRAVONEL_SLOT(cKXGraphicsSystem, 13, AddFlipSuspend),
    TRAVONEL_SLOT(cKXGraphicsSystem, 14, AddFreeze),
    TRAVONEL_SLOT(cKXGraphicsSystem, 15, GetDisplayBuffer),
    TRAVONEL_SLOT(cKXGraphicsSystem, 16, GetBufferIndex),
    TRAVONEL_SLOT(cKXGraphicsSystem, 17, SelectBuffer),
    TRAVONEL_SLOT(cKXGraphicsSystem, 18, GetWidth),
    TRAVONEL_SLOT(cKXGraphicsSystem, 19, GetHeight),
    TRAVONEL_SLOT(cKXGraphicsSystem, 20, UpdateMemoryChoice),
    TRAVONEL_SLOT(cKXGraphicsSystem, 21, CheckReady),
    TRAVONEL_SLOT(cKXGraphicsSystem, 22, ApplyPalette),
    TRAVONEL_SLOT(cKXGraphicsSystem, 23, LockFront),
    TRAVONEL_SLOT(cKXGraphicsSystem, 24, UnlockFront),
    TRAVONEL_SLOT(cKXGraphicsSystem, 25, OffsetRect),
    TRAVONEL_SLOT(cKXGraphicsSystem, 26, OffsetPoint),
    TRAVONEL_SLOT(cKXGraphicsSystem, 27, ReservedCall1),
    TRAVONEL_SLOT(cKXGraphicsSystem, 28, ReservedCall2),
    TRAVONEL_SLOT(cKXGraphicsSystem, 29, ReservedCall3),
    TRAVONEL_SLOT(cKXGraphicsSystem, 30, GetScreenSurface),
    TRAVONEL_SLOT(cKXGraphicsSystem, 31, GetDrawSurface),
    TRAVONEL_SLOT(cKXGraphicsSystem, 32, FlipToGDISurface),
};

// Reads the same object as the GraphicsSystemBuffer test, but through its other face, where the
// numbering starts afresh: 3 is GetBuffer here and Init in the buffer table. No display is
// attached.
TEST_F(GraphicsTableSlots, GraphicsSystem)
{
    ExpectIdTable(&mGraphics, kKXIIDGraphicsSystem, static_cast<cKXGraphicsSystem*>(&mGraphics),
                  kGraphicsSystemSlots);
    void* face = Face(&mGraphics, kKXIIDGraphicsSystem);
    // GetBuffer must lead to the buffer part of this very object and not to a separate buffer. The
    // cast picks out that part for the comparison, as its address is not the one held in face.
    EXPECT_EQ(CallEntry<cKXBuffer*>(face, 3), static_cast<cKXBuffer*>(&mGraphics)) << "3 GetBuffer";
    // The fixture constructs the system but does not call Open, so a new one must report itself
    // closed.
    EXPECT_FALSE(CallEntry<bool>(face, 8)) << "8 IsOpen";
    static_cast<cKXGraphicsSystem*>(face)->Release();
}

// The blend utility: its interface (0xE3260321) and the plain system table.
const tSlotPin<cKXBlendInterface> kBlendSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXBlendInterface),
    TRAVONEL_SLOT(cKXBlendInterface, 3, ClipRects),
    TRAVONEL_SLOT(cKXBlendInterface, 4, BuildBlendTables),
    TRAVONEL_SLOT(cKXBlendInterface, 5, GetLevelCount),
    TRAVONEL_SLOT(cKXBlendInterface, 6, LoadLevelMapBMP),
    TRAVONEL_SLOT(cKXBlendInterface, 7, LoadBMP8),
    TRAVONEL_SLOT(cKXBlendInterface, 8, BlendMapped),
    TRAVONEL_SLOT(cKXBlendInterface, 9, BlendMappedRect),
    TRAVONEL_SLOT(cKXBlendInterface, 10, Blend),
    TRAVONEL_SLOT(cKXBlendInterface, 11, BlendRect),
    TRAVONEL_SLOT(cKXBlendInterface, 12, BlendColourMapped),
    TRAVONEL_SLOT(cKXBlendInterface, 13, BlendColourMappedRect),
    TRAVONEL_SLOT(cKXBlendInterface, 14, RemapMasked),
    TRAVONEL_SLOT(cKXBlendInterface, 15, RemapMaskedRect),
    TRAVONEL_SLOT(cKXBlendInterface, 16, HalveMasked),
    TRAVONEL_SLOT(cKXBlendInterface, 17, HalveMaskedRect),
    TRAVONEL_SLOT(cKXBlendInterface, 18, DoubleMasked),
    TRAVONEL_SLOT(cKXBlendInterface, 19, DoubleMaskedRect),
    TRAVONEL_SLOT(cKXBlendInterface, 20, LightMap),
    TRAVONEL_SLOT(cKXBlendInterface, 21, LightMapRect),
    TRAVONEL_SLOT(cKXBlendInterface, 22, LightMap2x),
    TRAVONEL_SLOT(cKXBlendInterface, 23, LightMap2xRect),
    TRAVONEL_SLOT(cKXBlendInterface, 24, LightMapFaded),
    TRAVONEL_SLOT(cKXBlendInterface, 25, LightMapFadedRect),
    TRAVONEL_SLOT(cKXBlendInterface, 26, LightMap2xFaded),
    TRAVONEL_SLOT(cKXBlendInterface, 27, LightMap2xFadedRect),
    TRAVONEL_SLOT(cKXBlendInterface, 28, BlendByBlue),
    TRAVONEL_SLOT(cKXBlendInterface, 29, BlendByBlueRect),
    TRAVONEL_SLOT(cKXBlendInterface, 30, Silhouette),
    TRAVONEL_SLOT(cKXBlendInterface, 31, SilhouetteRect),
};

// From 8 to 31 the blend interface runs in twelve pairs, the plain operation on the even number
// and its Rect form on the odd one after it: Blend is 10, BlendRect 11. The position check is what
// guards this pattern, as GetLevelCount is the one entry called.
TEST(GraphicsTableSlotsOf, BlendUtil)
{
    tHeld<cKXBlendUtil, cKXSystem> blend(new cKXBlendUtil);
    ExpectIdTable(blend.get(), kKXIIDBlendUtil, static_cast<cKXBlendInterface*>(blend.get()), kBlendSlots);
    ExpectIdTable(blend.get(), kKXIIDSystem, static_cast<cKXSystem*>(blend.get()), kSystemSlots);
    // Entry 5 must be called through the interface's own face: the same number in the system table
    // is a different operation. The reference is given back at the end of the test.
    void* face = Face(blend.get(), kKXIIDBlendUtil);
    // The utility is new and BuildBlendTables has not been called, so the 32 levels do not depend
    // on tables having been built.
    EXPECT_EQ(CallEntry<uint32_t>(face, 5), 32u) << "5 GetLevelCount";
    static_cast<cKXBlendInterface*>(face)->Release();
}

// The display system: its system table (0x6c) going on with two entries,
// the display interface (0x73283C), the driver's view (0x030980FD) and its
// framework hook (0x3FA40BF); the display hook's table, as the window
// manager's stand-in gives it.
const tSlotPin<cKXDisplaySystemInterface> kDisplaySystemSlots[] = {
    TRAVONEL_SYSTEM_SLOTS(cKXDisplaySystemInterface),
    TRAVONEL_SLOT(cKXDisplaySystemInterface, 13, SetFullScreen),
    TRAVONEL_SLOT(cKXDisplaySystemInterface, 14, WaitForVerticalBlank),
};

// This interface has colour conversions with the same names as the buffer's, but at other numbers.
// RGBToPixel is 33 here and 99 there; GetPackFunction is 37 here and 104 there, because
// ConvertFormat sits in between in the buffer alone. From 39 to 46 each conversion comes as a
// pair, with the name ending in f first.
const tSlotPin<cKXDisplayInterface> kDisplaySlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXDisplayInterface),
    TRAVONEL_SLOT(cKXDisplayInterface, 3, AddDisplayHook),
    TRAVONEL_SLOT(cKXDisplayInterface, 4, RemoveDisplayHook),
    TRAVONEL_SLOT(cKXDisplayInterface, 5, CreateBuffer),
    TRAVONEL_SLOT(cKXDisplayInterface, 6, CreateBufferInterface),
    TRAVONEL_SLOT(cKXDisplayInterface, 7, GetSystemMemory),
    TRAVONEL_SLOT(cKXDisplayInterface, 8, SetSystemMemory),
    TRAVONEL_SLOT(cKXDisplayInterface, 9, GetGraphicsSystem),
    TRAVONEL_SLOT(cKXDisplayInterface, 10, GetPixelFormat),
    TRAVONEL_SLOT(cKXDisplayInterface, 11, GetDesktopMode),
    TRAVONEL_SLOT(cKXDisplayInterface, 12, GetRequestedMode),
    TRAVONEL_SLOT(cKXDisplayInterface, 13, IsFullScreen),
    TRAVONEL_SLOT(cKXDisplayInterface, 14, IsPalettized),
    TRAVONEL_SLOT(cKXDisplayInterface, 15, GetMainWindow),
    TRAVONEL_SLOT(cKXDisplayInterface, 16, QueryMainWindow),
    TRAVONEL_SLOT(cKXDisplayInterface, 17, GetDisplayRect),
    TRAVONEL_SLOT(cKXDisplayInterface, 18, Update),
    TRAVONEL_SLOT(cKXDisplayInterface, 19, SuspendUpdates),
    TRAVONEL_SLOT(cKXDisplayInterface, 20, ResumeUpdates),
    TRAVONEL_SLOT(cKXDisplayInterface, 21, MessageBox),
    TRAVONEL_SLOT(cKXDisplayInterface, 22, GetFreeVideoMemory),
    TRAVONEL_SLOT(cKXDisplayInterface, 23, GetTotalVideoMemory),
    TRAVONEL_SLOT(cKXDisplayInterface, 24, GetVideoMemory),
    TRAVONEL_SLOT(cKXDisplayInterface, 25, DebugPrint),
    TRAVONEL_SLOT(cKXDisplayInterface, 26, GetDirectXVersion),
    TRAVONEL_SLOT(cKXDisplayInterface, 27, GetDriverCount),
    TRAVONEL_SLOT(cKXDisplayInterface, 28, GetDriverInfo),
    TRAVONEL_SLOT(cKXDisplayInterface, 29, GetSelectedDriverInfo),
    TRAVONEL_SLOT(cKXDisplayInterface, 30, ShowCursor),
    TRAVONEL_SLOT(cKXDisplayInterface, 31, SetCursorImage),
    TRAVONEL_SLOT(cKXDisplayInterface, 32, UseSystemCursor),
    TRAVONEL_SLOT(cKXDisplayInterface, 33, RGBToPixel),
    TRAVONEL_SLOT(cKXDisplayInterface, 34, RGBToPixelOut),
    TRAVONEL_SLOT(cKXDisplayInterface, 35, PixelToRGB),
    TRAVONEL_SLOT(cKXDisplayInterface, 36, ConvertPixel),
    TRAVONEL_SLOT(cKXDisplayInterface, 37, GetPackFunction),
    TRAVONEL_SLOT(cKXDisplayInterface, 38, GetUnpackFunction),
    TRAVONEL_SLOT(cKXDisplayInterface, 39, RGBToHSVf),
    TRAVONEL_SLOT(cKXDisplayInterface, 40, RGBToHSV),
    TRAVONEL_SLOT(cKXDisplayInterface, 41, HSVToRGBf),
    TRAVONEL_SLOT(cKXDisplayInterface, 42, HSVToRGB),
    TRAVONEL_SLOT(cKXDisplayInterface, 43, RGBToHLSf),
    TRAVONEL_SLOT(cKXDisplayInterface, 44, RGBToHLS),
    TRAVONEL_SLOT(cKXDisplayInterface, 45, HLSToRGBf),
    TRAVONEL_SLOT(cKXDisplayInterface, 46, HLSToRGB),
    TRAVONEL_SLOT(cKXDisplayInterface, 47, RGBToCMY),
    TRAVONEL_SLOT(cKXDisplayInterface, 48, CMYToRGB),
    TRAVONEL_SLOT(cKXDisplayInterface, 49, RGBToCMYK),
    TRAVONEL_SLOT(cKXDisplayInterface, 50, CMYKToRGB),
    TRAVONEL_SLOT(cKXDisplayInterface, 51, GetFrameTimes),
    TRAVONEL_SLOT(cKXDisplayInterface, 52, GetFrameRate10),
    TRAVONEL_SLOT(cKXDisplayInterface, 53, GetFrameRate100),
    TRAVONEL_SLOT(cKXDisplayInterface, 54, GetFrameRate1000),
    TRAVONEL_SLOT(cKXDisplayInterface, 55, SetRequestedMode),
    TRAVONEL_SLOT(cKXDisplayInterface, 56, SetReservedFlag),
    TRAVONEL_SLOT(cKXDisplayInterface, 57, SetWindowed),
    TRAVONEL_SLOT(cKXDisplayInterface, 58, SetVideoMemoryBudget),
    TRAVONEL_SLOT(cKXDisplayInterface, 59, SetPreferredDriver),
    TRAVONEL_SLOT(cKXDisplayInterface, 60, ReservedGet1),
    TRAVONEL_SLOT(cKXDisplayInterface, 61, ReservedGet2),
    TRAVONEL_SLOT(cKXDisplayInterface, 62, ReservedGet3),
    TRAVONEL_SLOT(cKXDisplayInterface, 63, ReservedSet1),
    TRAVONEL_SLOT(cKXDisplayInterface, 64, ReservedSet2),
    TRAVONEL_SLOT(cKXDisplayInterface, 65, ReservedSet3),
    TRAVONEL_SLOT(cKXDisplayInterface, 66, ReservedSet4),
    TRAVONEL_SLOT(cKXDisplayInterface, 67, ReservedCall),
    TRAVONEL_SLOT(cKXDisplayInterface, 68, ReservedGet4),
};

// Some names also occur in cKXDisplayInterface, but each table counts for itself: UseSystemCursor
// is 6 here and 32 there. A number is therefore of use only with the face it belongs to.
const tSlotPin<cKXDisplayDriver> kDisplayDriverSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXDisplayDriver),
    TRAVONEL_SLOT(cKXDisplayDriver, 3, GetDisplaySystem),
    TRAVONEL_SLOT(cKXDisplayDriver, 4, Reserved),
    TRAVONEL_SLOT(cKXDisplayDriver, 5, GetSurfaceMemoryFlag),
    TRAVONEL_SLOT(cKXDisplayDriver, 6, UseSystemCursor),
    TRAVONEL_SLOT(cKXDisplayDriver, 7, GetDirectDraw),
    TRAVONEL_SLOT(cKXDisplayDriver, 8, GetDriverCaps),
    TRAVONEL_SLOT(cKXDisplayDriver, 9, SetCooperativeLevel),
    TRAVONEL_SLOT(cKXDisplayDriver, 10, ReapplyCooperativeLevel),
    TRAVONEL_SLOT(cKXDisplayDriver, 11, IsPrimaryDriver),
    TRAVONEL_SLOT(cKXDisplayDriver, 12, IsSecondaryDriver),
    TRAVONEL_SLOT(cKXDisplayDriver, 13, OnSurfacesRestored),
    TRAVONEL_SLOT(cKXDisplayDriver, 14, SetWindow),
    TRAVONEL_SLOT(cKXDisplayDriver, 15, GetWindow),
    TRAVONEL_SLOT(cKXDisplayDriver, 16, GetDrivers),
    TRAVONEL_SLOT(cKXDisplayDriver, 17, GetSelectedDriver),
};

// One list for all holders of the hook: the display system and both directors are checked against
// it, so a change to cKXFrameWorkHook shows in both tests.
const tSlotPin<cKXFrameWorkHook> kFrameWorkHookSlots[] = {TRAVONEL_FRAMEWORK_HOOK_SLOTS(cKXFrameWorkHook)};

// These are the calls a display hook receives, so the table is checked on an object that
// implements the interface and not on the display system. OnSurfacesRestored is 5 here and 13 in
// the driver's table.
const tSlotPin<cKXDisplayHook> kDisplayHookSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXDisplayHook),
    TRAVONEL_SLOT(cKXDisplayHook, 3, OnDisplayStart),
    TRAVONEL_SLOT(cKXDisplayHook, 4, ReservedHookCall),
    TRAVONEL_SLOT(cKXDisplayHook, 5, OnSurfacesRestored),
    TRAVONEL_SLOT(cKXDisplayHook, 6, OnDisplayPaint),
    TRAVONEL_SLOT(cKXDisplayHook, 7, OnWindowedStart),
    TRAVONEL_SLOT(cKXDisplayHook, 8, OnEnterFullScreen),
    TRAVONEL_SLOT(cKXDisplayHook, 9, OnLeaveFullScreen),
};

// Four ids are asked of one display system that is not started. The entries common to system
// tables fill 0 to 12, which is why the display system's own two are pinned at 13 and 14.
TEST(GraphicsTableSlotsOf, DisplaySystem)
{
    cKXDisplaySystemW95 display;
    // The base pointer settles which part the reference count and the id lookups go through, as
    // the class has several bases.
    cKXSystem* system = &display;
    // The display is a local, not a counted heap object. Holding one reference over the whole test
    // keeps the count above zero while the lookups below take and give back theirs.
    system->AddRef();
    // The system id is matched against cKXDisplaySystemInterface, not against cKXSystem as in the
    // other tests, since this list also covers the two entries that go on after the common ones.
    ExpectIdTable(system, kKXIIDSystem, static_cast<cKXDisplaySystemInterface*>(&display), kDisplaySystemSlots);
    ExpectIdTable(system, kKXIIDDisplaySystem, static_cast<cKXDisplayInterface*>(&display), kDisplaySlots);
    ExpectIdTable(system, kKXIIDDisplayDriver, static_cast<cKXDisplayDriver*>(&display), kDisplayDriverSlots);
    ExpectIdTable(system, kKXIIDFrameWorkHook, static_cast<cKXFrameWorkHook*>(&display), kFrameWorkHookSlots);
    void* driver = Face(system, kKXIIDDisplayDriver);
    // The reserved entry answers true, unlike the image's reserved view entry 117, which answers
    // false. Callers may depend on either answer, so a reserved entry is not free to return
    // anything.
    EXPECT_TRUE(CallEntry<bool>(driver, 4)) << "4 Reserved";
    static_cast<cKXDisplayDriver*>(driver)->Release();
    // Ends the reference taken at the top, after the driver face has been given back. It is DecRef
    // and not Release because the object is a local whose storage goes with the scope.
    display.DecRef();

    travonel_test::cTestWinMgr hook;
    // The same pointer is both face and object: no id is asked here. The cast picks the hook part
    // of the test manager, as the address of the whole object need not be the hook's.
    ExpectTable(static_cast<cKXDisplayHook*>(&hook), static_cast<cKXDisplayHook*>(&hook), kDisplayHookSlots);
}

// The graphics module's directors (0xA21EE941, the destructor before
// RegisterURLs and AddDirector) and their framework hooks.
const tSlotPin<cKXCOMDirector> kDirectorSlots[] = {TRAVONEL_COM_DIRECTOR_SLOTS(cKXCOMDirector)};

// The two directors come from functions, and the test neither holds a reference to them nor
// deletes them. They are checked in one loop because they must offer the same two tables.
TEST(GraphicsTableSlotsOf, Directors)
{
    // A braced list needs a single element type, so the graphics director is cast to the base
    // class that the display director's function already returns.
    for (cKXCOMDirector* director : {static_cast<cKXCOMDirector*>(GetGraphicsDirector()), KXGetDisplayCOMDirector()}) {
        ExpectIdTable(director, kKXIIDCOMDirector, director, kDirectorSlots);
        ExpectIdTable(director, kKXIIDFrameWorkHook, static_cast<cKXFrameWorkHook*>(director), kFrameWorkHookSlots);
    }
    // Compares the call by number with the call by name on the same object, so the expected id
    // need not be written here. The director's own address works as the face because the director
    // table is at its start.
    EXPECT_EQ(CallEntry<uint32_t>(GetGraphicsDirector(), 13), GetGraphicsDirector()->GetDirectorID())
        << "13 GetDirectorID";
}

// The main window (0x5A5) and its Win32 interface (0xE46397DB).
const tSlotPin<cKXMainWindowW95> kMainWindowSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXMainWindowW95),
    TRAVONEL_SLOT(cKXMainWindowW95, 3, Create),
    TRAVONEL_SLOT(cKXMainWindowW95, 4, Shutdown),
    TRAVONEL_SLOT(cKXMainWindowW95, 5, ReservedCall1),
    TRAVONEL_SLOT(cKXMainWindowW95, 6, ReservedCall2),
    TRAVONEL_SLOT(cKXMainWindowW95, 7, SetRect),
    TRAVONEL_SLOT(cKXMainWindowW95, 8, GetRect),
    TRAVONEL_SLOT(cKXMainWindowW95, 9, ShowAndFocus),
    TRAVONEL_SLOT(cKXMainWindowW95, 10, Show),
    TRAVONEL_SLOT(cKXMainWindowW95, 11, SetTitle),
    TRAVONEL_SLOT(cKXMainWindowW95, 12, OnMoveOrSize),
    TRAVONEL_SLOT(cKXMainWindowW95, 13, InvalidateAll),
    TRAVONEL_SLOT(cKXMainWindowW95, 14, ApplyWindowedStyle),
    TRAVONEL_SLOT(cKXMainWindowW95, 15, ApplyFullScreenStyle),
    TRAVONEL_SLOT(cKXMainWindowW95, 16, PausePainting),
    TRAVONEL_SLOT(cKXMainWindowW95, 17, ResumePainting),
    TRAVONEL_SLOT(cKXMainWindowW95, 18, SetScreenBuffer),
    TRAVONEL_SLOT(cKXMainWindowW95, 19, GetScreenBuffer),
    TRAVONEL_SLOT(cKXMainWindowW95, 20, SetInputTarget),
    TRAVONEL_SLOT(cKXMainWindowW95, 21, SetPassThrough),
    TRAVONEL_SLOT(cKXMainWindowW95, 22, GetMouseX),
    TRAVONEL_SLOT(cKXMainWindowW95, 23, GetMouseY),
    TRAVONEL_SLOT(cKXMainWindowW95, 24, UpdateRoot),
    TRAVONEL_SLOT(cKXMainWindowW95, 25, CentreOnWorkArea),
    TRAVONEL_SLOT(cKXMainWindowW95, 26, GetWidth),
    TRAVONEL_SLOT(cKXMainWindowW95, 27, GetHeight),
    TRAVONEL_SLOT(cKXMainWindowW95, 28, GetLeft),
    TRAVONEL_SLOT(cKXMainWindowW95, 29, GetTop),
    TRAVONEL_SLOT(cKXMainWindowW95, 30, GetRight),
    TRAVONEL_SLOT(cKXMainWindowW95, 31, GetBottom),
};

// Kept apart from the window's main table: the Win32 handle is reached by a second id, and callers
// that use the main table alone do not see it.
const tSlotPin<cKXMainWindowWin32> kMainWindowWin32Slots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXMainWindowWin32),
    TRAVONEL_SLOT(cKXMainWindowWin32, 3, GetHandle),
};

// Checks the two tables of a window that has been constructed but not created, then sets a
// rectangle by number and reads it back in the same way. The rectangle calls must therefore work
// without a real window behind them.
TEST(GraphicsTableSlotsOf, MainWindow)
{
    tHeld<cKXMainWindowW95> window(new cKXMainWindowW95(nullptr));
    ExpectIdTable(window.get(), kKXIIDMainWindow, window.get(), kMainWindowSlots);
    ExpectIdTable(window.get(), kKXIIDMainWindowWin32, static_cast<cKXMainWindowWin32*>(window.get()),
                  kMainWindowWin32Slots);
    // The arguments are left, top, right and bottom, not a position and a size. With 10, 20, 110,
    // 70 the width is 110 - 10 = 100, while a reading as position and size would give 110.
    CallEntry<void>(window.get(), 7, 10, 20, 110, 70);  // SetRect
    EXPECT_EQ(CallEntry<int32_t>(window.get(), 26), 100) << "26 GetWidth";
    // The bottom is the edge itself, 70, and not the height, which would be 70 - 20 = 50. As all
    // the numbers differ, an entry off by one place, such as GetRight with 110, fails here.
    EXPECT_EQ(CallEntry<int32_t>(window.get(), 31), 70) << "31 GetBottom";
}

}  // namespace
