// Key decoding of the terminal backend: the sequences of the terminals we support, the Esc
// wait, order, and the answers to the backend's own queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal_input.h"

using terminal::EscWaitMicroseconds;
using terminal::KeyDecoder;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds a complete key at time 0 and decodes it once the Esc wait is over.
Bytes Decode(const char* term, const std::string& input, bool utf8 = true)
{
    KeyDecoder d(term, utf8);
    d.Feed(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), 0);
    Bytes keys;
    d.Decode(0, keys);
    d.Decode(EscWaitMicroseconds, keys);
    return keys;
}

struct Case {
    const char* Term;
    const char* Name;
    std::string Input;
    Bytes Keys;
};

}  // namespace

TEST(TerminalInput, SequencesOfEachTerminalBecomeDosKeys)
{
    const Case cases[] = {
        // xterm and VTE (GNOME Terminal), normal and application cursor modes.
        {"xterm-256color", "Up", "\x1b[A", {0, 72}},
        {"xterm-256color", "Down app", "\x1bOB", {0, 80}},
        {"xterm-256color", "Home", "\x1b[H", {0, 71}},
        {"xterm-256color", "End app", "\x1bOF", {0, 79}},
        {"xterm-256color", "Home vt220", "\x1b[1~", {0, 71}},
        {"xterm-256color", "End vt220", "\x1b[4~", {0, 79}},
        {"xterm-256color", "PgUp", "\x1b[5~", {0, 73}},
        {"xterm-256color", "PgDn", "\x1b[6~", {0, 81}},
        {"xterm-256color", "Ins", "\x1b[2~", {0, 82}},
        {"xterm-256color", "Del", "\x1b[3~", {0, 83}},
        {"xterm-256color", "F1", "\x1bOP", {0, 59}},
        {"xterm-256color", "F4", "\x1bOS", {0, 62}},
        {"xterm-256color", "F5", "\x1b[15~", {0, 63}},
        {"xterm-256color", "F10", "\x1b[21~", {0, 68}},
        {"xterm-256color", "F11", "\x1b[23~", {0, 133}},
        {"xterm-256color", "F12", "\x1b[24~", {0, 134}},
        {"xterm-256color", "Shift+F1", "\x1b[1;2P", {0, 84}},
        {"xterm-256color", "Ctrl+F3", "\x1b[1;5R", {0, 96}},
        {"xterm-256color", "Ctrl+Left", "\x1b[1;5D", {0, 115}},
        {"xterm-256color", "Ctrl+Right", "\x1b[1;5C", {0, 116}},
        {"xterm-256color", "Ctrl+Home", "\x1b[1;5H", {0, 119}},
        {"xterm-256color", "Ctrl+PgDn", "\x1b[6;5~", {0, 118}},
        {"xterm-256color", "Shift+Up", "\x1b[1;2A", {0, 72}},
        {"xterm-256color", "Shift+Tab", "\x1b[Z", {0, 15}},
        {"xterm-256color", "keypad 5", "\x1b[E", {0, 76}},
        {"xterm-256color", "keypad Enter app", "\x1bOM", {13}},
        {"xterm-256color", "keypad 7 app", "\x1bOw", {'7'}},
        {"xterm-256color", "Alt+f", "\x1b" "f", {0, 33}},
        {"xterm-256color", "Alt+3", "\x1b" "3", {0, 122}},
        {"xterm-256color", "Enter", "\r", {13}},
        {"xterm-256color", "Ctrl+J", "\n", {10}},
        {"xterm-256color", "Tab", "\t", {9}},
        {"xterm-256color", "Backspace 127", "\x7f", {8}},
        {"xterm-256color", "Backspace 8", "\x08", {8}},
        {"xterm-256color", "Ctrl+A", "\x01", {1}},
        {"xterm-256color", "Ctrl+Z as a byte", "\x1a", {26}},
        {"xterm-256color", "Ctrl+]", "\x1d", {29}},
        {"xterm-256color", "Ctrl+^", "\x1e", {30}},
        {"xterm-256color", "Ctrl+_", "\x1f", {31}},
        {"xterm-256color", "Ctrl+@", std::string(1, '\0'), {0, 3}},
        {"xterm-256color", "Esc", "\x1b", {27}},
        {"xterm-256color", "letter", "q", {'q'}},
        {"xterm-256color", "u umlaut", "\xc3\xbc", {129}},
        {"xterm-256color", "box drawing typed", "\xe2\x94\x80", {196}},
        {"xterm-256color", "no DOS code", "\xe2\x82\xac", {}},
        // kitty in its default (legacy) mode.
        {"xterm-kitty", "F3", "\x1bOR", {0, 61}},
        {"xterm-kitty", "Ctrl+Right", "\x1b[1;5C", {0, 116}},
        {"xterm-kitty", "Del", "\x1b[3~", {0, 83}},
        // rxvt / urxvt.
        {"rxvt-unicode-256color", "Home", "\x1b[7~", {0, 71}},
        {"rxvt-unicode-256color", "End", "\x1b[8~", {0, 79}},
        {"rxvt-unicode-256color", "F1", "\x1b[11~", {0, 59}},
        {"rxvt-unicode-256color", "F4", "\x1b[14~", {0, 62}},
        {"rxvt-unicode-256color", "Ctrl+Left", "\x1bOd", {0, 115}},
        {"rxvt-unicode-256color", "Ctrl+Right", "\x1bOc", {0, 116}},
        {"rxvt-unicode-256color", "Shift+Left", "\x1b[d", {0, 75}},
        {"rxvt-unicode-256color", "Ctrl+Home", "\x1b[7^", {0, 119}},
        {"rxvt-unicode-256color", "Ctrl+End", "\x1b[8^", {0, 117}},
        {"rxvt-unicode-256color", "Shift+Home", "\x1b[7$", {0, 71}},
        {"rxvt-unicode-256color", "Ctrl+F1", "\x1b[11^", {0, 94}},
        // tmux and screen.
        {"tmux-256color", "Home", "\x1b[1~", {0, 71}},
        {"tmux-256color", "End", "\x1b[4~", {0, 79}},
        {"tmux-256color", "Ctrl+Left", "\x1b[1;5D", {0, 115}},
        {"screen", "Home", "\x1b[1~", {0, 71}},
        {"screen", "F1", "\x1bOP", {0, 59}},
        {"screen", "F12", "\x1b[24~", {0, 134}},
        // The Linux console.
        {"linux", "F1", "\x1b[[A", {0, 59}},
        {"linux", "F5", "\x1b[[E", {0, 63}},
        {"linux", "F6", "\x1b[17~", {0, 64}},
        {"linux", "Home", "\x1b[1~", {0, 71}},
        {"linux", "End", "\x1b[4~", {0, 79}},
        {"linux", "keypad 5", "\x1b[G", {0, 76}},
        {"screen", "Linux F2 through screen", "\x1b[[B", {0, 60}},
        // An unknown terminal type still gets the common sequences.
        {"no-such-terminal", "Up", "\x1b[A", {0, 72}},
        {"no-such-terminal", "F1", "\x1bOP", {0, 59}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.Term, c.Input), c.Keys) << c.Term << ": " << c.Name;
}

