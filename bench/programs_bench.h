// What the figures of the real programs share (bench_programs, one binary of several units): the
// clock, the figure line the table of `make bench` collects, medians, the CPU and peak memory
// of a running program, the demo pack copied into a scratch folder, and the groups of figures
// each unit takes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

namespace programs_bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

double MillisecondsSince(Clock::time_point start);
void Figure(const std::string& name, const std::string& value, const std::string& goal);
std::string Format(const char* format, double value);
double Median(std::vector<double> values);

// CPU time the process (all its threads) has used, and that of every thread but its main one, in
// microseconds; -1 when it is gone.
double ProcessCpu(pid_t pid);
double OtherThreadsCpu(pid_t pid);
long PeakRssKilobytes(pid_t pid);

void CopyDemoPack(const fs::path& directory);
e2e::PtyOptions Viewer(const fs::path& directory, std::vector<std::string> arguments = {});
// Pumps the terminal until the program has written nothing for quiet (or timeout passes).
void WaitUntilQuiet(e2e::PtyTerminal& terminal, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);

// The groups (programs_keys_bench.cpp, programs_tmux_bench.cpp, programs_memory_bench.cpp,
// programs_pager_bench.cpp, programs_archive_bench.cpp).
void GeneratorFigures();
void SlideFigures();
void KeyLatencyFigures();
void ThroughputFigures();
void TerminalMemoryFigure();
void CatalogueMemoryFigure();
void WindowMemoryFigure();
void StartUpFigures();
void PagerFigures();
void ArchiveFigures();

}  // namespace programs_bench
