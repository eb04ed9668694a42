// Draws a block of text cells (character, attribute) as a VGA shows them, pixel for pixel, into
// an RGB or a palette-index image: the font's glyphs in cells of 8 or 9 dots, the 16 colours of
// the DAC palette, blinking cells in the phase asked for (or the bright backgrounds that take
// their place), the monochrome adapter's attributes and the cursor. No display is involved: the
// window backend draws its screen through it, and so does the writer of whole files to PNG.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

namespace render {

// The glyphs of a character generator: 256, or 512 for a font of two banks (attribute bit 3
// picks the bank), each Width x Height.
struct CodePageFont {
    static constexpr int MaxWidth = 16;
    static constexpr int MaxHeight = 32;
    static constexpr int MaxGlyphs = 512;
    int Width = 8;
    int Height = 16;
    int Glyphs = 256;
    // Row bits of each glyph: pixel x of a row is bit 15 - x.
    std::array<std::array<std::uint16_t, MaxHeight>, MaxGlyphs> Rows{};

    bool Pixel(int code, int x, int y) const
    {
        return (Rows[static_cast<std::size_t>(code)][static_cast<std::size_t>(y)] >> (15 - x)) & 1;
    }
};

// A row of an 8-dot glyph as a 9-dot cell shows it: the line graphics C0h-DFh continue their 8th
// dot into the 9th, so their lines join; every other code has a blank 9th column.
constexpr std::uint16_t WithNinthDot(int code, std::uint16_t bits)
{
    const int byte = code & 0xFF;
    if (byte >= 0xC0 && byte <= 0xDF && (bits & 0x0100)) return static_cast<std::uint16_t>(bits | 0x0080);
    return bits;
}

// A font as art files carry it: glyphs (256 or 512) of height bytes each (1 to 32), top row
// first, the leftmost dot in the high bit. False, with the reason, when the sizes do not fit.
bool FontFromBitmap(const std::uint8_t* bytes, std::size_t size, int height, int glyphs, CodePageFont& font,
                    std::string& error);

// A colour as the VGA's DAC holds it: 6 bits (0-63) per primary.
struct DacColour {
    std::uint8_t Red = 0, Green = 0, Blue = 0;
};
using DacPalette = std::array<DacColour, 16>;

// The VGA's default text colours.
extern const DacPalette VgaDacPalette;

// 0xRRGGBB of a DAC colour: each 6-bit level v widened to 8 bits as v * 4 + v / 16, so that 0
// stays black, 63 becomes 255 and the default palette gives its familiar 0xAA and 0x55 levels.
constexpr std::uint32_t RgbOfDac(DacColour colour)
{
    auto widen = [](std::uint8_t v) -> std::uint32_t {
        return static_cast<std::uint32_t>((v & 63) << 2 | (v & 63) >> 4);
    };
    return widen(colour.Red) << 16 | widen(colour.Green) << 8 | widen(colour.Blue);
}

// What to draw and how.
struct CellView {
    const std::uint8_t* Cells = nullptr;  // Columns x Rows cells, row after row, character then attribute
    int Columns = ScreenColumns;
    int Rows = 25;
    const CodePageFont* Font = nullptr;
    int CellWidth = 0;  // dots per cell: 0 for the font's width, or 9 with an 8-dot font
    DacPalette Palette = VgaDacPalette;
    bool Monochrome = false;       // attributes as the monochrome adapter shows them
    bool BlinkOn = true;           // the phase in which blinking cells show their foreground
    bool BlinkEnabled = true;      // else attribute bit 7 selects a bright background (iCE colours)
    bool CursorOn = false;         // the cursor drawn (its blink phase and the screen's state)
    bool CursorEmulation = false;  // the BIOS moves 8-line cursor shapes to the cell
    CursorState Cursor;            // 1-based, within the block
};

// Whether a view can be drawn: cells and a font given, a positive size, a cell as wide as the
// font or 9 dots for an 8-dot one, and an image of at most MaxPixels.
inline constexpr std::size_t MaxPixels = std::size_t{1} << 28;
bool CheckView(const CellView& view, std::string& error);

// Pixels as 0xRRGGBB, row after row.
struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// Pixels as indices into a palette of up to 256 colours (0xRRGGBB), row after row.
struct IndexedImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
    std::vector<std::uint32_t> Palette;

    std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// Size the image to the block and draw every cell; an indexed image takes the view's 16
// colours as its palette, each pixel the colour number the attribute gives. False (the image
// emptied) when CheckView refuses the view.
bool DrawCells(const CellView& view, RgbImage& image);
bool DrawCells(const CellView& view, IndexedImage& image);

// Draws one cell (1-based) into an image DrawCells has sized for the same view.
void DrawCell(const CellView& view, RgbImage& image, int column, int row);
void DrawCell(const CellView& view, IndexedImage& image, int column, int row);

}  // namespace render
