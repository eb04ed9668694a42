#include "viewer/pager.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "ansi/art/ice_colours.h"
#include "ansi/cursor.h"
#include "platform/pc/pc.h"
#include "viewer/key_help.h"
#include "viewer/user_input.h"

namespace viewer {

namespace {

// The status row: the pack's pause marker in its first colours at columns 36-44, a message
// (the search prompt, a match missed, the caller's note, a cut canvas) to its left and the
// position to its right. A longer message moves the marker right as far as the position allows.
constexpr int MarkerColumn = 36;
constexpr std::uint8_t MarkerCharacters[9] = {'>', '>', 'Z', 'O', 'L', 't', 'A', '<', '<'};
constexpr std::uint8_t MarkerColours[9] = {15, 7, 8, 7, 15, 7, 8, 7, 15};
constexpr int PositionFirstColumn = MarkerColumn + 10;
constexpr int PositionColumns = 80 - PositionFirstColumn + 1;
constexpr std::uint8_t MessageColour = 15, PositionColour = 7;
constexpr std::size_t MaxPattern = MarkerColumn - 3;  // after the '/'

// A cell past the canvas's right edge or below its last row.
constexpr formats::ArtCell Blank{' ', 0x07};

struct Pager {
    const formats::ArtImage* Canvas = nullptr;
    CanvasView View;
    std::uint8_t* Screen = nullptr;
    std::uint8_t ScreenRows = 25;
    std::string Pattern;  // the last search
    CanvasHit Hit;        // its match shown, if any
    std::string Message;  // for the next drawing only
    std::string Note;     // the caller's and the canvas's, shown when there is no message
    // A font of 512 characters takes attribute bit 3 for its second map: the status row keeps
    // to the first, in dim colours.
    bool TwoMaps = false;
};

// A match shown in reverse video: foreground and background swapped, black on grey where they
// would be one colour.
std::uint8_t Reversed(std::uint8_t attribute)
{
    const int foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
    if ((foreground & 0x07) == background) return 0x70;
    return static_cast<std::uint8_t>((foreground & 0x07) << 4 | background);
}

std::uint8_t StatusColour(const Pager& pager, std::uint8_t colour)
{
    if (!pager.TwoMaps) return colour;
    return (colour & 0x07) != 0 ? static_cast<std::uint8_t>(colour & 0x07) : std::uint8_t{0x07};
}

void PutStatusText(Pager& pager, int column, std::string_view text, std::uint8_t colour)
{
    colour = StatusColour(pager, colour);
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= 80; ++i) {
        std::uint8_t* cell = pager.Screen + CellOffset(column + static_cast<int>(i), pager.ScreenRows);
        cell[0] = static_cast<std::uint8_t>(text[i]);
        cell[1] = colour;
    }
}

std::string NoteOf(const formats::ArtImage& canvas, const std::string& callerNote)
{
    // A refused image shows no cells: its notes say why.
    if (canvas.Status == formats::ArtStatus::Whole) return callerNote;
    const std::string cut = canvas.Notes.empty() ? std::string("cut at 50,000 rows") : canvas.Notes;
    return callerNote.empty() ? cut : callerNote + "; " + cut;
}

void DrawStatusRow(Pager& pager, std::string_view message)
{
    std::uint8_t* row = pager.Screen + CellOffset(1, pager.ScreenRows);
    std::fill(row, row + 160, std::uint8_t{0});
    std::string position = PositionText(pager.View);
    if (static_cast<int>(position.size()) > PositionColumns) {
        // Too long with the columns: the rows alone.
        CanvasView rowsOnly = pager.View;
        rowsOnly.Width = ViewColumns;
        position = PositionText(rowsOnly);
    }
    const int positionColumn = 81 - static_cast<int>(position.size());
    const int lastMarkerColumn = positionColumn - 10;  // a blank between the marker and the position
    const int markerColumn = std::clamp(static_cast<int>(message.size()) + 2, MarkerColumn, lastMarkerColumn);
    for (int i = 0; i < 9; ++i) {
        std::uint8_t* cell = row + (markerColumn - 1 + i) * 2;
        cell[0] = MarkerCharacters[i];
        cell[1] = StatusColour(pager, MarkerColours[i]);
    }
    PutStatusText(pager, 1, message.substr(0, static_cast<std::size_t>(markerColumn - 2)), MessageColour);
    PutStatusText(pager, positionColumn, position, PositionColour);
}

void DrawArtArea(Pager& pager)
{
    const formats::ArtImage& canvas = *pager.Canvas;
    const CanvasView& view = pager.View;
    for (int screenRow = 0; screenRow < view.Rows; ++screenRow) {
        const int row = view.Top + screenRow;
        std::uint8_t* out = pager.Screen + CellOffset(1, screenRow + 1);
        for (int x = 0; x < ViewColumns; ++x) {
            const int column = view.Left + x;
            formats::ArtCell cell = Blank;
            const std::size_t at = static_cast<std::size_t>(row) * canvas.Width + column;
            if (row < canvas.Height && column < canvas.Width && at < canvas.Cells.size()) cell = canvas.Cells[at];
            if (row == pager.Hit.Row && column >= pager.Hit.Column && column < pager.Hit.Column + pager.Hit.Length)
                cell.Attribute = Reversed(cell.Attribute);
            out[x * 2] = cell.Character;
            out[x * 2 + 1] = cell.Attribute;
        }
    }
}

void Draw(Pager& pager)
{
    DrawArtArea(pager);
    const std::string message = pager.Message.empty() ? pager.Note : pager.Message;
    DrawStatusRow(pager, message);
    pager.Message.clear();
}

void Search(Pager& pager, bool forward, bool fromTop)
{
    if (pager.Pattern.empty()) return;
    CanvasHit hit;
    if (fromTop || !pager.Hit.Found())
        hit = FindOnCanvas(*pager.Canvas, pager.Pattern, pager.View.Top, 0, true);
    else
        hit = FindOnCanvas(*pager.Canvas, pager.Pattern, pager.Hit.Row, pager.Hit.Column + (forward ? 1 : 0), forward);
    if (!hit.Found()) {
        // A miss changes nothing but the message.
        pager.Message = "not found";
        return;
    }
    pager.Hit = hit;
    RevealHit(pager.View, hit);
}

// The pattern typed on the status row: Enter looks for it (an empty one for the last pattern
// again), Esc, or Backspace with nothing typed, gives up.
void ReadSearch(Pager& pager)
{
    std::string typed;
    for (;;) {
        DrawArtArea(pager);
        DrawStatusRow(pager, "/" + typed);
        WaitVerticalRetrace();
        const UserInput input = ReadUserInput();
        if (input.FromMouse) continue;  // the mouse does nothing while a search is typed
        const KeyStroke& key = input.Key;
        if (key.Extended) continue;
        if (key.Code == KeyChar::Escape) return;
        if (key.Code == KeyChar::Enter) break;
        if (key.Code == KeyChar::Backspace || key.Code == KeyChar::CtrlBackspace) {
            if (typed.empty()) return;
            typed.pop_back();
        } else if (key.Code >= 32 && typed.size() < MaxPattern) {
            typed += static_cast<char>(key.Code);
        }
    }
    if (!typed.empty()) pager.Pattern = typed;
    Search(pager, true, true);
}

// The display's keys in the list's box, over the middle rows of the screen, until any key or a
// press of a button; the view is drawn again as it was after it.
void ShowKeys(Pager& pager)
{
    const int top = (pager.ScreenRows - ScreenImage::RowCount) / 2;  // 0 in 25 rows, 12 in 50
    const std::size_t offset = CellOffset(1, top + 1);
    ScreenImage under;
    std::copy_n(pager.Screen + offset, ScreenImage::Size, under.Bytes.begin());
    const ScreenImage box = KeyHelpBox(under, DisplayKeys(), "Keys in a file");
    std::copy(box.Bytes.begin(), box.Bytes.end(), pager.Screen + offset);
    WaitVerticalRetrace();
    for (;;) {
        const UserInput input = ReadUserInput();
        if (!input.FromMouse || input.Mouse.Action == MouseAction::Press) break;
    }
}

enum class Step : std::uint8_t { Stay, End };

void HandleMouse(Pager& pager, const MouseEvent& event)
{
    if (event.Action == MouseAction::WheelDown) ScrollCanvas(pager.View, WheelRows);
    if (event.Action == MouseAction::WheelUp) ScrollCanvas(pager.View, -WheelRows);
}

Step Handle(Pager& pager, const KeyStroke& key)
{
    CanvasView& view = pager.View;
    if (key.Extended) {
        switch (key.Scan) {
        case Scan::Down: ScrollCanvas(view, 1); break;
        case Scan::Up: ScrollCanvas(view, -1); break;
        case Scan::PageDown: ScrollCanvas(view, view.Rows); break;
        case Scan::PageUp: ScrollCanvas(view, -view.Rows); break;
        case Scan::Home: view.Top = 0; break;
        case Scan::End: view.Top = LastTop(view); break;
        case Scan::Left: PanCanvas(view, -PanColumns); break;
        case Scan::Right: PanCanvas(view, PanColumns); break;
        case Scan::F1: ShowKeys(pager); break;
        default: break;
        }
        return Step::Stay;
    }
    switch (key.Code) {
    case 'j':
    case KeyChar::Enter: ScrollCanvas(view, 1); break;
    case 'k': ScrollCanvas(view, -1); break;
    case ' ':
        // Space once the end is shown goes on past it, as the pack's display went on after
        // its last page.
        if (AtBottom(view)) return Step::End;
        ScrollCanvas(view, view.Rows);
        break;
    case 'f': ScrollCanvas(view, view.Rows); break;
    case 'b': ScrollCanvas(view, -view.Rows); break;
    case 'g': view.Top = 0; break;
    case 'G': view.Top = LastTop(view); break;
    case '/': ReadSearch(pager); break;
    case 'n': Search(pager, true, false); break;
    case 'N': Search(pager, false, false); break;
    case '?': ShowKeys(pager); break;
    case KeyChar::Escape:
    case 'q':
    case 'Q': return Step::End;
    default: break;
    }
    return Step::Stay;
}

}  // namespace

