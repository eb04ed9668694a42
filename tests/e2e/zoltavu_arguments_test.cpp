// The real ZOLTAVU in a pseudo-terminal, run with arguments: the help, the version and the
// mistakes print on the user's terminal without switching it; a folder, one file and several
// files are shown from another working directory; an empty folder and a missing path end with
// one line and their exit codes.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/sauce_fixture.h"
#include "tests/support/scratch_directory.h"
#include "zolta_version.h"

namespace {

using namespace std::chrono_literals;

// Twelve characters with a trailing space, so the cursor waits in column 13. What the program
// prints without a newline of its own first lands on the same row, right behind the prompt.
constexpr std::string_view Prompt = "user@box:~$ ";

class Arguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scratch.emplace("zoltavu-e2e-arguments");
        Scratch->MakeDirectory("art");
        SauceFields fields;
        fields.Title = "Harbour at Night";
        fields.Author = "Orbis";
        fields.Group = "Zolta";
        Scratch->Write("art/Harbour at Night.ans", WithSauce("\x1b[1;36mH A R B O U R\x1b[0m\r\nby night\r\n", fields));
        Scratch->Write("art/news.nfo", "Fresh news from the boards\r\n");
        Scratch->Write("art/old.asc", "an old ASCII piece\r\n");
        Scratch->Write("art/zz greetings to all.nfo", "greetings\r\n");
        Scratch->Write("art/notes.doc", "not art\r\n");
        Scratch->MakeDirectory("empty");
        Scratch->Write("empty/readme.doc", "nothing to show\r\n");
        Scratch->MakeDirectory("home");
    }
    void TearDown() override { Scratch.reset(); }

    // A terminal with room for the whole usage below the prompt and an error line.
    static constexpr int UsageRows = 30;

    // The program started from the folder "home", after a shell prompt.
    e2e::PtyTerminal& Start(std::vector<std::string> arguments, int rows = 25)
    {
        e2e::PtyOptions options;
        options.Program = ZOLTAVU_BINARY;
        options.Arguments = std::move(arguments);
        options.WorkingDirectory = (Scratch->Path() / "home").string();
        options.Rows = rows;
        options.Preamble = "\x1b[2J\x1b[H" + std::string(Prompt);
        options.Rows = 50;  // the whole usage on the screen
        Terminal.emplace(options);
        return *Terminal;
    }

    // Ends by itself with this code, without ever taking the terminal over.
    void ExpectPrintedAndEnded(int exitCode)
    {
        auto status = Terminal->WaitForExit(10s);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(status.has_value()) << Terminal->ScreenText();
        EXPECT_TRUE(status->Exited);
        EXPECT_EQ(status->Code, exitCode);
        // Switching screens, hiding the cursor or setting colours all need an escape sequence, so
        // output without a single ESC byte is plain text.
        EXPECT_EQ(Terminal->Output().find('\x1b'), std::string::npos) << "the terminal was switched";
    }

    // The list has slid in with the first entry in its place.
    bool ListShows(const std::string& firstName)
    {
        // Three signs together: the status line is there, the name starts at index 2 (column 3),
        // and the bottom left cell is blank. During the slide the name can be visible already, but
        // in other columns.
        return Terminal->RowText(25).find("Display Mode:") != std::string::npos &&
               Terminal->RowText(10).find(firstName) == 2 && Terminal->CellAt(1, 25).Glyph == U' ';
    }

    void QuitAndExpectThePromptBack(const std::string& key)
    {
        Terminal->Type(key);
        auto status = Terminal->WaitForExit(10s);
        ASSERT_TRUE(status.has_value()) << Terminal->ScreenText();
        EXPECT_EQ(status->Code, 0);
        // The row text comes without trailing blanks, so the prompt is compared without its last
        // space. The cursor check below makes up for that: column 12 + 1 = 13 is just behind the
        // space.
        EXPECT_EQ(Terminal->RowText(1), std::string(Prompt.substr(0, Prompt.size() - 1)));
        EXPECT_EQ(Terminal->CursorColumn(), static_cast<int>(Prompt.size()) + 1);
        EXPECT_TRUE(Terminal->CursorVisible());
    }

    std::optional<ScratchDirectory> Scratch;
    std::optional<e2e::PtyTerminal> Terminal;
};

TEST_F(Arguments, HelpAndVersionPrintOnTheTerminalAndEndWith0)
{
    Start({"--help"}, UsageRows);
    ExpectPrintedAndEnded(0);
    EXPECT_NE(Terminal->ScreenText().find("Usage: zoltavu [OPTIONS] [DIR | FILE...]"), std::string::npos)
        << Terminal->ScreenText();
    EXPECT_NE(Terminal->ScreenText().find("--rows=N"), std::string::npos);

    Start({"-V"});
    ExpectPrintedAndEnded(0);
    EXPECT_EQ(Terminal->RowText(1), std::string(Prompt) + "zoltavu (Zolta) " ZOLTA_VERSION);
}

