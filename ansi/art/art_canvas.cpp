#include "ansi/art/art_canvas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ansi/art/art_reader.h"
#include "ansi/art/art_sequences.h"
#include "platform/pc/pc.h"
#include "platform/pc/types.h"

using formats::ArtCell;
using formats::ArtImage;

namespace ansi::art {

namespace {

// A blank on black shows nothing: only such rows at the bottom are left off the canvas.
bool ShowsNothing(const ArtCell& cell, bool iceColours)
{
    const bool blank = cell.Character == 0 || cell.Character == ' ' || cell.Character == 255;
    return blank && (cell.Attribute & (iceColours ? 0xF0 : 0x70)) == 0;
}

}  // namespace

ArtImage ReadArtCanvas(std::string_view fileName, const ArtOptions& options)
{
    ShortString<12> name(fileName);
    const int rows = options.Rows;
    const int columns = std::clamp(options.Width, 80, formats::ArtMaxWidth);
    // Wide art keeps within the bounds of the cells as well as of the rows.
    const int maxRows = std::min(CanvasMaxRows, formats::ArtRowsWithin(columns));

    ArtImage canvas;
    canvas.Width = columns;
    // Reserved whole, so the rows kept never move: untouched memory costs nothing, and a
    // canvas that grew by copies would at times need its size twice over.
    canvas.Cells.reserve(static_cast<std::size_t>(maxRows) * columns);
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(rows) * columns * 2);

    ArtState state;
    state.Page.Screen = screen.data();
    state.Page.Columns = static_cast<std::uint16_t>(columns);
    state.Page.Pausing = false;
    state.Page.Kept = &canvas.Cells;
    state.KeptRowsLimit = static_cast<std::size_t>(maxRows - rows);
    page::EraseCells(state.Page, 0, rows * columns - 1);  // as the display's screen clear leaves it
    BeginArtState(state, name.View(), options);

    CheckIo(OpenForReading(state.Input, name.View()));
    ReadArt(state, options.Length);
    CheckIo(CloseFile(state.Input));

    // The page under the rows kept, down to its last row that shows something, or the cursor's
    // row when the art ends within it.
    const auto* page = reinterpret_cast<const ArtCell*>(screen.data());
    int pageRows = state.Page.Column > 1 ? state.Page.Row : state.Page.Row - 1;
    for (int row = rows; row > pageRows; --row) {
        const ArtCell* first = page + static_cast<std::size_t>(row - 1) * columns;
        bool nothing = true;
        for (int column = 0; column < columns && nothing; ++column) nothing = ShowsNothing(first[column], state.Ice);
        if (!nothing) pageRows = row;
    }
    if (canvas.Cells.empty() && state.Page.KeptBlankRows == 0 && pageRows == 0) pageRows = 1;
    // Blank rows at the end stay out of the cells (a file of line feeds needs none of them), the
    // page's as well when they are blank too.
    const auto* pageEnd = page + static_cast<std::size_t>(pageRows) * columns;
    const bool pageBlank =
        std::all_of(page, pageEnd, [](const ArtCell& cell) { return cell.Character == ' ' && cell.Attribute == 0; });
    const std::size_t storedRows = canvas.Cells.size() / columns;
    canvas.Height = static_cast<int>(storedRows + state.Page.KeptBlankRows) + pageRows;
    if (!pageBlank) {
        canvas.Cells.resize((storedRows + state.Page.KeptBlankRows) * columns, ArtCell{' ', 0});
        canvas.Cells.insert(canvas.Cells.end(), page, pageEnd);
    }
    canvas.NonBlink = state.Ice;
    if (state.Cut) formats::NoteArtCut(canvas, "cut at " + std::to_string(maxRows) + " rows");
    return canvas;
}

void MaterializeCanvas(ArtImage& canvas)
{
    canvas.Cells.resize(static_cast<std::size_t>(canvas.Width) * canvas.Height, ArtCell{' ', 0});
}

}  // namespace ansi::art
