#include "tui/field_entry.h"

#include <algorithm>
#include <cstdint>

#include "platform/pc/pc.h"
#include "tui/cursor_shape.h"
#include "tui/direct_screen.h"

namespace {

struct FieldEntryState {
    FormField FieldTable[FieldSlots + 1];  // slots 1 to 25; slot 0 stays unused
    std::uint8_t FieldCount = 0;
    std::uint8_t NextSlot = 1;
    std::uint8_t CurrentField = 1;
    bool ExitRequested = false;
    bool LeaveField = false;
    bool InsertMode = true;
    ShortString<2> ExitCode;
};
FieldEntryState State;

unsigned char NoValueStorage[1] = {0};

constexpr std::uint8_t LastScreenColumn = 80;
constexpr std::uint8_t LastEditColumn = 78;
constexpr std::uint8_t MaximumWidth = 79;

// Scan codes of the extended keys the editor knows.
constexpr std::uint8_t HomeKey = 71, UpKey = 72, PageUpKey = 73, LeftKey = 75, RightKey = 77, EndKey = 79,
                       DownKey = 80, PageDownKey = 81, InsertKey = 82, DeleteKey = 83, F10Key = 68,
                       CtrlLeftKey = 115, CtrlRightKey = 116;
// Character codes of the control keys the editor knows.
constexpr std::uint8_t BackspaceKey = 8, CtrlEKey = 5, CtrlWKey = 23, EscapeKey = 27;

// One visit of the cursor to one field: the slot's value (the caller's variable) and copies of
// its position and width.
struct LineVisit {
    ShortStringRef Value;
    std::uint8_t Column;
    std::uint8_t Row;
    std::uint8_t Width;
    int CursorColumn = 0;
};

void PadRight(ShortStringRef Text, std::uint8_t Length)
{
    while (Text.Length() < Length && Text.Length() < Text.Capacity()) Text.Append(' ');
}

void TrimRight(ShortStringRef Text)
{
    while (!Text.Empty() && Text.At(Text.Length()) == ' ') Text.SetLength(Text.Length() - 1);
}

// Writes the part of a value that a field of Width cells at (Column, Row) shows, at the cursor
// in the console's colour: never more than the field, never past the screen's last column.
// After a character in the bottom-right cell the console scrolls the whole screen, so a cell in
// the last column is stored directly, in the same colour.
void WriteFieldCells(ShortStringRef Value, std::uint8_t Column, std::uint8_t Row, std::uint8_t Width)
{
    if (Column < 1 || Column > LastScreenColumn) return;
    std::string_view Cells = Value.View().substr(0, std::min<std::size_t>(Width, LastScreenColumn - Column + 1));
    ::PlaceCursor(Column, Row);
    if (!Cells.empty() && Column + Cells.size() - 1 == LastScreenColumn) {
        WriteText(Cells.substr(0, Cells.size() - 1));
        WriteAt(LastScreenColumn, Row, ConsoleAttribute(), Cells.substr(Cells.size() - 1));
    } else {
        WriteText(Cells);
    }
}

// The cursor's 1-based position in the value.
int Position(const LineVisit& Line) { return Line.CursorColumn - Line.Column + 1; }

void NextField()
{
    if (State.CurrentField < State.FieldCount) ++State.CurrentField;
    ShowFieldHelp(State.CurrentField);
    State.LeaveField = true;
}

void PreviousField()
{
    if (State.CurrentField > 1) --State.CurrentField;
    ShowFieldHelp(State.CurrentField);
    State.LeaveField = true;
}

ShortString<2> ReadKeyCode()
{
    ShortString<2> Code;
    std::uint8_t Key = ReadKey();
    Code.Append(Key);
    if (Key == 0) Code.Append(ReadKey());
    return Code;
}

// ---------------------------------------------------------------------------------------------
// Editing operations

void CursorLeft(LineVisit& Line) { --Line.CursorColumn; }

void CursorRight(LineVisit& Line) { ++Line.CursorColumn; }

void CursorHome(LineVisit& Line) { Line.CursorColumn = Line.Column; }

// Just after the text: on the first cell of an empty field, on the last cell of a full one
// (PlaceCursor pulls it back there).
void CursorEnd(LineVisit& Line)
{
    int LastNonSpace = 0;
    for (int i = Line.Value.Length(); i >= 1; --i) {
        if (Line.Value.At(i) != ' ') {
            LastNonSpace = i;
            break;
        }
    }
    Line.CursorColumn = Line.Column + LastNonSpace;
}

void WordRight(LineVisit& Line)
{
    for (int q = Position(Line); q <= Line.Width - 1; ++q) {
        if (Line.Value.At(q) == ' ') {
            Line.CursorColumn = Line.Column + q;
            return;
        }
    }
}

void WordLeft(LineVisit& Line)
{
    int i = Position(Line);
    while (i > 0 && Line.Value.At(i) != ' ') --i;
    while (i > 0 && Line.Value.At(i) == ' ') --i;
    while (i > 0 && Line.Value.At(i) != ' ') --i;
    if (i >= 2)
        Line.CursorColumn = Line.Column + i;  // position i + 1, the word's first character
    else
        Line.CursorColumn = Line.Column;
}

void DeleteBack(LineVisit& Line)
{
    if (Line.CursorColumn <= Line.Column) return;
    Line.Value.Delete(Position(Line) - 1, 1);
    --Line.CursorColumn;
    Line.Value.Append(' ');
}

void DeleteHere(LineVisit& Line)
{
    Line.Value.Delete(Position(Line), 1);
    Line.Value.Append(' ');
}

void DeleteWord(LineVisit& Line)
{
    // Within Length deletions the appended spaces reach the cursor; counting them ends the loop
    // also for a variable too small to take a space.
    const int MostDeletions = Line.Value.Length();
    int Deletions = 0;
    do {
        DeleteHere(Line);
        ++Deletions;
    } while (Line.Value.At(Position(Line)) != ' ' && Deletions < MostDeletions);
    DeleteHere(Line);
}

void DeleteToEnd(LineVisit& Line)
{
    int p = Position(Line);
    Line.Value.Delete(p, Line.Width - p + 1);
    PadRight(Line.Value, Line.Width);
}

void InsertChar(LineVisit& Line, std::uint8_t Character)
{
    Line.Value.Delete(Line.Width, 1);
    Line.Value.Insert(Position(Line), Character);
    ++Line.CursorColumn;
}

void OverwriteChar(LineVisit& Line, std::uint8_t Character)
{
    Line.Value.SetAt(Position(Line), Character);
    ++Line.CursorColumn;
}

void ToggleInsert()
{
    State.InsertMode = !State.InsertMode;
    if (State.InsertMode)
        SetCursorHalfBlock();
    else
        SetCursorNormal();
}

// ---------------------------------------------------------------------------------------------
// The line editor

void DrawValue(LineVisit& Line)
{
    SetCursorHidden();
    if (Line.Column > LastEditColumn) Line.Column = LastEditColumn;
    WriteFieldCells(Line.Value, Line.Column, Line.Row, Line.Width);
}

void PlaceCursor(LineVisit& Line)
{
    if (Line.CursorColumn < Line.Column) Line.CursorColumn = Line.Column;
    if (Line.CursorColumn > Line.Column + Line.Width - 1) Line.CursorColumn = Line.Column + Line.Width - 1;
    ::PlaceCursor(std::min<int>(Line.CursorColumn, LastScreenColumn), Line.Row);
    if (State.InsertMode)
        SetCursorHalfBlock();
    else
        SetCursorNormal();
}

void LeaveForm(const char* Code)
{
    State.ExitRequested = true;
    State.LeaveField = true;
    State.ExitCode = Code;
}

void DispatchExtendedKey(LineVisit& Line, std::uint8_t ScanCode)
{
    switch (ScanCode) {
    case UpKey: PreviousField(); break;
    case DownKey: NextField(); break;
    case LeftKey: CursorLeft(Line); break;
    case RightKey: CursorRight(Line); break;
    case HomeKey: CursorHome(Line); break;
    case EndKey: CursorEnd(Line); break;
    case DeleteKey: DeleteHere(Line); break;
    case InsertKey: ToggleInsert(); break;
    // The exit codes are the keys' scan codes read as characters.
    case PageUpKey: LeaveForm("I"); break;
    case PageDownKey: LeaveForm("Q"); break;
    case F10Key: LeaveForm("D"); break;
    case CtrlLeftKey: WordLeft(Line); break;
    case CtrlRightKey: WordRight(Line); break;
    default: State.LeaveField = true; break;
    }
}

void DispatchControlKey(LineVisit& Line, std::uint8_t Code, ShortStringRef SavedValue)
{
    switch (Code) {
    case BackspaceKey: DeleteBack(Line); break;
    case CtrlEKey: DeleteToEnd(Line); break;
    case CtrlWKey: DeleteWord(Line); break;
    case EscapeKey:
        // ExitCode keeps the ESC character itself.
        State.ExitRequested = true;
        State.LeaveField = true;
        Line.Value.Assign(SavedValue.View());
        break;
    default:
        State.LeaveField = true;
        NextField();
        break;
    }
}

void DispatchKey(LineVisit& Line, ShortStringRef SavedValue)
{
    if (State.ExitCode.Length() == 2) {
        DispatchExtendedKey(Line, State.ExitCode.At(2));
        return;
    }
    std::uint8_t Code = State.ExitCode.At(1);
    if (Code <= 31)
        DispatchControlKey(Line, Code, SavedValue);
    else if (Code <= 126) {
        if (State.InsertMode)
            InsertChar(Line, Code);
        else
            OverwriteChar(Line, Code);
    }
    // 127 to 255: no effect.
}

ShortString<2> EditLine(ShortStringRef Value, std::uint8_t Column, std::uint8_t Row, std::uint8_t Width)
{
    // The editor works on at most 79 cells, and never on more than the variable holds.
    Width = std::min({Width, MaximumWidth, Value.Capacity()});
    LineVisit Line{Value, Column, Row, Width};

    State.LeaveField = false;
    ShortString<255> SavedValue = Value.View();
    PadRight(Line.Value, Line.Width);
    CursorEnd(Line);
    while (!State.LeaveField) {
        DrawValue(Line);
        PlaceCursor(Line);
        State.ExitCode = ReadKeyCode();
        DispatchKey(Line, SavedValue);
    }
    TrimRight(Line.Value);
    return State.ExitCode;
}

ShortString<2> EditField(std::uint8_t Slot)
{
    FormField& Field = State.FieldTable[Slot];
    return EditLine(Field.Value, Field.Column, Field.Row, Field.Width);
}

void ResetFieldEntry()
{
    State.NextSlot = 1;
    State.CurrentField = 1;
    State.ExitRequested = false;
}

}  // namespace

