/*
 * Checks how a font manager creates, shares, lists and gives back fonts, first on a bare manager
 * and then on one running inside a test framework. Fonts come either from a face, drawn by a
 * synthetic glyph source that records its requests, or from files written to a temporary folder.
 * The manager lists a shared font once while callers hold counted references to it, so the tests
 * compare list size, reference count and number of recorded requests. The framework tests apply a
 * language first, because it decides which class of font a file becomes.
 */
#include <gtest/gtest.h>

#include "foundation/text/locale_mgr.h"
#include "graphics/text/bitmap_font.h"
#include "graphics/text/font_manager.h"
#include "graphics/text/scalable_font.h"
#include "platform/locale/c_locale.h"
#include "platform/locale/code_page.h"
#include "tests/graphics/font_support.h"
#include "tests/support/font_files.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/synthetic_glyphs.h"
#include "tests/support/table_slots.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace travonel_test;

// Holds a bare manager through one reference. mFace is declared before mGlyphs because the glyph
// source is constructed from it. The manager is released in the destructor's body, before the
// members go, so the fonts it still lists are given back while the display and the glyph source
// exist.
class FontManager : public testing::Test {
protected:
    FontManager() : mGlyphs(mFace)
    {
        mFace.SetAllWidths(3);
        mManager = new cKXFontManager();
        mManager->AddRef();
    }
    ~FontManager() override { mManager->Release(); }

    std::string WriteSheet(const std::string& name)
    {
        // Cells of 2 by 2 pixels with an advance of 2 are enough here: the tests that load this
        // file look at identity and counts, not at pixels.
        mFolder.Write(name, WriteGlyphSheetFile(MakeCellSheet(2, 2, 2, 0, 1, nullptr)));
        return mFolder.Windows(name);
    }
    std::string WriteBitmap(const std::string& name)
    {
        cBitmapFontFile file;
        file.Allocate();
        mFolder.Write(name, WriteBitmapFontFile(file));
        return mFolder.Windows(name);
    }
    // The font's reference count, read by adding one and taking it off.
    static uint32_t Count(cKXFont* font)
    {
        // AddRef returns the new count, so a font held twice gives 3 here and 2 is reported. The
        // caller must still hold a reference of its own, or the Release below would take the last
        // one.
        const uint32_t n = font->AddRef() - 1;
        font->Release();
        return n;
    }

    cTestTempFolder mFolder;
    cFontTestDisplay mDisplay;
    cSyntheticFace mFace;
    cSyntheticGlyphs mGlyphs;
    cKXFontManager* mManager = nullptr;
};

TEST_F(FontManager, InterfacesAndSystemOperations)
{
    cKXInterface* base = nullptr;
    cKXFontManager* self = nullptr;
    cKXSystemInterface* system = nullptr;
    ASSERT_TRUE(KXQuery(mManager, kKXIIDUnknown, &base));
    ASSERT_TRUE(KXQuery(mManager, kKXIIDFontManager, &self));
    ASSERT_TRUE(KXQuery(mManager, kKXIIDSystem, &system));
    EXPECT_EQ(self, mManager);
    EXPECT_EQ(system, static_cast<cKXSystemInterface*>(mManager));
    // A recognisable non-null value shows that a refused query leaves the out pointer as it was,
    // rather than clearing it.
    cKXInterface* none = reinterpret_cast<cKXInterface*>(0x1);
    EXPECT_FALSE(mManager->QueryInterface(kKXIIDFont, reinterpret_cast<void**>(&none)));
    EXPECT_EQ(none, reinterpret_cast<cKXInterface*>(0x1));
    // The fixture's own reference plus one for each of the three successful queries; the refused
    // one added nothing.
    EXPECT_EQ(mManager->GetRefCount(), 4u);
    base->Release();
    self->Release();
    system->Release();

    // The pointer stays usable after its Release because the fixture's reference keeps the object
    // alive.
    EXPECT_EQ(system->GetServiceID(), KXSID{0x20673960});
    EXPECT_EQ(system->GetPriority(), 900000);
    // Stopping has no effect: the manager still reports itself as running afterwards.
    system->SetRunning(false);
    EXPECT_TRUE(system->IsRunning());
    EXPECT_FALSE(system->OnSlowTick(1));
    EXPECT_TRUE(system->OnTick(1));
    EXPECT_TRUE(system->Install());
    system->SetServiceID(KXSID{0x3A0ADD8C});
    EXPECT_EQ(system->GetServiceID(), KXSID{0x3A0ADD8C});
}

