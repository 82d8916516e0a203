/*
 * Checks that the single graphics director hands out graphics objects by class id and interface
 * id, either itself or through its one child, the display director. Each lookup fills an untyped
 * pointer, which most tests cast down to the concrete class before releasing it. The last test
 * calls the creation functions directly instead. For that one the nothrow operator new is
 * replaced, and a flag raised around a single call makes its allocation fail on demand.
 */
#include "graphics/display/graphics_director.h"

#include <gtest/gtest.h>

#include <new>

#include "graphics/blend/blend_util.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format_helper.h"
#include "graphics/sprites/rle_image.h"

namespace {
// While set, allocations that may fail do.
bool gFailNothrowNew = false;
}  // namespace

// The allocation the factories use; the plain one stays the library's, so
// what it hands out is freed by the plain delete as always.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // Only the nothrow form looks at the flag. Plain new goes to the library as before, so code
    // using it can still allocate while the flag is raised.
    if (gFailNothrowNew)
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

// The language calls this form when a constructor throws inside a nothrow new expression. It
// passes the block to the plain delete, matching the plain new that supplied it.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    ::operator delete(p);
}

namespace {

TEST(GraphicsDirector, IsOneObjectWithItsId)
{
    cKXGraphicsDirector* director = GetGraphicsDirector();
    EXPECT_EQ(director, GetGraphicsDirector());
    EXPECT_EQ(director->GetDirectorID(), 0x246B917Au);
    ASSERT_EQ(director->Children().size(), 1u);
    EXPECT_EQ(director->Children()[0], KXGetDisplayCOMDirector());
    EXPECT_EQ(KXGetDisplayCOMDirector()->GetDirectorID(), 0x446B928Fu);
}

TEST(GraphicsDirector, MakesBuffersAndSpriteImagesAsBuffers)
{
    cKXGraphicsDirector* director = GetGraphicsDirector();
    cKXBuffer* buffer = nullptr;
    ASSERT_TRUE(director->GetClassObject(kKXCLSIDBuffer, kKXIIDBuffer, reinterpret_cast<void**>(&buffer)));
    // A successful lookup does not show which class was made, so the cast down to the concrete
    // class checks that.
    EXPECT_NE(dynamic_cast<cKXBufferW95*>(buffer), nullptr);
    buffer->Release();

    cKXBuffer* image = nullptr;
    ASSERT_TRUE(director->GetClassObject(kKXCLSIDRLEImage, kKXIIDBuffer, reinterpret_cast<void**>(&image)));
    EXPECT_NE(dynamic_cast<cKXRLEImage*>(image), nullptr);
    image->Release();
    cKXRLEImageInterface* imageView = nullptr;
    ASSERT_TRUE(director->GetClassObject(kKXCLSIDRLEImage, kKXIIDRLEImage, reinterpret_cast<void**>(&imageView)));
    imageView->Release();
}

TEST(GraphicsDirector, MakesTheBlendUtilityAndThePixelFormatHelper)
{
    cKXGraphicsDirector* director = GetGraphicsDirector();
    cKXSystemInterface* blend = nullptr;
    ASSERT_TRUE(director->GetClassObject(kKXCLSIDBlendUtil, kKXIIDSystem, reinterpret_cast<void**>(&blend)));
    EXPECT_NE(dynamic_cast<cKXBlendUtil*>(blend), nullptr);
    blend->Release();
    cKXSystemInterface* helper = nullptr;
    ASSERT_TRUE(director->GetClassObject(kKXCLSIDPixelFormatHelper, kKXIIDSystem, reinterpret_cast<void**>(&helper)));
    EXPECT_NE(dynamic_cast<cKXPixelFormatHelper*>(helper), nullptr);
    helper->Release();
    void* nothing = nullptr;
    // An id that no director knows must give false, with the out pointer null afterwards.
    EXPECT_FALSE(director->GetClassObject(KXCLSID{0x12345678}, kKXIIDUnknown, &nothing));
    EXPECT_EQ(nothing, nullptr);
}

TEST(GraphicsDirector, ReachesTheDisplaySystemThroughItsChild)
{
    cKXDisplayInterface* display = nullptr;
    ASSERT_TRUE(GetGraphicsDirector()->GetClassObject(kKXCLSIDDisplaySystemW95, kKXIIDDisplaySystem,
                                                      reinterpret_cast<void**>(&display)));
    EXPECT_NE(dynamic_cast<cKXDisplaySystemW95*>(display), nullptr);
    cKXDisplayDriver* driver = nullptr;
    ASSERT_TRUE(KXQuery(display, kKXIIDDisplayDriver, &driver));
    driver->Release();
    display->Release();
    KXBufferResetStaticSetup();
}

using Factory = cKXInterface* (*)();

class FactoryFailure : public testing::TestWithParam<Factory> {};

TEST_P(FactoryFailure, EachFactoryGivesNullWhenItsAllocationFails)
{
    gFailNothrowNew = true;
    cKXInterface* object = GetParam()();
    // Lowered before the check, so that only the factory call runs with failing allocations.
    gFailNothrowNew = false;
    EXPECT_EQ(object, nullptr);
    // And an object otherwise.
    object = GetParam()();
    ASSERT_NE(object, nullptr);
    // A factory's pointer is given a reference before it is released, whereas the results of
    // GetClassObject above are released as they come.
    object->AddRef();
    object->Release();
    KXBufferResetStaticSetup();
}

INSTANTIATE_TEST_SUITE_P(Factories, FactoryFailure,
                         testing::Values(&KXCreateBuffer, &KXCreateRLEImageBuffer, &KXCreateBlendUtil,
                                         &KXCreatePixelFormatHelper, &KXCreateDisplaySystem));

}  // namespace
