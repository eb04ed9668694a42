// The VGA character fonts of the window backend and the screen renderer: PSF console fonts
// (psf1 and psf2, plain or gzip) read at run time, each code page 437 code finding its glyph
// through the font's Unicode table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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

// 8-pixel-wide glyphs drawn by hand, by Unicode code point, for codes a font lacks.
struct ExtraGlyph {
    int Height = 0;
    std::array<std::uint8_t, 32> Rows{};
};
using ExtraGlyphTable = std::unordered_map<char32_t, ExtraGlyph>;

// Reads the hand-drawn glyph table: a line "U+XXXX" (anything after it is a comment) followed by
// one line per pixel row of '#' (set) and '.' (clear), 8 columns; '%' starts a comment line.
bool ParseExtraGlyphs(const std::string& text, ExtraGlyphTable& table, std::string& error);

// The 256 glyphs of code page 437 as the VGA character generator holds them: 8 pixels wide.
struct CodePageFont {
    int Height = 16;
    std::array<std::array<std::uint8_t, 32>, 256> Rows{};  // row bytes, MSB is the left pixel
};

// Picks each code's glyph: the font's glyph for its Unicode code point, else a hand-drawn glyph
// of the same height, else (for a font without a Unicode table) the glyph of the same number.
// With extrasFirst the hand-drawn glyphs replace the font's own. Codes 0, 32 and 255 are blank
// if nothing else is found; missing lists the other codes left blank. The font must be 8
// pixels wide and at most 32 high.
bool BuildCodePageFont(const PsfFont& font, const ExtraGlyphTable& extras, bool extrasFirst, CodePageFont& out,
                       std::vector<int>& missing, std::string& error);

// The two fonts the VGA uses here: 8x16 for 80x25 and 8x8 for 80x50. ZOLTA_FONT16 and
// ZOLTA_FONT8 name other PSF files (16 and 8 pixels high). The hand-drawn 8x8 glyphs replace
// those of the default 8x8 file and fill the gaps of another. The errors name the file and
// what went wrong.
constexpr const char* DefaultFont16Path = "/usr/share/consolefonts/default8x16.psf.gz";
constexpr const char* DefaultFont8Path = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";
bool LoadFont16(CodePageFont& font, std::string& error);
bool LoadFont8(CodePageFont& font, std::string& error);

// The hand-drawn 8x8 glyphs built into the program.
const ExtraGlyphTable& BuiltInExtraGlyphs();
