/*
 * Hands nonzero sound ids to the sound service; control sounds add the window style's parameter,
 * and a zero id or missing service gives false.
 */
#include "windows/sound_service.h"

#include "windows/win_style.h"

bool KXPlaySound(uint32_t soundId, uint32_t parameter)
{
    if (soundId == 0)
        return false;
    cKXSoundService* sound = KXGetSoundService();
    if (sound == nullptr)
        return false;
    sound->PlaySound(soundId, parameter, 0);
    return true;
}

bool KXPlayControlSound(uint32_t soundId)
{
    cKXWinStyle* style = KXGetWinStyle();
    return style != nullptr && KXPlaySound(soundId, style->GetSoundParam());
}
