#pragma once
// ConversionJob: what one conversion hands from the converter core to the
// writers of the plug-in's records; it lives for one call on the caller's
// stack.

#include <cstdint>

#include "building/files/building_info.h"
#include "foundation/text/string_object.h"

// The plug-in's sprite set is (kPluginSpriteSetType, spriteGroup,
// spriteBase) and its sprite images are the instances spriteBase x 32 + n.
// Nothing in a conversion fixes spriteBase; we take 0, so the set is
// instance 0 and the images are instances 0 to 15 of spriteGroup.
inline constexpr uint32_t kPluginSpriteBase = 0;

struct ConversionJob {
    cBuildingInfo info;          // of it the writers use the plot size class
    uint32_t height = 0;         // building height in block levels
    uint32_t groupID = 0;        // occupant record's group
    uint32_t instanceID = 0;     // occupant record's instance
    uint32_t spriteGroup = 0;
    uint32_t spriteBase = kPluginSpriteBase;
    uint32_t nameGroup = 0;
    uint32_t nameInstance = 0;
    uint32_t textGroup = 0;
    uint32_t textInstance = 0;
    cWQString text;              // the landmark's second text
    cWQString name;              // the landmark's name as typed
};
