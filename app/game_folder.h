#pragma once
// The game folder: the game's install folder from the registry followed by
// a backslash, or empty when that folder does not exist. Set once when the
// application object is made; the base of every path into the game.

#include "foundation/text/string_object.h"

const cWQString& GetGameFolder();
void SetGameFolder(const cWQString& folder);
