// The list screen: the built-in logo screen with a 13-row window of the catalogue drawn into
// its frame, and the four moves of the window and the selection.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/types.h"

namespace viewer {

// The logo screen built into the program (drawn by tools/assets/logoscreen.cpp).
extern const ScreenImage LogoScreen;

// The off-screen copy the shell draws into and shows.
extern ScreenImage ListScreen;

// Window rows and field columns inside the frame.
inline constexpr int FirstListRow = 10;
inline constexpr int LastListRow = 22;
inline constexpr int NameCellColumn = 2, NameCellWidth = 14, NameColumn = 3;
inline constexpr int Description1Column = 19, Description1Width = 20;
inline constexpr int Description2Column = 42, Description2Width = 38;

// Writes Text into ListScreen from a 1-based column and row; every "I" is written as "i".
void PutText(int column, int row, std::string_view text, std::uint8_t foreground, std::uint8_t background);

void DrawList();

// Copies ListScreen to the visible screen right after a retrace begins.
void PresentListScreen();

struct CatalogEntry;

// The entry drawn in a cell of the screen (1-based), nullptr for a cell outside the window's
// rows and fields or on a row below the last entry.
CatalogEntry* EntryAtCell(int column, int row);

// Moves the selection to an entry of the catalogue, the window following as the moves do.
void SelectEntry(CatalogEntry* target);

void MoveUp();
void MoveDown();
void PageUp();
void PageDown();

}  // namespace viewer
