// The pager of the viewer run with arguments: a canvas (a file read whole, rows that scrolled
// off the top kept above) shown full-screen in the art area, the rows above the last, moved by
// the keys of a pager, searched with '/', and the last row as the pack's pause row with the
// position beside its marker.
#pragma once

#include <cstdint>

#include "formats/art_image.h"
#include "viewer/canvas_view.h"

namespace viewer {

struct PagerOptions {
    std::uint8_t Rows = 25;   // 25 or 50 screen rows, the last one the status row
    bool StartAtEnd = false;  // the last page first, where a display without pausing stops
};

// Shows the canvas until Esc or q (or Space once its end is shown), and returns in 80x25 mode
// with blinking back on. Keys: Down, j, Enter a row; Up, k a row back; PgDn, Space, f a page;
// PgUp, b a page back; Home, g the top; End, G the bottom; Left, Right 8 columns on a canvas
// wider than 80; '/' a search (Enter looks, Esc gives up; an empty one repeats the last), n and
// N the next and the previous match, shown reversed.
void ShowCanvas(const formats::ArtImage& canvas, const PagerOptions& options);

}  // namespace viewer
