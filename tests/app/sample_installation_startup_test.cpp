// The converter program started headless on the generated sample
// installation: start-up finds every interface file, string table, font
// and cursor the sample writes, through the program's own loaders, and says
// nothing of a missing file. The sample is the same on every run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/converter_app.h"
#include "app/game_folder.h"
#include "foundation/runtime/debug_stream_w95.h"
#include "foundation/com/framework.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font.h"
#include "graphics/buffers/pixel_format.h"
#include "platform/fs/file_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "foundation/com/com_library.h"
#include "resources/kinds/image_buffer_loader.h"
#include "resources/kinds/orb_buffer.h"
#include "resources/kinds/string_resource.h"
#include "tests/app/program_fixture.h"
#include "tools/sample/cursors.h"
#include "tools/sample/fonts.h"
#include "tools/sample/interface_files.h"
#include "tools/sample/layout.h"
#include "tools/sample/string_tables.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"

namespace {

namespace fs = std::filesystem;

// Every file below a folder, by its path relative to it.
std::map<std::string, std::string> FilesBelow(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

class SampleStartupTest : public travonel_test::cConverterProgramTest {
protected:
    void SetUp() override
    {
        cConverterProgramTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteSampleLayout(mFolder.Host("sample"), &mLayout, &error)) << error;
        // The generator ran a framework of its own: the program starts
        // afresh, on the sample's registry file.
        plat::ResetWindows();
        plat::ResetSurfaceMachine();
        plat::ClearMessageQueue();
        KXResetDisplaySettings();
        KXBufferResetStaticSetup();
        mEnv.Set("TRAVONEL_REGISTRY", mLayout.registryFile.c_str());
    }
    void TearDown() override
    {
        if (mStarted)
            KXFrameWorkShutdown();
        cConverterProgramTest::TearDown();
    }

    void Start()
    {
        ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
        mStarted = true;
    }

    SampleLayout mLayout;
    bool mStarted = false;
};

TEST_F(SampleStartupTest, TheGameFolderAndItsBuildingsLieWhereTheProgramLooks)
{
    Start();
    EXPECT_TRUE(mBoxes.empty());
    const std::string game = plat::HostToWindowsPath(fs::absolute(mLayout.gameFolder).lexically_normal().string());
    EXPECT_EQ(GetGameFolder().Std(), game + "\\");
    // The building list starts in the Buildings folder beside the game's.
    const fs::path buildings = fs::path(mLayout.gameFolder) / ".." / "Buildings";
    size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(buildings))
        count += entry.path().extension() == ".bld" ? 1 : 0;
    EXPECT_EQ(count, 10u);
    // The settings file got the plug-in folder and kept its own lines.
    std::ifstream in(fs::path(mLayout.gameFolder) / "orbz.ini", std::ios::binary);
    const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("Plugin = " + game + "\\\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[Options]\r\nSound=0\r\n"), std::string::npos) << settings;
}

