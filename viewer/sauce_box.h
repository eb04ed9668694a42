// The whole SAUCE record of a file in a box on the logo screen, in the list's place: what the
// key i on the list shows.
#pragma once

#include <string_view>

#include "formats/sauce.h"
#include "platform/pc/types.h"

namespace viewer {

// Rows and columns of the box, its frame included.
inline constexpr int SauceBoxTop = 9, SauceBoxBottom = 23;
inline constexpr int SauceBoxLeft = 4, SauceBoxRight = 77;

// The logo screen with the box of the named file's record (or a line saying it has none); the
// font line says when the record's font is not on this machine. formatFacts, when given (a file
// of a binary format), stands in the bottom frame: the format, its size, what it brings.
ScreenImage SauceBoxScreen(std::string_view fileName, const formats::SauceRecord& record,
                           std::string_view formatFacts = {});

}  // namespace viewer
