// Showing one file full-screen through the ANSI interpreter, and the cursor and screen-memory
// operations the viewer shell uses too.
#pragma once

#include <cstdint>
#include <string_view>

void ShowFile(std::string_view FileName, bool Pausing, std::uint8_t Rows);
void HideCursor();
void ShowCursor();
std::uint16_t VideoSegment();