void ShowCanvas(const formats::ArtImage& canvas, const PagerOptions& options)
{
    const std::uint8_t rows = options.Rows == 50 ? 50 : 25;
    if (ScreenRows() != rows) SetTextMode(rows == 50 ? TextMode::Color80x50 : TextMode::Color80x25);
    ansi::HideCursor();  // a mode switch shows it again

    Pager pager;
    pager.Canvas = &canvas;
    pager.ScreenRows = rows;
    pager.Note = NoteOf(canvas, options.Note);
    pager.TwoMaps = canvas.Has512Chars && canvas.Font.has_value();
    pager.Screen = VideoMemory(ansi::VideoSegment());
    pager.View = ViewOf(canvas, pager.ScreenRows - 1);
    if (options.StartAtEnd) pager.View.Top = LastTop(pager.View);

    // The canvas's own palette and font are the caller's to load; its attributes are drawn as
    // they are, bit 7 as the canvas says.
    ansi::art::SetIceColours(canvas.NonBlink);

    // Every change goes out whole at the next retrace, a frame each.
    for (;;) {
        Draw(pager);
        WaitVerticalRetrace();
        const UserInput input = ReadUserInput();
        if (input.FromMouse)
            HandleMouse(pager, input.Mouse);
        else if (Handle(pager, input.Key) == Step::End)
            break;
    }

    if (ScreenRows() != 25) SetTextMode(TextMode::Color80x25);
    ansi::art::SetIceColours(false);
    ansi::HideCursor();
}

}  // namespace viewer