TEST_F(SampleStartupTest, StartUpReadsEveryFileAndReportsNoneMissing)
{
    Start();
    // Nothing to complain of: the game's interface library, which does not
    // exist here, is no complaint either.
    cKXDebugStreamW95* console = KXGetDebugStreamW95();
    ASSERT_NE(console, nullptr);
    for (const cWQString& line : console->Lines())
        EXPECT_TRUE(line.Std().empty()) << line.Std();

    // Every game string, through the resource manager's string loader.
    for (const SampleGameString& s : SampleGameStrings()) {
        cKXStringResRef text(s.instance, s.group);
        EXPECT_EQ(text.GetText().Std(), s.text) << std::hex << s.group << " " << s.instance;
    }
    // Every interface picture, through the image-buffer loader, at its size.
    const cKXPixelFormat format{kKXPixelFormatDisplay16, 16};
    for (const SampleInterfaceImage& image : SampleInterfaceImages()) {
        cORBBuffer picture(image.instance, image.group, 0, &format);
        ASSERT_NE(picture.GetBuffer(), nullptr) << std::hex << image.instance;
        EXPECT_EQ(picture.GetBuffer()->GetWidth(), uint32_t(image.width)) << std::hex << image.instance;
        EXPECT_EQ(picture.GetBuffer()->GetHeight(), uint32_t(image.height)) << std::hex << image.instance;
    }

    cKXWinStyle* style = KXGetWinStyle();
    ASSERT_NE(style, nullptr);
    // The style's pictures are the game's, each cut by its control into
    // whole frames.
    struct Item {
        uint32_t id;
        uint32_t widthDivisor;
        uint32_t heightDivisor;
    };
    const Item items[] = {
        {0xE2B14588, 1, 1}, {0xE2B14589, 4, 4}, {15, 4, 1}, {2, 4, 1},  {3, 1, 4},
        {4, 12, 1},         {9, 4, 2},          {10, 4, 1}, {16, 8, 1}, {17, 8, 1},
    };
    for (const Item& item : items) {
        cKXBuffer* buffer = style->GetItem(item.id);
        ASSERT_NE(buffer, nullptr) << std::hex << item.id;
        EXPECT_GT(buffer->GetWidth(), 0u);
        EXPECT_EQ(buffer->GetWidth() % item.widthDivisor, 0u) << std::hex << item.id;
        EXPECT_EQ(buffer->GetHeight() % item.heightDivisor, 0u) << std::hex << item.id;
    }

    // Each style font is the sheet font of its own file.
    const std::pair<uint32_t, const char*> fonts[] = {
        {0, "system9.fbf"},     {2, "main10.fbf"},        {1, "main10.fbf"},         {14, "main10.fbf"},
        {16, "Serif17.fbf"},    {15, "main9.fbf"},        {3, "title9.fbf"},         {12, "title9.fbf"},
        {17, "systemloadsave.fbf"}, {11, "systemloadsave.fbf"}, {0xE2B14587, "title12.fbf"}, {13, "title12.fbf"},
    };
    for (const auto& [id, file] : fonts) {
        cKXFont* font = style->GetFont(id);
        ASSERT_NE(font, nullptr) << id;
        cWQString name;
        ASSERT_TRUE(font->GetFileName(name));
        const std::string expected = std::string("Res\\Text\\English\\") + file;
        EXPECT_EQ(name.Std().substr(name.Std().size() - std::min(name.Std().size(), expected.size())), expected);
        EXPECT_GT(font->GetCharHeight('A'), 8);
        EXPECT_GT(font->GetTextWidth("Landmark", 8), 20);
    }

    // The message box's captions.
    const std::pair<uint32_t, const char*> captions[] = {
        {0x5301814C, "Yes"},   {0x53018149, "No"},    {0x5301814A, "OK"},    {0x53018147, "Cancel"},
        {0x53018146, "Abort"}, {0x53018148, "Ignore"}, {0x5301814B, "Retry"}, {0x5377BE31, "..."},
    };
    for (const auto& [id, text] : captions) {
        auto* caption = dynamic_cast<cWQStringInterface*>(style->GetObject(id));
        ASSERT_NE(caption, nullptr) << std::hex << id;
        EXPECT_STREQ(caption->CStr(), text);
    }

    // Every cursor came from its file, with something to show.
    cKXCursorMgr* cursors = KXGetWinMgr()->GetCursorManager();
    ASSERT_NE(cursors, nullptr);
    const std::pair<uint32_t, const char*> files[] = {
        {0, "arrow"},
        {14, "wait cursor"},
        {2, "text edit cursor"},
        {15, "help arrow cursor"},
        {16, "hand cursor"},
        {17, "hand cursor"},
    };
    for (const auto& [id, stem] : files) {
        auto* cursor = dynamic_cast<cKXCursorW95*>(cursors->GetCursor(id));
        ASSERT_NE(cursor, nullptr) << id;
        EXPECT_NE(cursor->GetName().Std().find(std::string("cursors\\") + stem + "."), std::string::npos)
            << cursor->GetName().Std();
        if (cursor->IsSystemMode()) {
            EXPECT_NE(cursor->GetHandle(), 0u) << id;
        } else {
            ASSERT_NE(cursor->GetImage(), nullptr) << id;
            EXPECT_EQ(cursor->GetImage()->GetWidth(), 32u) << id;
        }
    }
    // The software cursors' pictures beside them load as images.
    void* out = nullptr;
    ASSERT_TRUE(KXGetCOMLibrary()->GetClassObject(kKXCLSIDImageBufferLoader, kORBIIDBufferLoader, &out));
    auto* loader = static_cast<cORBBufferLoaderInterface*>(out);
    for (const auto& [id, stem] : files) {
        const cWQString picture(GetGameFolder().Std() + "res\\ui\\shared\\cursors\\" + stem + ".bmp");
        cKXBuffer* image = nullptr;
        const cKXPixelFormat cursorFormat{kKXPixelFormatDisplay16, 16};
        ASSERT_TRUE(loader->LoadImageFile(picture, &image, true, &cursorFormat)) << stem;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 32u);
        EXPECT_EQ(image->GetHeight(), 32u);
        // The arrow points from its hot spot in the top left corner down
        // and right: drawn there and along its left edge, keyed out beside
        // its tip to the right and below its tail.
        if (std::string(stem) == "arrow" && image->Lock(kKXLockPixels)) {
            const uint32_t key = image->RGBToPixel(255, 0, 255);
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{0, 10}, std::pair{3, 8}})
                EXPECT_NE(image->GetPixel(x, y), key) << x << ", " << y;
            for (const auto& [x, y] : {std::pair{13, 1}, std::pair{2, 24}, std::pair{20, 20}})
                EXPECT_EQ(image->GetPixel(x, y), key) << x << ", " << y;
            image->Unlock(kKXLockPixels);
        }
        image->Release();
    }
    loader->Release();
}

