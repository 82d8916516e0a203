// The program's own COM director in the tools that use the framework's
// libraries without running it.
#include "foundation/com_director.h"

namespace {
class cToolDirector : public cKXCOMDirector {
public:
    uint32_t GetDirectorID() override { return 0x7001; }
};
}  // namespace

cKXCOMDirector* GetAppCOMDirector()
{
    static cToolDirector director;
    return &director;
}
