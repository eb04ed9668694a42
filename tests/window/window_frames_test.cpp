// The window backend on a private Xvfb display, what it presents over time: the glyphs, their
// 9th column, the cursor and blinking frame by frame, bright backgrounds while the BIOS has
// blinking off, and a window drawn only where cells changed that still holds the whole frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/frame_clock.h"
#include "platform/pc/pc.h"
#include "platform/window/window_render.h"
#include "png_reader.h"
#include "tests/support/run_program.h"
#include "tests/support/sauce_fixture.h"
#include "window_program.h"

using namespace window;

TEST_F(WindowBackendTest, PresentedFramesShowGlyphsNinthColumnCursorAndBlink)
{
    ChildResult run = RunProgram({{"ZOLTA_PNG", Dir + "/frame%06d.png"}}, [] {
        StartPlatform();
        Put(1, 1, 'A', 0x1E);
        Put(2, 1, 0xC4, 0x1E);  // ─, a line graphic: the 9th column continues it
        Put(3, 1, 0xB2, 0x1E);  // ▓, not one: the 9th column stays background
        Put(4, 1, 'X', 0x8F);   // blinking white on black
        Put(80, 1, ' ', 0x20);  // stage 1: green marker
        PlaceCursor(5, 2);      // the start shape 6-7
        for (int i = 0; i < 40; ++i) WaitVerticalRetrace();
        Registers r;
        r.AH = 1;
        r.CH = 0x26;  // bit 5: hidden
        r.CL = 0x07;
        Intr(0x10, r);
        Put(80, 1, ' ', 0x40);  // stage 2: red marker
        for (int i = 0; i < 20; ++i) WaitVerticalRetrace();
        SetTextMode(TextMode::Color80x50);
        Put(2, 1, 0xCD, 0x0F);  // ═ from the BIOS's 8x8 font
        Put(80, 1, ' ', 0x50);  // stage 3: magenta marker
        for (int i = 0; i < 24; ++i) WaitVerticalRetrace();
        EndProgram(0);
    });
    ASSERT_FALSE(run.TimedOut);
    ASSERT_TRUE(run.Exited);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    const std::uint32_t blue = 0x0000AA, yellow = 0xFFFF55, black = 0, grey = 0xAAAAAA, white = 0xFFFFFF;
    std::map<int, std::vector<std::pair<std::uint64_t, const RgbImage*>>> stages;
    auto frames = Frames();
    for (const auto& [frame, image] : frames) {
        std::uint32_t marker = image.At(image.Width - 5, 4);
        int stage = marker == 0x00AA00 ? 1 : marker == 0xAA0000 ? 2 : marker == 0xAA00AA ? 3 : 0;
        if (stage) stages[stage].push_back({frame, &image});
    }
    ASSERT_GE(stages[1].size(), 20u) << frames.size() << " frames written";
    ASSERT_GE(stages[2].size(), 5u);
    ASSERT_GE(stages[3].size(), 10u);

    std::set<bool> blinkPhases, cursorPhases;
    for (const auto& [frame, image] : stages[1]) {
        ASSERT_EQ(image->Width, 720);
        ASSERT_EQ(image->Height, 400);
        EXPECT_EQ(CellColours(*image, 1, 1, 9, 16), (std::set<std::uint32_t>{blue, yellow})) << "frame " << frame;
        bool ninthLit = false, eighthLit = false;
        for (int y = 0; y < 16; ++y) {
            auto line = Line(*image, 2, 1, y, 9, 16);
            EXPECT_EQ(line[8], line[7]) << "─, line " << y;
            ninthLit = ninthLit || line[8] == yellow;
            auto shade = Line(*image, 3, 1, y, 9, 16);
            EXPECT_EQ(shade[8], blue) << "▓, line " << y;
            eighthLit = eighthLit || shade[7] == yellow;
        }
        EXPECT_TRUE(ninthLit);
        EXPECT_TRUE(eighthLit);

        bool blinkOn = display::CellBlinkOn(frame);
        blinkPhases.insert(blinkOn);
        EXPECT_EQ(CellColours(*image, 4, 1, 9, 16).count(white), blinkOn ? 1u : 0u) << "frame " << frame;

        bool cursorOn = display::CursorBlinkOn(frame);
        cursorPhases.insert(cursorOn);
        for (int y = 0; y < 16; ++y) {
            std::set<std::uint32_t> colours;
            for (std::uint32_t p : Line(*image, 5, 2, y, 9, 16)) colours.insert(p);
            // The BIOS moves the 6-7 shape to the VGA's own cursor lines, 13 and 14.
            std::uint32_t expected = (cursorOn && (y == 13 || y == 14)) ? grey : black;
            EXPECT_EQ(colours, std::set<std::uint32_t>{expected}) << "frame " << frame << ", cursor line " << y;
        }
    }
    EXPECT_EQ(blinkPhases.size(), 2u) << "both blink phases were presented";
    EXPECT_EQ(cursorPhases.size(), 2u) << "both cursor phases were presented";

    for (const auto& [frame, image] : stages[2])
        EXPECT_EQ(CellColours(*image, 5, 2, 9, 16), std::set<std::uint32_t>{black}) << "hidden cursor, frame " << frame;

    bool sawCursor = false;
    for (const auto& [frame, image] : stages[3]) {
        ASSERT_EQ(image->Width, 720) << "the VGA keeps its 9-dot cells in 80x50";
        ASSERT_EQ(image->Height, 400);
        for (int y = 0; y < 8; ++y) {
            std::set<std::uint32_t> colours;
            for (std::uint32_t p : Line(*image, 2, 1, y, 9, 8)) colours.insert(p);
            EXPECT_EQ(colours, std::set<std::uint32_t>{(y == 2 || y == 4) ? white : black}) << "═, line " << y;
        }
        // The mode switch shows the cursor at 1,1 on lines 6-7 of the 8-line cell.
        if (display::CursorBlinkOn(frame)) {
            sawCursor = true;
            for (int y = 0; y < 8; ++y) {
                std::set<std::uint32_t> colours;
                for (std::uint32_t p : Line(*image, 1, 1, y, 9, 8)) colours.insert(p);
                EXPECT_EQ(colours, std::set<std::uint32_t>{y >= 6 ? grey : black}) << "80x50 cursor, line " << y;
            }
        }
    }
    EXPECT_TRUE(sawCursor);
}

