// ShowFile (the pack's rules) and ShowArt (the rules of real-world art) with pausing off on the
// headless machine, in bytes per second, for three kinds of file; and the wall time from the
// call to the first presented page of a 10 MB file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ansi/art_display.h"
#include "ansi/file_display.h"
#include "platform/headless/headless.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr std::size_t FileBytes = 4u << 20;

// A plain NFO: 78-character lines of text and box-drawing characters with CR LF.
std::string PlainNfo(std::size_t bytes)
{
    std::mt19937 random(1);
    const std::string words[] = {"release", "group",    "\xc4\xc4\xc4\xc4", "greets", "to",  "all",
                                 "the",     "\xb3",     "members",          "ansi",   "nfo", "date",
                                 "size",    "\xdb\xdb", "\xb0\xb1\xb2"};
    std::string text;
    while (text.size() < bytes) {
        std::string line = "  ";
        while (line.size() < 78) line += words[random() % std::size(words)] + " ";
        line.resize(78);
        text += line + "\r\n";
    }
    return text;
}

// Colour-dense art: a colour change every two to four characters, rows of 80 cells.
std::string ColourArt(std::size_t bytes)
{
    std::mt19937 random(2);
    const char* glyphs = "\xdb\xdc\xdf\xb0\xb1\xb2\xfe\xfa";
    std::string text;
    while (text.size() < bytes) {
        int cells = 0;
        while (cells < 80) {
            switch (random() % 4) {
            case 0:
                text += "\x1b[0;1;3" + std::to_string(random() % 8) + ";4" + std::to_string(random() % 8) + "m";
                break;
            case 1: text += "\x1b[3" + std::to_string(random() % 8) + "m"; break;
            case 2: text += "\x1b[1;3" + std::to_string(random() % 8) + "m"; break;
            default: text += "\x1b[4" + std::to_string(random() % 8) + "m"; break;
            }
            int run = 2 + static_cast<int>(random() % 3);
            for (int i = 0; i < run && cells < 80; ++i, ++cells) text += glyphs[random() % 8];
        }
        text += "\x1b[0m\r\n";
    }
    return text;
}

// Cursor-positioning-heavy: every few characters an absolute position or a relative move.
std::string CursorHeavy(std::size_t bytes)
{
    std::mt19937 random(3);
    std::string text;
    while (text.size() < bytes) {
        switch (random() % 5) {
        case 0:
        case 1:
            text += "\x1b[" + std::to_string(1 + random() % 25) + ";" + std::to_string(1 + random() % 76) + "H";
            break;
        case 2: text += "\x1b[" + std::to_string(1 + random() % 9) + "C"; break;
        case 3: text += "\x1b[" + std::to_string(1 + random() % 5) + "A"; break;
        default: text += "\x1b[" + std::to_string(1 + random() % 5) + "B"; break;
        }
        text += "\xdb\xb2\xb1\xb0";
        if (random() % 16 == 0) text += "\r\n";
    }
    return text;
}

void WriteFile(const std::string& name, const std::string& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

enum class Rules { Pack, Art };

void Throughput(benchmark::State& state, const char* name, Rules rules)
{
    std::size_t bytes = std::filesystem::file_size(name);
    HeadlessOptions options;
    options.RecordFrames = false;
    options.Keys = ParseKeyScript("x");  // the key that ends the wait after the file
    ArtOptions art;
    art.Pausing = false;
    for (auto _ : state) {
        HeadlessResult result = RunHeadless(options, [&] {
            if (rules == Rules::Pack) {
                ShowFile(name, false, 25);
            } else {
                ShowArt(name, art);
            }
        });
        if (result.Ended || result.Failed) state.SkipWithError("the display did not finish");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ShowFile_PlainNfo(benchmark::State& state) { Throughput(state, "PLAIN.NFO", Rules::Pack); }
void BM_ShowFile_ColourArt(benchmark::State& state) { Throughput(state, "COLOUR.ANS", Rules::Pack); }
void BM_ShowFile_CursorHeavy(benchmark::State& state) { Throughput(state, "CURSOR.ANS", Rules::Pack); }
void BM_ShowArt_PlainNfo(benchmark::State& state) { Throughput(state, "PLAIN.NFO", Rules::Art); }
void BM_ShowArt_ColourArt(benchmark::State& state) { Throughput(state, "COLOUR.ANS", Rules::Art); }
void BM_ShowArt_CursorHeavy(benchmark::State& state) { Throughput(state, "CURSOR.ANS", Rules::Art); }

// From the call to the first page on the screen: with pausing on and no key typed, the run stops
// at the first frame wait of the first pause, just after the page was presented.
void FirstPage(benchmark::State& state, Rules rules)
{
    HeadlessOptions options;
    options.TimeLimitMicroseconds = 100'000;  // less than one marker frame
    for (auto _ : state) {
        HeadlessResult result = RunHeadless(options, [&] {
            if (rules == Rules::Pack) {
                ShowFile("BIG.ANS", true, 25);
            } else {
                ShowArt("BIG.ANS", ArtOptions{});
            }
        });
        if (!result.Failed || result.Frames.empty() || result.Frames.front().CharAt(38, 25) != 'Z')
            state.SkipWithError("the first page was not presented");
    }
}

void BM_FirstPage_10MB(benchmark::State& state) { FirstPage(state, Rules::Pack); }
void BM_FirstArtPage_10MB(benchmark::State& state) { FirstPage(state, Rules::Art); }

// What RunHeadless itself costs, to read the figures above against.
void BM_EmptyHeadlessRun(benchmark::State& state)
{
    HeadlessOptions options;
    options.RecordFrames = false;
    for (auto _ : state) RunHeadless(options, [] {});
}

BENCHMARK(BM_ShowFile_PlainNfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowFile_ColourArt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowFile_CursorHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowArt_PlainNfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowArt_ColourArt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowArt_CursorHeavy)->Unit(benchmark::kMillisecond);
// A file stays open in each stopped run, so the count of runs is kept small.
BENCHMARK(BM_FirstPage_10MB)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_FirstArtPage_10MB)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_EmptyHeadlessRun)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    ScratchDirectory scratch("zolta-bench-ansi");
    WriteFile("PLAIN.NFO", PlainNfo(FileBytes));
    WriteFile("COLOUR.ANS", ColourArt(FileBytes));
    WriteFile("CURSOR.ANS", CursorHeavy(FileBytes));
    WriteFile("BIG.ANS", ColourArt(10u << 20));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
