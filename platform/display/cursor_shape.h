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

// The scan lines the cursor covers in a cell of the given height, first and last (0-based): the
// VGA BIOS scales the 8-line shapes of CGA programs to taller fonts. False when it shows no line.
constexpr bool CursorScanLines(std::uint8_t startLine, std::uint8_t endLine, int fontHeight, int& first, int& last)
{
    if (startLine & CursorHiddenBit) return false;
    int start = startLine & CursorLineMask;
    int end = endLine & CursorLineMask;
    // A shape within the 8 lines of a CGA cell is scaled to a taller font; a two-line underline
    // stays two lines at the bottom.
    if (fontHeight > 8 && end < 8) {
        if (end != start + 1)
            start = (start + 1) * fontHeight / 8 - 1;
        else
            start = (end + 1) * fontHeight / 8 - 2;
        end = (end + 1) * fontHeight / 8 - 1;
    }
    if (start > end || start >= fontHeight) return false;
    if (end >= fontHeight) end = fontHeight - 1;
    first = start;
    last = end;
    return true;
}

}  // namespace display
