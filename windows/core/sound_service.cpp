/*
 * Plays sounds through the optional service; played is cleared before the first check, so each
 * early return leaves it false and only the service's own answer can make it true.
 */
#include "windows/core/sound_service.h"

#include "windows/core/win_style.h"

bool KXPlaySound(uint32_t soundId, uint32_t parameter, bool* played)
{
    if (played != nullptr)
        *played = false;
    if (soundId == 0)
        return false;
    cKXSoundService* sound = KXGetSoundService();
    if (sound == nullptr)
        return false;
    const bool answer = sound->PlaySound(soundId, parameter, 0);
    if (played != nullptr)
        *played = answer;
    return true;
}

bool KXPlayControlSound(uint32_t soundId, bool* played)
{
    if (played != nullptr)
        *played = false;
    cKXWinStyle* style = KXGetWinStyle();
    return style != nullptr && KXPlaySound(soundId, style->GetSoundParam(), played);
}
