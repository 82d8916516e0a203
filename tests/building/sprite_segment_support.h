/*
 * Gives a test one sprite segment file to create, close and replace, with a display whose 16-bit
 * layout it picks. SetUp readies the COM library and registers the buffer and RLE image classes
 * before the test body runs. NewFile and CreateFile hand out the single file kept in mFile,
 * closing the previous one first. TearDown closes that file before it forgets the COM library.
 */
#pragma once
// A sprite segment file test: memory surfaces, a display of a chosen 16-bit
// layout, the COM classes the sprite reader makes its pictures with, and a
// fresh folder.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "building/files/sprite_segment_file.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "graphics/display/display_system.h"
#include "graphics/display/graphics_director.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/sprites/rle_image.h"
#include "tests/graphics/pixel_buffer_fixture.h"
#include "tests/support/temp_folder.h"

namespace travonel_test {

class cLayoutDisplay : public cKXDisplaySystem {
public:
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        *out = cKXPixelFormat(mCode);
        return out;
    }
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override
    {
        return KXPackRGBOut(mCode, *out, r, g, b);
    }
    // Both overrides read this at the time of the call, so a test can switch layouts between two
    // operations.
    uint32_t mCode = kKXPixelFormat565;
};

class SpriteFileTest : public PixelBufferTest {
protected:
    void SetUp() override
    {
        PixelBufferTest::SetUp();
        ASSERT_TRUE(mFolder.Ok());
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
        GetAppCOMDirector()->AddClass(kKXCLSIDRLEImage, KXCreateRLEImageBuffer, 0);
        // The display is a member, not a heap object: this extra reference keeps balanced AddRef
        // and Release calls by its users from bringing its count to zero.
        mDisplay.AddRef();
    }
    void TearDown() override
    {
        CloseFile();
        GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
        PixelBufferTest::TearDown();
    }

    cWQString Path(const char* name = "sprites.DAT") const { return cWQString(mFolder.Windows(name)); }

    // A new file object (one reference held by the test).
    cSpriteSegmentFile* NewFile()
    {
        // A pointer handed out earlier must not be used after this.
        CloseFile();
        mFile = new cSpriteSegmentFile(&mDisplay);
        mFile->AddRef();
        return mFile;
    }
    cSpriteSegmentFile* CreateFile(const char* name = "sprites.DAT")
    {
        NewFile();
        // A failed Create marks the test as failed but still returns the file, which CloseFile
        // later releases.
        EXPECT_TRUE(mFile->Create(Path(name)));
        return mFile;
    }
    void CloseFile()
    {
        if (mFile == nullptr)
            return;
        mFile->Close();
        mFile->Release();
        mFile = nullptr;
    }

    // A 32-bit picture whose pixel (x, y) is f(x, y).
    template <class F>
    static cKXBufferW95* Make32(uint32_t width, uint32_t height, F f)
    {
        cKXBufferW95* b = Make(width, height, kKXPixelFormat32);
        EXPECT_TRUE(b->Lock(kKXLockPixels));
        uint8_t* bits = static_cast<uint8_t*>(b->GetBits());
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t v = f(x, y);
                // Rows lie a pitch apart, which may be more than width * 4: with a pitch of 16,
                // pixel (2, 1) starts at byte 24.
                std::memcpy(bits + size_t{y} * b->GetPitch() + x * 4, &v, 4);
            }
        b->Unlock(kKXLockPixels);
        return b;
    }
    static uint32_t At32(cKXBuffer* b, uint32_t x, uint32_t y)
    {
        uint32_t v = 0;
        EXPECT_TRUE(b->Lock(kKXLockPixels));
        std::memcpy(&v, static_cast<uint8_t*>(b->GetBits()) + size_t{y} * b->GetPitch() + x * 4, 4);
        b->Unlock(kKXLockPixels);
        return v;
    }
    static uint32_t Code(cKXBuffer* b)
    {
        cKXPixelFormat f;
        b->GetPixelFormatOut(&f);
        return f.code;
    }

    cTestTempFolder mFolder;
    cKXCOMLibrary mLibrary;
    cLayoutDisplay mDisplay;
    cSpriteSegmentFile* mFile = nullptr;
};

}  // namespace travonel_test
