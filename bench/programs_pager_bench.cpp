// The pager of the viewer run with arguments, in a pseudo-terminal: from Enter on a 400-row
// file to its first page, the bytes a one-row scroll writes to the terminal, and the peak memory
// and time of a file that is one 100 MB sequence and of one of 10^7 line feeds.
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/programs_bench.h"
#include "tests/support/scratch_directory.h"

namespace programs_bench {

namespace {

std::string Number(int i)
{
    std::string text = std::to_string(i);
    return std::string(3 - text.size(), '0') + text;
}

// Coloured rows, as scene art is: a colour change every few cells.
void WriteTallFile(const fs::path& path, int rows)
{
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= rows; ++i) {
        out << "\x1b[0;" << 31 + i % 7 << "mrow " << Number(i);
        for (int c = 0; c < 8; ++c) out << "\x1b[1;" << 31 + (i + c) % 7 << "m\xdb\xdb\xb2\xb1\xb0 ";
        out << "\r\n";
    }
}

bool FirstPageShown(const e2e::PtyTerminal& terminal, int rows)
{
    return terminal.RowText(1).rfind("row 001", 0) == 0 && terminal.RowText(24).rfind("row 024", 0) == 0 &&
           terminal.RowText(25).find("rows 1-24/" + std::to_string(rows) + " TOP") != std::string::npos;
}

}  // namespace

void PagerFigures()
{
    constexpr int Rows = 400;
    ScratchDirectory scratch("zoltavu-bench-pager");
    WriteTallFile(scratch.Path() / "ART.ANS", Rows);
    scratch.Write("ZZ.NFO", "another file, so that there is a list\r\n");

    std::vector<double> firstPage, scrollBytes, repaintBytes;
    for (int run = 0; run < 9; ++run) {
        e2e::PtyTerminal terminal(Viewer(scratch.Path(), {"ART.ANS", "ZZ.NFO"}));
        if (!terminal.WaitForText("Display Mode:", 25, 10s)) continue;
        WaitUntilQuiet(terminal, 300ms, 5s);
        std::this_thread::sleep_for(std::chrono::milliseconds(run % 15));  // another phase of the frame
        terminal.Type("\r");
        const auto start = Clock::now();
        if (!terminal.WaitFor([&] { return FirstPageShown(terminal, Rows); }, 10s)) continue;
        firstPage.push_back(MillisecondsSince(start));
        WaitUntilQuiet(terminal, 100ms, 2s);
        for (int step = 0; step < 10; ++step) {
            const std::size_t before = terminal.Output().size();
            terminal.Type(e2e::XtermKey("Down"));
            const std::string row = "row " + Number(step + 2);
            terminal.WaitFor([&] { return terminal.RowText(1).rfind(row, 0) == 0; }, 2s);
            WaitUntilQuiet(terminal, 60ms, 2s);
            scrollBytes.push_back(static_cast<double>(terminal.Output().size() - before));
        }
        // A whole page at once, for comparison.
        const std::size_t before = terminal.Output().size();
        terminal.Type(e2e::XtermKey("PgDn"));
        terminal.WaitFor([&] { return terminal.RowText(1).rfind("row 035", 0) == 0; }, 2s);
        WaitUntilQuiet(terminal, 60ms, 2s);
        repaintBytes.push_back(static_cast<double>(terminal.Output().size() - before));
        terminal.Type("qq");
        terminal.WaitForExit(5s);
    }
    std::printf("Enter on a %d-row file to its page: %.1f ms; one-row scroll %.0f bytes, a page %.0f bytes (medians)\n",
                Rows, Median(firstPage), Median(scrollBytes), Median(repaintBytes));
    Figure("Enter on a 400-row file to its first page in the pager (no slide there)",
           Format("%.1f ms", Median(firstPage)), "< 15 ms");
    Figure("bytes to the terminal for a one-row scroll in the pager (a new page for comparison)",
           Format("%.0f B", Median(scrollBytes)) + Format(" (page %.0f B)", Median(repaintBytes)), "only what changed");

    // The bounds of the canvas: one 100 MB sequence, and 10^7 line feeds (cut at 50,000 rows).
    struct Huge {
        const char* Name;
        std::string Head;
        char Fill;
        std::string Tail;
    };
    const Huge files[] = {{"one 100 MB sequence", "\x1b[", '1', "mx\r\n"}, {"10^7 line feeds", "x", '\n', "y"}};
    for (const Huge& huge : files) {
        const std::size_t count = huge.Fill == '\n' ? 10'000'000 : 100'000'000;
        {
            std::ofstream out(scratch.Path() / "HUGE.ANS", std::ios::binary);
            out << huge.Head;
            const std::string block(1 << 20, huge.Fill);
            for (std::size_t left = count; left > 0;) {
                const std::size_t n = std::min(left, block.size());
                out.write(block.data(), static_cast<std::streamsize>(n));
                left -= n;
            }
            out << huge.Tail;
        }
        const auto start = Clock::now();
        e2e::PtyTerminal terminal(Viewer(scratch.Path(), {"HUGE.ANS"}));
        const bool shown =
            terminal.WaitFor([&] { return terminal.RowText(25).find("rows ") != std::string::npos; }, 60s);
        const double seconds = MillisecondsSince(start) / 1000;
        WaitUntilQuiet(terminal, 100ms, 2s);
        const long kilobytes = PeakRssKilobytes(terminal.Pid());
        terminal.Type("q");
        terminal.WaitForExit(5s);
        Figure(std::string("peak RSS and time to the pager of ") + huge.Name,
               shown ? Format("%.1f MB", kilobytes / 1024.0) + Format(", %.1f s", seconds) : std::string("not shown"),
               "< 16 MB, seconds");
    }
}

}  // namespace programs_bench
