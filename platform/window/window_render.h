// Draws the emulated text screen as the VGA shows it, pixel for pixel: 80x25 in 9x16 cells
// (720x400) and 80x50 in 8x8 cells (640x400), the VGA palette, blinking cells (or the bright
// backgrounds that take their place) and the cursor.
// Shared by the window backend and the screen renderer tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/window/window_font.h"

struct ScreenView {
    const std::uint8_t* Cells = nullptr;  // 80 x Rows cells, character then attribute
    int Rows = 25;
    const CodePageFont* Font = nullptr;
    bool NineDotCells = true;  // 9 pixels per cell, the 9th repeating the 8th for 192-223
    bool Monochrome = false;   // attributes as the monochrome adapter shows them
    bool BlinkOn = true;       // the phase in which blinking cells show their foreground
    bool BlinkEnabled = true;  // else attribute bit 7 selects a bright background
    bool CursorOn = false;     // the cursor drawn (its blink phase and the screen's state)
    CursorState Cursor;
};

struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0xRRGGBB, row after row

    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

void RenderScreen(const ScreenView& view, RgbImage& image);

// Where the image goes in a window of the given pixel size: the largest 4:3 area, centred, and
// the whole-pixel factors per axis that fit in it (at least 1). Exact when the area is those
// multiples of the image, so no smoothing is needed.
struct DisplayArea {
    int X = 0, Y = 0, Width = 0, Height = 0;
    int ScaleX = 1, ScaleY = 1;
    bool Exact = false;
};
DisplayArea FitDisplayArea(int windowWidth, int windowHeight, int imageWidth, int imageHeight);

// Writes an 8-bit RGB PNG.
bool WritePng(const std::string& path, const RgbImage& image, std::string& error);
