#pragma once
// cDialogFramePanel: a handler dialog's caption strip. A bevel across the
// top of the dialog showing the caption at its left (cut to fit with the
// ellipsis text) and up to three small image buttons at its right, whose
// clicks go to the dialog.

#include <cstdint>

#include "foundation/text/string_object.h"
#include "windows/controls/win_bevel.h"

class cKXFont;
class cKXBuffer;
class cKXWinBtnInterface;

// Panel flags: buttons shown, buttons disabled.
inline constexpr uint32_t kPanelCloseShown = 0x1;
inline constexpr uint32_t kPanelThirdShown = 0x2;
inline constexpr uint32_t kPanelSecondShown = 0x4;
inline constexpr uint32_t kPanelCloseDisabled = 0x100;
inline constexpr uint32_t kPanelThirdDisabled = 0x200;
inline constexpr uint32_t kPanelSecondDisabled = 0x400;

// The buttons' pictures: four strips of a quarter of the height.
inline constexpr uint32_t kFrameButtonsGroup = 0x82B9B75B;
inline constexpr uint32_t kFrameButtonsInstance = 0x62B19CE9;

class cDialogFramePanel : public cKXWinBevel {
public:
    cDialogFramePanel() = default;
    ~cDialogFramePanel() override;

    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void SetCaption(const cWQStringInterface& caption) override;
    bool Draw() override;
    // Takes left and right of the rectangle and keeps at least the
    // minimum height; false without a font.
    bool FitToRect(const cKXRect& rect) override;

    bool SetPanelFlag(uint32_t flag, bool on);
    bool IsPanelFlagSet(uint32_t mask) const { return (mPanelFlags & mask) != 0; }
    bool SetFont(cKXFont* font);
    bool GetMinSize(int32_t* width, int32_t* height);
    int32_t MinHeight();
    bool UpdateCaptionText();
    void LayoutButtons();

    const cWQString& GetShownText() const { return mShownText; }
    int32_t GetTextRightLimit() const { return mTextRight; }
    cKXWinBtnInterface* GetButton(uint32_t id) const;

private:
    bool AddImageButton(uint32_t id, cKXBuffer* image, const cKXRect& rect, cKXWinBtnInterface** out);
    void ReleaseButtons();

    uint32_t mPanelFlags = 0;
    cKXFont* mFont = nullptr;  // one reference
    cWQString mShownText;
    int32_t mTextX = 0;
    int32_t mTextY = 0;
    int32_t mTextRight = 0;
    cKXWinBtnInterface* mClose = nullptr;
    cKXWinBtnInterface* mThird = nullptr;
    cKXWinBtnInterface* mSecond = nullptr;
};
