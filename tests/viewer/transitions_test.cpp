#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "viewer/transitions.h"

namespace {

enum class Effect { FromTop, FromBottom, FromLeft, FromRight };

// Every cell of a pattern differs from its neighbours in character and attribute, and the two
// patterns used differ everywhere, so a cell taken from the wrong place shows.
ScreenImage Pattern(int salt)
{
    ScreenImage image;
    for (int i = 0; i < 2000; ++i) {
        image.Bytes[2 * i] = static_cast<std::uint8_t>((i * 7 + salt * 101) & 0xFF);
        image.Bytes[2 * i + 1] = static_cast<std::uint8_t>((i / 80 * 16 + i % 80 + salt * 53) & 0xFF);
    }
    return image;
}

// The frame an effect shows after step s, worked out cell by cell from the rules.
ScreenImage Expected(Effect effect, const ScreenImage& old, const ScreenImage& target, int s)
{
    ScreenImage frame = old;
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            int sx = x, sy = y;
            bool covered = false;
            switch (effect) {
                case Effect::FromTop: covered = y <= s, sy = y + 25 - s; break;
                case Effect::FromBottom: covered = y >= 26 - s, sy = y - 25 + s; break;
                case Effect::FromLeft: covered = x <= s, sx = x + 80 - s; break;
                case Effect::FromRight: covered = x >= 81 - s, sx = x - 80 + s; break;
            }
            if (!covered) continue;
            frame.Bytes[CellOffset(x, y)] = target.Bytes[CellOffset(sx, sy)];
            frame.Bytes[CellOffset(x, y) + 1] = target.Bytes[CellOffset(sx, sy) + 1];
        }
    }
    return frame;
}

std::vector<std::uint8_t> Bytes(const ScreenImage& image) { return {image.Bytes.begin(), image.Bytes.end()}; }

// The screens an effect showed, one per display frame: the frames presented after the old
// screen, then the final state.
struct Shown {
    std::vector<std::vector<std::uint8_t>> Screens;
    std::vector<std::uint64_t> DisplayFrames;
    bool OneFramePerStep = true;
};

Shown RunEffect(Effect effect, const ScreenImage& old, const ScreenImage& target, Adapter adapter = Adapter::Vga)
{
    HeadlessOptions options;
    options.DisplayAdapter = adapter;
    HeadlessResult result = RunHeadless(options, [&] {
        const std::uint16_t segment = adapter == Adapter::Monochrome ? MonochromeSegment : ColorSegment;
        LocateVisibleScreen(segment);
        std::memcpy(VisibleCells(), old.Bytes.data(), old.Size);
        switch (effect) {
            case Effect::FromTop: SlideInFromTop(target); break;
            case Effect::FromBottom: SlideInFromBottom(target); break;
            case Effect::FromLeft: SlideInFromLeft(target); break;
            case Effect::FromRight: SlideInFromRight(target); break;
        }
    });
    Shown shown;
    EXPECT_FALSE(result.Failed) << result.FailureMessage;
    for (const RecordedFrame& f : result.Frames) {
        shown.Screens.push_back(std::vector<std::uint8_t>(f.Screen.begin(), f.Screen.begin() + 4000));
        shown.DisplayFrames.push_back(f.DisplayFrame);
    }
    // The end of a run may present the final state once more; otherwise it is the last screen.
    const std::size_t steps = effect == Effect::FromTop || effect == Effect::FromBottom ? 25 : 80;
    if (shown.Screens.size() == steps)
        shown.Screens.push_back(std::vector<std::uint8_t>(result.Final.Screen.begin(), result.Final.Screen.begin() + 4000));
    else
        EXPECT_TRUE(std::equal(shown.Screens.back().begin(), shown.Screens.back().end(), result.Final.Screen.begin()));
    // The frames presented at the retraces of the steps follow each other without a gap.
    for (std::size_t i = 1; i < std::min(shown.DisplayFrames.size(), steps); ++i)
        if (shown.DisplayFrames[i] != shown.DisplayFrames[i - 1] + 1) shown.OneFramePerStep = false;
    return shown;
}

struct EffectCase {
    Effect Kind;
    const char* Name;
    int Steps;
};

class ViewerTransitionEffects : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ViewerTransitionEffects, EveryFrameFollowsTheRuleAndTheLastIsTheTarget)
{
    const ScreenImage old = Pattern(1), target = Pattern(2);
    const Shown shown = RunEffect(GetParam().Kind, old, target);
    const int steps = GetParam().Steps;
    // The first retrace presents the old screen, each later one the previous step.
    ASSERT_EQ(shown.Screens.size(), static_cast<std::size_t>(steps) + 1);
    EXPECT_EQ(shown.Screens.front(), Bytes(old));
    for (int s = 1; s <= steps; ++s)
        ASSERT_EQ(shown.Screens[s], Bytes(Expected(GetParam().Kind, old, target, s))) << "step " << s;
    EXPECT_EQ(shown.Screens.back(), Bytes(target));
    EXPECT_TRUE(shown.OneFramePerStep);
}

