// The terminal backend end to end, the terminal taken and given back: the demo program's size
// against the terminal's, where it starts, and how every way of ending (a key, a signal, a crash,
// a run-time error, exhausted memory, a suspend) leaves the user's terminal as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "platform/backend/tables.h"
#include "tests/e2e/terminal_demo_run.h"
#include "tests/support/pty_terminal.h"

using namespace std::chrono_literals;
using namespace backend;
using e2e::Demo;
using e2e::PtyOptions;
using e2e::PtyTerminal;
using e2e::Quit;
using e2e::SameSettings;

TEST(E2eTerminal, SmallTerminalShowsTheTopLeftAndANoticeUntilItGrows)
{
    PtyOptions o = Demo({"glyphs"});
    o.Columns = 60;
    o.Rows = 20;
    PtyTerminal t(o);
    ASSERT_TRUE(t.WaitForText("Terminal too small", 20));
    ASSERT_TRUE(t.WaitForText("READY", 10));  // the notice may come before the screen's text
    // It asked the terminal for the size it needs (this one ignores the request).
    ASSERT_FALSE(t.ResizeRequests().empty());
    EXPECT_EQ(t.ResizeRequests()[0].Rows, 25);
    EXPECT_EQ(t.ResizeRequests()[0].Columns, 80);
    EXPECT_EQ(t.CellAt(2, 1).Glyph, Cp437ToUnicode[1]);
    EXPECT_EQ(t.CellAt(60, 1).Glyph, Cp437ToUnicode[59]);
    EXPECT_NE(t.RowText(10).find("READY"), std::string::npos);

    t.Resize(80, 25);  // the user makes it large enough: SIGWINCH repaints at once
    // The repaint may clear first and draw after: wait for the notice gone and the cells back.
    ASSERT_TRUE(t.WaitFor(
        [&] {
            return t.ScreenText().find("too small") == std::string::npos &&
                   t.CellAt(64, 1).Glyph == Cp437ToUnicode[63] && t.CellAt(64, 4).Glyph == Cp437ToUnicode[255];
        },
        2000ms))
        << t.ScreenText();

    t.Resize(70, 25);
    ASSERT_TRUE(t.WaitForText("Terminal too small", 25, 2000ms));
    Quit(t);
    // The size it had is asked back at the end.
    ASSERT_GE(t.ResizeRequests().size(), 2u);
    EXPECT_EQ(t.ResizeRequests().back().Rows, 20);
    EXPECT_EQ(t.ResizeRequests().back().Columns, 60);
}

TEST(E2eTerminal, TerminalThatHonoursResizeRequestsGrowsForFiftyRowsAndShrinksBack)
{
    PtyOptions o = Demo({"rows50"});
    o.HonourResizeRequests = true;
    PtyTerminal t(o);
    ASSERT_TRUE(t.WaitForText("ROW50", 50, 3000ms));
    EXPECT_EQ(t.Rows(), 50);
    EXPECT_EQ(t.ScreenText().find("too small"), std::string::npos);
    Quit(t);
    EXPECT_EQ(t.Rows(), 25);
    EXPECT_EQ(t.Columns(), 80);
}

struct SignalCase {
    const char* Name;
    int Signal;
    bool Core;  // the default action dumps core: the program dies by the signal itself
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.Name; }

class E2eTerminalSignals : public testing::TestWithParam<SignalCase> {};

TEST_P(E2eTerminalSignals, EndsWith128PlusSignalAndTheTerminalAsItWas)
{
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    PtyOptions o = Demo({"cursor"});
    o.Preamble = "$ demo\r\n";
    PtyTerminal t(o);
    const termios before = t.InitialSettings();
    ASSERT_TRUE(t.WaitForText("SHAPE 0", 1));
    t.Type("3");  // a block cursor, to see it put back
    ASSERT_TRUE(t.WaitForText("SHAPE 3", 1));
    EXPECT_FALSE(SameSettings(before, t.Settings()));  // raw mode while it runs
    t.SendSignal(GetParam().Signal);
    auto status = t.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->ShellStatus(), 128 + GetParam().Signal);
    EXPECT_EQ(status->Signalled, GetParam().Core);
    EXPECT_TRUE(SameSettings(before, t.Settings()));
    EXPECT_FALSE(t.AlternateScreen());
    EXPECT_TRUE(t.CursorVisible());
    EXPECT_NE(t.Output().find("\x1b[0 q"), std::string::npos);  // the terminal's own cursor shape
    // Nothing of the program's screen is reprinted after a signal.
    EXPECT_EQ(t.ScreenText(), "$ demo\n" + std::string(24, '\n'));
}

