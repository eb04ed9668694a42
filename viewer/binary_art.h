// The scene's binary art formats (XBin, BIN, ArtWorx, iCEDraw, Tundra) in the viewer run with
// arguments: which catalogued files are one, the whole image of such a file (the pager's canvas),
// and the file's own font and palette in the emulated VGA for its display.
#pragma once

#include <string>
#include <string_view>

#include "formats/art_format.h"
#include "formats/sauce.h"

namespace viewer {

// A catalogued file read as one of the binary formats: the format a header decides whatever
// the extension says (an XBin in a .BIN, a Tundra file in a .ANS), else that of .XB, .BIN,
// .ADF, .IDF and .TND by their contents; and its whole image: at most MaxBinaryArtBytes of the
// file (more is cut, with a note), the SAUCE record cut off, the BIN's width and iCE colours
// from the record. Unknown (no image): the file is text art for the art reader, or cannot be
// read (the art reader then reports it). Reads through the DOS layer.
struct BinaryArt {
    formats::ArtFormat Format = formats::ArtFormat::Unknown;
    formats::ArtImage Image;
};
inline constexpr std::size_t MaxBinaryArtBytes = std::size_t{80} << 20;
BinaryArt ReadBinaryArt(std::string_view dosName, const formats::SauceRecord& sauce);

// Whether a DOS name has one of the binary formats' extensions, in any case.
bool HasBinaryArtExtension(std::string_view dosName);

// One line for the SAUCE box: the format, its size and, for XBin, ArtWorx and iCEDraw, what it
// brings ("XBin, 80 x 25, 512-character font and palette"; "..., ROM font and colours").
std::string BinaryArtFacts(formats::ArtFormat format, const formats::ArtImage& image);

// Puts the image's font and palette into the emulated VGA (a font of 8 lines in the 80x50
// mode, else 80x25; two character maps for 512 characters; 8-dot cells with a font of its own),
// and its iCE colours; the SAUCE record's letter spacing and aspect ratio with them.
void LoadImageLook(const formats::ArtImage& image, const formats::SauceDisplay& asked);

// The ROM font, the default palette, blinking, the mode's dots and pixels, 80x25 with the cursor
// hidden: the screen of the list as it was.
void RestoreLook();

// The pager's note on the image: the file, its format and size, and "own font not shown" where
// the display cannot draw the font loaded for it ("ART.ADF  ArtWorx 80x1  own font not shown").
std::string ImageNote(std::string_view dosName, formats::ArtFormat format, const formats::ArtImage& image);

}  // namespace viewer
