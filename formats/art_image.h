// The image the readers of the scene's binary art formats (XBin, BIN, ArtWorx, iCEDraw, Tundra)
// make of a file: its cells as the PC's text memory holds them, with the palette and the font a
// file may bring for the VGA's DAC and character generator. Plain data: the viewer puts it on
// its canvas. Every reader works on the whole file in memory, with any SAUCE record already cut
// off, checks each size against the bytes there are and keeps within the bounds below, so that
// a file that lies about its sizes costs no more than these bounds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats {

// One cell: the character and the PC attribute (bits 0-3 foreground, 4-6 background, 7 blink or,
// with ArtImage::NonBlink, the bright half of the background; with a 512-character font bit 3
// picks the second 256 characters).
struct ArtCell {
    std::uint8_t Character = ' ';
    std::uint8_t Attribute = 0x07;
};

// A colour as the VGA DAC takes it: 6 bits per component, 0-63.
struct DacColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};

// A 24-bit colour, 0-255 per component (Tundra's cells).
struct TrueColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};

// A text-mode font: Characters glyphs (256 or 512) of Height rows (1-32), one byte a row, the
// leftmost pixel in bit 7, glyph after glyph: Glyphs.size() == Height * Characters.
struct ArtFont {
    int Height = 0;
    int Characters = 0;
    std::vector<std::uint8_t> Glyphs;
};

// Whether a file was read whole, read up to a point (the notes say what was cut), or refused
// (nothing drawn; the notes say why).
enum class ArtStatus { Whole, Cut, Refused };

struct ArtImage {
    int Width = 0;  // cells a row
    int Height = 0;
    // Width * Height, row after row; a canvas read for the pager may leave out its blank rows at
    // the end (ansi/art/art_canvas.h).
    std::vector<ArtCell> Cells;
    std::optional<std::array<DacColour, 16>> Palette;  // none: the standard colours apply
    std::optional<ArtFont> Font;                       // none: the ROM font applies
    bool NonBlink = false;                             // attribute bit 7 is a bright background
    bool Has512Chars = false;                          // the font has 512 characters
    // Tundra's own colours of every cell, Width * Height each, empty for the other formats; the
    // cells' attributes are then 0x07.
    std::vector<TrueColour> Foreground, Background;
    ArtStatus Status = ArtStatus::Whole;
    std::string Notes;  // what was cut or why the file was refused, "; " between notes
};

// The formats the readers know; Unknown is everything else (the viewer reads it as text).
enum class ArtFormat { Unknown, Bin, XBin, ArtWorx, IceDraw, Tundra };

// The bounds: a row of 1-4,096 cells, at most 50,000 rows and 64 MiB of cells.
inline constexpr int ArtMaxWidth = 4096;
inline constexpr int ArtMaxRows = 50000;
inline constexpr std::size_t ArtMaxCells = (64u << 20) / sizeof(ArtCell);

// --- what the readers share ----------------------------------------------------------------------

// The most rows of a width the bounds allow.
int ArtRowsWithin(int width);

// Adds a note; a cut makes a whole image a cut one.
void NoteArtCut(ArtImage& image, const std::string& note);

// Refuses the file: no cells, the note says why.
void RefuseArt(ArtImage& image, const std::string& note);

// Checks a width against the bounds, refusing the file when it is outside them.
bool AcceptArtWidth(ArtImage& image, long width);

// Ends the image after `cells` decoded cells of its row width, up to `wantedRows` rows: Height
// is the rows those cells reach (a last partial row is filled with blank cells), and a note tells
// how many whole rows of the wanted ones the file held when it held fewer cells.
void FinishArtRows(ArtImage& image, std::size_t cells, long wantedRows);

// 16 DAC colours from 48 bytes of red, green and blue; the DAC keeps the low 6 bits of each.
std::array<DacColour, 16> DacPalette(const std::uint8_t* bytes);

}  // namespace formats