INSTANTIATE_TEST_SUITE_P(Signals, E2eTerminalSignals,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM, false}, SignalCase{"SIGINT", SIGINT, false},
                                         SignalCase{"SIGHUP", SIGHUP, false}, SignalCase{"SIGUSR1", SIGUSR1, false},
                                         SignalCase{"SIGALRM", SIGALRM, false},
                                         SignalCase{"SIGRTMIN3", SIGRTMIN + 3, false},
                                         SignalCase{"SIGQUIT", SIGQUIT, true}, SignalCase{"SIGTRAP", SIGTRAP, true},
                                         SignalCase{"SIGXCPU", SIGXCPU, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(E2eTerminal, AFatalSignalStillPutsTheTerminalBack)
{
    PtyTerminal t(Demo({"crash"}));
    const termios before = t.InitialSettings();
    ASSERT_TRUE(t.WaitForText("READY", 1));
    t.Type(" ");
    auto status = t.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->Signalled);
    EXPECT_EQ(status->Signal, SIGSEGV);
    EXPECT_TRUE(SameSettings(before, t.Settings()));
    EXPECT_FALSE(t.AlternateScreen());
    EXPECT_TRUE(t.CursorVisible());
}

TEST(E2eTerminal, CtrlCInterruptsAndRestores)
{
    PtyTerminal t(Demo({"keys"}));
    const termios before = t.InitialSettings();
    ASSERT_TRUE(t.WaitForText("READY", 1));
    t.Type("\x03");
    auto status = t.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->ShellStatus(), 128 + SIGINT);
    EXPECT_TRUE(SameSettings(before, t.Settings()));
    EXPECT_FALSE(t.AlternateScreen());
}

TEST(E2eTerminal, WhatTheProgramDrewStaysOnTheNormalScreen)
{
    PtyOptions o = Demo({"message", "Not a mod"});
    o.Preamble = "line one\r\nline two\r\n$ demo\r\n";
    PtyTerminal t(o);
    // The program starts where the user's cursor stood (row 4) on a blank screen.
    ASSERT_TRUE(t.WaitForText("Not a mod", 4));
    EXPECT_EQ(t.RowText(1), "");
    EXPECT_EQ(t.CellAt(1, 4).Foreground, t.CellAt(1, 4).Foreground);
    Quit(t);
    EXPECT_FALSE(t.AlternateScreen());
    EXPECT_EQ(t.RowText(1), "line one");
    EXPECT_EQ(t.RowText(2), "line two");
    EXPECT_EQ(t.RowText(3), "$ demo");
    EXPECT_EQ(t.RowText(4), "Not a mod");
    EXPECT_EQ(t.RowText(5), "");
    EXPECT_EQ(t.CursorRow(), 5);
    EXPECT_EQ(t.CursorColumn(), 1);
}

TEST(E2eTerminal, AProgramEndingWithAModeSwitchLeavesTheScreenAsItWas)
{
    PtyOptions o = Demo({"message", "Not a mod"});
    o.Preamble = "$ demo\r\n";
    PtyTerminal t(o);
    ASSERT_TRUE(t.WaitForText("Not a mod", 2));
    t.Type("m");
    auto status = t.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->ShellStatus(), 0);
    EXPECT_EQ(t.ScreenText(), "$ demo\n" + std::string(24, '\n'));
    EXPECT_EQ(t.CursorRow(), 2);
}

TEST(E2eTerminal, RunTimeErrorReportStaysReadable)
{
    PtyTerminal t(Demo({"runerror"}));
    ASSERT_TRUE(t.WaitForText("working", 1));
    t.Type(" ");
    auto status = t.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->ShellStatus(), 2);
    EXPECT_FALSE(t.AlternateScreen());
    EXPECT_EQ(t.RowText(1), "working");
    EXPECT_EQ(t.RowText(2).rfind("Runtime error 2 at ", 0), 0u) << t.RowText(2);
}

TEST(E2eTerminal, ExhaustedMemoryStillEndsWithTheStopOnTheNormalScreen)
{
    // Every allocation fails from the heap's request on; the terminal is put back, the last
    // screen with the stop's line reprinted, and nothing on the way asked for memory.
    PtyTerminal t(Demo({"exhaust"}));
    const termios before = t.InitialSettings();
    ASSERT_TRUE(t.WaitForText("working", 1));
    t.Type(" ");
    auto status = t.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->ShellStatus(), 203);
    EXPECT_TRUE(SameSettings(before, t.Settings()));
    EXPECT_FALSE(t.AlternateScreen());
    EXPECT_TRUE(t.CursorVisible());
    EXPECT_EQ(t.RowText(1), "working");
    EXPECT_EQ(t.RowText(2).rfind("Runtime error 203 at ", 0), 0u) << t.RowText(2);
    EXPECT_EQ(t.RowText(3), "refused allocations: 1");
}

TEST(E2eTerminal, StandardErrorIsHeldUntilTheEnd)
{
    PtyTerminal t(Demo({"stderr"}));
    ASSERT_TRUE(t.WaitForText("READY", 1));
    t.Pump(100ms);
    EXPECT_EQ(t.ScreenText().find("held-error-text"), std::string::npos);
    Quit(t);
    EXPECT_NE(t.ScreenText().find("held-error-text"), std::string::npos);
}