TEST_F(Arguments, ABadOptionGivesOneLineAndTheUsageWith64)
{
    Start({"--colour", "../art"}, UsageRows);
    ExpectPrintedAndEnded(64);
    EXPECT_EQ(Terminal->RowText(1), std::string(Prompt) + "zoltavu: unknown option '--colour'");
    EXPECT_EQ(Terminal->RowText(2), "Usage: zoltavu [OPTIONS] [DIR | FILE...]");
}

TEST_F(Arguments, AMissingPathGivesOneLineWith2)
{
    Start({"../art/gone.nfo"});
    ExpectPrintedAndEnded(2);
    EXPECT_EQ(Terminal->RowText(1), std::string(Prompt) + "zoltavu: '../art/gone.nfo': No such file or directory");
    // Nothing follows the message: unlike a bad option, a missing path does not bring the usage
    // line.
    EXPECT_EQ(Terminal->RowText(2), "");
}

TEST_F(Arguments, AFolderWithNothingToShowGivesOneLineWith1)
{
    Start({"../empty"});
    // ExpectPrintedAndEnded is not used here: this test checks the code and the message, wherever
    // it stands on the screen, and leaves open whether escape sequences were sent.
    auto status = Terminal->WaitForExit(10s);
    ASSERT_TRUE(status.has_value()) << Terminal->ScreenText();
    EXPECT_EQ(status->Code, 1);
    EXPECT_NE(Terminal->ScreenText().find("zoltavu: no NFO or ANSI files in ../empty"), std::string::npos)
        << Terminal->ScreenText();
}

TEST_F(Arguments, AFolderIsListedWithItsSauceAndRealNames)
{
    Start({"--no-pause", "../art"});
    // The slide draws row by row and the descriptions come as entries enter the window: wait
    // for every row asserted, not for the first entry alone.
    const std::vector<std::pair<int, std::string>> rows = {
        {10, "Harbour at Night"}, {10, "Orbis / Zolta"},           {11, "NEWS.NFO"},    {12, "OLD.ASC"},
        {13, "ZZGREE~1.NFO"},     {13, "zz greetings to all.nfo"}, {25, "Pausing: Off"}};
    auto shown = [&] {
        for (const auto& [row, text] : rows)
            if (Terminal->RowText(row).find(text) == std::string::npos) return false;
        return ListShows("HARBOU~1.ANS");
    };
    ASSERT_TRUE(Terminal->WaitFor(shown, 10s)) << Terminal->ScreenText();
    EXPECT_EQ(Terminal->RowText(14).find("NOTES"), std::string::npos) << Terminal->RowText(14);

    // The piece, then the list again; i shows the record; q quits.
    Terminal->Type("\r");
    ASSERT_TRUE(Terminal->WaitForText("H A R B O U R", 1, 10s)) << Terminal->ScreenText();
    Terminal->Type(" ");
    ASSERT_TRUE(Terminal->WaitFor([&] { return ListShows("HARBOU~1.ANS"); }, 10s)) << Terminal->ScreenText();
    Terminal->Type("i");
    ASSERT_TRUE(Terminal->WaitFor(
        [&] {
            return Terminal->RowText(11).find("Orbis") != std::string::npos &&
                   Terminal->RowText(9).find("SAUCE") != std::string::npos;
        },
        10s))
        << Terminal->ScreenText();
    Terminal->Type(e2e::XtermKey("Down"));
    ASSERT_TRUE(Terminal->WaitFor([&] { return ListShows("HARBOU~1.ANS"); }, 10s)) << Terminal->ScreenText();
    QuitAndExpectThePromptBack("q");
}

TEST_F(Arguments, OneFileIsShownAtOnceAndAKeyEndsTheProgram)
{
    Start({"../art/news.nfo"});
    ASSERT_TRUE(Terminal->WaitForText("Fresh news from the boards", 1, 10s)) << Terminal->ScreenText();
    EXPECT_EQ(Terminal->ScreenText().find("Display Mode:"), std::string::npos);
    // With a single file there is no list to return to, so the key that ends the display ends the
    // program as well.
    QuitAndExpectThePromptBack(" ");
}

TEST_F(Arguments, SeveralFilesAreListedAlone)
{
    Start({"../art/notes.doc", "../art/news.nfo"});
    ASSERT_TRUE(Terminal->WaitFor(
        [&] { return ListShows("NEWS.NFO") && Terminal->RowText(11).find("NOTES.DOC") != std::string::npos; }, 10s))
        << Terminal->ScreenText();
    EXPECT_EQ(Terminal->RowText(12).find(".A"), std::string::npos) << Terminal->RowText(12);
    // End moves to the last entry; Esc quits.
    Terminal->Type(e2e::XtermKey("End"));
    ASSERT_TRUE(Terminal->WaitFor(
        [&] { return Terminal->CellAt(4, 11).Background != Terminal->CellAt(4, 10).Background; }, 10s));
    QuitAndExpectThePromptBack(e2e::XtermKey("Esc"));
}

