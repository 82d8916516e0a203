#pragma once
// The sound service: a framework service that a library loaded beside the
// program may register (no module of the program does). Without it every
// sound is silent and nothing else changes.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/com/service_accessors.h"

// The interface answered for kKXIIDTextRenderer (0x106077D2) by service
// kKXSIDTextRenderer (0x23CECBA0). Only slots 12 and 24 are called; only
// the text edit passes an answer on (slot 24's).
class cKXSoundService : public cKXInterface {
public:
    virtual bool SoundCall3() { return false; }
    virtual bool SoundCall4() { return false; }
    virtual bool SoundCall5() { return false; }
    virtual bool SoundCall6() { return false; }
    virtual bool SoundCall7() { return false; }
    virtual bool SoundCall8() { return false; }
    virtual bool SoundCall9() { return false; }
    virtual bool SoundCall10() { return false; }
    virtual bool SoundCall11() { return false; }
    // Slot 12: gives a sound id back (the style service passes 1).
    virtual bool ReleaseSound(uint32_t soundId, uint32_t flag) = 0;
    virtual bool SoundCall13() { return false; }
    virtual bool SoundCall14() { return false; }
    virtual bool SoundCall15() { return false; }
    virtual bool SoundCall16() { return false; }
    virtual bool SoundCall17() { return false; }
    virtual bool SoundCall18() { return false; }
    virtual bool SoundCall19() { return false; }
    virtual bool SoundCall20() { return false; }
    virtual bool SoundCall21() { return false; }
    virtual bool SoundCall22() { return false; }
    virtual bool SoundCall23() { return false; }
    // Slot 24: plays a sound (the third word is 0).
    virtual bool PlaySound(uint32_t soundId, uint32_t parameter, uint32_t reserved) = 0;

protected:
    ~cKXSoundService() = default;
};

// The sound service or null; asks the framework every time.
inline cKXSoundService* KXGetSoundService()
{
    return static_cast<cKXSoundService*>(KXGetTextRenderer());
}

// Plays a sound id (0 plays nothing) with a parameter; silent without the
// service. True when the service was asked; played (when given) receives
// the play operation's answer, false when it was not asked.
bool KXPlaySound(uint32_t soundId, uint32_t parameter, bool* played = nullptr);
// A control's sound: also needs the style service, whose sound parameter
// it passes.
bool KXPlayControlSound(uint32_t soundId, bool* played = nullptr);
