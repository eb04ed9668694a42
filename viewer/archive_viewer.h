// The viewer run with arguments: the list of a folder's art, or of the files given, browsed with
// the keys a Linux user expects, each file shown by the reading rules of real-world art; one
// file given is shown at once and the program ends after it, as less FILE does.
#pragma once

#include <string_view>

#include "ansi/art/art_display.h"
#include "formats/sauce.h"
#include "viewer/command_line.h"

namespace viewer {

// Ends the program: 0, or 1 when there is nothing to show (one line on standard error says so).
[[noreturn]] void RunArchiveViewer(const ViewerSettings& settings);

}  // namespace viewer
