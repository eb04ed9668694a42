// The ANSI escape-sequence interpreter: the state of one file display, the byte reader over the
// open file, and the sequences that follow ESC '[' (colours, cursor moves, save and restore,
// screen clear).
#pragma once

#include <cstdint>

#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"

struct DisplayState {
    std::uint8_t Column = 1;      // 1..80; 81 (or 82 after an ESC pair) means the row is full
    std::uint8_t Row = 1;         // 1..Rows
    std::uint8_t Foreground = 7;  // 0..15; bold is a Foreground of 8 or more
    std::uint8_t Background = 0;  // 0..7
    std::uint8_t SavedColumn = 1;
    std::uint8_t SavedRow = 1;
    std::uint8_t Blink = 0;
    std::uint8_t LinesSincePause = 0;
    std::uint8_t Rows = 25;  // 25 or 50, fixed for the whole display
    bool Pausing = false;
    std::uint8_t* Screen = nullptr;  // the text screen memory the display writes
    DosFile Input;                   // the open file being shown
};

// The TextAttribute that every cell written under the state gets.
inline std::uint8_t CellAttribute(const DisplayState& state)
{
    return static_cast<std::uint8_t>(state.Blink * 128 + state.Background * 16 + state.Foreground);
}

// --- Input: the file one byte at a time. A 26, or the physical end, ends the file. ---------------

// The next byte, moving past it; 26 at the physical end (without moving).
inline std::uint8_t ReadChar(DosFile& input)
{
    int byte;
    CheckIo(ReadNextByte(input, byte));
    return byte < 0 ? 26 : static_cast<std::uint8_t>(byte);
}

inline bool AtEnd(DosFile& input)
{
    int byte;
    CheckIo(PeekNextByte(input, byte));
    return byte < 0 || byte == 26;
}

// A lone LF is no line end.
inline bool AtLineEnd(DosFile& input)
{
    int byte;
    CheckIo(PeekNextByte(input, byte));
    return byte < 0 || byte == 26 || byte == 13;
}

// Past a CR and an LF right after it; nothing before a 26 or at the physical end.
void SkipLineEnd(DosFile& input);

// --- ParamQueue: the parameter characters of one sequence, first in, first out. ------------------

// One parameter character with the link to the next node. Every queued character is charged on
// the heap as one of these, whichever queue holds it.
struct ParamNode {
    ParamNode* Next;
    std::uint8_t Character;
};

// A circular singly linked list reached through its last node (null when empty); the last
// node's link leads to the first. Its host memory grows with the sequence, so the display reads
// sequences into a BoundedParamQueue (ansi/bounded_param_queue.h), which the handlers take from
// in the same way; this one is the reference that tests and fuzzing hold that queue against.
using ParamQueue = ParamNode*;

void AddParam(ParamQueue& queue, std::uint8_t character);  // allocates the node; 203 when out of memory
std::uint8_t TakeParam(ParamQueue& queue);                 // the queue must not be empty
void DropParams(ParamQueue& queue);

inline bool IsEmpty(ParamQueue queue) { return queue == nullptr; }

// Defined for digits; a ';' standing where a digit is expected counts as 0.
inline std::uint8_t DigitValue(std::uint8_t character)
{
    return character >= '0' && character <= '9' ? static_cast<std::uint8_t>(character - '0') : 0;
}

inline std::uint8_t TwoDigitValue(std::uint8_t tens, std::uint8_t units)
{
    return static_cast<std::uint8_t>(10 * DigitValue(tens) + DigitValue(units));
}

// Precondition: ESC and '[' have just been read from state.Input. Reads the parameters and the
// final character and applies the sequence. Afterwards Row is within 1..Rows and Column
// within 1..80, and every ParamNode is released.
void ExecuteSequence(DisplayState& state);
// The same with the parameters in a linked ParamQueue: for tests and fuzzing only.
void ExecuteSequenceOnLinkedQueue(DisplayState& state);
