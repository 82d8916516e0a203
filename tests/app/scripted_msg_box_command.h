#pragma once
// A message-box command for tests: it gathers the window manager's text,
// caption and button word into one box and leaves the answer to the test.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/text/variant.h"
#include "windows/controls/win_msg_box.h"

namespace travonel_test {

// One message box asked of the command.
struct cShownBox {
    std::string text, caption;
    uint32_t buttons = 0;
};

class cScriptedMsgBoxCommandBase : public cKXMsgBoxCommand {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDMsgBoxCommand && iid != kKXIIDUnknown)
            return false;
        *out = static_cast<cKXMsgBoxCommand*>(this);
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        if (--mRefs != 0)
            return mRefs;
        delete this;
        return 0;
    }
    // The first string is the text, the second the caption; the number is
    // the button word.
    bool AddParameter(cWQVariant* value) override
    {
        ++mParameterCount;
        cWQString text;
        uint32_t number = 0;
        if (value->GetType() == kWQVarString && value->GetString(text))
            (mStrings++ == 0 ? mBox.text : mBox.caption) = text.Std();
        else if (value->GetType() == kWQVarU32 && value->GetValue(number))
            mBox.buttons = number;
        return true;
    }
    bool Execute() override { return Answer(mBox, mParameterCount, &mResult); }
    bool GetResult(cWQVariant* out) override { return out->SetValue(mResult); }

protected:
    virtual ~cScriptedMsgBoxCommandBase() = default;
    // The pressed button (a kKXMsgBox value) for the box; false fails the
    // command.
    virtual bool Answer(const cShownBox& box, size_t parameterCount, uint32_t* result) = 0;

private:
    uint32_t mRefs = 0;
    size_t mParameterCount = 0;
    int mStrings = 0;
    cShownBox mBox;
    uint32_t mResult = 0;
};

}  // namespace travonel_test
