/*
 * Reads the adapter's state afresh at each call and converts it to the renderer's types; nothing
 * is cached, so a change of palette, font or width shows only after calling again.
 */
#include "platform/render/machine_look.h"

namespace render {

DacPalette MachinePalette()
{
    DacPalette palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const DacEntry entry = TextColour(static_cast<int>(i));
        palette[i] = {entry.Red, entry.Green, entry.Blue};
    }
    return palette;
}

int MachineCellWidth(int modeCellWidth) { return DotsPerCharacter() != 0 ? DotsPerCharacter() : modeCellWidth; }

bool MachineFontDiffers(int modeCellWidth)
{
    return UserFontLoaded() || TwoCharacterMaps() || MachineCellWidth(modeCellWidth) != modeCellWidth;
}

void ComposeMachineFont(const CodePageFont& rom, CodePageFont& font)
{
    const bool loaded = UserFontLoaded();
    const int height = loaded ? UserFontHeight() : rom.Height;
    font.Width = 8;
    font.Height = height;
    font.Glyphs = TwoCharacterMaps() ? 512 : 256;
    for (int code = 0; code < font.Glyphs; ++code) {
        auto& rows = font.Rows[static_cast<std::size_t>(code)];
        // Clears lines left from an earlier font in a reused buffer; it also pads, so a 14-line
        // ROM glyph at height 16 ends in two blank lines.
        rows.fill(0);
        // Both banks fall back to the same ROM glyph: code 321 uses ROM code 65.
        const std::uint8_t* glyph = LoadedGlyph(code >= 256, static_cast<std::uint8_t>(code & 0xFF));
        for (int y = 0; y < height; ++y) {
            const std::size_t line = static_cast<std::size_t>(y);
            if (glyph)
                rows[line] = static_cast<std::uint16_t>(glyph[line] << 8);
            else if (y < rom.Height)
                rows[line] = static_cast<std::uint16_t>(rom.Rows[static_cast<std::size_t>(code & 0xFF)][line] & 0xFF00);
        }
    }
}

}  // namespace render
