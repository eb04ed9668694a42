// The character generators of the window backend, the PNG writer of files and the screen
// renderer: the IBM ROM fonts as
// Debian's fonts-pc and fonts-pc-extra hold them (TrueType outlines of the ROM bitmaps, drawn
// by FreeType in two levels at their native size), or other fonts the user names (PSF console
// fonts or TrueType); each code page 437 code finds its glyph through its Unicode code point.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/render/cell_render.h"

namespace render {

// A PSF font as the file holds it.
struct PsfFont {
    int Width = 0;
    int Height = 0;
    int BytesPerRow = 0;
    int GlyphCount = 0;
    std::vector<std::uint8_t> Glyphs;  // GlyphCount x Height x BytesPerRow, rows top first, MSB left
    bool HasUnicodeTable = false;
    std::unordered_map<char32_t, int> GlyphOfCodePoint;  // single code points only

    // Pixel of a glyph (0-based), false outside it.
    bool Pixel(int glyph, int x, int y) const;
};

// Parses the bytes of a PSF1 or PSF2 file (already decompressed).
bool ParsePsf(const std::uint8_t* bytes, std::size_t size, PsfFont& font, std::string& error);

// Reads a PSF file, gzip-compressed or not.
bool ReadPsfFile(const std::string& path, PsfFont& font, std::string& error);

// Picks each code's glyph from a PSF font: the glyph of its Unicode code point, or for a font
// without a Unicode table the glyph of the same number. missing lists the codes left blank
// (other than 0, 32 and 255, which are blank anyway).
bool BuildCodePageFont(const PsfFont& font, CodePageFont& out, std::vector<int>& missing, std::string& error);

// Draws the code page from a TrueType (or other outline) font file with FreeType, in two levels,
// at pixelSize pixels per em (0: units per em / 100, the size at which the fonts-pc outlines are
// their ROM bitmaps). The cell is the face's height (ascender to descender) by its advance;
// anything a glyph sets outside the cell is cut off.
bool ReadOutlineFont(const std::string& path, int pixelSize, CodePageFont& out, std::vector<int>& missing,
                     std::string& error);

// Reads a font the user names: a PSF file (gzip or not), or an outline font with an optional
// ":size" in pixels after its name.
bool ReadFontSetting(const std::string& setting, CodePageFont& out, std::string& error);

// The font as a mode of cellWidth-dot cells shows it: an 8-dot font in 9-dot cells gets the
// 9th column that the hardware adds (the 8th repeated for the line graphics C0h-DFh, else
// blank); a font of the cell's own size is kept as it is.
bool FitFontToCell(CodePageFont& font, int cellWidth, int cellHeight, std::string& error);

// How an adapter draws one of its text modes: its cells, its ROM font, and whether its BIOS
// scales the 8-line cursor shapes of CGA programs to the cell.
struct TextModeLayout {
    int CellWidth = 9;
    int CellHeight = 16;
    const char* FontFile = "";    // the file fonts-pc or fonts-pc-extra installs
    const char* FontFamily = "";  // its family name, for fontconfig
    const char* Package = "";     // the Debian package that holds it
    const char* Setting = "";     // the environment variable that names another font
    bool CursorEmulation = false;
};

// 80x25 and 80x50 (rows 50) of each adapter: the VGA in 9x16 and 9x8 cells, the EGA in 8x14 and
// 8x8, the CGA in 8x8 with its own thick font, the monochrome adapter in 9x14 and 9x8.
const TextModeLayout& LayoutOf(Adapter adapter, int rows);

// Where the fonts-pc packages put their fonts.
constexpr const char* PcFontDirectory = "/usr/share/fonts/pc";

// The path of a mode's ROM font: in fontDirectory, else where fontconfig's fc-list finds its
// family (when fc-list is installed). False, with a message that names the package, when
// neither has it.
bool FindLayoutFont(const TextModeLayout& layout, const std::string& fontDirectory, std::string& path,
                    std::string& error);

// The font of a mode, fitted to its cells: the file its setting names (ZOLTA_FONT16 for the
// VGA's 80x25, ZOLTA_FONT14 for the 14-line modes, ZOLTA_FONT8 for the 8-line ones), else its ROM
// font. The errors name the file or the package and what went wrong.
bool LoadLayoutFont(const TextModeLayout& layout, CodePageFont& font, std::string& error);

}  // namespace render
