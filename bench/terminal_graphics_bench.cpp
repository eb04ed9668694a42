// The terminal's images: bytes written for a whole screen of art and for one changed cell, by
// the kitty and the sixel drawing at 10x20-pixel cells (goals 150 KB and 2 KB), and the CPU of a
// program idling 10 s with blinking cells and the cursor drawn into the image (goal under 1% of
// a core).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal/terminal_graphics.h"
#include "platform/window/window_font.h"
#include "tests/support/pty_terminal.h"

namespace {

using terminal::GraphicsProtocol;

std::size_t DrawnBytes(terminal::GraphicsRenderer& renderer, const terminal::GraphicsFrame& frame)
{
    std::size_t bytes = 0;
    terminal::OutputBuffer out(
        [](void* context, const char*, std::size_t count) { *static_cast<std::size_t*>(context) += count; }, &bytes);
    renderer.Draw(frame, out);
    out.Flush();
    return bytes;
}

void OutputBenchmarks()
{
    render::CodePageFont font;
    std::string error;
    if (!window::LoadLayoutFont(window::LayoutOf(Adapter::Vga, 25), font, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    // Art as it fills a screen: shades and blocks in runs of colour, a little text.
    std::vector<std::uint8_t> cells(80 * 25 * 2);
    for (int i = 0; i < 80 * 25; ++i) {
        static const std::uint8_t Codes[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, ' ', 'Z', 'o', 0xC4, 0xCD, 0xBA};
        cells[static_cast<std::size_t>(i) * 2] = Codes[(i * 7 + i / 80 * 3) % 12];
        cells[static_cast<std::size_t>(i) * 2 + 1] =
            static_cast<std::uint8_t>((i / 5 + i / 80) % 16 | (i / 80 % 8) << 4);
    }
    for (GraphicsProtocol protocol : {GraphicsProtocol::Kitty, GraphicsProtocol::Sixel}) {
        const char* name = protocol == GraphicsProtocol::Kitty ? "kitty" : "sixel";
        terminal::GraphicsRenderer renderer(protocol);
        renderer.SetGeometry(10, 20, 80, 25);
        terminal::GraphicsFrame frame;
        frame.Cells = cells.data();
        frame.Font = &font;
        frame.Cursor = {1, 1, 0x20, 0};
        const auto start = std::chrono::steady_clock::now();
        const std::size_t whole = DrawnBytes(renderer, frame);
        const double wholeMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cells[(12 * 80 + 43) * 2] ^= 1;
        const std::size_t one = DrawnBytes(renderer, frame);
        std::printf("terminal %s: a whole screen %zu bytes (%.1f ms), one changed cell %zu bytes\n", name, whole,
                    wholeMs, one);
        std::printf("figure: terminal %s bytes for a whole screen | %.1f KB | <= 150 KB\n", name, whole / 1024.0);
        std::printf("figure: terminal %s bytes for one changed cell | %zu bytes | <= 2048 bytes\n", name, one);
    }
}

double ProcessCpuMicroseconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    if (in >> ns) return ns / 1000;
    return -1;
}

void IdleBenchmarks(double seconds)
{
    for (const char* protocol : {"kitty", "sixel"}) {
        e2e::PtyOptions o;
        o.Program = TERMINAL_DEMO;
        o.Arguments = {"blink"};
        o.Environment = {"ZOLTA_BACKEND=terminal", std::string("ZOLTA_GRAPHICS=") + protocol};
        e2e::PtyTerminal t(o);
        const std::string start = protocol[0] == 'k' ? "\x1b_Ga=T" : "\x1bP0;1;0q";
        if (!t.WaitFor([&] { return t.Output().find(start) != std::string::npos; })) {
            std::fprintf(stderr, "the blinking demo drew no image\n");
            std::exit(1);
        }
        const double before = ProcessCpuMicroseconds(t.Pid());
        const std::size_t bytesBefore = t.Output().size();
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) t.Pump(std::chrono::milliseconds(20));
        const double percent = (ProcessCpuMicroseconds(t.Pid()) - before) / (seconds * 1e6) * 100;
        std::printf("terminal %s idle %.0f s with blinking cells: %.3f %% of a core, %.0f bytes/s\n", protocol, seconds,
                    percent, static_cast<double>(t.Output().size() - bytesBefore) / seconds);
        std::printf("figure: terminal %s idle with blinking cells | %.2f %% of a core | < 1 %%\n", protocol, percent);
        t.Type("q");
        t.WaitForExit();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    OutputBenchmarks();
    IdleBenchmarks(argc > 1 ? std::atof(argv[1]) : 10.0);
    return 0;
}
