// The attribute byte of a text cell and what the adapters make of it. Colour adapters: bits 0-3
// foreground, 4-6 background, bit 7 blink. The monochrome adapter knows only normal, intense
// (bit 3), underline (foreground 1), reverse (foreground 0 on background 7) and hidden
// (foreground 0 on background 0), blinking with bit 7. With blinking disabled (the BIOS call
// 1003h, bit 5 of the mode control register) bit 7 intensifies the background instead.
#pragma once

#include <cstdint>

namespace display {

inline constexpr std::uint8_t BlinkBit = 0x80;

constexpr std::uint8_t ForegroundOf(std::uint8_t attribute) { return attribute & 15; }
constexpr std::uint8_t BackgroundOf(std::uint8_t attribute) { return attribute >> 4 & 7; }
constexpr bool Blinks(std::uint8_t attribute) { return (attribute & BlinkBit) != 0; }

// Background × 16 + foreground, kept to 8 bits: a background of 8 to 15 lands on the blink bit.
constexpr std::uint8_t ComposeAttribute(unsigned foreground, unsigned background)
{
    return static_cast<std::uint8_t>((background * 16 + foreground) & 0xFF);
}

// The same with each field kept to its own bits.
constexpr std::uint8_t MakeTextAttribute(int foreground, int background, bool blink = false)
{
    return ComposeAttribute(static_cast<unsigned>(foreground & 15),
                            static_cast<unsigned>((background & 7) | (blink ? 8 : 0)));
}

// How a cell shows, in colour numbers of the 16-colour palette.
struct CellColours {
    std::uint8_t Foreground = 7;
    std::uint8_t Background = 0;
    bool Underline = false;
    bool GlyphShown = true;  // false where the cell shows nothing but its background

    bool operator==(const CellColours&) const = default;
};

// The colours of an attribute on a colour or a monochrome adapter. blinkOn is the visible half
// of the blink cycle; in the other half a blinking cell shows only its background. With
// blinkEnabled false nothing blinks and bit 7 is the background's intensity: backgrounds 8 to 15
// in colour; on the monochrome adapter only reverse video has a background to intensify (black
// on white), every other cell keeps its black one, as the adapter draws them.
constexpr CellColours ColoursOf(std::uint8_t attribute, bool monochrome, bool blinkOn, bool blinkEnabled)
{
    const bool bit7 = Blinks(attribute);
    CellColours colours;
    if (!monochrome) {
        colours.Foreground = ForegroundOf(attribute);
        colours.Background = BackgroundOf(attribute);
    } else {
        const int foreground = attribute & 7, background = BackgroundOf(attribute);
        if (foreground == 0 && background == 0) {
            colours = {0, 0, false, false};
        } else if (foreground == 0 && background == 7) {
            colours = {0, 7, false, true};
        } else {
            colours = {static_cast<std::uint8_t>(attribute & 8 ? 15 : 7), 0, foreground == 1, true};
        }
    }
    if (!bit7) return colours;
    if (!blinkEnabled) {
        if (colours.Background != 0 || !monochrome) colours.Background |= 8;
        return colours;
    }
    if (!blinkOn) colours = {colours.Background, colours.Background, false, false};
    return colours;
}

}  // namespace display
