// Figures of the real programs, each printed as a "figure:" line beside its goal (the table that
// `make bench` ends with collects them):
// - ZOLTAVU's start-up to its first frame in a pseudo-terminal, and how it grows with the catalogue;
// - the display throughput of ZOLTAVU in tmux, pausing off, on four kinds of 10 MB file, against
//   libvterm parsing the same file, by the pack's rules and by the art's;
// - the quit slide: how long its frames are shown, and the CPU per frame of the slide;
// - how soon the viewer answers a key at its list, a lone Esc beside Down and F3;
// - the peak memory at the list on the terminal and on the window backend (under Xvfb), and on
//   the terminal with a folder of 65,535 files;
// - ZLTAPP's start to its device prompt, its audio thread's CPU per second of music, and its
//   peak memory with music and without;
// - the viewer given a 10 MB ZIP of 500 members: its time to the list and its peak memory there,
//   beside a folder of the same files.
// The machine may be shared: every time is the best or the median of a few runs. The groups live
// in units of their own (programs_keys_bench.cpp, programs_tmux_bench.cpp,
// programs_memory_bench.cpp, programs_pager_bench.cpp, programs_archive_bench.cpp); this one holds what they share and picks the groups to run.
#include "bench/programs_bench.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>

namespace programs_bench {

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Figure(const std::string& name, const std::string& value, const std::string& goal)
{
    std::printf("figure: %s | %s | %s\n", name.c_str(), value.c_str(), goal.c_str());
    std::fflush(stdout);
}

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

namespace {

// CPU time of a process or of one of its threads from its schedstat, in microseconds.
double CpuMicroseconds(const std::string& schedstat)
{
    std::ifstream in(schedstat);
    double ns = 0;
    if (in >> ns) return ns / 1000;
    return -1;
}

}  // namespace

double ProcessCpu(pid_t pid) { return CpuMicroseconds("/proc/" + std::to_string(pid) + "/schedstat"); }

double OtherThreadsCpu(pid_t pid)
{
    double sum = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        if (task.path().filename() == std::to_string(pid)) continue;
        double cpu = CpuMicroseconds(task.path() / "schedstat");
        if (cpu > 0) sum += cpu;
    }
    return sum;
}

long PeakRssKilobytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void CopyDemoPack(const fs::path& directory)
{
    for (const auto& entry : fs::directory_iterator(ZOLTA_DEMO_DIR))
        fs::copy_file(entry.path(), directory / entry.path().filename(), fs::copy_options::overwrite_existing);
}

e2e::PtyOptions Viewer(const fs::path& directory, std::vector<std::string> arguments)
{
    e2e::PtyOptions options;
    options.Program = ZOLTAVU_BINARY;
    options.Arguments = std::move(arguments);
    options.WorkingDirectory = directory.string();
    return options;
}

void WaitUntilQuiet(e2e::PtyTerminal& terminal, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout)
{
    auto end = Clock::now() + timeout;
    std::size_t seen = terminal.Output().size();
    auto last = Clock::now();
    while (Clock::now() < end && Clock::now() - last < quiet) {
        terminal.Pump(5ms);
        if (terminal.Output().size() != seen) {
            seen = terminal.Output().size();
            last = Clock::now();
        }
    }
}

}  // namespace programs_bench

// With arguments, only the named groups run: start, tmux, slide, keys, memory, zltapp, pager, archive.
int main(int argc, char** argv)
{
    auto wanted = [&](const char* group) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], group) == 0) return true;
        return false;
    };
    ::signal(SIGPIPE, SIG_IGN);
    // A figure that cannot be taken (a program that did not start, a missing tool) ends the run
    // with its reason and a failure, not with an abort.
    try {
        if (wanted("zltapp")) programs_bench::GeneratorFigures();
        if (wanted("slide")) programs_bench::SlideFigures();
        if (wanted("keys")) programs_bench::KeyLatencyFigures();
        if (wanted("tmux")) programs_bench::ThroughputFigures();
        if (wanted("memory")) {
            programs_bench::TerminalMemoryFigure();
            programs_bench::CatalogueMemoryFigure();
            programs_bench::WindowMemoryFigure();
        }
        if (wanted("start")) programs_bench::StartUpFigures();
        if (wanted("pager")) programs_bench::PagerFigures();
        if (wanted("archive")) programs_bench::ArchiveFigures();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_programs: %s\n", e.what());
        return 1;
    }
    return 0;
}
