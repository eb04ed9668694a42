// Inside the platform: the display adapter's memory and CRT controller as the machine's console
// uses them, and what a reset does with them.
#pragma once

#include <cstdint>

#include "platform/pc/pc.h"

namespace machine {

// Every cell of the visible screen a space in the attribute.
void ClearVisible(TextAttribute attribute);

// Moves the cursor (1-based, already within the screen), as the BIOS does for the console.
void MoveCursor(int column, int row);

// The adapter's start state (SetAdapter), with the status register's history forgotten.
void ResetVideo(Adapter adapter);

}  // namespace machine
