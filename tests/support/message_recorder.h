#pragma once
// A message target that keeps the type of every message delivered to it;
// it is not counted (a test object on the stack or in a fixture).

#include <cstdint>
#include <vector>

#include "foundation/runtime/message.h"

namespace travonel_test {

class cMessageTypeRecorder : public cKXMessageTarget {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool DoMessage(const cKXMessage& message) override
    {
        mTypes.push_back(message.type);
        return true;
    }
    std::vector<uint32_t> mTypes;
};

}  // namespace travonel_test
