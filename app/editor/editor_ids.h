#pragma once
// Ids the construct editor's widgets share: the image group of their
// pictures, window ids of fixed children and the messages they send.

#include <cstdint>

// The images of the tab panel, its pages and the preview page (pixel
// format {4, 16}).
inline constexpr uint32_t kConstructImageGroup = 0xC41602B3;
// The sliding panels' scroll-bar skin in that group.
inline constexpr uint32_t kSlidingPanelSkinInstance = 0xE460E641;

inline constexpr uint32_t kSlidingPanelScrollBarID = 0x45B91E78;
inline constexpr uint32_t kGridListComboID = 0xA434D42C;

// Notification code of a sliding panel whose selected id changed
// (param2: the low 16 bits of the new id).
inline constexpr uint32_t kSlidingPanelNotifySelect = 0x743AD461;
// A grid list's chosen item: {type, grid window id, item id, 0}.
inline constexpr uint32_t kMsgGridItemChosen = 0x743B6F72;
// Queued through the message server: {type, the panel's window id, 0, 0},
// asking the page handler to fill the panel now shown.
inline constexpr uint32_t kMsgPageListFill = 0x9A27E1C0;
