// Print mode: with standard output a pipe or a file (or --print), each file's art written as
// UTF-8 text with SGR colours, as cat or bat would, and the program ends: nothing is taken over
// and no key is read.
#pragma once

#include "platform/pc/pc.h"
#include "viewer/command_line.h"

namespace viewer {

// The colours --color asks for, given whether standard output is a terminal.
TextColours ColoursFor(ColourChoice choice, bool outputIsTerminal);

// Writes every file of the run to standard output and returns the exit code: 0, or 1 when a file
// failed (one line each on standard error).
int PrintFiles(const ViewerSettings& settings);

}  // namespace viewer
