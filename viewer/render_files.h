// --render: each file's whole art as one PNG image, drawn by the window's renderer (the adapter's
// cells and ROM font, or the file's own font and palette; blinking cells in their visible half),
// without a display or a terminal. Many files are shared among worker processes: the art's
// reader works on the one emulated PC of a process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/png_writer.h"
#include "viewer/command_line.h"
#include "viewer/file_art.h"

namespace viewer {

// The PNG file of a file's art: the cells of the current adapter in the rows the art was read
// for (25: its own cells; 50, by --rows=50 or a SAUCE font of 8x8 cells: 8 lines high) and the
// dots SAUCE asks for (its letter spacing, or 8 for IBM EGA and 9 for IBM VGA), or of the file's
// font (8 dots, 9 where SAUCE asks); the legacy aspect ratio and the SAUCE title, author and
// group as the record says. False, with the reason, when
// the font cannot be loaded or the image is too large.
bool EncodeArtPng(const FileArt& art, const ViewerSettings& settings, std::vector<std::uint8_t>& png,
                  std::string& error);

// Writes every file of the run (the current directory's art, or the FILEs) and returns the exit
// code: 0, or 1 when a file failed (one line each on standard error, the others written). A
// target is replaced only when it is a regular file with no other hard link (a symbolic link, a
// FIFO, a device is refused); a file is written whole beside it first, so a failure leaves
// nothing behind. With a
// terminal on standard error, a progress line there.
int RenderFiles(const ViewerSettings& settings);

}  // namespace viewer
