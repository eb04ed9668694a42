// The pager of the viewer run with arguments: a canvas (a file read whole, rows that scrolled
// off the top kept above) shown full-screen in the art area, the rows above the last, moved by
// the keys of a pager, searched with '/', and the last row as the pack's pause row with the
// position beside its marker.
#pragma once

#include <cstdint>
#include <string>

#include "formats/art_image.h"
#include "viewer/canvas_view.h"

namespace viewer {

struct PagerOptions {
    std::uint8_t Rows = 25;   // 25 or 50 screen rows, the last one the status row
    bool StartAtEnd = false;  // the last page first, where a display without pausing stops
    // What the caller says of the display on the status row whenever no search text is there
    // ("own font not shown", say); a cut canvas's notes follow it.
    std::string Note;
};

// Shows the canvas until Esc or q (or Space once its end is shown), and returns in 80x25 mode
// with blinking back on. The mode of Rows is set only when the adapter is in the other one, so a
// caller that loaded a font of its own for that mode keeps it. Keys: Down, j, Enter a row; Up, k
// a row back; PgDn, Space, f a page; PgUp, b a page back; Home, g the top; End, G the bottom;
// Left, Right 8 columns on a canvas wider than 80; '/' a search (Enter looks, Esc gives up; an
// empty one repeats the last), n and N the next and the previous match, shown reversed; '?' and
// F1 the keys in a box until any key. The mouse's wheel moves WheelRows rows a notch; its other
// reports do nothing here.
void ShowCanvas(const formats::ArtImage& canvas, const PagerOptions& options);

}  // namespace viewer
