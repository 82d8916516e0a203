// The picture loader: its settings and save-format stack, pictures from
// records, image files and module bitmaps (the compiled-in resource table),
// and the game's picture handle through a running resource manager.

#include "resources/kinds/image_buffer_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "graphics/display/graphics_director.h"
#include "platform/modules/modules.h"
#include "resources/kinds/image_resource.h"
#include "resources/kinds/orb_buffer.h"
#include "resources/resource_manager.h"
#include "tests/graphics/pixel_buffer_fixture.h"
#include "tests/resources/memory_record.h"
#include "tests/resources/resource_support.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using travonel_test::cMemoryRecord;
using cBytes = std::vector<uint8_t>;

// Builds small bitmaps and picture records in memory, passes them through the loader and compares
// sizes, header bytes and pixels. BitmapResource supplies the bytes that tests register under this
// module handle, and cKXModuleBitmapRecord or the loader then finds them by module and id.
// ImageBufferLoaderTest prepares the COM director before each test and undoes that afterwards.
// GameBufferTest instead runs a framework, where a handle's request goes through the resource
// manager to the registered loader and a segment's record.
constexpr uintptr_t kTestModule = 0x7E570000;

// A bitmap resource as a module stores it: a 40-byte header, a colour table
// and bottom-up rows.
cBytes BitmapResource(uint32_t width, uint32_t height, uint16_t bits, uint32_t used, uint32_t tableEntries)
{
    // Header fields not set below stay zero, including the compression field at offset 16.
    cBytes b(40, 0);
    KXStoreLE32(b.data(), 40);
    KXStoreLE32(b.data() + 4, width);
    KXStoreLE32(b.data() + 8, height);
    KXStoreLE16(b.data() + 12, 1);
    KXStoreLE16(b.data() + 14, bits);
    // The stated colour count is separate from the number of entries appended, so a caller can
    // state 0 and still supply a full table.
    KXStoreLE32(b.data() + 32, used);
    b.resize(b.size() + tableEntries * 4, 0);
    // Rows are padded to a multiple of 4 bytes: 2 pixels at 8 bits need 2 bytes and take 4, while
    // 8 pixels at 24 bits take exactly 24.
    const uint32_t row = ((bits * width + 7) / 8 + 3) & ~3u;
    for (uint32_t i = 0; i < row * height; ++i)
        b.push_back(static_cast<uint8_t>(i * 7));
    return b;
}

class ImageBufferLoaderTest : public travonel_test::PixelBufferTest {
protected:
    void SetUp() override
    {
        PixelBufferTest::SetUp();
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
        // The fixture keeps a reference of its own, so balanced AddRef and Release calls in a test
        // cannot bring the count of this member object to zero.
        mLoader.AddRef();
    }
    void TearDown() override
    {
        // This runs even when an ASSERT ends the test early, so id 7 does not stay registered for
        // the next test.
        plat::UnregisterModuleResource(kTestModule, plat::kResourceTypeBitmap, 7);
        // The director was given the address of mLibrary, so it must forget it before the fixture
        // is destroyed.
        GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
        PixelBufferTest::TearDown();
    }

    cKXCOMLibrary mLibrary;
    cKXImageBufferLoader mLoader;
};

TEST_F(ImageBufferLoaderTest, SettingsAndTheSaveFormatStack)
{
    EXPECT_EQ(mLoader.GetLoadFlag(), 0u);
    EXPECT_EQ(mLoader.GetPixelFormatSetting(), cKXPixelFormat(4, 16));
    EXPECT_EQ(mLoader.GetSaveFormat(), 2u);
    // Popping with nothing pushed fails and leaves the default format 2 in force.
    EXPECT_FALSE(mLoader.PopSaveFormat());
    EXPECT_EQ(mLoader.GetSaveFormat(), 2u);
    const cKXPixelFormat eight(kKXPixelFormat8Bit);
    mLoader.SetPixelFormat(&eight);
    mLoader.SetLoadFlag(2);
    EXPECT_EQ(mLoader.GetPixelFormatSetting(), eight);
    EXPECT_EQ(mLoader.GetLoadFlag(), 2u);

    cORBBufferLoaderInterface* settings = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXResourceLoader*>(&mLoader), kORBIIDBufferLoader, &settings));
    // The cast adjusts the address to the right base class, so the comparison holds even if the
    // interface is not at the start of the object.
    EXPECT_EQ(settings, static_cast<cORBBufferLoaderInterface*>(&mLoader));
    // Gives back the reference that the successful query added.
    settings->Release();

    travonel_test::cHeldBuffer picture(Make(1, 1));
    Fill(picture.get(), 0xF800);
    EXPECT_TRUE(mLoader.PushSaveFormat(kKXImageFormBMP24));
    cMemoryRecord bmp;
    ASSERT_TRUE(mLoader.SaveImageRecord(picture.get(), &bmp));
    // 14 bytes of file header, 40 of bitmap header and one 3-byte pixel padded to 4 make 58.
    EXPECT_EQ(bmp.mBytes.size(), 58u);
    EXPECT_EQ(bmp.mBytes[0], 'B');
    EXPECT_TRUE(mLoader.PopSaveFormat());
    cMemoryRecord packed;
    ASSERT_TRUE(mLoader.SaveImageRecord(picture.get(), &packed));
    // After the pop the default applies again, and the record starts with that format number, 2.
    EXPECT_EQ(KXLoadLE32(packed.mBytes.data()), 2u);
    EXPECT_FALSE(mLoader.SaveImageRecord(nullptr, &packed));
    EXPECT_FALSE(mLoader.SaveImageRecord(picture.get(), nullptr));

    // What was saved loads again.
    mLoader.SetPixelFormat(&mLoader.GetPixelFormatSetting());
    cKXBuffer* loaded = nullptr;
    // Loading must begin at the first byte, so the position is set back explicitly.
    packed.mPosition = 0;
    ASSERT_TRUE(mLoader.LoadImageRecord(&loaded, &packed));
    EXPECT_EQ(At(loaded, 0, 0), 0xF800);
    loaded->Release();
}

