// The text page that both interpreters write: the screen memory, its rows, the logical cursor
// and the attribute of the next cells, and the paging of a display (rows since the last pause,
// the pause prompt). It holds no file: each interpreter reads its own input and puts what it
// reads here.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "formats/art_image.h"
#include "platform/pc/types.h"

namespace ansi::page {

struct TextPage {
    std::uint16_t Column = 1;     // 1..Columns; past Columns means the row is full
    std::uint8_t Row = 1;         // 1..Rows
    std::uint8_t Foreground = 7;  // 0..15; bold is a Foreground of 8 or more
    std::uint8_t Background = 0;  // 0..7
    std::uint16_t SavedColumn = 1;
    std::uint8_t SavedRow = 1;
    std::uint8_t Blink = 0;
    std::uint8_t LinesSincePause = 0;
    std::uint8_t Rows = 25;  // 25 or 50, fixed for the whole display
    // Cells a row: the screen's 80, or more on a page read into a canvas (wide art).
    std::uint16_t Columns = 80;
    bool Pausing = false;
    std::uint8_t* Screen = nullptr;  // the text screen memory the display writes
    // A page read into a canvas rather than shown: its Screen is memory of its own, the rows
    // that scroll off its top are kept here, and a clear erases that memory, not the console's.
    std::vector<formats::ArtCell>* Kept = nullptr;
    // Rows kept that are blank (' ' on black, as a scroll brings them in) and not stored yet: they
    // are stored only when a row that is not follows them, so a run of line feeds costs nothing.
    std::size_t KeptBlankRows = 0;
};

// The TextAttribute that every cell written on the page gets.
inline std::uint8_t CellAttribute(const TextPage& page)
{
    return static_cast<std::uint8_t>(page.Blink * 128 + page.Background * 16 + page.Foreground);
}

// Stores the character in that cell with the page's attribute, on a page of the screen's 80
// columns. Inline: the displays store every character through it.
inline void PutCell(TextPage& page, std::uint8_t column, std::uint8_t row, std::uint8_t character)
{
    assert(column >= 1 && column <= 80 && page.Columns == 80 && row >= 1 && row <= page.Rows);
    // The attribute is read before the first store: a store into screen memory could alias the
    // page, and would make the compiler read it again.
    std::uint8_t attribute = CellAttribute(page);
    std::uint8_t* cell = page.Screen + CellOffset(column, row);
    cell[0] = character;
    cell[1] = attribute;
}

// The same on a page of any width (the art reader's, whose page may be a wide canvas's).
inline void PutWideCell(TextPage& page, int column, int row, std::uint8_t character)
{
    assert(column >= 1 && column <= page.Columns && row >= 1 && row <= page.Rows);
    std::uint8_t attribute = CellAttribute(page);
    std::uint8_t* cell =
        page.Screen + (static_cast<std::size_t>(row - 1) * page.Columns + static_cast<std::size_t>(column - 1)) * 2;
    cell[0] = character;
    cell[1] = attribute;
}

// Rows 2..Rows onto rows 1..Rows - 1; the new bottom row black (character 0, attribute 0)
// whatever the Background is. A canvas's page keeps the row that goes, and its new bottom row
// is spaces on black.
void ScrollUp(TextPage& page);

// Column 1 of the next row, scrolling at the bottom. True when the row just begun ends a page
// (PageFull): the count of rows since the pause then starts again at 1, and a pausing display
// pauses there.
bool NextRow(TextPage& page);

// The first page of a screen holds Rows - 2 lines, every later one Rows - 1.
bool PageFull(const TextPage& page);

// The animated marker on the bottom row until a key is pressed; returns the key code that
// ended the wait (the first of an extended key, whose scan code stays queued).
std::uint8_t PausePrompt(TextPage& page);

// Cells firstCell..lastCell (0-based, row after row) as blanks in the colours of a screen
// clear, as the whole-screen clear gives them.
void EraseCells(TextPage& page, int firstCell, int lastCell);

// The whole screen cleared through the console, the cursor home and a new page begun.
void ClearPage(TextPage& page);

inline void SaveCursor(TextPage& page)
{
    page.SavedColumn = page.Column;
    page.SavedRow = page.Row;
}

inline void RestoreCursor(TextPage& page)
{
    page.Column = page.SavedColumn;
    page.Row = page.SavedRow;
}

}  // namespace ansi::page
