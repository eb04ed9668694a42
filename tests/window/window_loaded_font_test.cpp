// The window draws what a program loads into the VGA: its glyphs in 8-dot cells, its colours
// through the palette registers and the DAC, two character maps for 512 characters; and, with
// the ROM font and the default palette put back, exactly the screen it drew before.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/window/window_render.h"
#include "window_program.h"

using namespace window;

namespace {

// A 16-line glyph for 'A': a frame with a dot in the middle.
const std::uint8_t FramedGlyph[16] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x99,
                                      0x99, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
// The second map's 'A': left half lit.
const std::uint8_t HalfGlyph[16] = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                    0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};

}  // namespace

TEST_F(WindowBackendTest, LoadedFontAndPaletteAreDrawnAndTheScreenComesBackPixelForPixel)
{
    ChildResult run = RunProgram({{"ZOLTA_PNG", Dir + "/frame%06d.png"}}, [] {
        StartPlatform();
        SetCursorHiddenBit(true);
        for (int column = 1; column <= 79; ++column) Put(column, 3, static_cast<std::uint8_t>('A' + column % 26), 0x1E);
        Put(1, 1, 'A', 0x16);
        Put(2, 1, 'A', 0x1F);   // bit 3: the second map once there are two
        Put(80, 1, ' ', 0x20);  // stage marker: green
        for (int i = 0; i < 10; ++i) WaitVerticalRetrace();

        LoadUserFont(FramedGlyph, 16, 'A', 1, 0);
        LoadUserFont(HalfGlyph, 16, 'A', 1, 1);
        SelectCharacterMaps(0x04);
        const std::uint8_t orange[3] = {63, 32, 0};
        SetDacBlock(1, 1, orange);
        SetPaletteRegister(1, 1);  // colour 1 shows DAC register 1: orange where blue was
        SetDotsPerCharacter(8);
        Put(80, 1, ' ', 0x40);  // red
        for (int i = 0; i < 10; ++i) WaitVerticalRetrace();

        RestoreRomFontAndPalette();
        SetDotsPerCharacter(0);
        Put(80, 1, ' ', 0x20);
        for (int i = 0; i < 10; ++i) WaitVerticalRetrace();
        EndProgram(0);
    });
    ASSERT_FALSE(run.TimedOut);
    ASSERT_TRUE(run.Exited);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    // With two maps attribute bit 3 picks the map, so yellow (14) shows as brown (6).
    const std::uint32_t orange = 0xFF8200, brown = 0xAA5500, yellow = 0xFFFF55;
    // Frames in order: before (green), with the font (red), after (green again).
    std::vector<const RgbImage*> before, loaded, after;
    auto frames = Frames();
    for (const auto& [frame, image] : frames) {
        const std::uint32_t marker = image.At(image.Width - 4, 4);
        if (marker == 0xAA0000)
            loaded.push_back(&image);
        else if (marker == 0x00AA00)
            (loaded.empty() ? before : after).push_back(&image);
    }
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(loaded.empty());
    ASSERT_FALSE(after.empty()) << frames.size() << " frames written";

    const RgbImage& own = *loaded.back();
    const RgbImage& first = *before.back();
    ASSERT_EQ(own.Width, 640) << "8-dot cells";
    ASSERT_EQ(own.Height, 400);
    for (int y = 0; y < 16; ++y) {
        const std::vector<std::uint32_t> framed = Line(own, 1, 1, y, 8, 16), half = Line(own, 2, 1, y, 8, 16);
        for (int x = 0; x < 8; ++x) {
            const bool lit = (FramedGlyph[y] >> (7 - x)) & 1;
            EXPECT_EQ(framed[static_cast<std::size_t>(x)], lit ? brown : orange) << "framed A " << x << "," << y;
            // The second map's glyph; bit 3 no longer brightens, so white is grey.
            const bool halfLit = (HalfGlyph[y] >> (7 - x)) & 1;
            EXPECT_EQ(half[static_cast<std::size_t>(x)], halfLit ? 0xAAAAAAu : orange) << "half A " << x << "," << y;
        }
    }
    EXPECT_EQ(CellColours(own, 2, 3, 8, 16), (std::set<std::uint32_t>{brown, orange}))
        << "the ROM's glyphs of the codes not loaded";
    EXPECT_EQ(CellColours(first, 2, 3, 9, 16), (std::set<std::uint32_t>{yellow, 0x0000AAu}));

    const RgbImage& last = *after.back();
    ASSERT_EQ(first.Width, 720);
    EXPECT_EQ(last.Width, first.Width);
    EXPECT_EQ(last.Height, first.Height);
    EXPECT_TRUE(last.Pixels == first.Pixels) << "the ROM font and the VGA's colours again, pixel for pixel";
}
