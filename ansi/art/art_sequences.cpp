#include "ansi/art/art_sequences.h"

#include <array>
#include <cassert>

#include "ansi/art/ice_colours.h"
#include "platform/pc/pc.h"
#include "platform/pc/types.h"

using ansi::page::ClearPage;
using ansi::page::EraseCells;
using ansi::page::RestoreCursor;
using ansi::page::SaveCursor;
using ansi::page::TextPage;

namespace ansi::art {

namespace {

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// A count or a position: 1 when not given, and 0 means 1 as well.
int AtLeastOne(const ControlSequence& sequence, std::size_t i)
{
    int value = ParameterOr(sequence, i, 1);
    return value == 0 ? 1 : value;
}

// The cursor's column for what acts at the cursor: a full row's cursor stands in its last column.
int CursorColumn(const TextPage& display)
{
    return display.Column > display.Columns ? display.Columns : display.Column;
}

// CUU, CUD, CUF, CUB: by the count (default 1), stopping at the screen's edges.
void MoveCursor(TextPage& display, const ControlSequence& sequence)
{
    int n = AtLeastOne(sequence, 0);
    int row = display.Row, column = CursorColumn(display);
    switch (sequence.Final) {
    case 'A': row -= n; break;
    case 'B': row += n; break;
    case 'C': column += n; break;
    case 'D': column -= n; break;
    default: break;
    }
    display.Row = static_cast<std::uint8_t>(Clamp(row, 1, display.Rows));
    display.Column = static_cast<std::uint16_t>(Clamp(column, 1, display.Columns));
}

// CUP and HVP: row and column, each 1 when not given or 0, kept on the screen.
void PlaceCursor(TextPage& display, const ControlSequence& sequence)
{
    display.Row = static_cast<std::uint8_t>(Clamp(AtLeastOne(sequence, 0), 1, display.Rows));
    display.Column = static_cast<std::uint16_t>(Clamp(AtLeastOne(sequence, 1), 1, display.Columns));
}

int CursorCell(const TextPage& display) { return (display.Row - 1) * display.Columns + CursorColumn(display) - 1; }

// ED: 0 (the default) from the cursor to the end of the screen, 1 from its start to the cursor,
// 2 the whole screen as the file display's clear: cursor home and a new page.
void EraseInPage(TextPage& display, const ControlSequence& sequence)
{
    switch (ParameterOr(sequence, 0, 0)) {
    case 0: EraseCells(display, CursorCell(display), display.Rows * display.Columns - 1); break;
    case 1: EraseCells(display, 0, CursorCell(display)); break;
    case 2: ClearPage(display); break;
    default: break;
    }
}

// EL: 0 (the default) from the cursor to the end of the row, 1 from its start to the cursor, 2
// the whole row.
void EraseInLine(TextPage& display, const ControlSequence& sequence)
{
    const int rowStart = (display.Row - 1) * display.Columns, rowEnd = rowStart + display.Columns - 1;
    switch (ParameterOr(sequence, 0, 0)) {
    case 0: EraseCells(display, CursorCell(display), rowEnd); break;
    case 1: EraseCells(display, rowStart, CursorCell(display)); break;
    case 2: EraseCells(display, rowStart, rowEnd); break;
    default: break;
    }
}

// ESC[?33h and ESC[?33l (with other private modes beside it or not).
void SetPrivateMode(ArtState& state, const ControlSequence& sequence)
{
    if (sequence.PrivateMarker != '?' || sequence.Intermediate || sequence.Malformed) return;
    if (sequence.Final != 'h' && sequence.Final != 'l') return;
    if (!state.FileMaySwitch) return;
    for (std::size_t i = 0; i < sequence.Count && i < MaxParameters; ++i)
        if (ParameterOr(sequence, i, 0) == 33 && !sequence.Compound[i]) SetIce(state, sequence.Final == 'h');
}

// The functions of the plain control sequences, by their final byte.
void SetColours(ArtState& state, const ControlSequence& sequence)
{
    SelectGraphicRendition(state.Colours, sequence);
    ShowColours(state.Page, state.Colours, state.Ice);
}

void SetTrueColour(ArtState& state, const ControlSequence& sequence)
{
    SelectTrueColour(state.Colours, sequence);
    ShowColours(state.Page, state.Colours, state.Ice);
}

void Move(ArtState& state, const ControlSequence& sequence) { MoveCursor(state.Page, sequence); }
void Place(ArtState& state, const ControlSequence& sequence) { PlaceCursor(state.Page, sequence); }
void Save(ArtState& state, const ControlSequence&) { SaveCursor(state.Page); }
void Restore(ArtState& state, const ControlSequence&) { RestoreCursor(state.Page); }
void ErasePage(ArtState& state, const ControlSequence& sequence) { EraseInPage(state.Page, sequence); }
void EraseLine(ArtState& state, const ControlSequence& sequence) { EraseInLine(state.Page, sequence); }

struct Function {
    void (*Apply)(ArtState& state, const ControlSequence& sequence) = nullptr;
    bool AtCursor = false;  // acts at the cursor: after a full row, on the next row
};

constexpr std::uint8_t FirstFinal = 0x40, LastFinal = 0x7E;

// Every final byte of a control sequence, 0x40-0x7E; those with no function here do nothing.
constexpr auto Functions = [] {
    std::array<Function, LastFinal - FirstFinal + 1> table{};
    auto set = [&](char final, Function function) { table[static_cast<std::uint8_t>(final) - FirstFinal] = function; };
    set('A', {Move, true});            // CUU
    set('B', {Move, true});            // CUD
    set('C', {Move, true});            // CUF
    set('D', {Move, true});            // CUB
    set('H', {Place, true});           // CUP
    set('f', {Place, true});           // HVP
    set('J', {ErasePage, true});       // ED
    set('K', {EraseLine, true});       // EL
    set('m', {SetColours, false});     // SGR
    set('s', {Save, true});            // SCOSC
    set('t', {SetTrueColour, false});  // PabloDraw's true colour
    set('u', {Restore, true});         // SCORC
    return table;
}();

const Function& FunctionOf(const ControlSequence& sequence)
{
    static constexpr Function None{};
    if (sequence.Final < FirstFinal || sequence.Final > LastFinal) return None;
    return Functions[sequence.Final - FirstFinal];
}

}  // namespace

void SetAttribute(ArtState& state, std::uint8_t attribute)
{
    SetAttributeColours(state.Colours, attribute);
    ShowColours(state.Page, state.Colours, state.Ice);
}

void ClearForAvatar(ArtState& state)
{
    SetAttribute(state, 3);
    ClearPage(state.Page);
}

void StepCursor(ArtState& state, int rows, int columns)
{
    PlaceCursorAt(state, state.Page.Row + rows, CursorColumn(state.Page) + columns);
}

void PlaceCursorAt(ArtState& state, int row, int column)
{
    state.Page.Row = static_cast<std::uint8_t>(Clamp(row, 1, state.Page.Rows));
    state.Page.Column = static_cast<std::uint16_t>(Clamp(column, 1, state.Page.Columns));
}

void EraseToEndOfRow(ArtState& state)
{
    EraseCells(state.Page, CursorCell(state.Page), state.Page.Row * state.Page.Columns - 1);
}

void SetIce(ArtState& state, bool on)
{
    if (!state.Page.Kept) SetIceColours(on);  // a canvas leaves the adapter as it is
    state.Ice = on;
    ShowColours(state.Page, state.Colours, state.Ice);
}

bool ActsAtCursor(const ControlSequence& sequence) { return IsPlainControl(sequence) && FunctionOf(sequence).AtCursor; }

void ApplyArtSequence(ArtState& state, const ControlSequence& sequence)
{
    if (!IsPlainControl(sequence)) {
        SetPrivateMode(state, sequence);
        return;
    }
    if (const Function& function = FunctionOf(sequence); function.Apply) function.Apply(state, sequence);
    assert(state.Page.Row >= 1 && state.Page.Row <= state.Page.Rows && state.Page.Column >= 1 &&
           state.Page.Column <= state.Page.Columns + 1);
}

}  // namespace ansi::art
