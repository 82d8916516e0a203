#pragma once
// cTabPageHandlerB: the handler of the tab panel's preview page. It builds
// the building preview window and the four zoom and rotate buttons over it,
// turns their clicks into requests for the construct view, and passes the
// view's broadcasts (and the edit mode the tab panel relays to it) on to
// the preview, which does not listen to the message server itself.
//
// Two faces with one reference count: the handler face the dialog talks to
// and the message-target face the message server delivers to.

#include <cstdint>

#include "app/handler_dialog.h"
#include "foundation/runtime/message.h"

class cBlockModel;
class cBuildingPreviewWindow;

inline constexpr uint32_t kBuildingPreviewWindowID = 0x641CF25D;
inline constexpr uint32_t kPreviewRotateMinusButtonID = 0x641CF259;
inline constexpr uint32_t kPreviewRotatePlusButtonID = 0x641CF25A;
inline constexpr uint32_t kPreviewZoomInButtonID = 0x641CF25B;
inline constexpr uint32_t kPreviewZoomOutButtonID = 0x641CF25C;
// The page's background in the construct image group.
inline constexpr uint32_t kPreviewPageBackgroundInstance = 0x100;
// The group of the buttons' tip strings.
inline constexpr uint32_t kEditorTipStringGroup = 0x63DE4715;

class cTabPageHandlerB : public cHandlerDialogLoader, public cKXMessageTarget {
public:
    // Where the model of a model-changed broadcast comes from: the converter
    // core's current model unless set otherwise. Without a source (or a
    // model) nothing is shown.
    using ModelSource = cBlockModel* (*)();
    static void SetModelSource(ModelSource source);

    cTabPageHandlerB() = default;
    cTabPageHandlerB(const cTabPageHandlerB&) = delete;
    cTabPageHandlerB& operator=(const cTabPageHandlerB&) = delete;

    // Both faces: ids 1 and kKXIIDWinLoader the handler, kKXIIDWinBase the
    // message target.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) override;

private:
    // Before the message-target operation, which would take its place in the
    // handler table. Release destroys through it.
    virtual ~cTabPageHandlerB();

public:
    // Message-server delivery; always false so other targets see it too.
    bool DoMessage(const cKXMessage& message) override;

    // A new handler dialog with this object as its handler (the dialog holds
    // it); false when out is null or the dialog cannot be made.
    bool CreatePageDialog(cKXWin** out);
    bool AddButton(cKXWin* window, uint32_t id, const char* caption, int32_t x, int32_t y, cKXBuffer* image,
                   uint32_t kind, uint32_t tip);
    bool GetBackgroundSize(cKXWin* window, int32_t* width, int32_t* height);
    bool GetSizeLimits(cKXWin* window, int32_t* limits);

    cBuildingPreviewWindow* GetPreview() const { return mPreview; }
    bool IsBuilt() const { return mBuilt; }
    uint32_t GetRefCount() const { return mRefCount; }

private:
    template <class T>
    friend uint32_t ReleaseHandler(T* handler, uint32_t& count);
    bool Build(cKXWin* window);
    bool Destroy(cKXWin* window);
    void Register(bool on);

    uint32_t mRefCount = 0;
    cBuildingPreviewWindow* mPreview = nullptr;  // one reference
    bool mBuilt = false;
};
