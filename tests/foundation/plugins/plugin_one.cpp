// Class X in version 1, and a class in versions 1 and 2.
#define PLUGIN_MAKER 1
#include "tests/foundation/plugins/plugin_common.h"

cPluginDirector::cPluginDirector()
{
    AddClass(kPluginClass, &cThingOf<10>::Create, 1);
    AddClass(kPluginTwoVersions, &cThingOf<12>::Create, 2);
    AddClass(kPluginTwoVersions, &cThingOf<11>::Create, 1);
}
