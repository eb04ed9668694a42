// The terminal backend's images in a real terminal: xterm as a VT340 (sixel) under a private X
// server, its window dumped with xwd and compared, cell for cell, with the cell renderer's
// image of the same screen scaled as the backend scales it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/cell_render.h"
#include "platform/terminal/terminal_graphics.h"
#include "platform/window/window_font.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

bool Installed(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// A window's pixels as xwd dumps them (32 bits per pixel, ZPixmap, most significant byte first
// in the header), 0xRRGGBB; empty when it cannot be read.
struct Shot {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

Shot Dump(const std::string& display, const std::string& title)
{
    Shot shot;
    const std::string command = "DISPLAY=" + display + " xwd -silent -name " + title + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return shot;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    pclose(pipe);
    if (bytes.size() < 100) return shot;
    auto word = [&](std::size_t i) {
        return static_cast<std::uint32_t>(bytes[i * 4]) << 24 | bytes[i * 4 + 1] << 16 | bytes[i * 4 + 2] << 8 |
               bytes[i * 4 + 3];
    };
    const std::uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7);
    const std::uint32_t bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
    if (bitsPerPixel != 32 || bytes.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return shot;
    shot.Width = static_cast<int>(width);
    shot.Height = static_cast<int>(height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = &bytes[start + y * bytesPerLine + x * 4];
            shot.Pixels.push_back(byteOrder == 0 ? static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0]
                                                 : static_cast<std::uint32_t>(p[1]) << 16 | p[2] << 8 | p[3]);
        }
    return shot;
}

// The demo's pattern screen (every cell its own code and colour), as the renderer draws it.
render::RgbImage PatternImage(const render::CodePageFont& font, bool cursorOn)
{
    std::vector<std::uint8_t> cells(80 * 25 * 2);
    for (int i = 0; i < 80 * 25; ++i) {
        cells[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(i * 7 % 256);
        cells[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>(i * 13 % 128);
    }
    render::CellView view;
    view.Cells = cells.data();
    view.Font = &font;
    view.CursorOn = cursorOn;
    view.Cursor = {1, 1, 6, 7};
    render::RgbImage image;
    EXPECT_TRUE(render::DrawCells(view, image));
    return image;
}

// The cells whose pixels in the shot differ from the image scaled into the layout (the cursor's
// cell may show either blink phase).
int DifferentCells(const Shot& shot, const terminal::GraphicsLayout& layout, const render::RgbImage& on,
                   const render::RgbImage& off, std::string& first)
{
    int different = 0;
    const int cellWidth = on.Width / 80, cellHeight = on.Height / 25;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            bool sameOn = true, sameOff = true;
            for (int y = terminal::CanvasEdge(row * cellHeight, on.Height, layout.AreaY, layout.AreaHeight);
                 y < terminal::CanvasEdge((row + 1) * cellHeight, on.Height, layout.AreaY, layout.AreaHeight); ++y)
                for (int x = terminal::CanvasEdge(column * cellWidth, on.Width, layout.AreaX, layout.AreaWidth);
                     x < terminal::CanvasEdge((column + 1) * cellWidth, on.Width, layout.AreaX, layout.AreaWidth);
                     ++x) {
                    const int sx = (x - layout.AreaX) * on.Width / layout.AreaWidth;
                    const int sy = (y - layout.AreaY) * on.Height / layout.AreaHeight;
                    const std::uint32_t shown = shot.At(x, y);
                    // The terminal keeps its colour registers to 8 bits from percent: a step or
                    // two either way.
                    auto near = [&](std::uint32_t want) {
                        for (int shift : {16, 8, 0})
                            if (std::abs(static_cast<int>(shown >> shift & 0xFF) -
                                         static_cast<int>(want >> shift & 0xFF)) > 3)
                                return false;
                        return true;
                    };
                    sameOn = sameOn && near(on.At(sx, sy));
                    sameOff = sameOff && near(off.At(sx, sy));
                }
            if (sameOn || sameOff) continue;
            if (different++ == 0) first = "column " + std::to_string(column + 1) + " row " + std::to_string(row + 1);
        }
    return different;
}

TEST(TerminalInXterm, SixelShowsTheRenderedScreenCellForCell)
{
    if (!Installed("xterm") || !Installed("xwd")) GTEST_SKIP() << "xterm or xwd is not installed";
    render::CodePageFont font;
    std::string error;
    if (!window::LoadLayoutFont(window::LayoutOf(Adapter::Vga, 25), font, error)) GTEST_SKIP() << error;
    PrivateXvfb x;
    if (x.Display().empty()) GTEST_SKIP() << "Xvfb did not start";

    // One row more than the program owns: an xterm of exactly 25 rows leaves out the sixel lines
    // of an image that reach into its last dozen pixel rows.
    const std::string title = "zolta-sixel-" + std::to_string(::getpid());
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("ZOLTA_", 0) != 0)
            environment.push_back(*e);
    environment.push_back("DISPLAY=" + x.Display());
    const pid_t xterm = Spawn({"xterm",
                               "-ti",
                               "vt340",
                               "-geometry",
                               "80x26+0+0",
                               "-bw",
                               "0",
                               "-b",
                               "0",
                               "-T",
                               title,
                               "-fa",
                               "DejaVu Sans Mono",
                               "-fs",
                               "10",
                               "-e",
                               "env",
                               "ZOLTA_BACKEND=terminal",
                               TERMINAL_DEMO,
                               "pattern"},
                              environment);
    ASSERT_GT(xterm, 0);

    const render::RgbImage on = PatternImage(font, true), off = PatternImage(font, false);
    // Until the window shows the whole screen (the xterm starting, the program asking it), or
    // the time is up: then the last dump is what is judged.
    Shot shot;
    terminal::GraphicsLayout layout;
    int different = -1;
    std::string first;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        shot = Dump(x.Display(), title);
        if (shot.Width < 80 || shot.Height < 26) continue;
        layout = terminal::LayoutOfCanvas(shot.Width / 80, shot.Height / 26, 80, 25);
        different = DifferentCells(shot, layout, on, off, first);
        if (different == 0) break;
    }
    ::kill(xterm, SIGTERM);
    ::waitpid(xterm, nullptr, 0);
    ASSERT_GT(shot.Width, 0) << "no dump of the xterm window";
    EXPECT_EQ(different, 0) << "cells differ, the first at " << first << " (window " << shot.Width << "x" << shot.Height
                            << ")";
}

}  // namespace
