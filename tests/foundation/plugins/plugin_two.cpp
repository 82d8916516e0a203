// Class X in version 2.
#define PLUGIN_MAKER 2
#include "tests/foundation/plugins/plugin_common.h"

cPluginDirector::cPluginDirector()
{
    AddClass(kPluginClass, &cThingOf<20>::Create, 2);
}
