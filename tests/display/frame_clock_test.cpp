// The display clock at 70.087 Hz and the two blink clocks on it.
#include "platform/display/frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace display;

// 70087 frames take exactly 1000 s; the clock is usable where a constant is needed.
static_assert(FrameStart(70087) == 1'000'000'000);

TEST(DisplayFrameClock, FramesBeginOnTheirFirstWholeMicrosecond)
{
    // A frame lasts 14267.98 microseconds.
    EXPECT_EQ(FrameStart(0), 0u);
    EXPECT_EQ(FrameStart(1), 14'268u);
    EXPECT_EQ(FrameStart(2), 28'536u);
    EXPECT_EQ(FrameAt(14'267), 0u);
    EXPECT_EQ(FrameAt(14'268), 1u);
    EXPECT_EQ(FrameAt(999'999'999), 70'086u);
    EXPECT_EQ(FrameAt(1'000'000'000), 70'087u);
    EXPECT_EQ(FrameStart(3600 * 70087), 3'600'000'000'000u);  // an hour

    // Every frame start, up to a day in, lies in its own frame and the microsecond before it in
    // the frame before.
    for (std::uint64_t frame = 1; frame < 24 * 3600 * 70087ull; frame = frame * 3 + 1) {
        EXPECT_EQ(FrameAt(FrameStart(frame)), frame) << frame;
        EXPECT_EQ(FrameAt(FrameStart(frame) - 1), frame - 1) << frame;
    }
}

TEST(DisplayFrameClock, PhaseSaysHowFarIntoItsFrameAMomentLies)
{
    EXPECT_EQ(FramePhase(0), 0u);
    EXPECT_EQ(FramePhase(14'268), 1'316u);        // just past the start of frame 1
    EXPECT_EQ(FramePhase(7'134), 500'000'658u);   // the middle of frame 0
    EXPECT_EQ(FramePhase(14'267), 999'931'229u);  // its last microsecond
    // A microsecond moves the phase on by 70087 parts, so a frame's first microsecond is
    // always within that of its start.
    for (std::uint64_t frame = 0; frame < 100'000; frame += 7) EXPECT_LT(FramePhase(FrameStart(frame)), 70'087u);
}

TEST(DisplayFrameClock, CellsBlinkEvery16FramesAndTheCursorEvery8)
{
    EXPECT_TRUE(CellBlinkOn(0));
    EXPECT_TRUE(CellBlinkOn(15));
    EXPECT_FALSE(CellBlinkOn(16));
    EXPECT_FALSE(CellBlinkOn(31));
    EXPECT_TRUE(CellBlinkOn(32));
    EXPECT_TRUE(CursorBlinkOn(7));
    EXPECT_FALSE(CursorBlinkOn(8));
    EXPECT_FALSE(CursorBlinkOn(15));
    EXPECT_TRUE(CursorBlinkOn(16));

    EXPECT_EQ(NextPhaseFrame(0, CellBlinkFrames), 16u);
    EXPECT_EQ(NextPhaseFrame(15, CellBlinkFrames), 16u);
    EXPECT_EQ(NextPhaseFrame(16, CellBlinkFrames), 32u);
    EXPECT_EQ(NextPhaseFrame(3, CursorBlinkFrames), 8u);
}

TEST(DisplayFrameClock, CellBlinkByTheClock)
{
    EXPECT_TRUE(CellBlinkOnAt(0));
    EXPECT_TRUE(CellBlinkOnAt(228'000));
    EXPECT_FALSE(CellBlinkOnAt(229'000));  // 16 frames at 70.087 Hz: 228.3 ms
    EXPECT_TRUE(CellBlinkOnAt(457'000));
    EXPECT_EQ(NextCellBlinkChange(0), 228'288u);
    EXPECT_FALSE(CellBlinkOnAt(NextCellBlinkChange(0)));

    // At the boundaries: the last microsecond of a phase, then the first of the next.
    EXPECT_TRUE(CellBlinkOnAt(228'287));
    EXPECT_FALSE(CellBlinkOnAt(228'288));
    EXPECT_EQ(NextCellBlinkChange(228'287), 228'288u);
    EXPECT_EQ(NextCellBlinkChange(228'288), 456'576u);
    EXPECT_FALSE(CellBlinkOnAt(456'575));
    EXPECT_TRUE(CellBlinkOnAt(456'576));
}
