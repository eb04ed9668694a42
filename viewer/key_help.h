// The keys of each screen of the viewer, in one table per screen: the help box on the logo
// screen and the usage of --help are both drawn from them, so the two never disagree.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/pc/types.h"

namespace viewer {

// One line of help: the keys (or mouse action), and what they do, written to follow them.
struct KeyHelp {
    std::string_view Keys;
    std::string_view Does;
};

// The list with arguments (and with --pack).
std::span<const KeyHelp> ListKeys();
// What the mouse does there (in the box, after the keys).
std::span<const KeyHelp> ListMouse();
// The display of one file with arguments.
std::span<const KeyHelp> DisplayKeys();
// The info pack's own viewer (no arguments): its list and its display.
std::span<const KeyHelp> PackKeys();

// The table as running text for the usage: lead, then "KEYS DOES; KEYS DOES." in lines of at
// most width characters.
std::string KeyHelpText(std::span<const KeyHelp> keys, std::size_t width, std::string_view lead);

// The table in a box over the middle of a screen image, with a title in its top line and "any
// key goes back" under the keys (the ? and F1 screen of each screen that has keys).
ScreenImage KeyHelpBox(const ScreenImage& under, std::span<const KeyHelp> keys, std::string_view title);

}  // namespace viewer
