// Showing one file of real-world art (the viewer run with arguments): the same screen as the
// file display, read by the rules that art from outside the pack needs.
#pragma once

#include <cstdint>
#include <string_view>

namespace ansi::art {

enum class ArtChoice : std::uint8_t { Never, WhenTheFileUsesIt, Always };

struct ArtOptions {
    bool Pausing = true;
    std::uint8_t Rows = 25;  // 25 or 50
    // How many bytes of the file are art: the caller stops it where a SAUCE record (or its
    // comment block) begins. The display also ends at a Ctrl-Z or at the file's end.
    std::uint32_t Length = UINT32_MAX;
    // iCE colours: attribute bit 7 selects a bright background instead of blinking. IceAtStart
    // is how the display begins (the SAUCE flag, or an option); when FileMaySwitch is set,
    // ESC[?33h and ESC[?33l in the file turn it on and off.
    bool IceAtStart = false;
    bool FileMaySwitch = true;
    // What the file speaks beside ANSI, and its encoding: Never, Always, or when a look over the
    // art before it is shown finds it (ansi/art/art_text.h: "@X" and two hex digits for PCBoard;
    // valid UTF-8 with at least one multi-byte character).
    ArtChoice PcboardCodes = ArtChoice::Never;
    bool AvatarCodes = false;
    ArtChoice Utf8 = ArtChoice::Never;
    // A modem's speed: the bytes arrive at 10 bits each, by the machine's clock, so an animation
    // plays as it did on a board (Space shows the rest at once, Esc or q ends the display); 0 for
    // as fast as the file reads. The display of a canvas that follows it skips the key at the end.
    std::uint32_t BitsPerSecond = 0;
    bool KeyAtEnd = true;
    // The columns of a canvas (ReadArtCanvas): SAUCE's width of wide art, 80 to
    // formats::ArtMaxWidth (less is 80, more the most). The live display is 80 columns whatever
    // this says.
    int Width = 80;
};

enum class ArtEnding : std::uint8_t {
    Shown,  // shown to its end and the key after it taken
    Quit,   // Esc or q at a pause: the user wants no more of it
};

// Shows the file (its DOS name) full-screen as ShowFile does, and returns in 80x25 mode with
// the cursor hidden and blinking back on. A file that cannot be opened or read stops the
// program with its DOS error number.
ArtEnding ShowArt(std::string_view fileName, const ArtOptions& options);

struct ArtState;

// The state a display of the file begins in, by the options, on the page the caller has placed
// (its Screen, and whether it pauses or is kept as a canvas): the page's rows, the iCE colours,
// the dialects and the encoding, looking over the file (its DOS name) first where a choice
// depends on what it holds.
void BeginArtState(ArtState& state, std::string_view fileName, const ArtOptions& options);

}  // namespace ansi::art