TEST_F(WindowBackendTest, BitSevenBlinksUntilTheBiosTurnsBlinkingOffThenShowsBrightBackgrounds)
{
    ChildResult run = RunProgram({{"ZOLTA_PNG", Dir + "/frame%06d.png"}}, [] {
        StartPlatform();
        Put(1, 1, 'A', 0x9E);   // yellow on blue, bit 7
        Put(2, 1, 'B', 0x1E);   // the same without bit 7
        Put(80, 1, ' ', 0x20);  // stage 1: green marker
        auto blinking = [](bool on) {
            Registers r;
            r.SetAX(0x1003);
            r.BL = on ? 1 : 0;
            Intr(0x10, r);
        };
        for (int i = 0; i < 40; ++i) WaitVerticalRetrace();
        blinking(false);
        Put(80, 1, ' ', 0x40);  // stage 2: red marker
        for (int i = 0; i < 40; ++i) WaitVerticalRetrace();
        blinking(true);
        Put(80, 1, ' ', 0x50);  // stage 3: magenta marker
        for (int i = 0; i < 40; ++i) WaitVerticalRetrace();
        EndProgram(0);
    });
    ASSERT_FALSE(run.TimedOut);
    ASSERT_TRUE(run.Exited);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    const std::uint32_t blue = 0x0000AA, lightBlue = 0x5555FF, yellow = 0xFFFF55;
    std::map<int, std::set<bool>> phases;
    std::map<int, int> seen;
    for (const auto& [frame, image] : Frames()) {
        const std::uint32_t marker = image.At(79 * 9 + 4, 8);
        const int stage = marker == 0x00AA00 ? 1 : marker == 0xAA0000 ? 2 : marker == 0xAA00AA ? 3 : 0;
        if (!stage) continue;
        ++seen[stage];
        const bool blinkOn = display::CellBlinkOn(frame);
        phases[stage].insert(blinkOn);
        const std::set<std::uint32_t> steady{blue, yellow};
        EXPECT_EQ(CellColours(image, 2, 1, 9, 16), steady) << "frame " << frame;
        if (stage == 2) {
            EXPECT_EQ(CellColours(image, 1, 1, 9, 16), (std::set<std::uint32_t>{lightBlue, yellow}))
                << "frame " << frame;
        } else {
            EXPECT_EQ(CellColours(image, 1, 1, 9, 16), blinkOn ? steady : std::set<std::uint32_t>{blue})
                << "frame " << frame << ", stage " << stage;
        }
    }
    for (int stage : {1, 2, 3}) {
        EXPECT_GE(seen[stage], 20) << "stage " << stage;
        EXPECT_EQ(phases[stage].size(), 2u) << "both blink phases in stage " << stage;
    }
}

