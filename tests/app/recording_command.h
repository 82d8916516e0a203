#pragma once
// The tab panel's command objects as a module of another program would
// offer them: a command that keeps what it was given and a request handler
// that hands out the building and tab commands by class id.

#include <cstdint>
#include <string>
#include <vector>

#include "app/editor/tab_panel.h"
#include "foundation/runtime/message_server.h"
#include "foundation/text/variant.h"
#include "windows/controls/win_msg_box.h"

namespace travonel_test {

// A command that keeps what it was given.
class cRecordingCommand : public cKXMsgBoxCommand {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override { return --mRefs; }
    bool AddParameter(cWQVariant* value) override
    {
        cWQString text;
        uint32_t number = 0;
        if (value->GetString(text))
            mTexts.push_back(text.Std());
        else if (value->GetValue(number))
            mNumbers.push_back(number);
        return true;
    }
    bool GetResult(cWQVariant*) override { return false; }
    bool Execute() override { return ++mRuns, true; }

    uint32_t mRefs = 0;
    int mRuns = 0;
    std::vector<std::string> mTexts;
    std::vector<uint32_t> mNumbers;
};

// A module's request handler offering the two commands by class id.
class cCommandModule : public cKXRequestHandler {
public:
    cCommandModule(cRecordingCommand* building, cRecordingCommand* tab) : mBuilding(building), mTab(tab) {}
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool HandleRequest(uintptr_t classID, uintptr_t iid, uintptr_t out) override
    {
        cRecordingCommand* command =
            classID == kCmdBuildingCommand ? mBuilding : classID == kCmdTabCommand ? mTab : nullptr;
        if (command == nullptr || iid != KXValue(kKXIIDMsgBoxCommand))
            return false;
        command->AddRef();
        *reinterpret_cast<void**>(out) = static_cast<cKXMsgBoxCommand*>(command);
        return true;
    }

private:
    cRecordingCommand* mBuilding;
    cRecordingCommand* mTab;
};

}  // namespace travonel_test
