#pragma once
// Commands to the construct main window, queued through the message server
// with no data, and the window ids its screens share.

#include <cstdint>

inline constexpr uint32_t kMsgConstructClose = 0x63CC698E;
inline constexpr uint32_t kMsgConstructResume = 0x63CC698F;
inline constexpr uint32_t kMsgConstructShowStart = 0x63CC6991;
inline constexpr uint32_t kMsgConstructShowStart2 = 0x63CC6992;
// Sent by the construct view; the main window registers it and does nothing.
inline constexpr uint32_t kMsgConstructViewCommand = 0x63CC6993;
inline constexpr uint32_t kMsgConstructNewFromPreset = 0x63CC6994;
inline constexpr uint32_t kMsgConstructOpen = 0x63CC6995;
inline constexpr uint32_t kMsgConstructSaveAs = 0x63CC6996;
inline constexpr uint32_t kMsgConstructShowCenteredScreen = 0x63CC699A;
inline constexpr uint32_t kMsgConstructShowEditor = 0x63CC699D;
inline constexpr uint32_t kMsgConstructShowEditor2 = 0x63CC699E;

// The pictures of the start and centred screens (pixel format {4, 16}).
inline constexpr uint32_t kScreenImageGroup = 0x6410B233;
// The game's string group of most of the editor's texts.
inline constexpr uint32_t kEditorStringGroup = 0x63DE4715;
inline constexpr uint32_t kTitleStringGroup = 0x9A0884AD;
