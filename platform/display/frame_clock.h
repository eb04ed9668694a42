// The display's clock: 70.087 frames per second (the VGA's 400-line timing), frame 0 beginning
// at time 0, and the two blink clocks that run on it.
#pragma once

#include <cstdint>

namespace display {

inline constexpr std::uint64_t FramesPerKilosecond = 70087;
// A frame divided into this many parts: where in its frame a moment lies.
inline constexpr std::uint64_t FrameParts = 1'000'000'000;

// The frame a moment (microseconds since the start) falls in.
constexpr std::uint64_t FrameAt(std::uint64_t microseconds) { return microseconds * FramesPerKilosecond / FrameParts; }

// The first whole microsecond of a frame.
constexpr std::uint64_t FrameStart(std::uint64_t frame)
{
    return (frame * FrameParts + FramesPerKilosecond - 1) / FramesPerKilosecond;
}

// How far into its frame a moment lies, in FrameParts.
constexpr std::uint64_t FramePhase(std::uint64_t microseconds)
{
    return microseconds * FramesPerKilosecond % FrameParts;
}

// Blinking cells show their foreground for 16 frames and only their background for the next
// 16; the cursor shows for 8 and hides for 8. Both start visible at frame 0.
inline constexpr std::uint64_t CellBlinkFrames = 16;
inline constexpr std::uint64_t CursorBlinkFrames = 8;

constexpr bool CellBlinkOn(std::uint64_t frame) { return frame / CellBlinkFrames % 2 == 0; }
constexpr bool CursorBlinkOn(std::uint64_t frame) { return frame / CursorBlinkFrames % 2 == 0; }

// The first frame after this one in which a blink of the given half-period changes phase.
constexpr std::uint64_t NextPhaseFrame(std::uint64_t frame, std::uint64_t halfPeriod)
{
    return (frame / halfPeriod + 1) * halfPeriod;
}

// The cell blink by the clock: its phase at a moment, and the moment that phase next changes.
constexpr bool CellBlinkOnAt(std::uint64_t microseconds) { return CellBlinkOn(FrameAt(microseconds)); }
constexpr std::uint64_t NextCellBlinkChange(std::uint64_t microseconds)
{
    return FrameStart(NextPhaseFrame(FrameAt(microseconds), CellBlinkFrames));
}

}  // namespace display