TEST_F(FontManager, FontManagerTableThenTheSystemTable)
{
    // Each of these three Face calls leaves a reference behind, which is why the count is 4
    // further down and why the test ends by releasing through the tables themselves.
    void* face = Face(mManager, kKXIIDFontManager);
    void* base = Face(mManager, kKXIIDUnknown);
    void* system = Face(mManager, kKXIIDSystem);
    ASSERT_TRUE(face != nullptr && system != nullptr);
    EXPECT_EQ(base, face) << "id 1 gives the font-manager interface";
    EXPECT_NE(system, face);

    const cWQString name("Face Five");
    EXPECT_TRUE(CallSlot<bool>(face, 9, 5, &name)) << "9 SetFace";
    // Index 5 is the last one accepted, so the same call with 6 must fail.
    EXPECT_FALSE(CallSlot<bool>(face, 9, 6, &name));
    cWQString out;
    EXPECT_TRUE(CallSlot<bool>(face, 10, 5, &out)) << "10 GetFace";
    EXPECT_EQ(out, "Face Five");
    EXPECT_TRUE(CallSlot<bool>(face, 4)) << "4 RegisterSystemFaces";
    EXPECT_TRUE(mManager->FacesRegistered());
    cKXFont* font = CallSlot<cKXFont*>(face, 7, 1, 12, 0u, 0x1234u);
    ASSERT_NE(font, nullptr) << "7 CreateFont";
    EXPECT_EQ(mManager->GetFonts().size(), 1u);
    // The 0 is not a remaining count: ReleaseFont also returns 0 while another caller still holds
    // the font. The empty list on the next line is the real evidence.
    EXPECT_EQ(CallSlot<uint32_t>(face, 8, font), 0u) << "8 ReleaseFont";
    EXPECT_TRUE(mManager->GetFonts().empty());
    const cWQString missing(mFolder.Windows("missing.fnt"));
    EXPECT_EQ(CallSlot<cKXFont*>(face, 6, &missing), nullptr) << "6 LoadFontFile";
    EXPECT_TRUE(CallSlot<bool>(face, 5)) << "5 Shutdown";
    EXPECT_FALSE(mManager->FacesRegistered());

    EXPECT_EQ(CallSlot<KXSID>(system, 4), KXSID{0x20673960});
    EXPECT_EQ(CallSlot<int32_t>(system, 6), 900000);
    EXPECT_TRUE(CallSlot<bool>(system, 7));
    EXPECT_TRUE(CallSlot<bool>(system, 9)) << "Init registers the faces";
    EXPECT_TRUE(mManager->FacesRegistered());
    EXPECT_TRUE(CallSlot<bool>(system, 10)) << "Shutdown, the same operation as slot 5 of the other table";
    EXPECT_FALSE(mManager->FacesRegistered());
    EXPECT_FALSE(CallSlot<bool>(system, 11, 1u));
    EXPECT_TRUE(CallSlot<bool>(system, 12, 1u));
    EXPECT_TRUE(CallSlot<bool>(system, 13));
    EXPECT_EQ(mManager->GetRefCount(), 4u);
    // Three releases through three pointers bring 4 down to 3, 2 and 1, leaving the fixture's
    // reference for its destructor.
    EXPECT_EQ(CallSlot<uint32_t>(system, 3), 3u) << "one count behind both tables";
    EXPECT_EQ(CallSlot<uint32_t>(face, 3), 2u);
    EXPECT_EQ(CallSlot<uint32_t>(base, 3), 1u);
}

TEST_F(FontManager, Faces)
{
    cWQString name("kept");
    // Before registration even index 0 has no name, and the failed call leaves the caller's string
    // alone.
    EXPECT_FALSE(mManager->GetFace(0, name));
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(mManager->FacesRegistered());
    EXPECT_TRUE(mManager->Init());
    EXPECT_TRUE(mManager->FacesRegistered());
    const char* expected[] = {"Times New Roman", "Arial", "Courier New", "Lucida Console", "Wingdings"};
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(mManager->GetFace(i, name));
        EXPECT_EQ(name, expected[i]);
    }
    // Registration names indices 0 to 4 only. Index 5 is in range but empty until SetFace gives it
    // a name.
    EXPECT_FALSE(mManager->GetFace(5, name));
    // The limits from both sides: -1 and 6 are refused, 0 and 5 accepted. The accepted calls leave
    // "X" at index 5, which the end of the test relies on.
    for (auto [index, ok] : {std::pair{-1, false}, {0, true}, {5, true}, {6, false}}) {
        EXPECT_EQ(mManager->SetFace(index, cWQString("X")), ok) << index;
        EXPECT_EQ(mManager->GetFace(index, name), ok) << index;
    }
    EXPECT_TRUE(mManager->SetFace(4, cWQString("Arial Bold")));
    EXPECT_TRUE(mManager->RegisterSystemFaces());
    ASSERT_TRUE(mManager->GetFace(4, name));
    EXPECT_EQ(name, "Arial Bold") << "a second registration changes nothing";
    EXPECT_TRUE(mManager->Shutdown());
    EXPECT_FALSE(mManager->FacesRegistered());
    ASSERT_TRUE(mManager->GetFace(4, name));
    EXPECT_EQ(name, "Arial Bold") << "the faces outlive a shut-down";
    // Shutdown cleared the registered flag, so this call writes the five default names again.
    // Index 4 goes back to "Wingdings", while index 5, which has no default, keeps its "X".
    EXPECT_TRUE(mManager->RegisterSystemFaces());
    ASSERT_TRUE(mManager->GetFace(4, name));
    EXPECT_EQ(name, "Wingdings");
    ASSERT_TRUE(mManager->GetFace(5, name));
    EXPECT_EQ(name, "X");
}

