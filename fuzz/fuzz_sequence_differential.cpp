// ExecuteSequence with its bounded parameter queue against the same interpreter on the linked
// ParamQueue, on the same bytes: after every sequence the DisplayState, the screen, the console
// cursor, the clock, the input position and the heap must agree, and so must the way the run
// ends (a heap limit's run-time error 203 at the same character).
//
// Input: byte 0 chooses the screen height (bit 0) and whether the heap has a limit (bit 1);
// byte 1 the column, byte 2 the row, byte 3 the colours (foreground in bits 0-3, background in
// bits 4-6, blink in bit 7) the display starts from; byte 4 the limit, in ParamNodes (16 per
// step). The rest is read as one sequence after another, each as if ESC '[' had just been read.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "ansi/pack/interpreter.h"
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "platform/headless/testing.h"
#include "tests/support/linked_param_queue.h"

using namespace ansi::pack;

namespace {

constexpr std::size_t HeaderBytes = 5;

struct Setup {
    std::uint8_t Rows = 25;
    std::uint8_t Column = 1, Row = 1;
    std::uint8_t Foreground = 7, Background = 0, Blink = 0;
    std::size_t HeapLimit = 0;  // bytes; 0 = none
};

// Everything a sequence can change, after it.
struct Snapshot {
    std::uint16_t Column;
    std::uint8_t Row, Foreground, Background;
    std::uint16_t SavedColumn;
    std::uint8_t SavedRow, Blink, LinesSincePause;
    std::uint8_t ConsoleColumn, ConsoleRow;
    std::uint64_t Clock;
    std::size_t Screen;  // a hash of the visible screen
    long long InputOffset;
    std::size_t HeapBytes, HeapBlocks;
    bool operator==(const Snapshot&) const = default;
};

struct Pass {
    std::vector<Snapshot> Trace;
    HeadlessResult Result;
    std::size_t HeapBytesAtEnd = 0, HeapBlocksAtEnd = 0;  // where a stop left the heap
};

std::size_t ScreenHash(int rows)
{
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(VisibleScreen()), static_cast<std::size_t>(rows) * 160));
}

// The byte of the file that the next read returns.
long long InputOffset(const DosFile& input)
{
    return static_cast<long long>(lseek(input.Descriptor, 0, SEEK_CUR)) -
           static_cast<long long>(input.Filled - input.Position);
}

Pass RunPass(const Setup& setup, void (*execute)(DisplayState&))
{
    Pass pass;
    HeadlessOptions options;
    options.RecordFrames = false;
    pass.Result = FuzzRun(options, [&] {
        if (setup.Rows == 50) SetTextMode(TextMode::Color80x50);
        // Something on the screen that only 'J' may remove; the console cursor elsewhere.
        std::uint8_t* screen = VisibleScreen();
        for (std::size_t i = 0; i < 80u * setup.Rows; ++i) {
            screen[2 * i] = static_cast<std::uint8_t>('A' + i % 26);
            screen[2 * i + 1] = 0x4F;
        }
        PlaceCursor(10, 10);
        SetHeapLimit(setup.HeapLimit);

        DisplayState state;
        state.Rows = setup.Rows;
        state.Column = setup.Column;
        state.Row = setup.Row;
        state.Foreground = setup.Foreground;
        state.Background = setup.Background;
        state.Blink = setup.Blink;
        state.Screen = screen;
        CheckIo(OpenForReading(state.Input, "FUZZ.ANS"));
        do {
            execute(state);
            pass.Trace.push_back({state.Column, state.Row, state.Foreground, state.Background, state.SavedColumn,
                                  state.SavedRow, state.Blink, state.LinesSincePause, ConsoleColumn(), ConsoleRow(),
                                  ClockMicroseconds(), ScreenHash(setup.Rows), InputOffset(state.Input),
                                  HeapBytesInUse(), HeapLiveAllocations()});
        } while (!AtEnd(state.Input));
        CheckIo(CloseFile(state.Input));
    });
    // Read before the next run resets the machine.
    pass.HeapBytesAtEnd = HeapBytesInUse();
    pass.HeapBlocksAtEnd = HeapLiveAllocations();
    return pass;
}

void Report(const char* what, std::size_t index, const Snapshot& bounded, const Snapshot& linked)
{
    auto line = [](const char* name, const Snapshot& s) {
        std::fprintf(stderr,
                     "  %-7s col %u row %u fg %u bg %u blink %u saved %u,%u lines %u console %u,%u clock %llu "
                     "screen %zx input %lld heap %zu/%zu\n",
                     name, s.Column, s.Row, s.Foreground, s.Background, s.Blink, s.SavedColumn, s.SavedRow,
                     s.LinesSincePause, s.ConsoleColumn, s.ConsoleRow, static_cast<unsigned long long>(s.Clock),
                     s.Screen, s.InputOffset, s.HeapBytes, s.HeapBlocks);
    };
    std::fprintf(stderr, "%s after sequence %zu:\n", what, index + 1);
    line("bounded", bounded);
    line("linked", linked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderBytes) return 0;
    Setup setup;
    setup.Rows = (data[0] & 1) ? 50 : 25;
    setup.Column = static_cast<std::uint8_t>(1 + data[1] % 80);
    setup.Row = static_cast<std::uint8_t>(1 + data[2] % setup.Rows);
    setup.Foreground = data[3] & 15;
    setup.Background = (data[3] >> 4) & 7;
    setup.Blink = data[3] >> 7;
    if (data[0] & 2) setup.HeapLimit = (1 + std::size_t{data[4]} * 16) * sizeof(ParamNode);
    WriteScratchFile("FUZZ.ANS", data + HeaderBytes, size - HeaderBytes);
    InScratch inside;  // the display opens a DOS name, relative to the current directory

    const Pass bounded = RunPass(setup, ExecuteSequence);
    const Pass linked = RunPass(setup, ExecuteSequenceOnLinkedQueue);

    const std::size_t common = std::min(bounded.Trace.size(), linked.Trace.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (!(bounded.Trace[i] == linked.Trace[i])) {
            Report("The queues disagree", i, bounded.Trace[i], linked.Trace[i]);
            std::abort();
        }
    }
    FUZZ_CHECK(bounded.Trace.size() == linked.Trace.size());
    FUZZ_CHECK(bounded.Result.Ended == linked.Result.Ended);
    FUZZ_CHECK(bounded.Result.ExitCode == linked.Result.ExitCode);
    FUZZ_CHECK(bounded.Result.ErrorOutput == linked.Result.ErrorOutput);
    FUZZ_CHECK(bounded.Result.Failed == linked.Result.Failed);
    FUZZ_CHECK(bounded.Result.Final.Screen == linked.Result.Final.Screen);
    FUZZ_CHECK(bounded.HeapBytesAtEnd == linked.HeapBytesAtEnd);
    FUZZ_CHECK(bounded.HeapBlocksAtEnd == linked.HeapBlocksAtEnd);
    // Without a limit every sequence ends normally and gives back all it took.
    if (setup.HeapLimit == 0) {
        FUZZ_CHECK(!bounded.Result.Ended && !bounded.Result.Failed);
        FUZZ_CHECK(bounded.HeapBlocksAtEnd == 0);
    } else if (bounded.Result.Ended) {
        FUZZ_CHECK(bounded.Result.ExitCode == 203);
    }
    return 0;
}
