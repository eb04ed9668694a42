// Draws the emulated text screen as the adapter shows it, pixel for pixel: 80 columns of the
// font's cells (9x16 on the VGA in 80x25, 8x14 on the EGA, 8x8 on the CGA, 9x14 on the
// monochrome adapter, 9x8 or 8x8 in 80x50), the VGA palette, blinking cells (or the bright
// backgrounds that take their place) and the cursor.
// Drawn by the renderer (platform/render), as a file rendered to PNG is; shared by the window
// backend and the screen renderer tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/render/cell_render.h"
#include "platform/window/window_font.h"

namespace window {

struct ScreenView {
    const std::uint8_t* Cells = nullptr;  // 80 x Rows cells, character then attribute
    int Rows = 25;
    const CodePageFont* Font = nullptr;                  // fitted to the mode's cells (FitFontToCell), or the machine's
    int CellWidth = 0;                                   // dots a cell: 0 for the font's width, or 9 with an 8-dot font
    render::DacPalette Palette = render::VgaDacPalette;  // the sixteen colours the cells show
    bool Monochrome = false;                             // attributes as the monochrome adapter shows them
    bool BlinkOn = true;                                 // the phase in which blinking cells show their foreground
    bool BlinkEnabled = true;                            // else attribute bit 7 selects a bright background
    bool CursorOn = false;                               // the cursor drawn (its blink phase and the screen's state)
    bool CursorEmulation = false;                        // the BIOS moves 8-line cursor shapes to the cell
    CursorState Cursor;
};

// The image drawn: the renderer's own.
using render::RgbImage;

// Sizes the image to the screen and draws every cell.
void RenderScreen(const ScreenView& view, RgbImage& image);

// Draws one cell (1-based) into an image RenderScreen has sized for the same mode.
void RenderCell(const ScreenView& view, RgbImage& image, int column, int row);

// Where the image goes in a window of the given pixel size: the largest 4:3 area (of the image's
// own shape with square pixels), centred, and the whole-pixel factors per axis that fit in it (at
// least 1). Exact when the area is those multiples of the image, so no smoothing is needed.
struct DisplayArea {
    int X = 0, Y = 0, Width = 0, Height = 0;
    int ScaleX = 1, ScaleY = 1;
    bool Exact = false;
};
DisplayArea FitDisplayArea(int windowWidth, int windowHeight, int imageWidth, int imageHeight,
                           bool squarePixels = false);

// The cell (1-based, 80 columns by rows) under a pixel of the window, for an image drawn into
// area; false when the pixel is outside the area.
bool CellAtPixel(const DisplayArea& area, int rows, int x, int y, int& column, int& row);

// A rectangle of pixels.
struct PixelRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// Scales the image into a window's pixels as FitDisplayArea places it, for a window drawn by
// the CPU: whole pixels by the area's factors, then each window pixel a blend of the two image
// pixels nearest on each axis (none where the area is exact), so the image keeps sharp edges.
struct ImageScaler {
    struct Step {
        int First = 0, Second = 0;  // the image column (row) of a window column (row), and its neighbour
        int Weight = 0;             // of Second, 0-256
    };
    DisplayArea Area;
    int ImageWidth = 0, ImageHeight = 0;
    std::vector<Step> Columns, Rows;  // one per column (row) of the area
};
void PrepareScaler(const DisplayArea& area, int imageWidth, int imageHeight, ImageScaler& scaler);

// Writes the window pixels that the part of the image inside part covers (0x00RRGGBB, pitch in
// pixels) and returns them as a window rectangle (empty if none).
PixelRect ScaleInto(const ImageScaler& scaler, const RgbImage& image, const PixelRect& part, std::uint32_t* window,
                    int pitch);

// Writes the image as a PNG (palette-indexed, as every text screen has at most 16 colours),
// compressed lightly so that a frame stays cheap to write.
bool WritePng(const std::string& path, const RgbImage& image, std::string& error);

}  // namespace window