TEST_F(FontManager, EqualRequestsShareALiveFont)
{
    cKXFont* a = mManager->CreateFont(1, 12, 0, 0x1234);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Count(a), 1u);
    cKXFont* b = mManager->CreateFont(1, 12, 0, 0x1234);
    EXPECT_EQ(b, a);
    EXPECT_EQ(Count(a), 2u);
    EXPECT_NE(dynamic_cast<cKXScalableFont*>(a), nullptr);
    // Two calls but a single request to the glyph source, so the second call was answered from the
    // list without rasterising.
    EXPECT_EQ(mFace.requests.size(), 1u);
    // Any of the four values differing makes another font.
    cKXFont* others[] = {mManager->CreateFont(1, 12, 0, 0x1235), mManager->CreateFont(2, 12, 0, 0x1234),
                         mManager->CreateFont(1, 13, 0, 0x1234), mManager->CreateFont(1, 12, 1, 0x1234)};
    for (cKXFont* f : others) {
        ASSERT_NE(f, nullptr);
        EXPECT_NE(f, a);
    }
    // The first font and the four variants. New fonts are appended, so the oldest stays at the
    // front.
    EXPECT_EQ(mManager->GetFonts().size(), 5u);
    EXPECT_EQ(mManager->GetFonts().front(), a);

    // Given back: the first release keeps it listed, the last forgets it.
    EXPECT_EQ(mManager->ReleaseFont(a), 0u);
    EXPECT_EQ(Count(a), 1u);
    EXPECT_EQ(mManager->GetFonts().size(), 5u);
    // This takes the count from 1 to 0 and destroys the font, so the pointer must not be used from
    // here on.
    EXPECT_EQ(mManager->ReleaseFont(a), 0u);
    EXPECT_EQ(mManager->GetFonts().size(), 4u);
    cKXFont* again = mManager->CreateFont(1, 12, 0, 0x1234);
    ASSERT_NE(again, nullptr);
    // The request count is compared rather than the pointers, because the new font may be
    // allocated at the address of the destroyed one. Five fonts were made before, so this is the
    // sixth request.
    EXPECT_EQ(mFace.requests.size(), 6u) << "a new font was rasterised";
    EXPECT_EQ(mManager->GetFonts().back(), again);
    // A font the manager did not make is left alone.
    cKXScalableFont stranger(0, 1, 0, 0);
    stranger.AddRef();
    EXPECT_EQ(mManager->ReleaseFont(&stranger), 0u);
    EXPECT_EQ(Count(&stranger), 1u);
    EXPECT_EQ(mManager->ReleaseFont(nullptr), 0u);
}

TEST_F(FontManager, FailedFontsAreNotListed)
{
    mFace.failCreate = true;
    EXPECT_EQ(mManager->CreateFont(0, 12, 0, 0), nullptr);
    EXPECT_TRUE(mManager->GetFonts().empty());
    mFace.failCreate = false;
    // Creation now succeeds and drawing fails, which reaches the later failure path; the manager
    // must drop the half-made font there too.
    mFace.failDraw = true;
    EXPECT_EQ(mManager->CreateFont(0, 12, 0, 0), nullptr) << "a failure after the sheet was made";
    EXPECT_EQ(mManager->LoadFontFile(cWQString(mFolder.Windows("missing.fbf"))), nullptr);
    mFolder.Write("bad.fbf", "short");
    EXPECT_EQ(mManager->LoadFontFile(cWQString(mFolder.Windows("bad.fbf"))), nullptr);
    EXPECT_TRUE(mManager->GetFonts().empty());
}

