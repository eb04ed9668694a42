// A modem's pace for the live display: each byte of the art arrives once its 10 bits (a start
// bit, eight data bits, a stop bit) have, by the machine's clock, as a board sent it.
#pragma once

#include "ansi/art/art_sequences.h"

namespace ansi::art {

// Waits until the next byte has arrived at state.BitsPerSecond, counted from the first byte
// asked for. While it waits, Space drops the pace (the rest comes at once) and Esc or q quits
// (state.Quit, and false); other keys are passed over.
bool PaceNextByte(ArtState& state);

}  // namespace ansi::art
