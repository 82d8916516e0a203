// The resource database's module directors: every class made by id through
// the COM library, the LZO compressor object, and the resource manager the
// first director's start adds to a running framework.

#include "resources/resource_module.h"

#include <gtest/gtest.h>
#include <lzo/lzoconf.h>

#include <functional>
#include <string>

#include "foundation/com/com_library.h"
#include "foundation/com/framework.h"
#include "foundation/com/service_accessors.h"
#include "resources/store/db_segment_directory.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/store/db_segment_packed.h"
#include "resources/store/db_segment_qiff.h"
#include "resources/kinds/image_buffer_loader.h"
#include "resources/kinds/keymap_resource.h"
#include "resources/store/lzo_compressor.h"
#include "resources/kinds/palette_resource.h"
#include "resources/store/res_key_list.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "resources/serial_loader.h"
#include "resources/kinds/string_resource.h"
#include "resources/kinds/token_resource.h"
#include "tests/support/framework_fixture.h"

using namespace travonel_test;

namespace {

// Adds directors to the program's director for one scope; the tree is as it
// was afterwards.
class cAddedDirectors {
public:
    // The directors are kept as plain pointers and are not owned, so each must outlive this
    // object. The module tests pass the directors that the resource module accessors return.
    explicit cAddedDirectors(std::initializer_list<cKXCOMDirector*> directors) : mDirectors(directors)
    {
        for (cKXCOMDirector* director : mDirectors)
            GetAppCOMDirector()->AddDirector(director);
    }
    ~cAddedDirectors()
    {
        // Undoes the constructor's additions in the same order. In these tests the object lives
        // inside the body given to RunFramework, so the removal happens while the framework is
        // still running.
        for (cKXCOMDirector* director : mDirectors)
            GetAppCOMDirector()->RemoveDirectorTree(director);
    }
    // A copy would take the same directors out of the tree a second time when it was destroyed.
    cAddedDirectors(const cAddedDirectors&) = delete;
    cAddedDirectors& operator=(const cAddedDirectors&) = delete;

private:
    std::vector<cKXCOMDirector*> mDirectors;
};

// Runs body inside a running framework.
void RunFramework(std::function<void()> body)
{
    // The body is hooked in as the application's run step, so it executes after the framework has
    // been set up. A failed ASSERT in a body returns from that lambda alone; the run step still
    // answers true and the framework ends in its usual way.
    cFrameworkTest test([&](cTestApp& app) {
        app.mRun = [&] {
            body();
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
}

// One class of a module: asked with iid, the object is checked to be of the
// class Made and released.
struct ClassCase {
    // Printed with a failed expectation, to tell which entry of a table loop went wrong.
    const char* name;
    KXCLSID clsid;
    KXIID iid;
    // Takes over the one reference that came with the object and gives it back, so it may be
    // called once per object made.
    std::function<bool(void*)> isMade;
};

// Face must be the interface that iid names: the object arrives as a void pointer, and casting it
// back to another base would give a wrong address. Made is the concrete class expected behind it.
// Where both are the same type, as for the key list, the check proves no more than that an object
// came back.
template <class Face, class Made>
ClassCase Case(const char* name, KXCLSID clsid, KXIID iid)
{
    return {name, clsid, iid, [](void* out) {
                Face* face = static_cast<Face*>(out);
                // The class is checked before the release, because the release may destroy the
                // object.
                const bool made = dynamic_cast<Made*>(face) != nullptr;
                face->Release();
                return made;
            }};
}

// Asks the COM library for the class; "absent" when no module made it,
// else whether the object is of the right class.
std::string MakeByID(const ClassCase& c)
{
    void* out = nullptr;
    // On failure nothing was handed out, so there is nothing to release. On success isMade
    // releases the object, and no reference is left over on either path.
    if (!KXGetCOMLibrary()->GetClassObject(c.clsid, c.iid, &out))
        return "absent";
    return c.isMade(out) ? "made" : "wrong class";
}

// The classes expected from the first director. The palette loader is listed twice because it is
// asked for through two interfaces, as a resource loader and as a palette file. The table is built
// on the first call and shared by later ones.
const std::vector<ClassCase>& FirstModuleClasses()
{
    static const std::vector<ClassCase> cases = {
        Case<cKXDBSegment, cKXDBSegmentQIFF>("QIFF segment", kKXCLSIDDBSegmentQIFF, kKXIIDDBSegment),
        Case<cKXDBSegment, cKXDBSegmentIndexedFile>("indexed file", kKXCLSIDDBSegmentIndexedFile, kKXIIDDBSegment),
        Case<cKXResKeyList, cKXResKeyList>("key list", kKXCLSIDResKeyList, kKXIIDResKeyList),
        Case<cKXDBSegment, cKXDBSegmentDirectory>("directory", kKXCLSIDDBSegmentDirectory, kKXIIDDBSegment),
        Case<cKXResourceLoader, cKXStringLoader>("string loader", kKXCLSIDStringLoader, kKXIIDResourceLoader),
        Case<cKXDBSegment, cKXDBSegmentPacked>("packed", kKXCLSIDDBSegmentPacked, kKXIIDDBSegment),
        Case<cWQCompressor, cWQCompressor>("compressor", kWQCLSIDCompressor, kWQIIDCompressor),
        Case<cWQCompressor, cKXLZOCompressor>("LZO compressor", kKXCLSIDLZOCompressor, kWQIIDCompressor),
        Case<cKXResourceLoader, cKXTokenLoader>("token loader", kKXCLSIDTokenLoader, kKXIIDResourceLoader),
        Case<cKXResourceLoader, cKXPaletteLoader>("palette loader", kKXCLSIDPaletteLoader, kKXIIDResourceLoader),
        Case<cKXPaletteFileInterface, cKXPaletteLoader>("palette file", kKXCLSIDPaletteLoader, kKXIIDPaletteFile),
        Case<cKXResourceLoader, cKXKeyMapLoader>("key-map loader", kKXCLSIDKeyMapLoader, kKXIIDResourceLoader),
        Case<cKXResourceLoader, cKXSerialLoader>("serial loader", kKXCLSIDSerialLoader, kKXIIDResourceLoader),
    };
    return cases;
}

// Kept apart from the table because the second director makes this class; the test below relies on
// it being absent while the first director alone is added.
const ClassCase kImageBufferLoader = Case<cKXResourceLoader, cKXImageBufferLoader>(
    "image-buffer loader", kKXCLSIDImageBufferLoader, kKXIIDResourceLoader);

TEST(ResourceModule, DirectorIds)
{
    EXPECT_EQ(GetResourceModule()->GetDirectorID(), 0xC3CAEC3Bu);
    EXPECT_EQ(GetResourceModule2()->GetDirectorID(), 0xA431A334u);
    EXPECT_EQ(GetResourceModule(), GetResourceModule()) << "one static director";
}

// Goes through three states: no module added, the first one alone, then both. The inner scope
// takes the first director out again before it is added a second time together with the other.
TEST(ResourceModule, EveryClassIsMadeByIdOnceItsDirectorIsAdded)
{
    RunFramework([] {
        for (const ClassCase& c : FirstModuleClasses())
            EXPECT_EQ(MakeByID(c), "absent") << c.name << " before the module is added";
        EXPECT_EQ(MakeByID(kImageBufferLoader), "absent");
        {
            cAddedDirectors added{GetResourceModule()};
            for (const ClassCase& c : FirstModuleClasses())
                EXPECT_EQ(MakeByID(c), "made") << c.name;
            EXPECT_EQ(MakeByID(kImageBufferLoader), "absent") << "the second director's class";
        }
        cAddedDirectors added{GetResourceModule(), GetResourceModule2()};
        EXPECT_EQ(MakeByID(kImageBufferLoader), "made");
        // One class of the first module is enough here, to show that it still answers with the
        // second director beside it.
        EXPECT_EQ(MakeByID(FirstModuleClasses().front()), "made");
    });
}

TEST(ResourceModule, ResourceManagerIsMadeByIdAsASystem)
{
    RunFramework([] {
        cAddedDirectors added{GetResourceModule()};
        cKXSystemInterface* system = nullptr;
        // The out pointer has the type that the interface id names, which the cast to void**
        // depends on. ASSERT leaves the body here, before a null pointer could be used.
        ASSERT_TRUE(KXGetCOMLibrary()->GetClassObject(kKXCLSIDResourceManager, kKXIIDSystem,
                                                      reinterpret_cast<void**>(&system)));
        cKXResourceManager* manager = dynamic_cast<cKXResourceManager*>(system);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(system->GetServiceID(), kKXSIDResourceManager);
        // Creation handed over a single reference, so this release brings the count to zero. The
        // manager pointer stays usable for the delete below.
        EXPECT_EQ(system->Release(), 0u);
        // Release only counts down: whoever made it frees it.
        delete manager;
    });
}

// The class table asks for this class as a plain segment; here the same class id is asked for its
// file interface.
TEST(ResourceModule, IndexedFileComesUnboundThroughItsFileInterface)
{
    RunFramework([] {
        cAddedDirectors added{GetResourceModule()};
        cKXDBFileSegment* file = nullptr;
        ASSERT_TRUE(KXGetCOMLibrary()->GetClassObject(kKXCLSIDDBSegmentIndexedFile, kKXIIDDBFileSegment,
                                                      reinterpret_cast<void**>(&file)));
        // Starts with text in it, so that a length of zero afterwards proves the call emptied the
        // string and did not just leave it alone. The call answers true even with no file bound.
        cWQString name("not yet");
        EXPECT_TRUE(file->GetFileName(name));
        EXPECT_EQ(name.Length(), 0u) << "no file bound";
        file->Release();
    });
}

TEST(ResourceModule, LZOCompressorAnswersSizesAndVersionButCompressesNothing)
{
    RunFramework([] {
        cAddedDirectors added{GetResourceModule()};
        cWQCompressor* lzo = nullptr;
        ASSERT_TRUE(KXGetCOMLibrary()->GetClassObject(kKXCLSIDLZOCompressor, kWQIIDCompressor,
                                                      reinterpret_cast<void**>(&lzo)));
        // The four expected bounds fit n + n/64 + 27 with whole-number division: 6400 + 100 + 27 =
        // 6527, and zero input still needs 27. From 63 to 64 the bound grows by two, 90 to 92,
        // because the division then yields its first 1.
        EXPECT_EQ(lzo->GetMaxCompressedSize(6400), 6527u);
        EXPECT_EQ(lzo->GetMaxCompressedSize(0), 27u);
        EXPECT_EQ(lzo->GetMaxCompressedSize(63), 90u);
        EXPECT_EQ(lzo->GetMaxCompressedSize(64), 92u);

        // Two little-endian 32-bit sizes: bytes 0 to 3 give the uncompressed size 0x1900, bytes 4
        // to 7 the compressed size 0x1234. Three bytes cannot hold the first field, so that call
        // below answers 0.
        const uint8_t block[8] = {0x00, 0x19, 0x00, 0x00, 0x34, 0x12, 0x00, 0x00};
        EXPECT_EQ(lzo->GetUncompressedSize(block, sizeof block), 0x1900u);
        EXPECT_EQ(lzo->GetCompressedSize(block), 0x1234u);
        EXPECT_EQ(lzo->GetUncompressedSize(block, 3), 0u) << "short block";
        EXPECT_EQ(lzo->GetUncompressedSize(nullptr, 8), 0u);
        EXPECT_EQ(lzo->GetCompressedSize(nullptr), 0u);

        uint8_t out[64];
        // The fill value makes a stray write visible, and the 99 in size shows that both failing
        // calls set it to 0 themselves.
        std::fill(std::begin(out), std::end(out), uint8_t{0xAB});
        uint32_t size = 99;
        EXPECT_FALSE(lzo->Compress(block, sizeof block, out, &size));
        EXPECT_EQ(size, 0u);
        size = 99;
        EXPECT_FALSE(lzo->Decompress(block, sizeof block, out, sizeof out, &size));
        EXPECT_EQ(size, 0u);
        EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [](uint8_t b) { return b == 0xAB; }))
            << "nothing written";

        cWQString version;
        lzo->GetVersion(version);
        // The expected text is built from the linked LZO library's own version and date, joined by
        // one space, so it follows the library when that changes.
        EXPECT_EQ(std::string(version.CStr()), std::string(lzo_version_string()) + " " + lzo_version_date());

        cKXInterface* base = nullptr;
        EXPECT_TRUE(KXQuery(lzo, kKXIIDUnknown, &base));
        // Compared as untyped addresses, since the two pointers have different interface types.
        EXPECT_EQ(static_cast<void*>(base), static_cast<void*>(lzo));
        void* none = nullptr;
        EXPECT_FALSE(lzo->QueryInterface(kKXIIDResourceLoader, &none));
        // Two references are held at this point, one from the creation and one from the successful
        // query for the base interface. The refused query added none, so the counts run 1, then 0.
        EXPECT_EQ(lzo->Release(), 1u);
        EXPECT_EQ(lzo->Release(), 0u) << "the last reference frees it";
    });
}

TEST(ResourceModule, LZOWorkAreaIsAlignedInsideItsBlock)
{
    // Made directly on the stack, without the COM library or a framework, and never released: its
    // lifetime is the scope of the test.
    cKXLZOCompressor lzo;
    ASSERT_TRUE(lzo.HasWorkArea());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lzo.GetWorkArea()) % 16, 0u);
}