TEST_F(FontManager, FontFilesAreFoundByNameWithoutRegardToCase)
{
    const std::string path = WriteSheet("font12j.fon");
    cKXFont* font = mManager->LoadFontFile(cWQString(path));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetSourceKind(), kKXFontSourceSheet) << "in English every file is a glyph sheet";
    cKXFont* upper = mManager->LoadFontFile(cWQString(mFolder.Windows("FONT12J.FON")));
    EXPECT_EQ(upper, font);
    EXPECT_EQ(Count(font), 2u);
    // A face font has no file name and is never found by one.
    cKXFont* face = mManager->CreateFont(0, 12, 0, 0);
    ASSERT_NE(face, nullptr);
    // An empty name must not match the face font's missing one. It is treated as a file to open,
    // which fails, and the list stays at two.
    EXPECT_EQ(mManager->LoadFontFile(cWQString("")), nullptr);
    EXPECT_EQ(mManager->GetFonts().size(), 2u);
    // The two loads took two references on one font. Handing one back leaves a single reference,
    // the one the manager's own release covers.
    mManager->ReleaseFont(upper);  // the manager's shut-down gives back one each
}

TEST_F(FontManager, ShutdownReleasesEachFontOnce)
{
    cKXFont* once = mManager->CreateFont(0, 12, 0, 1);
    cKXFont* twice = mManager->CreateFont(0, 12, 0, 2);
    // The second equal request raises the count to 2, so this font can outlive the single release
    // that Shutdown makes for it.
    ASSERT_EQ(mManager->CreateFont(0, 12, 0, 2), twice);
    EXPECT_TRUE(mManager->Shutdown());
    EXPECT_TRUE(mManager->GetFonts().empty());
    (void)once;  // destroyed
    EXPECT_EQ(Count(twice), 1u) << "the other caller's reference is still held";
    EXPECT_TRUE(twice->IsEqual(twice));
    EXPECT_EQ(mManager->ReleaseFont(twice), 0u) << "no longer listed: left alone";
    // A result of 0 shows that the ReleaseFont call above took nothing, and that this was the last
    // reference.
    EXPECT_EQ(twice->Release(), 0u);
}

TEST_F(FontManager, DestructorGivesTheFontsBack)
{
    // A second manager, separate from the fixture's, so that its destruction happens inside the
    // test. It holds one font of each origin, and neither pointer is kept.
    cKXFontManager* manager = new cKXFontManager();
    manager->AddRef();
    ASSERT_NE(manager->CreateFont(0, 10, 0, 0), nullptr);
    ASSERT_NE(manager->LoadFontFile(cWQString(WriteSheet("a.fbf"))), nullptr);
    EXPECT_EQ(manager->Release(), 0u);  // the fonts go with it (checked by the leak checker)
}

TEST(FontManagerLanguages, BitmapFontLanguages)
{
    for (uint32_t language = 0; language < 45; ++language) {
        // Five languages count: 15 and 17 to 20. Number 16 lies between them and must give false,
        // so a plain range test would not do.
        const bool bitmap = language == 15 || language == 17 || language == 18 || language == 19 || language == 20;
        EXPECT_EQ(KXIsBitmapFontLanguage(language), bitmap) << language;
    }
}

// The language decides which kind of font is made.
class FontManagerInFramework : public testing::Test {
protected:
    ~FontManagerInFramework() override
    {
        // The C locale and the process code page belong to the whole process. Resetting them keeps
        // a language applied by one test from reaching the next.
        plat::SetCLocale("C");
        plat::SetProcessCodePage(1252);
    }

    // Runs the program with a language and a font manager (and a second one
    // under the replacement id when asked); body runs inside.
    void RunWith(uint32_t language, bool replacement, const std::function<void()>& body)
    {
        // The lambdas capture by reference, including body and language. That holds because Run is
        // called before this function returns.
        cFrameworkTest test([&](cTestApp& app) {
            app.mAddSystems = [&](cTestApp& a) {
                cWQLocaleMgr* locale = new cWQLocaleMgr();
                locale->AddLanguage(language);
                // The language is applied before the font managers are constructed and added, so
                // it is in place when they start up.
                locale->ApplyLanguage(language);
                a.AddSystem(locale);
                mAdded = new cKXFontManager();
                a.AddSystem(mAdded);
                mReplacement = nullptr;
                if (replacement) {
                    mReplacement = new cKXFontManager();
                    mReplacement->SetServiceID(kKXSIDFontManagerAlternate);
                    a.AddSystem(mReplacement);
                }
            };
            app.mRun = [&] {
                // A failed ASSERT in body returns from that lambda only. The program still ends
                // normally with 0, and the failure is reported by the test framework alone.
                body();
                return true;
            };
        });
        EXPECT_EQ(test.Run(""), 0);
    }

