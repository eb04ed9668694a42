// The little the terminal backend reads from the terminfo database itself: how many colours a
// terminal type has. The compiled entries are read directly (both the 16-bit and the 32-bit
// number formats), looked up where the curses library looks for them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace terminal {

// The directories to search, in order: $TERMINFO, $HOME/.terminfo, each entry of
// $TERMINFO_DIRS (an empty one stands for the system's), then /etc/terminfo, /lib/terminfo
// and /usr/share/terminfo.
std::vector<std::string> TerminfoDirectories(const char* terminfo, const char* home, const char* terminfoDirs);

// The numeric capability "colors" of the compiled entry bytes; -1 when they are no entry or
// lack it.
int ColoursOfTerminfoEntry(const unsigned char* bytes, std::size_t count);

// The "colors" of terminal type term, from the first directory holding its entry (as
// <dir>/<first letter>/<term> or <dir>/<hex of first letter>/<term>); -1 when there is none.
int TerminfoColours(const char* term, const std::vector<std::string>& directories);

}  // namespace terminal