// Drawn by the CPU, the window gets only the cells that changed; after changed cells, blinks,
// cursor moves and a mode switch, what it holds must be the whole last frame, scaled.
TEST_F(WindowBackendTest, AfterDrawingOnlyChangesTheWindowHoldsTheWholeFrame)
{
    const std::string last = Dir + "/last.png", shown = Dir + "/shown.png";
    ChildResult run = RunProgram({{"ZOLTA_PNG", last}, {"SDL_RENDER_DRIVER", "software"}}, [shown] {
        StartPlatform();
        auto frames = [](int count) {
            for (int i = 0; i < count; ++i) WaitVerticalRetrace();
        };
        for (int i = 0; i < 300; ++i) Put(i % 80 + 1, i / 80 + 1, static_cast<std::uint8_t>('A' + i % 26), 0x1E);
        frames(5);
        Put(40, 12, 0xDB, 0x8C);  // blinking red block
        PlaceCursor(10, 3);
        frames(30);
        Put(2, 2, 'x', 0x4F);
        Put(79, 25, 0xC4, 0x0A);
        PlaceCursor(60, 20);
        frames(20);
        SetTextMode(TextMode::Color80x50);
        Put(1, 1, 'Q', 0x2F);
        frames(10);
        Put(80, 50, 'Z', 0x9E);
        Put(5, 40, 'W', 0x71);
        PlaceCursor(30, 45);
        frames(27);
        // What the window's surface holds now, as RGB.
        SDL_Window* window = nullptr;
        for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
        SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
        if (surface) {
            RgbImage image;
            image.Width = surface->w;
            image.Height = surface->h;
            SDL_LockSurface(surface);
            for (int y = 0; y < surface->h; ++y)
                for (int x = 0; x < surface->w; ++x) {
                    Uint32 pixel = 0;
                    std::memcpy(&pixel,
                                static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                                    x * surface->format->BytesPerPixel,
                                surface->format->BytesPerPixel);
                    Uint8 r, g, b;
                    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
                    image.Pixels.push_back(static_cast<std::uint32_t>(r) << 16 | g << 8 | b);
                }
            SDL_UnlockSurface(surface);
            std::string error;
            WritePng(shown, image, error);
        }
        EndProgram(0);
    });
    ASSERT_FALSE(run.TimedOut);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    RgbImage frame, window;
    ASSERT_TRUE(ReadPng(last, frame));
    ASSERT_TRUE(ReadPng(shown, window)) << "no window surface to read";
    ASSERT_EQ(frame.Width, 720);
    ASSERT_EQ(frame.Height, 400);
    ImageScaler scaler;
    PrepareScaler(FitDisplayArea(window.Width, window.Height, frame.Width, frame.Height), frame.Width, frame.Height,
                  scaler);
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(window.Width) * window.Height, 0);
    ScaleInto(scaler, frame, {0, 0, frame.Width, frame.Height}, expected.data(), window.Width);
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < window.Height; ++y)
        for (int x = 0; x < window.Width; ++x)
            if (window.At(x, y) != expected[static_cast<std::size_t>(y) * window.Width + x] && wrong++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(wrong, 0) << "window pixels unlike the frame, the first at " << firstX << "," << firstY;
}

// --render draws a screen as the window shows it: a 25-row file of every glyph in many colours
// rendered to PNG is, pixel for pixel, the frame the window presents for the same cells.
TEST_F(WindowBackendTest, TheRenderedPngOfAScreenIsTheWindowsFrame)
{
    std::string cells;
    for (int i = 0; i < 80 * 25; ++i) {
        cells += static_cast<char>(i % 256);
        // No blink bit: the window's frame may be in either half of the blink.
        cells += static_cast<char>((i / 7 * 13 + i % 11) % 128);
    }
    SauceFields sauce;
    sauce.DataType = 5;  // binary text of 40 x 2 = 80 columns
    sauce.FileType = 40;
    Scratch->Write("screen.bin", WithSauce(cells, sauce));
    e2e::ProgramRun render;
    render.Program = ZOLTAVU_BINARY;
    render.Arguments = {"--render=screen.png", "screen.bin"};
    render.WorkingDirectory = Dir;
    render.Environment = {"DISPLAY", "WAYLAND_DISPLAY", "ZOLTA_BACKEND", "ZOLTA_ADAPTER"};
    const e2e::ProgramResult rendered = e2e::RunProgram(render);
    ASSERT_EQ(rendered.Status, 0) << rendered.ErrorOutput;

    const std::string last = Dir + "/last.png";
    ChildResult run = RunProgram({{"ZOLTA_PNG", last}}, [cells] {
        StartPlatform();
        Registers r;
        r.AH = 1;
        r.CH = 0x20;  // no cursor over the cells
        r.CL = 0;
        Intr(0x10, r);
        for (int i = 0; i < 80 * 25; ++i)
            Put(i % 80 + 1, i / 80 + 1, static_cast<std::uint8_t>(cells[static_cast<std::size_t>(i) * 2]),
                static_cast<std::uint8_t>(cells[static_cast<std::size_t>(i) * 2 + 1]));
        for (int i = 0; i < 3; ++i) WaitVerticalRetrace();
        EndProgram(0);
    });
    ASSERT_FALSE(run.TimedOut);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    RgbImage frame, png;
    ASSERT_TRUE(ReadPng(last, frame));
    ASSERT_TRUE(ReadPng(Dir + "/screen.png", png));
    ASSERT_EQ(png.Width, frame.Width);
    ASSERT_EQ(png.Height, frame.Height);
    EXPECT_EQ(png.Pixels, frame.Pixels);
}