    cTestTempFolder mFolder;
    cFontTestDisplay mDisplay;
    cKXFontManager* mAdded = nullptr;
    cKXFontManager* mReplacement = nullptr;
};

TEST_F(FontManagerInFramework, JapaneseMakesBitmapFontsFromFonFiles)
{
    cBitmapFontFile bitmap;
    bitmap.Allocate();
    mFolder.Write("font12j.fon", WriteBitmapFontFile(bitmap));
    // The mixed-case extension gets a glyph sheet as its content, because only .fon and .FON
    // select the bitmap loader. With bitmap content the load would not show which loader was
    // chosen.
    mFolder.Write("a.Fon", WriteGlyphSheetFile(MakeCellSheet(2, 2, 2, 0, 1, nullptr)));
    mFolder.Write("b.FON", WriteBitmapFontFile(bitmap));
    RunWith(15, false, [&] {
        cKXFontManager* manager = KXGetFontManager();
        ASSERT_EQ(manager, mAdded);
        EXPECT_TRUE(manager->FacesRegistered()) << "Init ran in band A";
        EXPECT_EQ(manager->CreateFont(1, 12, 0, 0), nullptr) << "a bitmap font needs a file";
        // Asked twice to show that a failed request leaves nothing behind for an equal one to
        // find.
        EXPECT_EQ(manager->CreateFont(1, 12, 0, 0), nullptr);
        EXPECT_TRUE(manager->GetFonts().empty());
        cKXFont* j = manager->LoadFontFile(cWQString(mFolder.Windows("font12j.fon")));
        ASSERT_NE(dynamic_cast<cKXBitmapFont*>(j), nullptr);
        EXPECT_EQ(j->GetSize(), 12) << "the cell height of A";
        cKXFont* mixed = manager->LoadFontFile(cWQString(mFolder.Windows("a.Fon")));
        ASSERT_NE(dynamic_cast<cKXScalableFont*>(mixed), nullptr) << "neither .fon nor .FON";
        cKXFont* upper = manager->LoadFontFile(cWQString(mFolder.Windows("b.FON")));
        EXPECT_NE(dynamic_cast<cKXBitmapFont*>(upper), nullptr);
        EXPECT_EQ(manager->LoadFontFile(cWQString(mFolder.Windows("FONT12J.fon"))), j);
        // The lookup by a differently cased name above took a second reference; this gives it back
        // so that one remains for the manager.
        manager->ReleaseFont(j);
    });
}

TEST_F(FontManagerInFramework, EnglishLoadsEveryFileAsASheet)
{
    // The same file name as in the Japanese test but with sheet content, so the language alone
    // accounts for the different result.
    mFolder.Write("font12j.fon", WriteGlyphSheetFile(MakeCellSheet(2, 2, 2, 0, 1, nullptr)));
    cSyntheticFace face;
    face.SetAllWidths(2);
    cSyntheticGlyphs glyphs(face);
    RunWith(1, false, [&] {
        cKXFontManager* manager = KXGetFontManager();
        ASSERT_EQ(manager, mAdded);
        cKXFont* font = manager->LoadFontFile(cWQString(mFolder.Windows("font12j.fon")));
        EXPECT_NE(dynamic_cast<cKXScalableFont*>(font), nullptr);
        // The face name is read from the manager when the font is made.
        manager->SetFace(4, cWQString("Arial Bold"));
        ASSERT_NE(manager->CreateFont(4, 21, 0x11, 0x1234), nullptr);
        // Exactly one request: loading the sheet file asked the glyph source for nothing, so entry
        // 0 belongs to the CreateFont call.
        ASSERT_EQ(face.requests.size(), 1u);
        EXPECT_EQ(face.requests[0].face, "Arial Bold");
        EXPECT_EQ(face.requests[0].height, 21);
        EXPECT_EQ(face.requests[0].weight, 700);
    });
}

TEST_F(FontManagerInFramework, TheReplacementIdIsAskedFirst)
{
    RunWith(1, true, [&] {
        ASSERT_NE(mReplacement, nullptr);
        EXPECT_EQ(KXGetFontManager(), mReplacement);
        // Asked a second time to show that the answer stays the same once a manager has been
        // found.
        EXPECT_EQ(KXGetFontManager(), mReplacement);
    });
    EXPECT_EQ(KXGetFontManager(), nullptr) << "no framework, no service";
}

}  // namespace