TEST_F(ImageBufferLoaderTest, MakesImageResourcesOfThePictureTypeOnly)
{
    void* out = nullptr;
    EXPECT_FALSE(mLoader.CreateResourceObject(0x600, kKXIIDResource, &out));
    cKXResource* resource = nullptr;
    ASSERT_TRUE(mLoader.CreateResourceObject(kORBResTypeBuffer, kKXIIDResource, reinterpret_cast<void**>(&resource)));
    *resource->GetType() = kORBResTypeBuffer;
    // Five 32-bit words are followed by a single 16-bit pixel, 0x1234.
    cMemoryRecord record(travonel_test::Bytes({1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0x34, 0x12}));
    EXPECT_TRUE(mLoader.DoReadResource(resource, &record));
    *resource->GetType() = 0x600;
    // The same bytes are offered again from the start, so the changed type is the only reason left
    // for the read to fail.
    record.mPosition = 0;
    EXPECT_FALSE(mLoader.DoReadResource(resource, &record));
    // A count of zero shows that neither read kept a reference to the resource.
    EXPECT_EQ(resource->Release(), 0u);
}

TEST_F(ImageBufferLoaderTest, ModuleBitmapsBecomeBmpRecords)
{
    // 8 x 40 at 24 bits: a 40-byte header and 960 bytes of rows.
    const cBytes resource = BitmapResource(8, 40, 24, 0, 0);
    ASSERT_EQ(resource.size(), 1000u);
    plat::RegisterModuleResource(kTestModule, plat::kResourceTypeBitmap, 7, resource.data(), 1000);
    cKXModuleBitmapRecord record;
    uint32_t size = 0;
    EXPECT_FALSE(record.GetSize(&size));
    ASSERT_TRUE(record.ReadBitmap(kTestModule, 0x10007));  // the id's low 16 bits name it
    ASSERT_TRUE(record.GetSize(&size));
    // The record puts a 14-byte file header before the 1000 resource bytes.
    EXPECT_EQ(size, 1014u);
    // "BM", then the total size 0x03F6 = 1014, four zero bytes, and the pixel offset 0x36 = 54,
    // which is 14 + 40.
    const cBytes head = {0x42, 0x4D, 0xF6, 0x03, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};
    EXPECT_EQ(cBytes(record.Data().begin(), record.Data().begin() + 14), head);
    EXPECT_EQ(cBytes(record.Data().begin() + 14, record.Data().end()), resource);
    // A record that already holds a bitmap refuses another read and keeps its bytes.
    EXPECT_FALSE(record.ReadBitmap(kTestModule, 7));
    EXPECT_EQ(record.Data().size(), 1014u);
    EXPECT_FALSE(record.Write("x", 1));

    // A read of one byte more than is left fails and leaves the position.
    cBytes bytes(1014);
    // This leaves 14 bytes: asking for 15 must fail, and the 14 can be read only if that failure
    // did not move the position.
    ASSERT_TRUE(record.Read(bytes.data(), 1000));
    EXPECT_FALSE(record.Read(bytes.data(), 15));
    EXPECT_TRUE(record.Read(bytes.data(), 14));
    // The seek is accepted at the end of the data, yet nothing can be read after it, so it does
    // not go to absolute offset 5, where 1009 bytes would remain.
    EXPECT_TRUE(record.Seek(5));
    EXPECT_FALSE(record.Read(bytes.data(), 1));

    cKXModuleBitmapRecord missing;
    EXPECT_FALSE(missing.ReadBitmap(kTestModule, 8));
    EXPECT_FALSE(missing.Read(bytes.data(), 1));
}

