#pragma once
// A sound service as a library beside the program could register it: it
// records every sound played and given back.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/com/system.h"
#include "windows/core/sound_service.h"

namespace travonel_test {

class cSoundSystem : public cKXSystem, public cKXSoundService {
public:
    cSoundSystem() : cKXSystem(kKXSIDTextRenderer, 5) {}
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (out == nullptr)
            return false;
        if (iid != kKXIIDTextRenderer)
            return cKXSystem::QueryInterface(iid, out);
        *out = static_cast<cKXSoundService*>(this);
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }
    bool ReleaseSound(uint32_t id, uint32_t flag) override
    {
        mReleased.push_back({id, flag});
        return true;
    }
    bool PlaySound(uint32_t id, uint32_t parameter, uint32_t third) override
    {
        mPlayed.push_back({id, parameter, third});
        return mPlayAnswer;
    }
    bool mPlayAnswer = true;  // what the play operation answers
    std::vector<std::pair<uint32_t, uint32_t>> mReleased;
    std::vector<std::array<uint32_t, 3>> mPlayed;
};

}  // namespace travonel_test
