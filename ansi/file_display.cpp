#include "ansi/file_display.h"

#include <cassert>
#include <cstring>

#include "ansi/cursor.h"
#include "platform/pc/pc.h"
#include "platform/pc/types.h"

namespace {

constexpr std::size_t RowBytes = 80 * 2;

// The pause marker: nine cells on the bottom row, columns 36..44, in four colour phases.
constexpr std::uint8_t MarkerFirstColumn = 36;
constexpr std::uint8_t MarkerCharacters[9] = {'>', '>', 'Z', 'O', 'L', 't', 'A', '<', '<'};
constexpr std::uint8_t MarkerColours[4][9] = {
    {15, 7, 8, 7, 15, 7, 8, 7, 15},
    {7, 15, 7, 8, 7, 8, 7, 15, 7},
    {8, 7, 15, 7, 8, 7, 15, 7, 8},
    {7, 8, 7, 15, 7, 15, 7, 8, 7},
};
constexpr unsigned MarkerFrameMilliseconds = 300;

void DrawMarker(DisplayState& state, int phase)
{
    for (int i = 0; i < 9; ++i) {
        std::uint8_t* cell = state.Screen + CellOffset(MarkerFirstColumn + i, state.Rows);
        cell[0] = MarkerCharacters[i];
        cell[1] = MarkerColours[phase][i];
    }
}

void ClearMarker(DisplayState& state)
{
    for (int i = 0; i < 9; ++i) {
        std::uint8_t* cell = state.Screen + CellOffset(MarkerFirstColumn + i, state.Rows);
        cell[0] = ' ';
        cell[1] = 0;
    }
}

}  // namespace

void PutCell(DisplayState& state, std::uint8_t column, std::uint8_t row, std::uint8_t character)
{
    assert(column >= 1 && column <= 80 && row >= 1 && row <= state.Rows);
    // The attribute is read before the first store: a store into screen memory could alias the
    // state, and would make the compiler read it again.
    std::uint8_t attribute = CellAttribute(state);
    std::uint8_t* cell = state.Screen + CellOffset(column, row);
    cell[0] = character;
    cell[1] = attribute;
}

void ScrollUp(DisplayState& state)
{
    std::memmove(state.Screen, state.Screen + RowBytes, (state.Rows - 1) * RowBytes);
    // The new bottom row is black whatever the current Background is.
    std::memset(state.Screen + (state.Rows - 1) * RowBytes, 0, RowBytes);
}

void NewLine(DisplayState& state)
{
    if (AtLineEnd(state.Input)) SkipLineEnd(state.Input);
    NextRow(state);
}

void NextRow(DisplayState& state)
{
    state.Column = 1;
    if (state.Row == state.Rows) {
        ScrollUp(state);
        ++state.LinesSincePause;
    } else {
        ++state.Row;
    }
    if (PageFull(state)) {
        if (state.Pausing) PausePrompt(state);
        state.LinesSincePause = 1;
    }
}

bool PageFull(const DisplayState& state)
{
    return (state.Row == state.Rows - 1 && state.LinesSincePause == 0) || state.LinesSincePause == state.Rows - 1;
}

std::uint8_t PausePrompt(DisplayState& state)
{
    DrawMarker(state, 0);
    int phase = 0;
    // The key test comes before each drawing, so a key is noticed within one frame.
    while (!KeyPressed()) {
        phase = phase == 4 ? 1 : phase + 1;
        DrawMarker(state, phase - 1);
        Delay(MarkerFrameMilliseconds);
    }
    ClearMarker(state);
    return ReadKey();  // only the first code of an extended key: its scan code stays queued
}

void ShowFile(std::string_view fileName, bool pausing, std::uint8_t rows)
{
    ShortString<12> name(fileName);

    if (rows == 50) SetTextMode(TextMode::Color80x50);
    HideCursor();  // a mode switch shows it again
    ClearScreen();

    DisplayState state;
    state.SavedColumn = 1;
    state.SavedRow = 1;
    state.Screen = VideoMemory(VideoSegment());
    state.Column = 1;
    state.Row = 1;
    state.Foreground = 7;
    state.Background = 0;
    state.Blink = 0;
    state.LinesSincePause = 0;
    state.Rows = rows;
    state.Pausing = pausing;

    CheckIo(OpenForReading(state.Input, name.View()));

    while (!AtEnd(state.Input)) {
        // The second character of an ESC pair that starts in column 80 opens the next row.
        bool carried = false;
        std::uint8_t carriedCharacter = 0;

        // The row loop ends as soon as Column passes 80 (81 after a character, 82 after a pair).
        while (state.Column <= 80) {
            if (AtLineEnd(state.Input)) break;
            std::uint8_t ch = ReadChar(state.Input);
            if (ch == 27) {
                std::uint8_t next = ReadChar(state.Input);
                if (next == '[') {
                    ExecuteSequence(state);
                    assert(state.Row >= 1 && state.Row <= state.Rows && state.Column >= 1 && state.Column <= 80);
                } else {
                    PutCell(state, state.Column, state.Row, 27);
                    if (state.Column < 80) {
                        PutCell(state, state.Column + 1, state.Row, next);
                    } else {
                        carried = true;
                        carriedCharacter = next;
                    }
                    state.Column += 2;
                }
            } else {
                PutCell(state, state.Column, state.Row, ch);
                ++state.Column;
            }
        }

        if (carried) {
            // The line goes on in the next row, as a line of 81 characters would: its line end
            // is still to come and ends that row.
            NextRow(state);
            PutCell(state, state.Column, state.Row, carriedCharacter);
            ++state.Column;
        } else {
            NewLine(state);
        }
    }

    CheckIo(CloseFile(state.Input));

    PausePrompt(state);  // at the end of every file, pausing or not

    if (rows == 50) SetTextMode(TextMode::Color80x25);
    HideCursor();
}