TEST(E2eTerminal, SuspendLeavesTheTerminalAndResumeRepaints)
{
    PtyTerminal t(Demo({"glyphs"}));
    const termios before = t.InitialSettings();
    ASSERT_TRUE(t.WaitForText("READY", 10));
    std::size_t mark = t.Output().size();
    // Ctrl+Z: the terminal is put back before the stop. (This test's process group has no
    // shell, so the kernel drops the stop itself and the program goes on at once.)
    t.Type("\x1a");
    ASSERT_TRUE(t.WaitFor([&] { return t.Output().find("\x1b[?1049l", mark) != std::string::npos; }, 2000ms));
    ASSERT_TRUE(t.WaitFor([&] { return t.AlternateScreen() && t.RowText(10) == "READY"; }, 2000ms));
    EXPECT_EQ(t.CellAt(2, 1).Glyph, Cp437ToUnicode[1]);

    // A stop it cannot catch, with the screen spoilt meanwhile: SIGCONT repaints in full.
    t.SendSignal(SIGSTOP);
    t.FeedTerminal("\x1b[H\x1b[2Jgarbage");
    t.SendSignal(SIGCONT);
    ASSERT_TRUE(t.WaitFor([&] { return t.RowText(10) == "READY" && t.RowText(1).find("garbage") == std::string::npos; },
                          2000ms));
    EXPECT_EQ(t.CellAt(64, 4).Glyph, Cp437ToUnicode[255]);
    Quit(t);
    EXPECT_TRUE(SameSettings(before, t.Settings()));
}

TEST(E2eTerminal, StartPositionComesFromTheTerminalClampedToTheScreen)
{
    {
        // Row 20, column 90 of a 100-column terminal: the program starts at column 80, row 20.
        PtyOptions o = Demo({"message", "here"});
        o.Rows = 40;
        o.Columns = 100;
        o.Preamble = "\x1b[20;90H";
        PtyTerminal t(o);
        ASSERT_TRUE(t.WaitForText("ere", 21));
        EXPECT_EQ(t.CellAt(80, 20).Glyph, U'h');
        EXPECT_EQ(t.RowText(21), "ere");
        Quit(t);
    }
    {
        // Row 36: the program starts on row 25; its line end then scrolls the screen up.
        PtyOptions o = Demo({"message", "here"});
        o.Rows = 40;
        o.Preamble = "\x1b[36;1H";
        PtyTerminal t(o);
        ASSERT_TRUE(t.WaitForText("here", 24));
        EXPECT_EQ(t.RowText(25), "");
        Quit(t);
    }
}

// Mouse reporting is on only while the program has the mouse on, its reports reach the program
// and type nothing, and every way out turns it off with the rest of the terminal's state.
struct MouseEnding {
    const char* Name;
    const char* Keys;  // typed to end it; none: the signal
    int Signal;
};

void PrintTo(const MouseEnding& c, std::ostream* os) { *os << c.Name; }

class E2eTerminalMouse : public testing::TestWithParam<MouseEnding> {};

TEST_P(E2eTerminalMouse, ReportsArriveAndEveryEndingTurnsReportingOff)
{
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    PtyTerminal t(Demo({"mouse"}));
    const termios before = t.InitialSettings();
    ASSERT_TRUE(t.WaitForText("READY", 1));
    const std::size_t on = t.Output().find("\x1b[?1000h\x1b[?1006h");
    ASSERT_NE(on, std::string::npos);
    // Split across two writes, and between two reports a key the program ignores.
    t.Type("\x1b[<65;4");
    t.Type(";9M");
    ASSERT_TRUE(t.WaitForText("1 WHEELDOWN 4 9", 2));
    t.Type("x\x1b[<0;30;7Mx");
    ASSERT_TRUE(t.WaitForText("2 PRESS 30 7", 2));
    // Off and on again: the off sequence, then the on sequence once more.
    t.Type("m");
    ASSERT_TRUE(t.WaitForText("AGAIN", 1));
    const std::size_t again = t.Output().find("\x1b[?1000h\x1b[?1006h", on + 1);
    ASSERT_NE(again, std::string::npos);
    EXPECT_NE(t.Output().substr(on, again - on).find("\x1b[?1006l\x1b[?1000l"), std::string::npos);
    if (GetParam().Keys[0] != '\0')
        t.Type(GetParam().Keys);
    else
        t.SendSignal(GetParam().Signal);
    auto status = t.WaitForExit();
    ASSERT_TRUE(status.has_value());
    const std::string after = t.Output().substr(again);
    EXPECT_NE(after.find("\x1b[?1006l\x1b[?1000l"), std::string::npos) << GetParam().Name;
    EXPECT_LT(after.find("\x1b[?1000l"), after.find("\x1b[?1049l"));
    EXPECT_TRUE(SameSettings(before, t.Settings()));
    EXPECT_FALSE(t.AlternateScreen());
}

INSTANTIATE_TEST_SUITE_P(Endings, E2eTerminalMouse,
                         testing::Values(MouseEnding{"EndProgram", "q", 0}, MouseEnding{"RunError", "e", 0},
                                         MouseEnding{"CtrlC", "\x03", 0}, MouseEnding{"SIGTERM", "", SIGTERM},
                                         MouseEnding{"SIGHUP", "", SIGHUP}, MouseEnding{"Crash", "c", 0}),
                         [](const auto& info) { return std::string(info.param.Name); });
