// The real ZOLTAVU in a pseudo-terminal paging one file of a hundred rows: End, PgUp, a search
// and the wheel move the rows shown, and the terminal is as it was, mouse reporting off, after
// Esc, Ctrl+C and SIGTERM.
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view Prompt = "user@box:~$ ";

bool SameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string Number(int i)
{
    std::string text = std::to_string(i);
    return std::string(3 - text.size(), '0') + text;
}

class Pager : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scratch.emplace("zoltavu-e2e-pager");
        std::string lines;
        for (int i = 1; i <= 100; ++i) lines += "line " + Number(i) + (i == 90 ? " the harbour at night" : "") + "\r\n";
        Scratch->Write("TALL.NFO", lines);
    }

    e2e::PtyTerminal& Start()
    {
        e2e::PtyOptions options;
        options.Program = ZOLTAVU_BINARY;
        options.Arguments = {"TALL.NFO"};
        options.WorkingDirectory = Scratch->Path().string();
        options.Preamble = "\x1b[2J\x1b[H" + std::string(Prompt);
        Terminal.emplace(options);
        return *Terminal;
    }

    // Rows first..last of the file on screen rows 1.., and the position that says so.
    bool Shows(int first, int last, std::string_view where)
    {
        for (int row = 1; row <= last - first + 1; ++row)
            if (Terminal->RowText(row).rfind("line " + Number(first + row - 1), 0) != 0) return false;
        const std::string status = Terminal->RowText(25);
        return status.find(">>ZOLtA<<") == 35 &&
               status.find("rows " + std::to_string(first) + "-" + std::to_string(last) + "/100 " +
                           std::string(where)) != std::string::npos;
    }

    void ExpectTheTerminalAsItWas(const e2e::ExitStatus& status, int shellStatus)
    {
        EXPECT_EQ(status.ShellStatus(), shellStatus);
        const std::string& output = Terminal->Output();
        const std::size_t on = output.find("\x1b[?1000h\x1b[?1006h");
        ASSERT_NE(on, std::string::npos) << "mouse reporting on while the file is shown";
        EXPECT_NE(output.find("\x1b[?1000l", on), std::string::npos);
        EXPECT_NE(output.find("\x1b[?1006l", on), std::string::npos);
        EXPECT_TRUE(SameSettings(Terminal->InitialSettings(), Terminal->Settings()));
        EXPECT_FALSE(Terminal->AlternateScreen());
        EXPECT_TRUE(Terminal->CursorVisible());
    }

    std::optional<ScratchDirectory> Scratch;
    std::optional<e2e::PtyTerminal> Terminal;
};

TEST_F(Pager, EndPgUpAndASearchMoveTheRowsShownAndEscEnds)
{
    Start();
    ASSERT_TRUE(Terminal->WaitFor([&] { return Shows(1, 24, "TOP"); }, 10s)) << Terminal->ScreenText();
    Terminal->Type(e2e::XtermKey("End"));
    ASSERT_TRUE(Terminal->WaitFor([&] { return Shows(77, 100, "END"); }, 10s)) << Terminal->ScreenText();
    Terminal->Type(e2e::XtermKey("PgUp"));
    ASSERT_TRUE(Terminal->WaitFor([&] { return Shows(53, 76, "76%"); }, 10s)) << Terminal->ScreenText();

    // From the top, the search brings row 90 into view with its match reversed.
    Terminal->Type(e2e::XtermKey("Home"));
    ASSERT_TRUE(Terminal->WaitFor([&] { return Shows(1, 24, "TOP"); }, 10s)) << Terminal->ScreenText();
    Terminal->Type("/HARBOUR");
    ASSERT_TRUE(Terminal->WaitForText("/HARBOUR", 25, 10s)) << Terminal->ScreenText();
    Terminal->Type("\r");
    ASSERT_TRUE(Terminal->WaitFor([&] { return Shows(77, 100, "END"); }, 10s)) << Terminal->ScreenText();
    EXPECT_EQ(Terminal->RowText(14), "line 090 the harbour at night");
    const e2e::Cell plain = Terminal->CellAt(13, 14), hit = Terminal->CellAt(14, 14);
    EXPECT_EQ(hit.Glyph, U'h');
    EXPECT_EQ(hit.Foreground, plain.Background);
    EXPECT_EQ(hit.Background, plain.Foreground);

    // A notch of the wheel down: three rows on, and nothing typed by the report.
    Terminal->Type(e2e::XtermKey("Home"));
    ASSERT_TRUE(Terminal->WaitFor([&] { return Shows(1, 24, "TOP"); }, 10s)) << Terminal->ScreenText();
    Terminal->Type("\x1b[<65;1;1M");
    ASSERT_TRUE(Terminal->WaitFor([&] { return Shows(4, 27, "27%"); }, 10s)) << Terminal->ScreenText();

    Terminal->Type(e2e::XtermKey("Esc"));
    const auto status = Terminal->WaitForExit(10s);
    ASSERT_TRUE(status.has_value()) << Terminal->ScreenText();
    ExpectTheTerminalAsItWas(*status, 0);
    EXPECT_EQ(Terminal->RowText(1), std::string(Prompt.substr(0, Prompt.size() - 1)));
}

TEST_F(Pager, CtrlCAndSigtermPutTheTerminalBack)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "Ctrl+C" : "SIGTERM");
        Start();
        ASSERT_TRUE(Terminal->WaitFor([&] { return Shows(1, 24, "TOP"); }, 10s)) << Terminal->ScreenText();
        if (signal == SIGINT)
            Terminal->Type("\x03");
        else
            Terminal->SendSignal(SIGTERM);
        const auto status = Terminal->WaitForExit(10s);
        ASSERT_TRUE(status.has_value()) << Terminal->ScreenText();
        ExpectTheTerminalAsItWas(*status, 128 + signal);
    }
}

// "-" in a terminal: the art comes from a pipe and is paged with the keyboard of the terminal,
// where no temporary folder could be made (nothing is written for it).
TEST(PagerFromAPipe, StandardInputsArtIsShownWithoutATemporaryFolder)
{
    ScratchDirectory scratch("zoltavu-e2e-pipe");
    e2e::PtyOptions options;
    options.Program = "/bin/sh";
    options.Arguments = {"-c", std::string("printf 'piped \\033[1mart\\033[0m\\r\\n' | '") + ZOLTAVU_BINARY + "' -"};
    options.WorkingDirectory = scratch.Path().string();
    options.Environment = {"TMPDIR=" + (scratch.Path() / "missing").string()};
    e2e::PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.RowText(1) == "piped art"; }, 10s)) << terminal.ScreenText();
    terminal.Type(e2e::XtermKey("Esc"));
    const auto status = terminal.WaitForExit(10s);
    ASSERT_TRUE(status.has_value()) << terminal.ScreenText();
    EXPECT_EQ(status->ShellStatus(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
}

}  // namespace
