// Class X in version 2 as well: the library added first keeps it.
#define PLUGIN_MAKER 3
#include "tests/foundation/plugins/plugin_common.h"

cPluginDirector::cPluginDirector()
{
    AddClass(kPluginClass, &cThingOf<30>::Create, 2);
}
