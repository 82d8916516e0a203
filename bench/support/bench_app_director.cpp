// The program's own COM director in benchmark programs.
#include "foundation/com/com_director.h"

namespace {
class cBenchDirector : public cKXCOMDirector {
public:
    uint32_t GetDirectorID() override { return 0xBE0C; }
};
}  // namespace

cKXCOMDirector* GetAppCOMDirector()
{
    static cBenchDirector director;
    return &director;
}
