#include "viewer/pager.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "ansi/art/ice_colours.h"
#include "ansi/cursor.h"
#include "platform/pc/pc.h"

namespace viewer {

namespace {

// The status row: the pack's pause marker in its first colours at columns 36-44, a message
// (the search prompt, a match missed, a cut canvas) to its left and the position to its right.
constexpr int MarkerColumn = 36;
constexpr std::uint8_t MarkerCharacters[9] = {'>', '>', 'Z', 'O', 'L', 't', 'A', '<', '<'};
constexpr std::uint8_t MarkerColours[9] = {15, 7, 8, 7, 15, 7, 8, 7, 15};
constexpr int MessageColumns = MarkerColumn - 2;
constexpr int PositionFirstColumn = MarkerColumn + 10;
constexpr int PositionColumns = 80 - PositionFirstColumn + 1;
constexpr std::uint8_t MessageColour = 15, PositionColour = 7;
constexpr std::size_t MaxPattern = MessageColumns - 1;  // after the '/'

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
};

// A match shown in reverse video: foreground and background swapped, black on grey where they
// would be one colour.
std::uint8_t Reversed(std::uint8_t attribute)
{
    const int foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
    if ((foreground & 0x07) == background) return 0x70;
    return static_cast<std::uint8_t>((foreground & 0x07) << 4 | background);
}

void PutStatusText(Pager& pager, int column, std::string_view text, std::uint8_t colour)
{
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= 80; ++i) {
        std::uint8_t* cell = pager.Screen + CellOffset(column + static_cast<int>(i), pager.ScreenRows);
        cell[0] = static_cast<std::uint8_t>(text[i]);
        cell[1] = colour;
    }
}

std::string CutNote(const formats::ArtImage& canvas)
{
    if (canvas.Status != formats::ArtStatus::Cut) return {};
    return canvas.Notes.empty() ? std::string("cut at 50,000 rows") : canvas.Notes;
}

void DrawStatusRow(Pager& pager, std::string_view message)
{
    std::uint8_t* row = pager.Screen + CellOffset(1, pager.ScreenRows);
    std::fill(row, row + 160, std::uint8_t{0});
    for (int i = 0; i < 9; ++i) {
        std::uint8_t* cell = row + (MarkerColumn - 1 + i) * 2;
        cell[0] = MarkerCharacters[i];
        cell[1] = MarkerColours[i];
    }
    PutStatusText(pager, 1, message.substr(0, MessageColumns), MessageColour);
    std::string position = PositionText(pager.View);
    if (static_cast<int>(position.size()) > PositionColumns) {
        // Too long with the columns: the rows alone.
        CanvasView rowsOnly = pager.View;
        rowsOnly.Width = ViewColumns;
        position = PositionText(rowsOnly);
    }
    PutStatusText(pager, 81 - static_cast<int>(position.size()), position, PositionColour);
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
            if (row < canvas.Height && column < canvas.Width)
                cell = canvas.Cells[static_cast<std::size_t>(row) * canvas.Width + column];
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
    const std::string message = pager.Message.empty() ? CutNote(*pager.Canvas) : pager.Message;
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
        const KeyStroke key = ReadKeyStroke(KeyPrefixes::ZeroOr224);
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

enum class Step : std::uint8_t { Stay, End };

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
    const bool fiftyRows = options.Rows == 50;
    if (fiftyRows) SetTextMode(TextMode::Color80x50);
    ansi::HideCursor();  // a mode switch shows it again

    Pager pager;
    pager.Canvas = &canvas;
    pager.ScreenRows = fiftyRows ? 50 : 25;
    pager.Screen = VideoMemory(ansi::VideoSegment());
    pager.View = ViewOf(canvas, pager.ScreenRows - 1);
    if (options.StartAtEnd) pager.View.Top = LastTop(pager.View);

    // The canvas's own palette and font (canvas.Palette, canvas.Font) belong in the VGA here,
    // before its first frame; its attributes are drawn as they are, bit 7 as the canvas says.
    ansi::art::SetIceColours(canvas.NonBlink);

    // Every change goes out whole at the next retrace, a frame each.
    for (;;) {
        Draw(pager);
        WaitVerticalRetrace();
        if (Handle(pager, ReadKeyStroke(KeyPrefixes::ZeroOr224)) == Step::End) break;
    }

    if (fiftyRows) SetTextMode(TextMode::Color80x25);
    ansi::art::SetIceColours(false);
    ansi::HideCursor();
}

}  // namespace viewer