TEST_F(ImageBufferLoaderTest, ThePixelOffsetCountsHeaderAndColourTable)
{
    // Most offsets start from 54, the 14-byte file header plus a 40-byte bitmap header. A stated
    // count of 0 at 8 bits means 256 entries of 4 bytes, or 1024; at 4 bits it means 16, or 64.
    // The 12-byte header has 3-byte entries, 256 x 3 = 768. Compression 3 adds three 4-byte masks.
    const struct {
        const char* name;
        cBytes bitmap;
        uint32_t offset;
    } cases[] = {
        {"24 bits", BitmapResource(2, 2, 24, 0, 0), 54},
        {"8 bits, full table", BitmapResource(2, 2, 8, 0, 256), 54 + 1024},
        {"8 bits, two colours", BitmapResource(2, 2, 8, 2, 2), 54 + 8},
        {"4 bits", BitmapResource(2, 2, 4, 0, 16), 54 + 64},
        {"24 bits with a stated table", BitmapResource(2, 2, 24, 3, 3), 54 + 12},
        {"old header", [] { cBytes b(12, 0); KXStoreLE32(b.data(), 12); KXStoreLE16(b.data() + 10, 8); b.resize(12 + 768 + 4); return b; }(), 14 + 12 + 768},
        {"bit masks", [] { cBytes b = BitmapResource(2, 2, 16, 0, 3); KXStoreLE32(b.data() + 16, 3); return b; }(), 54 + 12},
        {"header larger than the data", [] { cBytes b = BitmapResource(1, 1, 24, 0, 0); KXStoreLE32(b.data(), 4000); return b; }(), 14 + 44},
        {"too short for a header", cBytes{40, 0}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The real size limits the result: a header claiming 4000 bytes counts as the 44 present,
        // giving 58, and a 2-byte resource gives 16.
        EXPECT_EQ(KXBitmapPixelOffset(c.bitmap.data(), uint32_t(c.bitmap.size())), c.offset);
    }
}

TEST_F(ImageBufferLoaderTest, ModuleAndProgramBitmapsLoadAsPictures)
{
    // 2 x 1, 8 bits with a two-colour table: red, then green.
    cBytes bitmap = BitmapResource(2, 1, 8, 2, 2);
    bitmap[40 + 2] = 255;   // entry 0: blue, green, red
    bitmap[44 + 1] = 255;   // entry 1
    // The pixels begin at 48, after 40 header bytes and two 4-byte entries. They are indices into
    // the table, and the last 2 bytes of the row are padding.
    bitmap[48] = 0;
    bitmap[49] = 1;
    plat::RegisterModuleResource(kTestModule, plat::kResourceTypeBitmap, 7, bitmap.data(), uint32_t(bitmap.size()));
    cKXBuffer* picture = nullptr;
    ASSERT_TRUE(mLoader.LoadModuleBitmap(kTestModule, 7, &picture));
    EXPECT_EQ(At(picture, 0, 0), KXPackRGB(kKXPixelFormat565, 255, 0, 0));
    EXPECT_EQ(At(picture, 1, 0), KXPackRGB(kKXPixelFormat565, 0, 255, 0));
    // The caller owns the returned picture and releases it before the pointer is reused.
    picture->Release();
    EXPECT_FALSE(mLoader.LoadModuleBitmap(kTestModule, 9, &picture));

    // Program bitmaps are looked up in the running program's own module, so the bytes are
    // registered there.
    plat::RegisterModuleResource(plat::GetModuleInstance(), plat::kResourceTypeBitmap, 301, bitmap.data(),
                                 uint32_t(bitmap.size()));
    ASSERT_TRUE(mLoader.LoadProgramBitmap(301, &picture, false, nullptr));
    EXPECT_EQ(At(picture, 1, 0), KXPackRGB(kKXPixelFormat565, 0, 255, 0));
    picture->Release();
    // TearDown removes only id 7 of the test module, so this entry has to be removed here.
    plat::UnregisterModuleResource(plat::GetModuleInstance(), plat::kResourceTypeBitmap, 301);
    EXPECT_FALSE(mLoader.LoadProgramBitmap(301, &picture, false, nullptr));
}

TEST_F(ImageBufferLoaderTest, ImageFilesSaveAndLoad)
{
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    travonel_test::cHeldBuffer picture(Make(3, 2));
    // Pixels get 1 to 6 times 0x0841, all different; the last one, at (2, 1), has 2 + 3 + 1 = 6.
    Paint(picture.get(), [](uint32_t x, uint32_t y) { return 0x0841 * (x + 3 * y + 1); });
    const cWQString path(folder.Windows("picture.img"));
    EXPECT_FALSE(mLoader.SaveImageFile(path, nullptr));
    // A null picture is refused without leaving an empty file behind, which would also block the
    // save that follows.
    EXPECT_FALSE(folder.HostExists("picture.img"));
    ASSERT_TRUE(mLoader.SaveImageFile(path, picture.get()));
    // Saving creates the file: it is not written over.
    EXPECT_FALSE(mLoader.SaveImageFile(path, picture.get()));
    cKXBuffer* loaded = nullptr;
    ASSERT_TRUE(mLoader.LoadImageFile(path, &loaded, false, nullptr));
    EXPECT_EQ(Snapshot(loaded).At16(2, 1), 0x0841 * 6);
    EXPECT_EQ(loaded->CountDifferentPixels(picture.get()), 0);
    loaded->Release();
    EXPECT_FALSE(mLoader.LoadImageFile(cWQString(folder.Windows("missing.img")), &loaded, false, nullptr));
}

// The game's picture handle over a framework's resource manager with the
// loader registered and a segment holding one raw picture record.
class GameBufferTest : public travonel_test::cDriverTest {};

TEST_F(GameBufferTest, HandlesLoadCountAndLetGo)
{
    GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
    GetAppCOMDirector()->AddClass(kKXCLSIDImageBufferLoader, KXCreateImageBufferLoader, 0);
    auto* manager = new cKXResourceManager;
    // Set inside mRun, so the test cannot pass when the framework never reaches the checks.
    bool ran = false;
    travonel_test::cFrameworkTest test([&](travonel_test::cTestApp& app) {
        app.mAddSystems = [&](travonel_test::cTestApp& a) { a.AddSystem(manager); };
        app.mRun = [&] {
            ran = true;
            EXPECT_TRUE(manager->RegisterLoader(kKXCLSIDImageBufferLoader, kORBResTypeBuffer));
            auto* segment = new travonel_test::cTestSegment;
            // The handle's constructor takes 9 before 5, the reverse of this key and of LoadFrom.
            // The two pixels at the end are 0x1234 and 0x5678.
            segment->Put({kORBResTypeBuffer, 5, 9},
                         travonel_test::Bytes({1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0x34, 0x12, 0x78, 0x56}));
            manager->AddSegment(segment);
            const cKXPixelFormat format(kKXPixelFormatDisplay16);
            {
                cORBBuffer handle(9, 5, 0, &format);
                EXPECT_TRUE(handle.IsValid());
                // Borrowed from the handle and not released here, so it is used only while the
                // handles in this block live.
                cKXBuffer* buffer = handle.GetBuffer();
                EXPECT_EQ(buffer->GetWidth(), 2u);
                cORBBuffer copy(handle);
                EXPECT_EQ(copy.GetBuffer(), buffer);
                cORBBuffer assigned;
                assigned = copy;
                // Assigning a handle to itself must not let go of the buffer it holds.
                assigned.Assign(assigned);
                EXPECT_EQ(assigned.GetBuffer(), buffer);
                cORBBuffer again;
                EXPECT_TRUE(again.LoadFrom(manager, 5, 9));
                EXPECT_EQ(again.GetBuffer(), buffer);
                // The cache's resource answered with the same buffer each time.
                EXPECT_TRUE(buffer->Lock(kKXLockPixels));
                // Column 1 is the second stored pixel, bytes 78 56, read while the pixels are
                // locked.
                EXPECT_EQ(buffer->GetPixel(1, 0), 0x5678u);
                buffer->Unlock(kKXLockPixels);
            }
            cORBBuffer missing(10, 5, 0, &format);
            EXPECT_FALSE(missing.IsValid());
            EXPECT_EQ(missing.GetBuffer(), nullptr);
            cORBBuffer nothing;
            EXPECT_FALSE(nothing.LoadFrom(manager, 5, 11));
            // The settings stay in the loader.
            cKXResourceLoader* loader = nullptr;
            EXPECT_TRUE(manager->GetLoader(kORBResTypeBuffer, &loader));
            // EXPECT_TRUE does not stop the test, so a failed lookup must not be dereferenced.
            if (loader != nullptr) {
                // The cast relies on the loader registered above for this type being a
                // cKXImageBufferLoader.
                EXPECT_EQ(static_cast<cKXImageBufferLoader*>(loader)->GetPixelFormatSetting(), format);
                loader->Release();
            }
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_TRUE(ran);
    // The test still owns the manager, and deletes it only after Run has returned because the
    // framework used it as a system.
    delete manager;
}

}  // namespace
