#include "ansi/art/art_pace.h"

#include "platform/pc/pc.h"

namespace ansi::art {

namespace {

constexpr std::uint64_t BitsPerByte = 10;
constexpr std::uint64_t MicrosecondsPerSecond = 1'000'000;

// A key while the bytes come: false when it ends the display.
bool TakeKey(ArtState& state)
{
    const KeyStroke key = ReadKeyStroke(KeyPrefixes::ZeroOr224);
    if (key.Extended) return true;
    if (key.Code == ' ') state.BitsPerSecond = 0;
    if (key.Code == KeyChar::Escape || key.Code == 'q' || key.Code == 'Q') {
        state.Quit = true;
        return false;
    }
    return true;
}

}  // namespace

bool PaceNextByte(ArtState& state)
{
    const std::uint64_t now = ClockMicroseconds();
    if (state.PacedBytes == 0) state.PaceStart = now;
    ++state.PacedBytes;
    // When the byte's last bit is in, from the start: the pace keeps to the clock over a whole
    // file, whatever a wait overshoots.
    for (;;) {
        if (state.BitsPerSecond == 0) return true;
        const std::uint64_t due =
            state.PaceStart + state.PacedBytes * BitsPerByte * MicrosecondsPerSecond / state.BitsPerSecond;
        const std::uint64_t time = ClockMicroseconds();
        // Within a millisecond of it: read now, the next bytes wait the longer.
        if (time + 1000 > due) return true;
        if (KeyPressed()) {
            if (!TakeKey(state)) return false;
            continue;
        }
        Delay(static_cast<unsigned>((due - time) / 1000));
    }
}

}  // namespace ansi::art
