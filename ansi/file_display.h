// Showing one file full-screen through the ANSI interpreter.
#pragma once

#include <cstdint>
#include <string_view>

#include "ansi/interpreter.h"

// Shows the file (name cut to 12 characters) in 25 or 50 rows, pausing at every full screen
// when Pausing is on, and waits for a key after its end. Returns in 80x25 mode with the cursor
// hidden. A file that cannot be opened or read stops the program with its DOS error number.
void ShowFile(std::string_view fileName, bool pausing, std::uint8_t rows);

// The pieces of a display, on its state.
void PutCell(DisplayState& state, std::uint8_t column, std::uint8_t row, std::uint8_t character);
void ScrollUp(DisplayState& state);
void NewLine(DisplayState& state);
// NewLine without taking a line end: the row is full but its line goes on.
void NextRow(DisplayState& state);
// Whether the row just begun ends a page, where NextRow pauses: the first page of a screen holds
// Rows - 2 lines, every later one Rows - 1.
bool PageFull(const DisplayState& state);
// Returns the key code that ended the wait (the first of an extended key, whose scan code stays
// queued); the file display discards it.
std::uint8_t PausePrompt(DisplayState& state);
