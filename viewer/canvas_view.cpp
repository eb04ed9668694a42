#include "viewer/canvas_view.h"

#include <algorithm>
#include <array>
#include <vector>

namespace viewer {

namespace {

// The capitals of code page 437 with a small form there.
constexpr std::uint8_t Cp437Capitals[][2] = {
    {128, 135}, {142, 132}, {143, 134}, {144, 130}, {146, 145}, {153, 148}, {154, 129}, {165, 164},
};

constexpr std::array<std::uint8_t, 256> FoldTable()
{
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    for (const auto& pair : Cp437Capitals) table[pair[0]] = pair[1];
    table[0] = ' ';
    table[255] = ' ';
    return table;
}

constexpr std::array<std::uint8_t, 256> Folded = FoldTable();

// The first column at or after `from` (or the last one before it, backward) where the folded
// pattern begins in the row; -1 when there is none.
int MatchInRow(const formats::ArtImage& canvas, const std::vector<std::uint8_t>& pattern, int row, int from,
               bool forward)
{
    const int length = static_cast<int>(pattern.size());
    const int last = canvas.Width - length;  // the last column a match can begin at
    if (last < 0) return -1;
    // A row the canvas left out of its cells is blanks.
    const std::size_t first = static_cast<std::size_t>(row) * canvas.Width;
    const formats::ArtCell* cells = first < canvas.Cells.size() ? canvas.Cells.data() + first : nullptr;
    auto matchesAt = [&](int column) {
        for (int i = 0; i < length; ++i)
            if ((cells ? Folded[cells[column + i].Character] : std::uint8_t{' '}) != pattern[i]) return false;
        return true;
    };
    if (forward) {
        for (int column = std::max(from, 0); column <= last; ++column)
            if (matchesAt(column)) return column;
    } else {
        for (int column = std::min(from - 1, last); column >= 0; --column)
            if (matchesAt(column)) return column;
    }
    return -1;
}

}  // namespace

CanvasView ViewOf(const formats::ArtImage& canvas, int artRows)
{
    CanvasView view;
    view.Rows = artRows;
    view.Height = canvas.Height;
    view.Width = canvas.Width;
    return view;
}

int LastTop(const CanvasView& view) { return std::max(view.Height - view.Rows, 0); }
int LastLeft(const CanvasView& view) { return std::max(view.Width - ViewColumns, 0); }
bool AtTop(const CanvasView& view) { return view.Top == 0; }
bool AtBottom(const CanvasView& view) { return view.Top >= LastTop(view); }

void ScrollCanvas(CanvasView& view, int rows)
{
    // In long arithmetic: Home and End move by more rows than an int holds past the top.
    const long top = static_cast<long>(view.Top) + rows;
    view.Top = static_cast<int>(std::clamp<long>(top, 0, LastTop(view)));
}

void PanCanvas(CanvasView& view, int columns)
{
    const long left = static_cast<long>(view.Left) + columns;
    view.Left = static_cast<int>(std::clamp<long>(left, 0, LastLeft(view)));
}

std::string PositionText(const CanvasView& view)
{
    std::string text;
    if (view.Width > ViewColumns)
        text = "cols " + std::to_string(view.Left + 1) + "-" + std::to_string(view.Left + ViewColumns) + "/" +
               std::to_string(view.Width) + " ";
    if (view.Height == 0) return text + "rows 0/0 END";
    const int last = std::min(view.Top + view.Rows, view.Height);
    text += "rows " + std::to_string(view.Top + 1) + "-" + std::to_string(last) + "/" + std::to_string(view.Height);
    if (AtBottom(view)) return text + " END";
    if (AtTop(view)) return text + " TOP";
    return text + " " + std::to_string(static_cast<long>(last) * 100 / view.Height) + "%";
}

std::uint8_t FoldedCharacter(std::uint8_t character) { return Folded[character]; }

CanvasHit FindOnCanvas(const formats::ArtImage& canvas, std::string_view pattern, int row, int column, bool forward)
{
    CanvasHit hit;
    if (pattern.empty() || canvas.Width <= 0) return hit;
    std::vector<std::uint8_t> folded;
    folded.reserve(pattern.size());
    for (char c : pattern) folded.push_back(Folded[static_cast<std::uint8_t>(c)]);
    if (forward) {
        for (int r = std::max(row, 0), from = row < 0 ? 0 : column; r < canvas.Height; ++r, from = 0) {
            const int found = MatchInRow(canvas, folded, r, from, true);
            if (found >= 0) return {r, found, static_cast<int>(folded.size())};
        }
    } else {
        for (int r = std::min(row, canvas.Height - 1), from = row >= canvas.Height ? canvas.Width : column; r >= 0;
             --r, from = canvas.Width) {
            const int found = MatchInRow(canvas, folded, r, from, false);
            if (found >= 0) return {r, found, static_cast<int>(folded.size())};
        }
    }
    return hit;
}

void RevealHit(CanvasView& view, const CanvasHit& hit)
{
    if (!hit.Found()) return;
    if (hit.Row < view.Top || hit.Row >= view.Top + view.Rows) view.Top = std::min(hit.Row, LastTop(view));
    // Whole pans to the left or right until the match lies inside, its start first.
    while (hit.Column < view.Left && view.Left > 0) PanCanvas(view, -PanColumns);
    while (hit.Column + hit.Length > view.Left + ViewColumns && view.Left < LastLeft(view)) {
        if (hit.Column < view.Left + PanColumns) break;  // the start would leave the view
        PanCanvas(view, PanColumns);
    }
}

}  // namespace viewer