TEST(ResourceModule, StartPutsAResourceManagerIntoTheRunningFramework)
{
    // Twice: each framework of the process gets a manager of its own.
    for (int run = 0; run < 2; ++run) {
        RunFramework([] {
            cAddedDirectors added{GetResourceModule()};
            cKXResourceManagerInterface* none = nullptr;
            // Adding the director makes the class known but creates no manager; the service
            // appears with InitModule.
            EXPECT_FALSE(KXGetFrameWork()->GetSystemService(kKXSIDResourceManager, kKXIIDResourceManager,
                                                            reinterpret_cast<void**>(&none)));
            EXPECT_TRUE(GetResourceModule()->InitModule(KXGetCOMLibrary()));
            cKXResourceManagerInterface* manager = nullptr;
            ASSERT_TRUE(KXGetFrameWork()->GetSystemService(kKXSIDResourceManager, kKXIIDResourceManager,
                                                           reinterpret_cast<void**>(&manager)));
            EXPECT_EQ(manager, GetResourceManager()) << "the accessor finds it";
            // It works: a key list of its own made through the module.
            cKXResKeyList* keys = nullptr;
            // The manager has opened nothing yet, so the list comes back empty. The caller
            // receives a reference to it and must release it.
            EXPECT_TRUE(manager->GetCachedKeys(&keys));
            ASSERT_NE(keys, nullptr);
            EXPECT_EQ(keys->GetCount(), 0u);
            keys->Release();

            // A second start keeps the first manager (the framework refuses
            // the same id twice) and still answers true.
            EXPECT_TRUE(GetResourceModule()->InitModule(KXGetCOMLibrary()));
            cKXResourceManagerInterface* again = nullptr;
            ASSERT_TRUE(KXGetFrameWork()->GetSystemService(kKXSIDResourceManager, kKXIIDResourceManager,
                                                           reinterpret_cast<void**>(&again)));
            EXPECT_EQ(again, manager);
            // Each successful GetSystemService call gave its own reference, so the same manager is
            // released twice here, once for each pointer.
            again->Release();
            manager->Release();
        });
    }
}

TEST(ResourceModule, StartAnswersTrueWhenNoManagerCanBeMade)
{
    RunFramework([] {
        // The module is not in the program's tree: the class is unknown.
        EXPECT_TRUE(GetResourceModule()->InitModule(KXGetCOMLibrary()));
        cKXResourceManagerInterface* manager = nullptr;
        EXPECT_FALSE(KXGetFrameWork()->GetSystemService(kKXSIDResourceManager, kKXIIDResourceManager,
                                                        reinterpret_cast<void**>(&manager)));
        // A null COM library is accepted too: the start still answers true.
        EXPECT_TRUE(GetResourceModule()->InitModule(nullptr));
    });
}

}  // namespace