TEST(TerminalInput, EscWaitsForTheRestOfASequence)
{
    KeyDecoder d("xterm", true);
    Bytes keys;
    const std::uint8_t esc = 0x1b;
    d.Feed(&esc, 1, 1000);
    d.Decode(1000 + EscWaitMicroseconds - 1, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(d.PendingDeadline(), 1000 + EscWaitMicroseconds);
    d.Feed(reinterpret_cast<const std::uint8_t*>("[B"), 2, 1000 + 5000);  // the rest, in time
    d.Decode(1000 + 5000, keys);
    EXPECT_EQ(keys, (Bytes{0, 80}));
    EXPECT_EQ(d.PendingDeadline(), ~std::uint64_t{0});

    keys.clear();
    d.Feed(&esc, 1, 100'000);
    d.Decode(100'000 + EscWaitMicroseconds, keys);  // nothing more came: Esc
    EXPECT_EQ(keys, (Bytes{27}));
    d.Feed(reinterpret_cast<const std::uint8_t*>("[B"), 2, 200'000);  // too late to be an arrow
    d.Decode(200'000, keys);
    EXPECT_EQ(keys, (Bytes{27, '[', 'B'}));
}

TEST(TerminalInput, CharactersSplitAcrossReadsAndBurstsKeepTheirOrder)
{
    KeyDecoder d("xterm", true);
    Bytes keys;
    std::string burst = "a\x1b[Ab\xc3";
    d.Feed(reinterpret_cast<const std::uint8_t*>(burst.data()), burst.size(), 0);
    d.Decode(0, keys);
    EXPECT_EQ(keys, (Bytes{'a', 0, 72, 'b'}));  // the half character waits
    std::string rest = "\xa9\x1b\x1b[1;5Dz\x1b";
    d.Feed(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(), 1000);
    d.Decode(1000, keys);
    EXPECT_EQ(keys, (Bytes{'a', 0, 72, 'b', 130, 27, 0, 115, 'z'}));
    d.Decode(1000 + EscWaitMicroseconds, keys);
    EXPECT_EQ(keys.back(), 27);
}

TEST(TerminalInput, CursorPositionReportsAreTakenOutOfTheInput)
{
    KeyDecoder d("xterm-256color", true);
    d.ExpectPositionReport();
    std::string input = "x\x1b[12;40Ry";
    d.Feed(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), 0);
    Bytes keys;
    d.Decode(0, keys);
    EXPECT_EQ(keys, (Bytes{'x', 'y'}));  // typed before and after the answer: both kept
    int row = 0, column = 0;
    ASSERT_TRUE(d.TakePositionReport(row, column));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(column, 40);
    EXPECT_FALSE(d.TakePositionReport(row, column));

    // An answer nobody waits for (it came too late) is not typed.
    input = "\x1b[7;3R";
    d.Feed(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), 0);
    d.Decode(0, keys);
    EXPECT_EQ(keys, (Bytes{'x', 'y'}));
}

TEST(TerminalInput, LinuxConsoleShiftStateGivesCtrlArrows)
{
    struct Fake {
        KeyModifiers State;
    } fake{{false, true, false}};
    KeyDecoder d("linux", true);
    d.SetModifierReader([](void* c) { return static_cast<Fake*>(c)->State; }, &fake);
    Bytes keys;
    std::string left = "\x1b[D";
    d.Feed(reinterpret_cast<const std::uint8_t*>(left.data()), left.size(), 0);
    d.Decode(0, keys);
    EXPECT_EQ(keys, (Bytes{0, 115}));
    fake.State = {};
    std::string right = "\x1b[C";
    d.Feed(reinterpret_cast<const std::uint8_t*>(right.data()), right.size(), 0);
    d.Decode(0, keys);
    EXPECT_EQ(keys, (Bytes{0, 115, 0, 77}));
}

TEST(TerminalInput, EightBitCharactersWithoutUtf8)
{
    EXPECT_EQ(Decode("xterm", "\xe9", false), (Bytes{130}));  // é in Latin-1
    EXPECT_EQ(Decode("xterm", "\xfc", false), (Bytes{129}));  // ü
    EXPECT_EQ(Decode("xterm", "\x1b[A", false), (Bytes{0, 72}));
    EXPECT_EQ(terminal::Cp437OfUnicode(U'\u2588'), 219);
    EXPECT_EQ(terminal::Cp437OfUnicode(U'A'), 0);
}
