/*
 * Turns text cells into pixels in two steps: a check of the whole view, then one drawing loop
 * shared by RGB and index images. DrawCells passes DrawAll a function that maps a colour number to
 * a pixel; DrawAll runs CheckView, sizes the image and calls DrawCellInto for each cell. DrawCell
 * goes to DrawCellInto directly, with no check and no sizing, so an earlier DrawCells with the
 * same view and image must have succeeded. FontFromBitmap stands apart and fills the font that a
 * view points to. No state is kept between calls.
 */
#include "platform/render/cell_render.h"

#include "platform/display/attribute.h"
#include "platform/display/cursor_shape.h"

namespace render {

// The bits of a colour number pick the primaries: 1 is blue, 2 green, 4 red, each at level 42, and
// 8 adds 21 to all three. Entry 6 departs from this with green at 21, which makes brown instead of
// dark yellow.
const DacPalette VgaDacPalette = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

bool FontFromBitmap(const std::uint8_t* bytes, std::size_t size, int height, int glyphs, CodePageFont& font,
                    std::string& error)
{
    // All the checks come before the first write to font, so a refused bitmap leaves the caller's
    // font as it was.
    if (height < 1 || height > CodePageFont::MaxHeight) {
        error = "a font of " + std::to_string(height) + "-line glyphs; the lines are 1 to 32";
        return false;
    }
    if (glyphs != 256 && glyphs != 512) {
        error = "a font of " + std::to_string(glyphs) + " glyphs; a font holds 256 or 512";
        return false;
    }
    // With both factors checked, the product is at most 512 * 32 = 16384; a usual 256-glyph,
    // 16-line font needs 4096 bytes.
    const std::size_t needed = static_cast<std::size_t>(glyphs) * static_cast<std::size_t>(height);
    if (!bytes || size != needed) {
        error = "a font of " + std::to_string(glyphs) + " glyphs of " + std::to_string(height) + " lines takes " +
                std::to_string(needed) + " bytes, not " + std::to_string(size);
        return false;
    }
    // Starting from an empty font clears the lines below height and the glyphs past the count,
    // which the loop does not write.
    font = CodePageFont{};
    font.Width = 8;
    font.Height = height;
    font.Glyphs = glyphs;
    for (int code = 0; code < glyphs; ++code)
        for (int y = 0; y < height; ++y)
            font.Rows[static_cast<std::size_t>(code)][static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(
                bytes[static_cast<std::size_t>(code) * static_cast<std::size_t>(height) + static_cast<std::size_t>(y)]
                << 8);
    return true;
}

namespace {

// Reads the font when no width is given, so the font pointer must be known to be set before this
// is called.
int CellWidthOf(const CellView& view) { return view.CellWidth > 0 ? view.CellWidth : view.Font->Width; }

// The same cell drawn into either kind of image: colourOf turns a colour number into a pixel.
template <typename Pixel, typename ColourOf>
void DrawCellInto(const CellView& view, Pixel* pixels, int imageWidth, int column, int row, ColourOf colourOf)
{
    const CodePageFont& font = *view.Font;
    const int cellWidth = CellWidthOf(view), cellHeight = font.Height;
    const bool ninthDot = cellWidth == 9 && font.Width == 8;
    // Two bytes a cell, counted from 1: column 3 of row 2 on 80 columns is at (80 + 2) * 2 = 164.
    const std::size_t offset = (static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(view.Columns) +
                                static_cast<std::size_t>(column - 1)) *
                               2;
    const std::uint8_t ch = view.Cells[offset];
    const std::uint8_t attribute = view.Cells[offset + 1];
    display::CellColours colours = display::ColoursOf(attribute, view.Monochrome, view.BlinkOn, view.BlinkEnabled);
    int code = ch;
    // Bit 3 shifted by 5 is worth 256: character 65 with attribute 0Fh draws glyph 321 in colour
    // 7. The mask is held back when the glyph is not shown, so the foreground ColoursOf chose for
    // that case survives.
    if (font.Glyphs > 256) {
        // Attribute bit 3 picks the second bank; the colour plane that carried it shows no more,
        // so the foreground is one of the eight low colours.
        code |= (attribute & 8) << 5;
        if (colours.GlyphShown) colours.Foreground &= 7;
    }
    const Pixel foreground = colourOf(colours.Foreground);
    const Pixel background = colourOf(colours.Background);
    // An empty range, last before first, so no line matches when the cursor is off or in another
    // cell.
    int cursorFirst = 0, cursorLast = -1;
    if (view.CursorOn && column == view.Cursor.Column && row == view.Cursor.Row)
        display::CursorScanLines(view.Cursor.StartLine, view.Cursor.EndLine, cellHeight, view.CursorEmulation,
                                 cursorFirst, cursorLast);
    const auto& glyph = font.Rows[static_cast<std::size_t>(code)];
    for (int y = 0; y < cellHeight; ++y) {
        // The cursor and the underline (on the cell's last line) cover the whole cell width.
        const bool solid = (y >= cursorFirst && y <= cursorLast) || (colours.Underline && y == cellHeight - 1);
        // A solid row sets all 16 bits, the ninth dot included, so it skips WithNinthDot, which
        // would leave that dot to the character code.
        unsigned bits = solid ? 0xFFFFu : glyph[static_cast<std::size_t>(y)];
        if (ninthDot && !solid) bits = WithNinthDot(code, static_cast<std::uint16_t>(bits));
        Pixel* out = pixels +
                     static_cast<std::size_t>((row - 1) * cellHeight + y) * static_cast<std::size_t>(imageWidth) +
                     static_cast<std::size_t>((column - 1) * cellWidth);
        for (int x = 0; x < cellWidth; ++x) out[x] = ((bits >> (15 - x)) & 1) ? foreground : background;
    }
}

// The reason for a refusal is dropped here; a caller who wants the text calls CheckView itself.
template <typename Image, typename ColourOf>
bool DrawAll(const CellView& view, Image& image, ColourOf colourOf)
{
    std::string error;
    if (!CheckView(view, error)) {
        image.Width = image.Height = 0;
        image.Pixels.clear();
        return false;
    }
    // These products fit an int because CheckView holds the whole image to 2^28 pixels and neither
    // side is below 1.
    image.Width = view.Columns * CellWidthOf(view);
    image.Height = view.Rows * view.Font->Height;
    image.Pixels.assign(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height), 0);
    for (int row = 1; row <= view.Rows; ++row)
        for (int column = 1; column <= view.Columns; ++column)
            DrawCellInto(view, image.Pixels.data(), image.Width, column, row, colourOf);
    return true;
}

}  // namespace

bool CheckView(const CellView& view, std::string& error)
{
    // The order of the tests matters: the pointers before the font is read, and the font's size
    // before it is used as a cell width or a divisor.
    if (!view.Cells || !view.Font) {
        error = "no cells or no font to draw";
        return false;
    }
    const CodePageFont& font = *view.Font;
    if (font.Width < 1 || font.Width > CodePageFont::MaxWidth || font.Height < 1 ||
        font.Height > CodePageFont::MaxHeight || (font.Glyphs != 256 && font.Glyphs != 512)) {
        error = "a font of " + std::to_string(font.Glyphs) + " glyphs of " + std::to_string(font.Width) + "x" +
                std::to_string(font.Height) + " dots";
        return false;
    }
    const int cellWidth = CellWidthOf(view);
    // Nine dots are allowed for an 8-dot font alone, since only there can the extra column be
    // derived from the eighth dot.
    if (cellWidth != font.Width && !(cellWidth == 9 && font.Width == 8)) {
        error = "cells of " + std::to_string(cellWidth) + " dots for a font of " + std::to_string(font.Width);
        return false;
    }
    if (view.Columns < 1 || view.Rows < 1) {
        error = "a block of " + std::to_string(view.Columns) + "x" + std::to_string(view.Rows) + " cells";
        return false;
    }
    const std::size_t width = static_cast<std::size_t>(view.Columns) * static_cast<std::size_t>(cellWidth);
    const std::size_t height = static_cast<std::size_t>(view.Rows) * static_cast<std::size_t>(font.Height);
    // Dividing the limit keeps the test itself from overflowing, and height is at least 1 by now.
    // An 80x25 screen of 9x16 cells passes: 720 against 2^28 / 400 = 671088.
    if (width > MaxPixels / height) {
        error = "an image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large";
        return false;
    }
    return true;
}

bool DrawCells(const CellView& view, RgbImage& image)
{
    // The sixteen colours are widened once for the image rather than twice for each cell.
    std::array<std::uint32_t, 16> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = RgbOfDac(view.Palette[i]);
    return DrawAll(view, image, [&colours](std::uint8_t colour) { return colours[colour & 15]; });
}

bool DrawCells(const CellView& view, IndexedImage& image)
{
    // Set before the view is checked, so a refused view leaves an image with these 16 colours and
    // no pixels.
    image.Palette.resize(16);
    for (std::size_t i = 0; i < 16; ++i) image.Palette[i] = RgbOfDac(view.Palette[i]);
    return DrawAll(view, image, [](std::uint8_t colour) { return static_cast<std::uint8_t>(colour & 15); });
}

void DrawCell(const CellView& view, RgbImage& image, int column, int row)
{
    const DacColour* palette = view.Palette.data();
    DrawCellInto(view, image.Pixels.data(), image.Width, column, row,
                 [palette](std::uint8_t colour) { return RgbOfDac(palette[colour & 15]); });
}

// Writes indices alone and leaves image.Palette untouched, so a changed view.Palette does not
// reach the image through this call.
void DrawCell(const CellView& view, IndexedImage& image, int column, int row)
{
    DrawCellInto(view, image.Pixels.data(), image.Width, column, row,
                 [](std::uint8_t colour) { return static_cast<std::uint8_t>(colour & 15); });
}

}  // namespace render
