#pragma once
// A message box of the host's own on an X display: a window of the X
// server with the box's picture, answered by a click on a button, Return
// (the first button) or Escape. It needs no window of the program and no
// started window system, so it can be shown before any display exists.

#include "platform/host/message_box.h"

namespace plat::host {

// The button chosen; 0 when there is no X display to show it on (none
// named, headless operation asked for, or built without X).
int XMessageBox(const MessageBoxRequest& request);

}  // namespace plat::host
