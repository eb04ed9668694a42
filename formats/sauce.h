// SAUCE: the 128-byte record that art editors append to a file (title, author, group, date,
// the kind of data with its sizes and flags), with an optional block of comment lines right
// before it, and usually a Ctrl-Z before both that ends the art for a plain viewer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

struct SauceRecord {
    bool Present = false;
    // Code page 437 texts without their padding (trailing spaces and NULs).
    std::string Title;           // up to 35 characters
    std::string Author;          // up to 20
    std::string Group;           // up to 20
    std::string Date;            // CCYYMMDD as written
    std::uint32_t FileSize = 0;  // the art's size as the record states it
    std::uint8_t DataType = 0;
    std::uint8_t FileType = 0;
    std::array<std::uint16_t, 4> TInfo{};  // for character files: width, lines, 0, 0
    std::uint8_t Flags = 0;
    std::string FontName;               // TInfoS
    std::vector<std::string> Comments;  // 64 characters a line, padding removed
    // The bytes of the file that are art: all of them without a record; with one, those
    // before the comment block or the record, and before a Ctrl-Z right in front of them.
    std::uint64_t ArtLength = 0;
};

inline constexpr std::size_t SauceRecordBytes = 128;
inline constexpr std::size_t SauceCommentLineBytes = 64;
// The most of a file's end that belongs to SAUCE: the record, a comment block of 255 lines
// behind its "COMNT", and the Ctrl-Z before them.
inline constexpr std::size_t SauceTailBytes = SauceRecordBytes + 5 + 255 * SauceCommentLineBytes + 1;

// Data types and the character file type the viewer names.
inline constexpr std::uint8_t SauceCharacterData = 1, SauceBinaryTextData = 5;

// The record of a file of fileSize bytes from its last bytes: tail holds the last
// min(fileSize, SauceTailBytes) of them (fewer only hide a comment block).
SauceRecord ReadSauce(std::span<const std::uint8_t> tail, std::uint64_t fileSize);

// The record of a file in the current directory (its DOS name), read through the DOS file
// layer. A file that cannot be opened or read has no record; its display reports the error.
SauceRecord ReadSauceOfFile(std::string_view fileName);

// Character and binary-text files: flag bit 0 asks for iCE colours (a bright background
// instead of blinking).
bool AsksForIceColours(const SauceRecord& record);

// What a record asks of the display of a character or binary-text file.
struct SauceDisplay {
    int Width = 0;              // columns (TInfo1) of ANSI, ASCII and BIN; 0 when not said
    int Rows = 0;               // 50 for the 8x8 fonts (IBM VGA50, IBM EGA43), 25 for the others, 0 unsaid
    int Dots = 0;               // 8 or 9 dots a character (letter spacing, or the font's own); 0 unsaid
    bool SquarePixels = false;  // the aspect-ratio flag asks for square pixels
    bool LegacyAspect = false;  // the flag says the art was drawn for the legacy (stretched) aspect ratio
    // A font the machine does not have (the Amiga's, another code page): the VGA font stands in,
    // and this says so ("Amiga Topaz 1 not here: IBM VGA shown").
    std::string FontNote;
};

// The display a record asks for; the font name is matched in any case, with or without a code
// page after it ("IBM VGA 437").
SauceDisplay DisplayOf(const SauceRecord& record);

// The date as YYYY-MM-DD when it is eight digits, else as written.
std::string SauceDateText(const SauceRecord& record);

}  // namespace formats
