#include "ansi/page/text_page.h"

#include <cstring>

#include "platform/pc/pc.h"

namespace ansi::page {

namespace {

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

void DrawMarker(TextPage& page, int phase)
{
    for (int i = 0; i < 9; ++i) {
        std::uint8_t* cell = page.Screen + CellOffset(MarkerFirstColumn + i, page.Rows);
        cell[0] = MarkerCharacters[i];
        cell[1] = MarkerColours[phase][i];
    }
}

void ClearMarker(TextPage& page)
{
    for (int i = 0; i < 9; ++i) {
        std::uint8_t* cell = page.Screen + CellOffset(MarkerFirstColumn + i, page.Rows);
        cell[0] = ' ';
        cell[1] = 0;
    }
}

// A canvas's page keeps its top row before a scroll takes it: a blank one is only counted until
// a row that is not comes after it, so that a run of line feeds stores nothing.
void KeepTopRow(TextPage& page)
{
    const std::uint8_t* top = page.Screen;
    bool blank = true;
    for (int column = 0; column < page.Columns && blank; ++column)
        blank = top[column * 2] == ' ' && top[column * 2 + 1] == 0;
    if (blank) {
        ++page.KeptBlankRows;
        return;
    }
    std::vector<formats::ArtCell>& kept = *page.Kept;
    kept.resize(kept.size() + (page.KeptBlankRows + 1) * page.Columns, formats::ArtCell{' ', 0});
    page.KeptBlankRows = 0;
    std::memcpy(kept.data() + kept.size() - page.Columns, top, static_cast<std::size_t>(page.Columns) * 2);
}

}  // namespace

void ScrollUp(TextPage& page)
{
    const std::size_t rowBytes = static_cast<std::size_t>(page.Columns) * 2;
    if (page.Kept) KeepTopRow(page);
    std::memmove(page.Screen, page.Screen + rowBytes, (page.Rows - 1) * rowBytes);
    std::memset(page.Screen + (page.Rows - 1) * rowBytes, 0, rowBytes);
    if (page.Kept) {
        // Shown alike, but a canvas's text is searched and printed: its blanks are spaces.
        for (std::size_t cell = (page.Rows - 1) * rowBytes; cell < page.Rows * rowBytes; cell += 2)
            page.Screen[cell] = ' ';
    }
}

bool NextRow(TextPage& page)
{
    page.Column = 1;
    if (page.Row == page.Rows) {
        ScrollUp(page);
        ++page.LinesSincePause;
    } else {
        ++page.Row;
    }
    if (!PageFull(page)) return false;
    page.LinesSincePause = 1;
    return true;
}

bool PageFull(const TextPage& page)
{
    return (page.Row == page.Rows - 1 && page.LinesSincePause == 0) || page.LinesSincePause == page.Rows - 1;
}

std::uint8_t PausePrompt(TextPage& page)
{
    DrawMarker(page, 0);
    int phase = 0;
    // The key test comes before each drawing, so a key is noticed within one frame.
    while (!KeyPressed()) {
        phase = phase == 4 ? 1 : phase + 1;
        DrawMarker(page, phase - 1);
        Delay(MarkerFrameMilliseconds);
    }
    ClearMarker(page);
    return ReadKey();  // only the first code of an extended key: its scan code stays queued
}

void EraseCells(TextPage& page, int firstCell, int lastCell)
{
    std::uint8_t attribute = ConsoleAttribute();
    for (int cell = firstCell; cell <= lastCell; ++cell) {
        page.Screen[cell * 2] = ' ';
        page.Screen[cell * 2 + 1] = attribute;
    }
}

void ClearPage(TextPage& page)
{
    page.Column = 1;
    page.Row = 1;
    page.LinesSincePause = 0;
    if (page.Kept)
        EraseCells(page, 0, page.Rows * page.Columns - 1);
    else
        ClearScreen();
}

}  // namespace ansi::page
