// Inside the platform: the console's state as a mode switch and the program's start set it.
#pragma once

#include "platform/pc/types.h"

namespace machine {

// Remembers the attribute under the cursor, as the program finds the screen at its start.
void NoteStartAttribute();

// The attribute a mode switch gives the console: the one noted at the start, without blink.
TextAttribute ModeSwitchAttribute();

// Attribute 7, and 7 as the one noted at the start.
void ResetConsole();

}  // namespace machine
