// The real ZOLTAVU with standard output a pipe: each file's art as UTF-8 text with the colours
// --color asks for, byte for byte, and art read from standard input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_directory.h"

namespace {

e2e::ProgramResult Print(const ScratchDirectory& scratch, std::vector<std::string> arguments)
{
    e2e::ProgramRun run;
    run.Program = ZOLTAVU_BINARY;
    run.Arguments = std::move(arguments);
    run.WorkingDirectory = scratch.Path().string();
    run.Environment = {"ZOLTA_BACKEND", "DISPLAY", "WAYLAND_DISPLAY", "TERM=xterm", "COLORTERM"};
    return e2e::RunProgram(run);
}

struct PrintCase {
    const char* Name;
    std::string Art;
    std::string Colour;  // --color=
    std::string Text;
};

TEST(Print, EachFileIsWrittenAsTextInTheColoursAsked)
{
    const std::string art = "\x1b[1;31mHi\x1b[0m \x1b[5;44mB\x1b[0m   \r\n\xc9\xcd\x01\x1b[41m  \r\n\r\n";
    const std::string ice = "\x1b[?33h\x1b[5;44mI\x1b[0m\r\n";
    const PrintCase cases[] = {
        {"never", art, "never", "Hi B\n\u2554\u2550\u263a\n"},
        {"16 colours", art, "16",
         "\x1b[0;1;31;40mHi\x1b[0m \x1b[0;37;44;5mB\x1b[0m\n\u2554\u2550\u263a\x1b[0;37;41m  \x1b[0m\n"},
        {"256 colours", art, "256",
         "\x1b[0;38;5;203;48;5;16mHi\x1b[0m \x1b[0;38;5;248;48;5;19;5mB\x1b[0m\n"
         "\u2554\u2550\u263a\x1b[0;38;5;248;48;5;124m  \x1b[0m\n"},
        {"true colour", art, "truecolor",
         "\x1b[0;38;2;255;85;85;48;2;0;0;0mHi\x1b[0m \x1b[0;38;2;170;170;170;48;2;0;0;170;5mB\x1b[0m\n"
         "\u2554\u2550\u263a\x1b[0;38;2;170;170;170;48;2;170;0;0m  \x1b[0m\n"},
        {"iCE: a bright background", ice, "16", "\x1b[0;37;104mI\x1b[0m\n"},
        {"auto on a pipe: no colours", art, "auto", "Hi B\n\u2554\u2550\u263a\n"},
        {"control codes show as glyphs",
         "a\x07"
         "b\x1b[5Cc\x1b[Kd\r\n",
         "never", "a\u2022b     cd\n"},
    };
    for (const PrintCase& test : cases) {
        ScratchDirectory scratch("zoltavu-print");
        scratch.Write("art.ans", test.Art);
        const e2e::ProgramResult result = Print(scratch, {"--color=" + test.Colour, "art.ans"});
        EXPECT_EQ(result.Status, 0) << test.Name << ": " << result.ErrorOutput;
        EXPECT_EQ(result.Output, test.Text) << test.Name;
    }
}

TEST(Print, ADashReadsTheArtFromStandardInput)
{
    ScratchDirectory scratch("zoltavu-print-stdin");
    e2e::ProgramRun run;
    run.Program = "/bin/sh";
    run.Arguments = {
        "-c", std::string("printf 'from \\033[1mthe\\033[0m pipe\\r\\n' | '") + ZOLTAVU_BINARY + "' --color=16 -"};
    run.WorkingDirectory = scratch.Path().string();
    run.Environment = {"ZOLTA_BACKEND"};
    const e2e::ProgramResult result = e2e::RunProgram(run);
    EXPECT_EQ(result.Status, 0) << result.ErrorOutput;
    EXPECT_EQ(result.Output, "from \x1b[0;1;37;40mthe\x1b[0m pipe\x1b[0m\n");
}

TEST(Print, AFileThatCannotBeReadIsReportedAndTheOthersWritten)
{
    ScratchDirectory scratch("zoltavu-print-failure");
    scratch.Write("a.ans", "first\r\n");
    scratch.Write("b.xb", std::string("XBIN\x1a\x00\x00", 7));
    scratch.Write("c.ans", "third\r\n");
    const e2e::ProgramResult result = Print(scratch, {"a.ans", "b.xb", "c.ans"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Output, "first\nthird\n");
    EXPECT_EQ(result.ErrorOutput.find("zoltavu: 'b.xb': "), 0u) << result.ErrorOutput;
}

}  // namespace
