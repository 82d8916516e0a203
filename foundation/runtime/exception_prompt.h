#pragma once
// cWQExceptionPrompt: asks the user before an exception is thrown.

#include <cstdint>

#include "foundation/com/interface.h"

inline constexpr KXIID kWQIIDExceptionPrompt{0xA4B30150};  // cWQExceptionPrompt*

class cWQExceptionPrompt : public cKXInterface {
public:
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // True when the user accepts the throw at that module and line.
    virtual bool AskThrow(const char* module, int32_t line);
    virtual ~cWQExceptionPrompt() = default;

private:
    uint32_t mRefCount = 0;
};