ShortStringRef NoFieldValue() { return ShortStringRef(NoValueStorage, 0); }

void StartFieldEntry()
{
    ResetFieldEntry();
    State.FieldCount = 0;
    State.InsertMode = true;
}

void AddField(std::uint8_t Number, std::uint8_t Column, std::uint8_t Row, std::uint8_t Width, ShortStringRef Value,
              std::string_view HelpText, std::uint8_t HelpRow, std::uint8_t Reserved, std::uint8_t HelpForeground,
              std::uint8_t HelpBackground)
{
    // The table has 25 slots; a field beyond them is not taken.
    if (State.NextSlot > FieldSlots) return;
    FormField& Field = State.FieldTable[State.NextSlot];
    Field.Number = Number;
    Field.Column = Column;
    Field.HelpRow = HelpRow;
    Field.Row = Row;
    Field.Reserved = Reserved;
    Field.HelpForeground = HelpForeground;
    Field.HelpBackground = HelpBackground;
    Field.Width = Width;
    Field.Value = Value;
    Field.HelpText = HelpText;
    State.FieldCount = State.NextSlot;
    ++State.NextSlot;
}

void DrawFields()
{
    ResetFieldEntry();
    ShowFieldHelp(1);
    for (std::uint8_t Slot = 1; Slot <= State.FieldCount; ++Slot) {
        FormField& Field = State.FieldTable[Slot];
        WriteFieldCells(Field.Value, Field.Column, Field.Row, Field.Width);
    }
}

ShortString<2> EditFields()
{
    ShortString<2> Result;
    do {
        Result = EditField(State.CurrentField);
    } while (!State.ExitRequested);
    return Result;
}

void ShowFieldHelp(std::uint8_t Slot)
{
    const FormField& Field = FieldSlot(Slot);
    ClearRow(Field.HelpRow, Field.HelpForeground, Field.HelpBackground);
    WriteCentered(Field.HelpRow, Field.HelpForeground, Field.HelpBackground, Field.HelpText.View());
}

const FormField& FieldSlot(std::uint8_t Slot)
{
    return State.FieldTable[(Slot >= 1 && Slot <= FieldSlots) ? Slot : 0];
}

std::uint8_t FieldCount() { return State.FieldCount; }
std::uint8_t NextSlot() { return State.NextSlot; }
std::uint8_t CurrentField() { return State.CurrentField; }
bool ExitRequested() { return State.ExitRequested; }
bool InsertMode() { return State.InsertMode; }
