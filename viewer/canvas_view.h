// Where the pager stands on a canvas, and the search over its text: plain positions and the
// moves the pager's keys and the mouse wheel make, kept within the canvas.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/art_image.h"

namespace viewer {

// The canvas cells the art area shows: rows Top..Top + Rows - 1 and columns Left..Left + 79
// (0-based), of a canvas of Height rows and Width columns.
struct CanvasView {
    int Top = 0;
    int Left = 0;
    int Rows = 24;  // the art area: a page
    int Height = 0;
    int Width = 80;
};

inline constexpr int ViewColumns = 80;
inline constexpr int PanColumns = 8;  // Left and Right
inline constexpr int WheelRows = 3;   // one notch of the wheel

CanvasView ViewOf(const formats::ArtImage& canvas, int artRows);

int LastTop(const CanvasView& view);   // the top row that shows the canvas's last row at the bottom
int LastLeft(const CanvasView& view);  // the left column that shows its last column at the right
bool AtTop(const CanvasView& view);
bool AtBottom(const CanvasView& view);

// Moves the view by rows (negative: back) or columns, stopping at the canvas's edges.
void ScrollCanvas(CanvasView& view, int rows);
void PanCanvas(CanvasView& view, int columns);

// The position as a pager's prompt gives it: "rows 25-48/100 48%", "TOP" at the top and "END"
// where the last row is shown, with "cols 9-88/160 " before it on a canvas wider than the view.
std::string PositionText(const CanvasView& view);

// A match of the search: its row and first column on the canvas, and its length in cells.
struct CanvasHit {
    int Row = -1;
    int Column = 0;
    int Length = 0;
    bool Found() const { return Row >= 0; }
};

// A code page 437 character as the search compares it: letters in lower case (the accented
// capitals of code page 437 as their small forms), the blank cells (0 and 255) as spaces.
std::uint8_t FoldedCharacter(std::uint8_t character);

// The first match of the pattern (code page 437, any case) that begins at or after the cell
// row, column (forward), or the last one that begins before it (backward). Matches lie within
// one row; an empty pattern matches nothing.
CanvasHit FindOnCanvas(const formats::ArtImage& canvas, std::string_view pattern, int row, int column, bool forward);

// Moves the view so that the match is shown: rows that are already on the page stay, a row
// elsewhere comes to the top (as far as the canvas allows); the columns move by whole pans.
void RevealHit(CanvasView& view, const CanvasHit& hit);

}  // namespace viewer
