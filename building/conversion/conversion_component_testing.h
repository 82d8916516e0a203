#pragma once
// What tests of the conversion component drive; the rest of the tree goes
// by building/conversion/conversion_component.h alone.

#include <functional>

class cConversionComponent;

// Runs inside the component's ReadBuildingOnce once the records are read,
// before the file is looked at again: where another program may write it.
// One component at a time has a hook; null removes it, and the hook may
// remove itself.
void SetReadingHook(cConversionComponent* component, std::function<void()> hook);
