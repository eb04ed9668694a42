// Real-world art read whole before it is shown (the viewer with arguments pages it): the canvas is
// what a terminal with unlimited scrollback holds after the file, as an art renderer draws it.
// The file is read by the live display's own reader, onto a page of its 25 or 50 rows kept in
// memory: rows that scroll off the top stay above it, and cursor addressing is relative to the
// page the cursor is on.
#pragma once

#include <string_view>

#include "ansi/art/art_display.h"
#include "formats/art_image.h"

namespace ansi::art {

// The most rows a canvas keeps: art that goes on past them is cut there, and not read further.
inline constexpr int CanvasMaxRows = formats::ArtMaxRows;

// The canvas of the file (its DOS name), options.Width columns wide (80 at least), read with the
// options (Pausing aside) on a page that wide, so wide art stays on its rows:
// every row down to the cursor's (its own only when the art ends within it, so a last line end
// adds no row), and below it any row that shows more than blanks on black (at least one row). The cells keep the attributes the reader gave them;
// NonBlink is whether iCE colours were in force at the end. A cut canvas has Status Cut and a
// note. Blank rows at its end (' ' on black) may be left out of Cells, which then holds fewer than
// Width * Height cells: rows past them are such blanks (MaterializeCanvas stores them). The
// adapter is left as it is. A file that cannot be opened or read stops the program
// with its DOS error number, as the display does.
formats::ArtImage ReadArtCanvas(std::string_view fileName, const ArtOptions& options);

// Stores the rows a canvas left out, so that it holds Width * Height cells.
void MaterializeCanvas(formats::ArtImage& canvas);

}  // namespace ansi::art
