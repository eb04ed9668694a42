// What the emulated adapter's character generator and DAC hold, as the renderer draws it: the
// sixteen text colours through the palette registers and the DAC, and the font of the cells,
// the program's loaded glyphs over the ROM font that the display brings. The window and the
// writers of PNG files draw the machine's screen with these.
#pragma once

#include "platform/render/cell_render.h"

namespace render {

// The sixteen colours the machine's text cells show now.
DacPalette MachinePalette();

// Whether the machine's font differs from the ROM font the display draws (a program loaded
// glyphs), or the cells are asked to be another width than the mode's (SetDotsPerCharacter).
bool MachineFontDiffers(int modeCellWidth);

// The font the machine's cells show: its loaded glyphs (UserFontHeight lines, 8 dots), and for
// every code not loaded the ROM font's glyph cut or padded to that height; 512 glyphs when the
// two character maps differ (attribute bit 3 picks the second 256). The ROM font keeps its
// first 8 dots; the ninth comes from the cell, as on the hardware.
void ComposeMachineFont(const CodePageFont& rom, CodePageFont& font);

// The dots a cell of the machine's screen is wide: DotsPerCharacter when it is set, else the
// mode's own.
int MachineCellWidth(int modeCellWidth);

}  // namespace render
