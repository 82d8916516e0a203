#pragma once
// cTabPageHandlerA: the one handler behind the page dialogs of tabs 1 to 4.
// Each page holds a grid list window of sliding panels; a panel is a list
// of item buttons (block shapes on page 1, part-library pictures on pages 2
// to 4) and is filled the first time it is shown. A chosen item becomes a
// message for the construct view; a block picked in the view selects its
// item again.
//
// Two faces with one reference count, as the tab panel.

#include <cstdint>
#include <vector>

#include "app/handler_dialog.h"
#include "foundation/runtime/message.h"

class cGridListInterface;
class cGridListWindow;
class cImageLibrary;
class cKXBuffer;
class cSlidingPanel;

inline constexpr uint32_t kShapeListID = 0x644BB2B1;
inline constexpr uint32_t kShapeItemIDBase = 0xEAEA0000;
// The construct view's tool that takes the current mode's own tool.
inline constexpr uint32_t kConstructModeTool = 0x15;
// Set on a library picture once a palette sheet placed it.
inline constexpr uint32_t kImageFlagPlaced = 0x100;

// Lock, clear to the native colour, unlock; false when the lock fails.
bool ClearBufferToColor(cKXBuffer* buffer, uint32_t native);

class cTabPageHandlerA : public cHandlerDialogLoader, public cKXMessageTarget {
public:
    // Where the part library comes from: the conversion component's.
    using LibrarySource = cImageLibrary* (*)();
    static void SetLibrarySource(LibrarySource source);

    cTabPageHandlerA() = default;
    cTabPageHandlerA(const cTabPageHandlerA&) = delete;
    cTabPageHandlerA& operator=(const cTabPageHandlerA&) = delete;

    // Ids 1 and kKXIIDWinLoader: the handler face; nothing else.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) override;

private:
    // Before the message-target operation, which would take its place in the
    // handler table. Release destroys through it.
    virtual ~cTabPageHandlerA();

public:
    // Message-server delivery: fill requests and the relayed edit mode.
    bool DoMessage(const cKXMessage& message) override;

    // A page dialog of the kind with this object as its handler (not yet
    // added anywhere); false for other kinds.
    bool CreatePageDialog(cKXWin** out, uint32_t kind);
    bool SelectPicked(uint32_t category, uint32_t value);
    bool FillFlow(cSlidingPanel* panel, cImageLibrary* library, uint32_t kind);
    bool FillSheets(cSlidingPanel* panel, cImageLibrary* library, uint32_t kind);
    bool FillShapes(cSlidingPanel* panel);

    static uint32_t GetPageGridID(cKXWin* page);
    // out: the page's grid (one reference).
    static bool QueryPageGrid(cKXWin* page, cGridListInterface** out);
    static bool SetGridStyleFlags(cKXWin* page, uint32_t flags);
    static bool SetGridColor(cKXWin* page, uint32_t rgb);
    static bool SetGridFrameStyle(cKXWin* page, uint32_t style);
    static bool SetGridFrameImage(cKXWin* page, cKXBuffer* image);
    static bool SetGridMargins(cKXWin* page, int32_t left, int32_t top, int32_t right, int32_t bottom);

    uint32_t GetGridCount() const { return static_cast<uint32_t>(mGrids.size()); }
    cGridListWindow* GetGrid(uint32_t index) const { return index < mGrids.size() ? mGrids[index] : nullptr; }
    uint32_t GetRefCount() const { return mRefCount; }

private:
    template <class T>
    friend uint32_t ReleaseHandler(T* handler, uint32_t& count);
    bool BuildPage(cKXWin* window);
    bool Destroy();
    void Register(bool on);
    bool FillList(uint32_t listID);

    uint32_t mRefCount = 0;
    uint32_t mPageKind = 0;
    std::vector<cGridListWindow*> mGrids;  // one reference each
};
