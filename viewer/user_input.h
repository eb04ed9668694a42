// What the user does next on a screen of the viewer with arguments: a key, or a report of the
// mouse, whichever comes first. The list and the pager read their input this way.
#pragma once

#include "platform/pc/pc.h"

namespace viewer {

struct UserInput {
    bool FromMouse = false;
    KeyStroke Key;  // a whole key: an extended one with its scan code
    MouseEvent Mouse;
};

UserInput ReadUserInput();

}  // namespace viewer