TEST_P(ViewerTransitionEffects, AnEvenScreenAlreadyShownStillTakesEveryFrame)
{
    // Sliding moves the target, so only a screen that looks the same shifted shows no change.
    ScreenImage same;
    for (std::size_t i = 0; i < same.Size; i += 2) same.Bytes[i] = 177, same.Bytes[i + 1] = 0x1B;
    const Shown shown = RunEffect(GetParam().Kind, same, same);
    ASSERT_EQ(shown.Screens.size(), static_cast<std::size_t>(GetParam().Steps) + 1);
    for (const auto& screen : shown.Screens) EXPECT_EQ(screen, Bytes(same));
}

INSTANTIATE_TEST_SUITE_P(Effects, ViewerTransitionEffects,
                         ::testing::Values(EffectCase{Effect::FromTop, "FromTop", 25},
                                           EffectCase{Effect::FromBottom, "FromBottom", 25},
                                           EffectCase{Effect::FromLeft, "FromLeft", 80},
                                           EffectCase{Effect::FromRight, "FromRight", 80}),
                         [](const ::testing::TestParamInfo<EffectCase>& info) { return info.param.Name; });

TEST(ViewerTransitionFirstFrames, TopBringsTheLastRowAndRightTheFirstColumn)
{
    const ScreenImage old = Pattern(4), target = Pattern(5);
    const Shown top = RunEffect(Effect::FromTop, old, target);
    ASSERT_GE(top.Screens.size(), 2u);
    EXPECT_EQ(0, std::memcmp(&top.Screens[1][CellOffset(1, 1)], &target.Bytes[CellOffset(1, 25)], 160));
    EXPECT_EQ(0, std::memcmp(&top.Screens[1][CellOffset(1, 2)], &old.Bytes[CellOffset(1, 2)], 24 * 160));

    const Shown right = RunEffect(Effect::FromRight, old, target);
    ASSERT_GE(right.Screens.size(), 2u);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(right.Screens[1][CellOffset(80, row)], target.Bytes[CellOffset(1, row)]);
        EXPECT_EQ(right.Screens[1][CellOffset(80, row) + 1], target.Bytes[CellOffset(1, row) + 1]);
        EXPECT_EQ(0, std::memcmp(&right.Screens[1][CellOffset(1, row)], &old.Bytes[CellOffset(1, row)], 79 * 2));
    }
}

TEST(ViewerTransitionMonochrome, WaitsOnTheMonochromeStatusPort)
{
    const ScreenImage old = Pattern(6), target = Pattern(7);
    const Shown shown = RunEffect(Effect::FromBottom, old, target, Adapter::Monochrome);
    ASSERT_EQ(shown.Screens.size(), 26u);
    EXPECT_EQ(shown.Screens.back(), Bytes(target));
    EXPECT_TRUE(shown.OneFramePerStep);
}

// Which effect ran, told from its first step: where the target came in.
Effect Classify(const RecordedFrame& step1, const ScreenImage& target)
{
    auto cellIs = [&](int x, int y, int tx, int ty) {
        return step1.CharAt(x, y) == target.Bytes[CellOffset(tx, ty)] &&
               step1.AttributeAt(x, y) == target.Bytes[CellOffset(tx, ty) + 1];
    };
    if (cellIs(1, 1, 1, 25)) return Effect::FromTop;
    if (cellIs(1, 25, 1, 1)) return Effect::FromBottom;
    if (cellIs(1, 1, 80, 1)) return Effect::FromLeft;
    EXPECT_TRUE(cellIs(80, 1, 1, 1)) << "no effect recognised";
    return Effect::FromRight;
}

TEST(ViewerTransitionChoice, AllFourEffectsAboutEquallyOften)
{
    const ScreenImage a = Pattern(8), b = Pattern(9);
    constexpr int Transitions = 120;
    HeadlessOptions options;
    options.TimeLimitMicroseconds = 600'000'000;
    HeadlessResult result = RunHeadless(options, [&] {
        LocateVisibleScreen(ColorSegment);
        SeedRandom(20240611);
        std::memcpy(VisibleCells(), a.Bytes.data(), a.Size);
        for (int i = 0; i < Transitions; ++i) TransitionTo(i % 2 ? a : b);
    });
    ASSERT_FALSE(result.Failed) << result.FailureMessage;
    // Each transition presents 25 or 80 frames, the first of them showing the screen before it.
    std::map<Effect, int> counts;
    std::size_t at = 0;
    for (int i = 0; i < Transitions; ++i) {
        ASSERT_LT(at + 1, result.Frames.size()) << "transition " << i;
        const Effect effect = Classify(result.Frames[at + 1], i % 2 ? a : b);
        ++counts[effect];
        at += effect == Effect::FromTop || effect == Effect::FromBottom ? 25 : 80;
    }
    // The end of the run may present the last screen once more.
    EXPECT_GE(result.Frames.size(), at);
    EXPECT_LE(result.Frames.size(), at + 1);
    for (Effect e : {Effect::FromTop, Effect::FromBottom, Effect::FromLeft, Effect::FromRight}) {
        EXPECT_GE(counts[e], 15) << static_cast<int>(e);
        EXPECT_LE(counts[e], 45) << static_cast<int>(e);
    }
}

}  // namespace