// With its output going elsewhere (a pipe, a file), the viewer runs on the controlling terminal
// as less does, and what it was given as output stays untouched.
TEST_F(Arguments, RedirectedOutputGetsTheArtAsTextAndLeavesTheTerminalAlone)
{
    e2e::PtyOptions options;
    options.Program = "/bin/sh";
    options.Arguments = {"-c", std::string("'") + ZOLTAVU_BINARY + "' ../art/news.nfo | cat >out.txt; echo done $?"};
    options.WorkingDirectory = (Scratch->Path() / "home").string();
    Terminal.emplace(options);
    ASSERT_TRUE(Terminal->WaitForText("done 0", 1, 10s)) << Terminal->ScreenText();
    auto status = Terminal->WaitForExit(10s);
    ASSERT_TRUE(status.has_value()) << Terminal->ScreenText();
    EXPECT_FALSE(Terminal->AlternateScreen());
    EXPECT_EQ(Terminal->RowText(1), "done 0");
    EXPECT_EQ(Scratch->Read("home/out.txt"), "Fresh news from the boards\n");
}

TEST_F(Arguments, RedirectedInputAloneRunsOnTheTerminal)
{
    e2e::PtyOptions options;
    options.Program = "/bin/sh";
    options.Arguments = {"-c", std::string("exec '") + ZOLTAVU_BINARY + "' ../art/news.nfo </dev/null"};
    options.WorkingDirectory = (Scratch->Path() / "home").string();
    Terminal.emplace(options);
    ASSERT_TRUE(Terminal->WaitForText("Fresh news from the boards", 1, 10s)) << Terminal->ScreenText();
    Terminal->Type(" ");
    auto status = Terminal->WaitForExit(10s);
    ASSERT_TRUE(status.has_value()) << Terminal->ScreenText();
    EXPECT_EQ(status->Code, 0);
    EXPECT_FALSE(Terminal->AlternateScreen());
}

TEST_F(Arguments, ArtFromAPipeIsShownOnTheControllingTerminal)
{
    e2e::PtyOptions options;
    options.Program = "/bin/sh";
    options.Arguments = {"-c", std::string("printf 'piped art\\r\\n' | exec '") + ZOLTAVU_BINARY + "' -"};
    options.WorkingDirectory = (Scratch->Path() / "home").string();
    Terminal.emplace(options);
    ASSERT_TRUE(Terminal->WaitForText("piped art", 1, 10s)) << Terminal->ScreenText();
    Terminal->Type(" ");
    auto status = Terminal->WaitForExit(10s);
    ASSERT_TRUE(status.has_value()) << Terminal->ScreenText();
    EXPECT_EQ(status->Code, 0);
}

}  // namespace

// The mouse on the list: reporting is asked for while the list is shown, the wheel moves the
// selection three rows, and every ending (Esc, Ctrl+C, SIGTERM) turns reporting off again.
TEST_F(Arguments, TheWheelMovesTheListAndEveryEndingTurnsTheMouseOff)
{
    for (int i = 1; i <= 20; ++i) Scratch->Write("art/piece" + std::to_string(10 + i) + ".ans", "art\r\n");
    for (const char* ending : {"Esc", "Ctrl+C", "SIGTERM"}) {
        SCOPED_TRACE(ending);
        Start({"../art"});
        ASSERT_TRUE(Terminal->WaitFor([&] { return ListShows("HARBOU~1.ANS"); }, 10s)) << Terminal->ScreenText();
        const std::string& output = Terminal->Output();
        const std::size_t on = output.find("\x1b[?1000h\x1b[?1006h");
        ASSERT_NE(on, std::string::npos);
        const std::uint32_t selected = Terminal->CellAt(2, 10).Background;
        Terminal->Type("\x1b[<65;1;1M");
        ASSERT_TRUE(Terminal->WaitFor(
            [&] {
                return Terminal->CellAt(2, 13).Background == selected && Terminal->CellAt(2, 10).Background != selected;
            },
            10s))
            << Terminal->ScreenText();
        // The fourth entry (the logo writes every I as i).
        EXPECT_NE(Terminal->RowText(13).find("PiECE11.ANS"), std::string::npos) << Terminal->RowText(13);
        if (std::string_view(ending) == "Esc")
            Terminal->Type("\x1b");
        else if (std::string_view(ending) == "Ctrl+C")
            Terminal->Type("\x03");
        else
            Terminal->SendSignal(SIGTERM);
        auto status = Terminal->WaitForExit(10s);
        ASSERT_TRUE(status.has_value()) << Terminal->ScreenText();
        const std::string after = Terminal->Output().substr(on);
        EXPECT_NE(after.find("\x1b[?1000l"), std::string::npos);
        EXPECT_NE(after.find("\x1b[?1006l"), std::string::npos);
        EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos);
        // Nothing was typed by the report: the prompt is back as it was.
        EXPECT_EQ(Terminal->RowText(1), std::string(Prompt.substr(0, Prompt.size() - 1)));
    }
}
