#include "platform/minimod.h"
// Filled in by the music player.
