// text_field_selftest: the whole path from the host's keyboard to a text
// field. Opens the display through the framework with the window manager
// and the style service, focuses a text field, feeds SDL real key and text
// events ("Hix", Backspace, "!" and Enter), then prints the field's text.
// Then it focuses a multi-line edit that holds "ab" and a typed "x" and
// feeds Control down, Z down, Z up and Control up in one frame, and prints
// the edit's text. It ends with 0 when the field reads "Hi!", Enter reached
// the field's owner and the Control+Z undid the "x".
//
//   text_field_selftest [framework options]
//
// Run under a virtual X server by test_windows_text_field_program.

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/com/framework.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tools/window_selftest.h"
#include "windows/core/win_mgr.h"
#include "windows/text_edit/win_text_edit.h"
#include "windows/controls/win_text_field.h"

namespace {

// The field's owner: counts the Enter notices.
class cOwner : public cKXWin {
public:
    bool OnNotify(uint32_t code, uintptr_t) override
    {
        if (code == kKXWinNotifyTextEnter)
            ++mEnters;
        return true;
    }
    int mEnters = 0;
};

class cTicker : public cKXSystem {
public:
    cTicker() : cKXSystem(KXSID{0x7E5D0012}, 0) {}
    bool OnTick(uint32_t) override
    {
        ++mFrames;
        plat::WakeMessageLoop();
#ifdef TRAVONEL_HAVE_SDL2
        if (mFrames == 1) {
            cKXWin* root = SelfTestWindowManager()->GetRootWindow();
            if (plat::IsHeadless() || root == nullptr)
                return End("the window system did not start", 1);
            mOwner = new cOwner();
            mOwner->SetAreaRect({0, 0, 800, 600});
            root->AddChild(mOwner);
            mField = new cKXWinTextField(true);
            mOwner->AddChild(mField);
            mField->SetArea(100, 100, 400, 124);
            SelfTestWindowManager()->SetFocus(mField);
            cKXWinMgr* manager = SelfTestWindowManager();
            mEdit = new cKXWinTextEdit(manager, manager->GetKeyboardState(), kKXEditEditable | kKXEditUndo);
            mOwner->AddChild(mEdit);
            mEdit->SetArea(100, 200, 400, 260);
            mEdit->SetText("ab", 2);
            mEdit->SetSelection(2, 2);
            mEdit->DoMessage({kKXWinMsgChar, 'x', 0, 0});
        } else if (mFrames == 5) {
            PushSelfTestKey(SDLK_h, SDL_SCANCODE_H, "H");
            PushSelfTestKey(SDLK_i, SDL_SCANCODE_I, "i");
            PushSelfTestKey(SDLK_x, SDL_SCANCODE_X, "x");
            PushSelfTestKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, nullptr);
            PushSelfTestKey(SDLK_1, SDL_SCANCODE_1, "!");
            PushSelfTestKey(SDLK_RETURN, SDL_SCANCODE_RETURN, nullptr);
        } else if (mFrames == 60) {
            std::printf("text: %s\n", mField->Text().c_str());
            std::printf("enter: %d\n", mOwner->mEnters);
            SelfTestWindowManager()->SetFocus(mEdit);
            PushSelfTestKeyEvent(SDLK_LCTRL, SDL_SCANCODE_LCTRL, true);
            PushSelfTestKey(SDLK_z, SDL_SCANCODE_Z);
            PushSelfTestKeyEvent(SDLK_LCTRL, SDL_SCANCODE_LCTRL, false);
        } else if (mFrames == 90) {
            std::printf("undo: %s\n", mEdit->Text().c_str());
            return End(nullptr, mField->Text() == "Hi!" && mOwner->mEnters == 1 && mEdit->Text() == "ab" ? 0 : 1);
        }
        return true;
#else
        return End("built without SDL2", 1);
#endif
    }

private:
    static bool End(const char* why, int code) { return EndWindowSelfTest("text_field_selftest", why, code); }
    int mFrames = 0;
    cOwner* mOwner = nullptr;
    cKXWinTextField* mField = nullptr;
    cKXWinTextEdit* mEdit = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    return RunWindowSelfTest("text_field_selftest.exe", new cTicker(), argc, argv, 1);
}
