// The sequences of real-world art and what they do to its display: colours (ansi/art/art_colours.h),
// cursor moves with the defaults ECMA-48 gives them, erasing, saving and restoring the cursor,
// and the iCE-colour switch. A sequence with a private marker, an intermediate byte or a final
// byte not handled here is read whole and does nothing; of the private ones only ESC[?33h and
// ESC[?33l count, and only when the file may switch iCE colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ansi/art/art_colours.h"
#include "ansi/art/ecma48_sequence.h"
#include "ansi/page/text_page.h"
#include "platform/dos/dosfile.h"

namespace ansi::art {

struct ArtState {
    // The cursor, the colours the cells get, the paging and the screen, on the text page the file
    // display writes too. Column Columns + 1 means that the row is full: the next character opens
    // the next row, and a line end there ends this one (so an 80-character line and its line end
    // take one row).
    page::TextPage Page;
    DosFile Input;              // the open file
    ArtColours Colours;         // the colours as the file set them
    bool Ice = false;           // iCE colours in force
    bool FileMaySwitch = true;  // ESC[?33h and ESC[?33l switch them
    bool Quit = false;          // Esc or q at a pause: nothing more is shown
    // Read into a canvas: the most rows it keeps above the page, and whether the art went on
    // past them (the reading then stops, as at a quit).
    std::size_t KeptRowsLimit = 0;
    bool Cut = false;
    // Bytes that come at a modem's pace (ansi/art/art_pace.h): its bits per second, 0 for as
    // fast as they read; when the first byte was asked for, and how many have been since.
    std::uint32_t BitsPerSecond = 0;
    std::uint64_t PaceStart = 0;
    std::uint64_t PacedBytes = 0;
    // A CR has just ended a full row: an LF right after it belongs to that line end.
    bool FullRowEndedByCr = false;
    // What the file speaks beside ANSI, and how its text is encoded.
    bool PcboardCodes = false;  // @X, @CLS@ and @POS:nn@
    bool AvatarCodes = false;   // the Avatar/0 controls
    bool Utf8 = false;          // UTF-8, shown in code page 437
};

// Turns iCE colours on or off, on the adapter and for the cells that follow.
void SetIce(ArtState& state, bool on);

// Whether a whole sequence moves, saves or restores the cursor or erases from it: after a full
// row such a sequence acts on the next row. The colours and the modes leave the row full, so a
// line end after them still ends it.
bool ActsAtCursor(const ControlSequence& sequence);

// The functions of PCBoard's and Avatar's codes (read by ansi/art/art_reader.h). Moves and the
// erase act at the cursor: after a full row the reader begins the next row first.
void SetAttribute(ArtState& state, std::uint8_t attribute);  // @Xbf, ^V^A
void ClearForAvatar(ArtState& state);                        // ^L: the attribute 3 and a clear
void StepCursor(ArtState& state, int rows, int columns);     // ^V^C .. ^V^F, kept on the screen
void PlaceCursorAt(ArtState& state, int row, int column);    // ^V^H, @POS:nn@, kept on the screen
void EraseToEndOfRow(ArtState& state);                       // ^V^G

// Applies a whole sequence (SequenceStep::Complete). Afterwards Row is within 1..Rows and Column
// within 1..Columns + 1.
void ApplyArtSequence(ArtState& state, const ControlSequence& sequence);

}  // namespace ansi::art