// The failed load of the game's interface library is a trace for
// debugging: a start prints it only when traces are asked for (a debug
// build asks by default).
struct TraceSetting {
    const char* value;  // of TRAVONEL_DEBUG_OUTPUT; null: unset
    bool shown;
};

class SampleStartupTraceTest : public SampleStartupTest, public testing::WithParamInterface<TraceSetting> {};

TEST_P(SampleStartupTraceTest, TheMissingInterfaceLibraryIsATraceOnly)
{
    mEnv.Set("TRAVONEL_DEBUG_OUTPUT", GetParam().value);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Start();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("Failed to load"), std::string::npos) << out;
    const bool shown = err.find("Failed to load the requested dll '") != std::string::npos &&
                       err.find("orbui.dll'\n") != std::string::npos;
    EXPECT_EQ(shown, GetParam().shown) << err;
    EXPECT_EQ(err.find("Failed to load"), err.rfind("Failed to load")) << "said once";
}

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

INSTANTIATE_TEST_SUITE_P(Settings, SampleStartupTraceTest,
                         testing::Values(TraceSetting{nullptr, kDebugBuild}, TraceSetting{"0", false},
                                         TraceSetting{"1", true}));

// The font's reference count, read by adding one and taking it off.
uint32_t Count(cKXFont* font)
{
    const uint32_t n = font->AddRef() - 1;
    font->Release();
    return n;
}

TEST_F(SampleStartupTest, AWindowLeftOnTheRootKeepsItsFontThroughTheShutDown)
{
    Start();
    cKXWinStyle* style = KXGetWinStyle();
    cKXFont* font = style->GetFont(15);
    ASSERT_NE(font, nullptr);
    // The style's reference and the one the font manager gives back.
    EXPECT_EQ(Count(font), 2u);
    // Rows 2 and 6 share nothing, so each keeps one of its own load too.
    EXPECT_EQ(Count(style->GetFont(2)), 4u);  // ids 2, 1, 14 and the manager
    // A label on the root, as the converter dialog leaves its footer lines:
    // it outlives the style service and the font manager and lets go of
    // its font last.
    auto* label = static_cast<cKXWinTextInterface*>(style->CreateStaticText(0x7E5D0041, "footer"));
    ASSERT_NE(label, nullptr);
    label->SetFont(font);
    ASSERT_TRUE(KXGetWinMgr()->GetRootWindow()->AddChild(label->GetWindow()));
    label->Release();
    EXPECT_EQ(Count(font), 3u);
    mStarted = false;
    EXPECT_TRUE(KXFrameWorkShutdown());
}

TEST_F(SampleStartupTest, EveryRunWritesTheSameBytes)
{
    SampleLayout again;
    std::string error;
    ASSERT_TRUE(WriteSampleLayout(mFolder.Host("again"), &again, &error)) << error;
    const auto first = FilesBelow(mFolder.Host("sample"));
    const auto second = FilesBelow(mFolder.Host("again"));
    ASSERT_EQ(first.size(), second.size());
    std::vector<std::string> different;
    for (const auto& [path, bytes] : first) {
        auto it = second.find(path);
        // The registry file names its own folder.
        if (path == "registry.ini")
            continue;
        if (it == second.end() || it->second != bytes)
            different.push_back(path);
    }
    EXPECT_TRUE(different.empty()) << different.front();
    for (const std::string& path : SampleInterfaceFilePaths())
        EXPECT_EQ(first.count("Civoran/" + path), 1u) << path;
    for (const std::string& path : SampleFontPaths())
        EXPECT_EQ(first.count("Civoran/" + path), 1u) << path;
    for (const std::string& path : SampleCursorPaths())
        EXPECT_EQ(first.count("Civoran/" + path), 1u) << path;
    for (const std::string& path : SampleStringTablePaths())
        EXPECT_EQ(first.count("Civoran/" + path), 1u) << path;
}

}  // namespace
