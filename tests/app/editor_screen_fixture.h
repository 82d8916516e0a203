#pragma once
// The construct editor's screens on the memory display: the window program
// fixture with the program's classes, a resource manager whose one segment
// holds the game strings and pictures a test puts there, and a recorder of
// the commands queued through the message server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/converter_director.h"
#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "graphics/display/graphics_director.h"
#include "graphics/text/scalable_font.h"
#include "resources/kinds/image_buffer_loader.h"
#include "resources/kinds/image_resource.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "resources/resource_module.h"
#include "resources/kinds/string_resource.h"
#include "tests/resources/resource_support.h"
#include "tests/support/message_recorder.h"
#include "tests/support/synthetic_glyphs.h"
#include "foundation/com/service_accessors.h"
#include "tests/windows/win_program_fixture.h"
#include "windows/core/win_class_factory.h"
#include "windows/core/win_messages.h"

namespace travonel_test {

// Keeps the types of the messages the server delivers to it.
using cCommandRecorder = cMessageTypeRecorder;

class cEditorScreenTest : public cWinProgramTest {
protected:
    static constexpr int32_t kAdvance = 6;

    void SetUp() override
    {
        static const bool added = [] {
            GetAppCOMDirector()->AddDirector(GetGraphicsDirector());
            GetAppCOMDirector()->AddDirector(GetResourceModule());
            GetAppCOMDirector()->AddDirector(GetResourceModule2());
            GetAppCOMDirector()->AddDirector(GetConverterCOMDirector());
            GetAppCOMDirector()->AddDirector(KXGetWinClassFactory());
            return true;
        }();
        (void)added;
        cWinProgramTest::SetUp();
        // The framework serves the manager and shuts it down with its
        // systems, but only counts its references: the fixture owns it.
        if (GetResourceManager() == nullptr) {
            mOwnManager = std::make_unique<cKXResourceManager>();
            ASSERT_TRUE(KXGetFrameWork()->AddSystem(mOwnManager.get()));
        }
        mManager = GetResourceManager();
        ASSERT_NE(mManager, nullptr);
        ASSERT_TRUE(mManager->RegisterLoader(kKXCLSIDImageBufferLoader, kORBResTypeBuffer));
        ASSERT_TRUE(mManager->RegisterLoader(kKXCLSIDStringLoader, kKXResTypeString));
        mSegment = new cTestSegment;
        mManager->AddSegment(mSegment);
        mFace.SetAllWidths(kAdvance);
        mFont = new cKXScalableFont(0, 12, 0, Native(255, 255, 255));
        mFont->AddRef();
        ASSERT_TRUE(mFont->Init());
        for (uint32_t id : {0u, 2u, 0x0Eu, 0x0Fu, 0x10u})
            KXGetWinStyle()->SetFont(id, mFont);
    }
    void TearDown() override
    {
        if (mListening)
            KXGetMessageServer()->RemoveTarget(&mCommands, 0);
        if (mFont != nullptr)
            mFont->Release();
        cWinProgramTest::TearDown();
        mOwnManager.reset();  // after the framework let go of it
    }

    // A game string in the segment.
    void PutString(uint32_t group, uint32_t instance, const std::string& text)
    {
        std::vector<uint8_t> bytes(4);
        KXStoreLE32(bytes.data(), static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        mSegment->Put({kKXResTypeString, group, instance}, std::move(bytes));
    }
    // A 16-bit picture in the segment: each pixel is fill(x, y), a 5:6:5 value.
    template <class Fill>
    void PutImage(uint32_t group, uint32_t instance, uint32_t width, uint32_t height, Fill fill)
    {
        std::vector<uint8_t> bytes(20);
        KXStoreLE32(bytes.data(), kKXImageFormRaw);
        KXStoreLE32(bytes.data() + 4, width * height * 2);
        KXStoreLE32(bytes.data() + 8, width);
        KXStoreLE32(bytes.data() + 12, height);
        KXStoreLE32(bytes.data() + 16, 4);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint16_t p = static_cast<uint16_t>(fill(x, y));
                bytes.push_back(static_cast<uint8_t>(p));
                bytes.push_back(static_cast<uint8_t>(p >> 8));
            }
        mSegment->Put({kORBResTypeBuffer, group, instance}, std::move(bytes));
    }
    void PutSolidImage(uint32_t group, uint32_t instance, uint32_t width, uint32_t height, uint16_t pixel)
    {
        PutImage(group, instance, width, height, [pixel](uint32_t, uint32_t) { return pixel; });
    }
    // Records the commands of these types from now on.
    void ListenFor(std::initializer_list<uint32_t> types)
    {
        for (uint32_t type : types)
            KXGetMessageServer()->AddTarget(&mCommands, type);
        mListening = true;
    }
    // The commands delivered since the last call.
    std::vector<uint32_t> TakeCommands()
    {
        KXGetMessageServer()->ProcessMessages(0);
        return std::exchange(mCommands.mTypes, {});
    }
    // Mouse input at a screen point, routed as the manager routes the
    // platform's; posted follow-ups (a move after a released capture) too.
    void Mouse(uint32_t type, int32_t x, int32_t y, uint32_t buttons = 0)
    {
        mMgr->RouteMouseMessage({type, KXWinPointWord(x), KXWinPointWord(y), buttons});
        mMgr->ProcessPostedMessages();
    }

    static constexpr uint16_t kMagenta = 0xF81F;  // (255, 0, 255) as 5:6:5

    std::unique_ptr<cKXResourceManager> mOwnManager;
    cKXResourceManagerInterface* mManager = nullptr;
    cTestSegment* mSegment = nullptr;  // held by the manager
    cSyntheticFace mFace;
    cSyntheticGlyphs mGlyphs{mFace};
    cKXScalableFont* mFont = nullptr;
    cCommandRecorder mCommands;
    bool mListening = false;
};

}  // namespace travonel_test
