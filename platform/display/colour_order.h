// The PC numbers its colours blue first (bit 0 blue, bit 1 green, bit 2 red), ANSI red first
// (bit 0 red, bit 1 green, bit 2 blue). Swapping red and blue is the whole difference, so one
// table turns either order into the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace display {

namespace detail {
inline constexpr std::uint8_t SwapRedAndBlue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}

// The ANSI colour index (0-7) of a PC colour's low three bits.
constexpr std::uint8_t AnsiColourOf(unsigned pcColour) { return detail::SwapRedAndBlue[pcColour & 7]; }
// The PC colour (0-7) of an ANSI colour index.
constexpr std::uint8_t PcColourOfAnsi(unsigned ansiColour) { return detail::SwapRedAndBlue[ansiColour & 7]; }

// A short escape sequence held by value.
struct EscapeSequence {
    char Bytes[8] = {};
    std::size_t Length = 0;

    constexpr std::string_view View() const { return {Bytes, Length}; }
};

// The select-graphic-rendition foreground of a PC colour (0-15) as ANSI files write it: ESC "[3"
// and the ANSI digit of its low three bits, with "1;" (bold) first for the bright eight.
constexpr EscapeSequence ForegroundSequence(unsigned pcColour)
{
    EscapeSequence sequence;
    auto put = [&sequence](char c) { sequence.Bytes[sequence.Length++] = c; };
    put('\x1b');
    put('[');
    if (pcColour & 8) {
        put('1');
        put(';');
    }
    put('3');
    put(static_cast<char>('0' + AnsiColourOf(pcColour)));
    put('m');
    return sequence;
}

}  // namespace display
