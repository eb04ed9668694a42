// The live display at a modem's pace, in virtual time: the bytes arrive at 10 bits each, Space
// shows the rest at once, Esc or q ends the display there.
#include <string>

#include "ansi/art/art_display.h"
#include "ansi_support.h"

using namespace ansi::art;

namespace {

class ArtPace : public AnsiTest {
protected:
    struct Paced {
        HeadlessResult Result;
        ArtEnding Ending = ArtEnding::Shown;
    };

    static Paced Show(const std::string& bytes, std::uint32_t bitsPerSecond, const std::string& keys = "")
    {
        WriteFile("TEST.ANS", bytes);
        HeadlessOptions options;
        options.Keys = ParseKeyScript(keys);
        Paced paced;
        ArtOptions art;
        art.Pausing = false;
        art.BitsPerSecond = bitsPerSecond;
        art.KeyAtEnd = false;
        paced.Result = RunHeadless(options, [&] { paced.Ending = ShowArt("TEST.ANS", art); });
        return paced;
    }
};

// One display frame of the 70.087 Hz clock, in microseconds.
constexpr std::uint64_t FrameMicroseconds = 14'268;

TEST_F(ArtPace, BytesArriveAtTenBitsEach)
{
    struct Case {
        std::size_t Bytes;
        std::uint32_t BitsPerSecond;
        std::uint64_t Microseconds;
    };
    const Case cases[] = {
        {2400, 2400, 10'000'000},
        {300, 300, 10'000'000},
        {11520, 115200, 1'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Bytes) + " bytes at " + std::to_string(c.BitsPerSecond) + " bps");
        // Beside the same display at full speed, which has the same start and end around it.
        const Paced fast = Show(std::string(c.Bytes, 'x'), 0);
        const Paced paced = Show(std::string(c.Bytes, 'x'), c.BitsPerSecond);
        ASSERT_FALSE(paced.Result.Failed) << paced.Result.FailureMessage;
        EXPECT_EQ(paced.Ending, ArtEnding::Shown);
        EXPECT_NEAR(static_cast<double>(paced.Result.EndTimeMicroseconds - fast.Result.EndTimeMicroseconds),
                    static_cast<double>(c.Microseconds), FrameMicroseconds);
    }

    // Half way, half the art is on the screen.
    const Paced half = Show(std::string(2000, 'y'), 2400);
    const RecordedFrame* frame = half.Result.FrameAtTime(4'170'000);
    ASSERT_NE(frame, nullptr);
    int shown = 0;
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) shown += frame->CharAt(column, row) == 'y';
    EXPECT_NEAR(shown, 1000, 4);
}

TEST_F(ArtPace, SpaceShowsTheRestAtOnceAndEscOrQEndsIt)
{
    const std::string art = std::string(1000, 'a') + std::string(500, 'b');
    // Keys at 2 s: 480 bytes in, at 2,400 bps.
    const Paced finished = Show(art, 2400, "{Wait 2000} ");
    EXPECT_EQ(finished.Ending, ArtEnding::Shown);
    EXPECT_LT(finished.Result.EndTimeMicroseconds, 2'100'000u);
    EXPECT_EQ(finished.Result.Final.Screen[CellOffset(60, 19)], 'b');  // the last byte shown

    for (const char* quit : {"{Wait 2000}\e", "{Wait 2000}x{Wait 100}q"}) {
        SCOPED_TRACE(quit);
        const Paced ended = Show(art, 2400, quit);
        EXPECT_EQ(ended.Ending, ArtEnding::Quit);
        const RecordedFrame* frame = ended.Result.FrameAtTime(1'900'000);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->CharAt(1, 6), 'a');  // row 6 begins at byte 401
        EXPECT_EQ(frame->CharAt(1, 8), ' ');
        EXPECT_LT(ended.Result.EndTimeMicroseconds, 2'200'000u);
    }
}

}  // namespace
