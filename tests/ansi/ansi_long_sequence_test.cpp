// Sequences of any length: the interpreter reads them into a bounded queue, which must give what
// the linked ParamQueue gives, charge the heap as it does, and hold no host memory per character.
#include <malloc.h>

#include <string>
#include <vector>

#include "ansi/pack/bounded_param_queue.h"
#include "ansi/pack/interpreter.h"
#include "ansi_support.h"
#include "platform/headless/testing.h"
#include "tests/support/linked_param_queue.h"

using namespace ansi::pack;

namespace {

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

struct Display {
    std::uint16_t Column = 40;
    std::uint8_t Row = 12;
    std::uint8_t Foreground = 7, Background = 0, Blink = 0;
    bool operator==(const Display&) const = default;
};

void PrintTo(const Display& d, std::ostream* out)
{
    *out << "column " << int{d.Column} << " row " << int{d.Row} << " colours " << int{d.Foreground} << "/"
         << int{d.Background} << "/" << int{d.Blink};
}

struct LongCase {
    const char* Name;
    std::string Parameters;  // after ESC '['
    char Final;
    Display Start;
    Display Expected;
};

constexpr std::size_t Many = 100'000;

std::vector<LongCase> LongCases()
{
    const Display initial{};
    const Display busy{40, 12, 12, 3, 1};
    auto at = [](std::uint8_t column, std::uint8_t row) {
        Display d;
        d.Column = column;
        d.Row = row;
        return d;
    };
    auto colours = [](std::uint8_t foreground, std::uint8_t background, std::uint8_t blink) {
        Display d;
        d.Foreground = foreground;
        d.Background = background;
        d.Blink = blink;
        return d;
    };
    const std::string zeros(Many, '0');
    return {
        // Leading zeros are characters like any other: 'H' takes 0, 0, 0 as a row of three
        // characters with more after them, and 0, 0 with more after them as the column.
        {"leading zeros before a row", zeros + "5", 'H', initial, at(80, 25)},
        {"leading zeros before a count", zeros + "5", 'A', initial, at(40, 1)},
        {"leading zeros before a colour", zeros + "1", 'm', busy, busy},
        {"leading zeros after a row", "12;" + zeros + "7", 'H', initial, at(80, 12)},
        {"digits", Repeat("1234567890", Many / 10), 'm', busy, busy},
        // Around the sixth character, the most 'H' takes: whether a seventh follows.
        {"row of three, column of two", "123;45", 'H', initial, at(45, 25)},
        {"row of three, column of three", "123;456", 'H', initial, at(80, 25)},
        {"row of three, column of two, long list after", "123;45" + Repeat(";1", Many), 'H', initial, at(80, 25)},
        {"row of one, column of 2;", "1;2;34", 'H', initial, at(80, 1)},
        {"count of two, long list after", "12" + Repeat(";3", Many), 'C', initial, at(80, 12)},
        // 'm' applies every parameter of a long list.
        {"bright many times, then red", Repeat("1;", Many) + "31", 'm', initial, colours(12, 0, 0)},
        {"colours many times, then a reset and green", Repeat("31;44;5;", Many) + "0;32", 'm', busy, colours(2, 0, 0)},
        {"blink, background, bright many times, then white", Repeat("5;41;1;", Many) + "37", 'm', initial,
         colours(15, 4, 1)},
        {"the last of many colours", Repeat("31;32;45;46;", Many), 'm', initial, colours(2, 3, 0)},
        {"bright and blink before the last reset are undone", Repeat("5;1;", Many) + "0", 'm', initial,
         colours(7, 0, 0)},
        {"7 then bright, many times", Repeat("7;1;", Many), 'm', busy, colours(8, 7, 0)},
        {"parameters that set nothing", Repeat(";2;38;49;6;9;3;4", Many), 'm', busy, busy},
        // 'm' stops at a parameter of three characters with more after it.
        {"many, then three characters with more", Repeat("1;", Many) + "123;44", 'm', initial, colours(15, 0, 0)},
        {"many, then three characters at the end", Repeat("0;", Many) + "312", 'm', busy, colours(4, 0, 0)},
        {"many, then four characters at the end", Repeat("0;", Many) + "3123", 'm', busy, colours(7, 0, 0)},
        {"three characters early, many after", "44;123;" + Repeat("1;32;", Many), 'm', initial, colours(7, 1, 0)},
    };
}

class AnsiLongSequence : public AnsiTest {};

// The state that ExecuteSequence (or the linked reference) leaves after ESC '[' parameters final.
Display ShowSequence(const LongCase& c, void (*execute)(DisplayState&), std::size_t& liveAfter)
{
    Display outcome;
    HeadlessResult result = RunHeadless({}, [&] {
        DisplayState state;
        state.Screen = VisibleScreen();
        state.Column = c.Start.Column;
        state.Row = c.Start.Row;
        state.Foreground = c.Start.Foreground;
        state.Background = c.Start.Background;
        state.Blink = c.Start.Blink;
        CheckIo(OpenForReading(state.Input, "SEQ.ANS"));
        execute(state);
        EXPECT_TRUE(AtEnd(state.Input));
        CheckIo(CloseFile(state.Input));
        outcome = {state.Column, state.Row, state.Foreground, state.Background, state.Blink};
        liveAfter = HeapLiveAllocations();
    });
    EXPECT_FALSE(result.Ended) << result.ErrorOutput;
    EXPECT_FALSE(result.Failed) << result.FailureMessage;
    return outcome;
}

TEST_F(AnsiLongSequence, CasesAgainstTheDisplayStateOnBothQueues)
{
    for (const LongCase& c : LongCases()) {
        SCOPED_TRACE(c.Name);
        WriteFile("SEQ.ANS", c.Parameters + c.Final);
        std::size_t live = 1;
        EXPECT_EQ(ShowSequence(c, ExecuteSequence, live), c.Expected);
        EXPECT_EQ(live, 0u);
        EXPECT_EQ(ShowSequence(c, ExecuteSequenceOnLinkedQueue, live), c.Expected);
        EXPECT_EQ(live, 0u);
    }
}

// A heap limit stops a long sequence at the same character, with the heap where the linked
// queue leaves it: one ParamNode per character so far.
TEST_F(AnsiLongSequence, HeapLimitStopsAtTheSameCharacter)
{
    constexpr std::size_t Limit = 50'000;
    for (const std::string& pattern : {std::string("1"), std::string("1;31;"), std::string(";")}) {
        SCOPED_TRACE(pattern);
        for (std::size_t length : {Limit, Limit + 1}) {
            std::string parameters = Repeat(pattern, length / pattern.size() + 1).substr(0, length);
            WriteFile("SEQ.ANS", parameters + "m" + "\x1b[5Cx");
            for (auto execute : {ExecuteSequence, ExecuteSequenceOnLinkedQueue}) {
                HeadlessResult result = RunHeadless({}, [&] {
                    SetHeapLimit(Limit * sizeof(ParamNode));
                    DisplayState state;
                    state.Screen = VisibleScreen();
                    CheckIo(OpenForReading(state.Input, "SEQ.ANS"));
                    execute(state);
                    EXPECT_EQ(ReadChar(state.Input), 27);
                });
                if (length == Limit) {
                    EXPECT_FALSE(result.Ended) << result.ErrorOutput;
                    EXPECT_EQ(HeapLiveAllocations(), 0u);
                } else {
                    ASSERT_TRUE(result.Ended);
                    EXPECT_EQ(result.ExitCode, 203);
                    EXPECT_EQ(result.ErrorOutput.rfind("Runtime error 203 at ", 0), 0u) << result.ErrorOutput;
                    EXPECT_EQ(HeapLiveAllocations(), Limit);
                    EXPECT_EQ(HeapBytesInUse(), Limit * sizeof(ParamNode));
                }
            }
        }
    }
}

// The bounded queue as a queue: what it is given short it gives back as it came, and it counts
// every character of a long one on the heap until it is taken.
TEST_F(AnsiLongSequence, BoundedQueueChargesEveryCharacter)
{
    HeadlessResult result = RunHeadless({}, [] {
        BoundedParamQueue queue;
        for (std::uint8_t ch : std::string("12;7")) AddParam(queue, ch);
        EXPECT_EQ(HeapLiveAllocations(), 4u);
        EXPECT_EQ(HeapBytesInUse(), 4 * sizeof(ParamNode));
        std::string taken;
        while (!IsEmpty(queue)) taken += static_cast<char>(TakeParam(queue));
        EXPECT_EQ(taken, "12;7");
        EXPECT_EQ(HeapLiveAllocations(), 0u);

        const std::string parameters = Repeat("1;31;0;44;5;", Many / 12);
        for (std::uint8_t ch : parameters) AddParam(queue, ch);
        EXPECT_EQ(HeapLiveAllocations(), parameters.size());
        EXPECT_EQ(HeapBytesInUse(), parameters.size() * sizeof(ParamNode));
        taken.clear();
        for (int i = 0; i < 6; ++i) taken += static_cast<char>(TakeParam(queue));
        EXPECT_EQ(taken, parameters.substr(0, 6));  // the front as it came
        EXPECT_EQ(HeapLiveAllocations(), parameters.size() - 6);
        std::size_t count = 6;
        while (!IsEmpty(queue)) {
            TakeParam(queue);
            ++count;
        }
        EXPECT_EQ(count, parameters.size());  // empty at the same take
        EXPECT_EQ(HeapLiveAllocations(), 0u);
        EXPECT_EQ(HeapBytesInUse(), 0u);

        for (std::uint8_t ch : parameters) AddParam(queue, ch);
        DropParams(queue);
        EXPECT_TRUE(IsEmpty(queue));
        EXPECT_EQ(HeapLiveAllocations(), 0u);
        EXPECT_EQ(HeapBytesInUse(), 0u);
    });
    EXPECT_FALSE(result.Ended) << result.ErrorOutput;
}

std::size_t HostHeapBytes()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A sequence of a million parameter characters, stopped by a read error while its queue is at
// its fullest: the host heap has not grown with it (a node per character would be 16 MB and more).
TEST_F(AnsiLongSequence, OneLongSequenceTakesNoHostMemoryPerCharacter)
{
    constexpr int Characters = 1'000'000;
    WriteFile("SEQ.ANS", Repeat("1234567890", Characters / 10) + "m");
    std::size_t before = 0;
    HeadlessResult result = RunHeadless({}, [&] {
        DisplayState state;
        state.Screen = VisibleScreen();
        CheckIo(OpenForReading(state.Input, "SEQ.ANS"));
        InjectFileFailure(FileOperation::Read, Characters, 100);
        before = HostHeapBytes();
        ExecuteSequence(state);
    });
    ASSERT_TRUE(result.Ended);
    ASSERT_EQ(result.ExitCode, 100);
    // Read before the next run gives back what the stopped program held.
    const std::size_t after = HostHeapBytes();
    EXPECT_EQ(HeapLiveAllocations(), static_cast<std::size_t>(Characters - 1));
    EXPECT_LT(after, before + (1u << 20)) << "host heap grew by " << (after - before) << " bytes";
}

}  // namespace
