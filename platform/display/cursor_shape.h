// The text cursor's shape as the BIOS holds it: a start and an end scan line (5 bits each) and
// bit 5 of the start line, which hides it.
#pragma once

#include <cstdint>

namespace display {

inline constexpr std::uint8_t CursorHiddenBit = 0x20;
inline constexpr std::uint8_t CursorLineMask = 0x1F;

// Whether the shape shows any line: not hidden, and its start not below its end.
constexpr bool CursorShown(std::uint8_t startLine, std::uint8_t endLine)
{
    if (startLine & CursorHiddenBit) return false;
    return (startLine & CursorLineMask) <= (endLine & CursorLineMask);
}

// Whether the shape is an underline (a thin shape such as 6-7 or 11-12) rather than a block
// (a taller one such as 3-7 or 0-7), for displays that know only those two.
constexpr bool CursorIsUnderline(std::uint8_t startLine, std::uint8_t endLine)
{
    return (endLine & CursorLineMask) - (startLine & CursorLineMask) <= 1;
}

// The scan lines the cursor covers in a cell of the given height, first and last (0-based).
// False when it shows no line: hidden, its start below its end, or its start below the cell; an
// end beyond the cell stops at its last line. Without biosEmulation the lines count as they are
// (the monochrome adapter shows a 6-7 shape in the middle of its 14-line cell). With it, as the
// EGA and VGA BIOS do in their colour text modes, a shape that ends within the 8 lines of a CGA
// cell but below line 3 is moved to a taller cell: one of up to three lines keeps its height and
// sits at the bottom, one line up in cells of 14 lines or more (6-7 becomes 13-14 in 16 lines,
// 11-12 in 14, where those BIOSes put their default cursor); a taller one that starts in the top
// three lines reaches the bottom (0-7 fills the cell), one that starts lower covers the lower
// half (3-7 becomes 8-15).
constexpr bool CursorScanLines(std::uint8_t startLine, std::uint8_t endLine, int cellHeight, bool biosEmulation,
                               int& first, int& last)
{
    if (startLine & CursorHiddenBit) return false;
    int start = startLine & CursorLineMask;
    int end = endLine & CursorLineMask;
    if (start > end) return false;
    const int bottom = cellHeight - 1;
    if (biosEmulation && cellHeight > 8 && end < 8 && end > 3) {
        if (end - start >= 3) {
            if (start > 2) start = cellHeight / 2;
            end = bottom;
        } else {
            start = bottom - (end - start);
            end = bottom;
            if (cellHeight >= 14) {
                --start;
                --end;
            }
        }
    }
    if (start >= cellHeight) return false;
    first = start;
    last = end < bottom ? end : bottom;
    return true;
}

}  // namespace display
