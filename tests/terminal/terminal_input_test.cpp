// Key decoding of the terminal backend: the sequences of the terminals we support, the Esc
// wait, order, and the answers to the backend's own queries.
#include "platform/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace backend;

using terminal::DefaultEscWaitMicroseconds;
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
    d.Decode(DefaultEscWaitMicroseconds, keys);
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
        {"xterm-256color",
         "Alt+f",
         "\x1b"
         "f",
         {0, 33}},
        {"xterm-256color",
         "Alt+3",
         "\x1b"
         "3",
         {0, 122}},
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
    d.Decode(1000 + DefaultEscWaitMicroseconds - 1, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(d.PendingDeadline(), 1000 + DefaultEscWaitMicroseconds);
    d.Feed(reinterpret_cast<const std::uint8_t*>("[B"), 2, 1000 + 2000);  // the rest, in time
    d.Decode(1000 + 2000, keys);
    EXPECT_EQ(keys, (Bytes{0, 80}));
    EXPECT_EQ(d.PendingDeadline(), ~std::uint64_t{0});

    keys.clear();
    d.Feed(&esc, 1, 100'000);
    d.Decode(100'000 + DefaultEscWaitMicroseconds, keys);  // nothing more came: Esc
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
    d.Decode(1000 + DefaultEscWaitMicroseconds, keys);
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

namespace {

// Feeds one byte at a time, decoding after each as the backend does, then lets the wait run out.
Bytes DecodeByteByByte(const std::string& input, bool utf8 = true)
{
    KeyDecoder d("xterm-256color", utf8);
    Bytes keys;
    for (char c : input) {
        d.Feed(reinterpret_cast<const std::uint8_t*>(&c), 1, 0);
        d.Decode(0, keys);
    }
    d.Decode(DefaultEscWaitMicroseconds, keys);
    return keys;
}

}  // namespace

// Sequences a terminal may send that are no key, or that the library misreads or crashes on:
// each is taken whole and types nothing, and what follows it types as usual.
TEST(TerminalInput, SequencesThatAreNoKeyTypeNothing)
{
    const std::string manyDigits(100, '7');
    const struct {
        const char* Name;
        std::string Input;
        bool EightBitToo = true;
    } cases[] = {
        // Intermediate bytes (0x20-0x2F) before the final byte.
        {"CSI % R", "\x1b[%R"},
        {"CSI ) R", "\x1b[)R"},
        {"CSI ! ; 400 R", "\x1b[!;400R"},
        {"CSI SP R", "\x1b[ R"},
        {"CSI # R", "\x1b[#R"},
        {"CSI $ A", "\x1b[$A"},
        {"CSI 1 SP q", "\x1b[1 q"},
        {"CSI 2 ; 1 $ y", "\x1b[2;1$y"},
        {"parameter after an intermediate", "\x1b[%1R"},
        // Private parameters: answers to queries, mouse reports, odd keys.
        {"CSI = A", "\x1b[=A"},
        {"CSI ? 5 ~", "\x1b[?5~"},
        {"CSI > 0 ; 276 ; 0 c", "\x1b[>0;276;0c"},
        {"CSI ? 62 ; 22 c", "\x1b[?62;22c"},
        {"CSI < 0 ; 10 ; 5 M", "\x1b[<0;10;5M"},
        {"CSI ? 1 ; 2 $ y", "\x1b[?1;2$y"},
        {"CSI ? 12 ; 40 R", "\x1b[?12;40R"},
        {"CSI 1 ; 5 : 3 A", "\x1b[1;5:3A"},
        {"CSI 1 = A", "\x1b[1=A"},
        // Parameters the library would read without their being there, or overflow.
        {"CSI u", "\x1b[u"},
        {"CSI ; 5 u", "\x1b[;5u"},
        {"CSI ~", "\x1b[~"},
        {"CSI 27 ~", "\x1b[27~"},
        {"CSI 27 ; 5 ~", "\x1b[27;5~"},
        {"CSI 27 ; 5 ; ; ~", "\x1b[27;5;;~"},
        {"seventeen parameters", "\x1b[;;;;;;;;;;;;;;;;1A"},
        {"a number past any code point", "\x1b[99999999999999999999u"},
        {"CSI 27 ; 5 ; huge ~", "\x1b[27;5;4294967393~"},
        // Longer than any key: dropped with the rest of it.
        {"a hundred digits", "\x1b[" + manyDigits + "A"},
        {"ten thousand digits", "\x1b[" + std::string(10000, '1') + ";5A"},
        // SS3 with parameters.
        {"SS3 2 P", "\x1bO2P"},
        {"SS3 1 ; 5 R", "\x1bO1;5R"},
        // Control strings: DCS, OSC (ended by ST or BEL), APC.
        {"DECRQSS answer", "\x1bP1$r0m\x1b\\"},
        {"XTGETTCAP answer", "\x1bP1+r544e=787465726d\x1b\\"},
        {"OSC colour answer, BEL", "\x1b]11;rgb:0000/0000/0000\x07"},
        {"OSC colour answer, ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
        {"OSC with UTF-8", "\x1b]2;gr\xc3\xbc\xc3\x9f\x1b\\"},
        {"APC answer", "\x1b_Gi=31;OK\x1b\\"},
        {"a long OSC", "\x1b]52;c;" + std::string(5000, 'Q') + "\x07"},
        // A byte that cannot start a UTF-8 character (the library reads 0x90 as Alt+P, which is
        // how it reads the 8-bit control DCS without UTF-8).
        {"stray continuation byte", "\x90", false},
        {"Alt and a stray continuation byte", "\x1b\x90", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode("xterm-256color", c.Input), Bytes{}) << c.Name;
        EXPECT_EQ(DecodeByteByByte(c.Input), Bytes{}) << c.Name << ", byte by byte";
        EXPECT_EQ(Decode("xterm-256color", c.Input + "a\x1b[A"), (Bytes{'a', 0, 72})) << c.Name << ", then a key";
        EXPECT_EQ(DecodeByteByByte(c.Input + "a\x1b[A"), (Bytes{'a', 0, 72})) << c.Name << ", then a key, byte by byte";
        if (c.EightBitToo) {
            EXPECT_EQ(Decode("linux", c.Input + "b", false), (Bytes{'b'})) << c.Name << ", 8-bit";
        }
    }
}

// Keys that begin like the sequences above still type: a prefix that is not completed in time is
// read as it stands, and a key that starts a control string is that key when no string follows.
TEST(TerminalInput, KeysThatBeginLikeASequenceStillType)
{
    const Case cases[] = {
        {"xterm-256color", "Alt+P", "\x1bP", {0, 25}},
        {"xterm-256color", "Alt+P, Up", "\x1bP\x1b[A", {0, 25, 0, 72}},
        {"xterm-256color", "Alt+P, Enter", "\x1bP\r", {0, 25, 13}},
        {"xterm-256color", "Alt+P, Ctrl+A", "\x1bP\x01", {0, 25, 1}},
        {"xterm-256color", "Alt+P, x, Esc", "\x1bPx\x1b", {0, 25, 'x', 27}},
        {"xterm-256color", "Alt+O, Enter", "\x1bO\r", {0, 24, 13}},
        {"xterm-256color", "Alt+O, space", "\x1bO ", {0, 24, ' '}},
        {"xterm-256color", "Alt+O, 2", "\x1bO2", {0, 24, '2'}},
        {"xterm-256color", "CSI cut short by a control byte", "\x1b[%\x01", {'%', 1}},
        {"xterm-256color", "CSI cut short, then a key", "\x1b[12\x1b[B", {'1', '2', 0, 80}},
        {"xterm-256color", "Ctrl+a as CSI u", "\x1b[97;5u", {1}},
        {"xterm-256color", "Ctrl+Space as CSI u", "\x1b[0u", {0, 3}},
        {"xterm-256color", "Ctrl+a as modifyOtherKeys", "\x1b[27;5;97~", {1}},
        {"xterm-256color", "rxvt Shift+Del", "\x1b[3$", {0, 83}},
        {"xterm-256color", "sixteen parameters", "\x1b[1;5;;;;;;;;;;;;;;1A", {0, 141}},
        {"linux", "console F3", "\x1b[[C", {0, 61}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.Term, c.Input), c.Keys) << c.Name;
        if (std::string(c.Term) == "xterm-256color") {
            EXPECT_EQ(DecodeByteByByte(c.Input), c.Keys) << c.Name << ", byte by byte";
        }
    }
}

// A sequence too long for any key is dropped together with the rest of it that follows without a
// pause, however it is split; what comes after a pause is typed.
TEST(TerminalInput, TheRestOfAnOverlongSequenceIsDroppedUntilAPause)
{
    KeyDecoder d("xterm-256color", true);
    Bytes keys;
    std::string start = "\x1b[" + std::string(300, '1');
    d.Feed(reinterpret_cast<const std::uint8_t*>(start.data()), start.size(), 0);
    d.Decode(0, keys);
    for (int i = 1; i <= 100; ++i) {  // ten seconds of digits, each in time for the last
        std::string more(1000, '2');
        d.Feed(reinterpret_cast<const std::uint8_t*>(more.data()), more.size(), i * 10'000);
        d.Decode(i * 10'000, keys);
    }
    std::string end = ";5Ax";
    d.Feed(reinterpret_cast<const std::uint8_t*>(end.data()), end.size(), 1'010'000);
    d.Decode(1'010'000, keys);
    EXPECT_EQ(keys, (Bytes{'x'}));
    EXPECT_EQ(d.PendingDeadline(), ~std::uint64_t{0});

    d.Feed(reinterpret_cast<const std::uint8_t*>(start.data()), start.size(), 2'000'000);
    d.Decode(2'000'000, keys);
    d.Decode(2'000'000 + DefaultEscWaitMicroseconds, keys);
    std::string typed = "12A";  // after a pause: typed, not the end of the sequence
    d.Feed(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size(),
           2'000'000 + terminal::DroppedRestPauseMicroseconds);
    d.Decode(2'000'000 + terminal::DroppedRestPauseMicroseconds, keys);
    EXPECT_EQ(keys, (Bytes{'x', '1', '2', 'A'}));

    // A control string that never ends: dropped up to the pause too.
    std::string osc = "\x1b]0;" + std::string(3000, 't');
    d.Feed(reinterpret_cast<const std::uint8_t*>(osc.data()), osc.size(), 3'000'000);
    d.Decode(3'000'000, keys);
    d.Decode(3'000'000 + DefaultEscWaitMicroseconds, keys);
    EXPECT_EQ(keys, (Bytes{'x', '1', '2', 'A'}));
    d.Feed(reinterpret_cast<const std::uint8_t*>("t\x1b\\q"), 4, 3'000'000 + terminal::DroppedRestPauseMicroseconds);
    d.Decode(3'000'000 + terminal::DroppedRestPauseMicroseconds + DefaultEscWaitMicroseconds, keys);
    EXPECT_EQ(keys, (Bytes{'x', '1', '2', 'A', 't', 'q'}));  // t, Alt+\, q
}

// The Esc wait: short by default, ESCDELAY's when set, and longer after the link has been seen
// to split a sequence.
TEST(TerminalInput, ALoneEscActsWithinTheWaitOfItsDecoder)
{
    static_assert(terminal::DefaultEscWaitMicroseconds <= 25'000, "a lone Esc acts within 25 ms");
    const std::uint8_t esc = 0x1b;
    struct WaitCase {
        const char* Name;
        const char* Escdelay;    // nullptr: unset
        std::uint64_t SplitGap;  // the gap a split arrow comes with
        std::uint64_t Wait;      // the decoder's wait
    } const cases[] = {
        {"default", nullptr, 4'000, terminal::DefaultEscWaitMicroseconds},
        {"ESCDELAY=100", "100", 60'000, 100'000},
        {"ESCDELAY=0", "0", 0, 0},
        {"ESCDELAY=5", "5", 4'000, 5'000},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyDecoder d("xterm", true);
        if (std::uint64_t wait = terminal::EscWaitFromEscdelay(c.Escdelay); wait != ~std::uint64_t{0})
            d.SetEscWait(wait);
        EXPECT_EQ(d.EscWait(), c.Wait);
        Bytes keys;
        d.Feed(&esc, 1, 1'000'000);
        d.Decode(1'000'000, keys);
        if (c.Wait > 0) {
            d.Decode(1'000'000 + c.Wait - 1, keys);
            EXPECT_TRUE(keys.empty());
        }
        d.Decode(1'000'000 + c.Wait, keys);
        EXPECT_EQ(keys, (Bytes{27}));
        if (c.Wait == 0) continue;
        // An arrow split with a gap inside the wait is still one key.
        keys.clear();
        d.Feed(&esc, 1, 2'000'000);
        d.Decode(2'000'000, keys);
        d.Feed(reinterpret_cast<const std::uint8_t*>("[A"), 2, 2'000'000 + c.SplitGap);
        d.Decode(2'000'000 + c.SplitGap, keys);
        EXPECT_EQ(keys, (Bytes{0, 72}));
    }
}

TEST(TerminalInput, EscdelayIsReadAsCursesReadsIt)
{
    const std::pair<const char*, std::uint64_t> cases[] = {
        {nullptr, ~std::uint64_t{0}},
        {"", ~std::uint64_t{0}},
        {"abc", ~std::uint64_t{0}},
        {"-5", ~std::uint64_t{0}},
        {"25ms", ~std::uint64_t{0}},
        {"0", 0},
        {"25", 25'000},
        {"99999999999999999999", 10'000'000},
    };
    for (const auto& [text, wait] : cases)
        EXPECT_EQ(terminal::EscWaitFromEscdelay(text), wait) << (text ? text : "unset");
}

TEST(TerminalInput, ALinkThatSplitsSequencesLengthensTheWaitButEscdelayStays)
{
    const std::uint8_t esc = 0x1b;
    // ESC, then the rest after gap; what it decodes to.
    auto split = [&](KeyDecoder& d, std::uint64_t at, std::uint64_t gap, const std::string& rest = "[B") {
        Bytes keys;
        d.Feed(&esc, 1, at);
        d.Decode(at, keys);
        d.Decode(at + gap, keys);
        d.Feed(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(), at + gap);
        d.Decode(at + gap, keys);
        d.Decode(at + gap + terminal::LongestEscWaitMicroseconds, keys);
        return keys;
    };
    KeyDecoder adapting("xterm", true);
    EXPECT_EQ(split(adapting, 1'000'000, 4'000), (Bytes{0, 80}));  // within the default wait
    EXPECT_EQ(adapting.EscWait(), 8'000u);
    EXPECT_EQ(split(adapting, 2'000'000, 7'000), (Bytes{0, 80}));  // past the default, within the new wait
    EXPECT_EQ(adapting.EscWait(), 14'000u);
    // Just too late: that arrow is Esc and its letters, but the next one with such a gap is whole.
    EXPECT_EQ(split(adapting, 3'000'000, 20'000), (Bytes{27, '[', 'B'}));
    EXPECT_EQ(adapting.EscWait(), 40'000u);
    EXPECT_EQ(split(adapting, 4'000'000, 20'000), (Bytes{0, 80}));
    for (int i = 0; i < 8; ++i)
        split(adapting, 5'000'000 + static_cast<std::uint64_t>(i) * 1'000'000, adapting.EscWait() - 1);
    EXPECT_EQ(adapting.EscWait(), terminal::LongestEscWaitMicroseconds);

    // What teaches nothing: a letter after Esc, or the rest of a sequence long after it.
    KeyDecoder typed("xterm", true);
    EXPECT_EQ(split(typed, 1'000'000, 30'000, "x"), (Bytes{27, 'x'}));
    EXPECT_EQ(split(typed, 2'000'000, terminal::LongestEscWaitMicroseconds + 1), (Bytes{27, '[', 'B'}));
    EXPECT_EQ(typed.EscWait(), terminal::DefaultEscWaitMicroseconds);

    // A wait set through ESCDELAY stays as it is.
    KeyDecoder fixed("xterm", true);
    fixed.SetEscWait(15'000);
    EXPECT_EQ(split(fixed, 1'000'000, 12'000), (Bytes{0, 80}));
    EXPECT_EQ(split(fixed, 2'000'000, 20'000), (Bytes{27, '[', 'B'}));
    EXPECT_EQ(fixed.EscWait(), 15'000u);
}

namespace {

struct Decoded {
    Bytes Keys;
    std::vector<MouseEvent> Mouse;
};

// Feeds the parts one after another (each a read, half a millisecond apart, all within the Esc
// wait) and decodes after each; then once more after the wait.
Decoded DecodeReads(const std::vector<std::string>& reads)
{
    KeyDecoder d("xterm-256color", true);
    d.SetMouseReporting(true);
    Decoded out;
    std::uint64_t now = 0;
    for (const std::string& read : reads) {
        d.Feed(reinterpret_cast<const std::uint8_t*>(read.data()), read.size(), now);
        d.Decode(now, out.Keys);
        now += 500;
    }
    d.Decode(now + terminal::LongestEscWaitMicroseconds + terminal::DroppedRestPauseMicroseconds, out.Keys);
    d.TakeMouseEvents(out.Mouse);
    return out;
}

MouseEvent Report(MouseAction action, MouseButton button, std::uint16_t column, std::uint16_t row)
{
    MouseEvent event;
    event.Action = action;
    event.Button = button;
    event.Column = column;
    event.Row = row;
    return event;
}

}  // namespace

TEST(TerminalInput, MouseReportsAreTakenWholeAndTypeNothing)
{
    const MouseEvent wheelDown = Report(MouseAction::WheelDown, MouseButton::None, 1, 1);
    const MouseEvent press = Report(MouseAction::Press, MouseButton::Left, 12, 7);
    const MouseEvent release = Report(MouseAction::Release, MouseButton::Left, 12, 7);
    struct MouseCase {
        const char* Name;
        std::vector<std::string> Reads;
        Bytes Keys;
        std::vector<MouseEvent> Mouse;
    };
    const MouseCase cases[] = {
        {"wheel down", {"\x1b[<65;1;1M"}, {}, {wheelDown}},
        {"wheel up far out", {"\x1b[<64;300;120M"}, {}, {Report(MouseAction::WheelUp, MouseButton::None, 300, 120)}},
        {"press and release", {"\x1b[<0;12;7M\x1b[<0;12;7m"}, {}, {press, release}},
        {"right button", {"\x1b[<2;3;4M"}, {}, {Report(MouseAction::Press, MouseButton::Right, 3, 4)}},
        {"with Ctrl and Shift", {"\x1b[<20;12;7M"}, {}, {press}},
        {"split in every place", {"\x1b", "[", "<", "65;", "1", ";1", "M"}, {}, {wheelDown}},
        {"split after ESC [", {"\x1b[", "<0;12;7M"}, {}, {press}},
        {"between keys", {"a\x1b[<65;1;1Mb\x1b[A"}, {'a', 'b', 0, 72}, {wheelDown}},
        {"keys in the same read after a split", {"x\x1b[<0;12", ";7Mq"}, {'x', 'q'}, {press}},
        {"old form while reporting", {"\x1b[M !!", "z"}, {'z'}, {Report(MouseAction::Press, MouseButton::Left, 1, 1)}},
        {"old form wheel", {"\x1b[Ma+5"}, {}, {Report(MouseAction::WheelDown, MouseButton::None, 11, 21)}},
        {"old form release", {"\x1b[M#!!"}, {}, {Report(MouseAction::Release, MouseButton::None, 1, 1)}},
        // Malformed or unwanted: dropped whole, nothing typed.
        {"two numbers", {"\x1b[<65;1Mx"}, {'x'}, {}},
        {"four numbers", {"\x1b[<65;1;1;1Mx"}, {'x'}, {}},
        {"no numbers", {"\x1b[<Mx"}, {'x'}, {}},
        {"colon", {"\x1b[<0:1;2;3Mx"}, {'x'}, {}},
        {"other final", {"\x1b[<0;1;2Hx"}, {'x'}, {}},
        {"motion", {"\x1b[<32;5;5M\x1b[<35;6;5Mx"}, {'x'}, {}},
        {"wheel tilt", {"\x1b[<66;5;5Mx"}, {'x'}, {}},
        {"column 0", {"\x1b[<0;0;5Mx"}, {'x'}, {}},
        {"huge numbers", {"\x1b[<0;99999999999999999999;5Mx"}, {'x'}, {}},
        {"over-long", {"\x1b[<0;" + std::string(100, '1') + ";5Mx"}, {'x'}, {}},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Decoded got = DecodeReads(c.Reads);
        EXPECT_EQ(got.Keys, c.Keys);
        EXPECT_EQ(got.Mouse, c.Mouse);
    }
}

TEST(TerminalInput, AMouseReportCutShortByTheWaitTypesNothing)
{
    KeyDecoder d("xterm-256color", true);
    d.SetMouseReporting(true);
    Bytes keys;
    const std::string start = "\x1b[<65;1", rest = ";1Mk";
    d.Feed(reinterpret_cast<const std::uint8_t*>(start.data()), start.size(), 0);
    d.Decode(DefaultEscWaitMicroseconds + 1, keys);  // the wait is over: taken as it stands
    // The rest, late but before a pause.
    const std::uint64_t late = 2 * DefaultEscWaitMicroseconds;
    d.Feed(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(), late);
    d.Decode(late, keys);
    std::vector<MouseEvent> mouse;
    d.TakeMouseEvents(mouse);
    EXPECT_EQ(keys, Bytes{'k'});
    EXPECT_TRUE(mouse.empty());
}
