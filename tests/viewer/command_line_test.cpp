#include "viewer/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "zolta_version.h"

using namespace viewer;

namespace {

struct CommandLineCase {
    std::vector<std::string> Arguments;  // argv, the program's name first
    int ExitCode = 0;
    std::string Output;  // the start of what goes to standard output
    std::string Errors;  // the first line of what goes to standard error
    bool UsageAfter = false;
};

// A folder with a file, two subfolders with a file each, and a file whose name reads like an
// option.
CommandLine Read(const std::vector<std::string>& arguments, const ScratchDirectory& directory)
{
    directory.Write("a.nfo", "a");
    directory.MakeDirectory("sub");
    directory.Write("sub/b.nfo", "b");
    directory.MakeDirectory("other");
    directory.Write("other/c.nfo", "c");
    directory.Write("--odd.nfo", "odd");
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return ReadCommandLine(static_cast<int>(copies.size()), argv.data());
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

const char* const VersionText = "zoltavu (Zolta) " ZOLTA_VERSION
                                "\n"
                                "Copyright (C) 2026 The Zolta info pack authors\n"
                                "MIT License: free to use, change and share, with NO WARRANTY.\n";

TEST(ViewerCommandLine, WhatEndsAtOnce)
{
    const std::vector<CommandLineCase> cases = {
        {{"zoltavu", "--help"}, 0, "Usage: zoltavu [OPTIONS] [DIR | FILE...]\n", "", false},
        {{"/usr/local/bin/zv", "-h", "--bogus"}, 0, "Usage: zv [OPTIONS] [DIR | FILE...]\n", "", false},
        {{"zoltavu", "-V"}, 0, VersionText, "", false},
        {{"zoltavu", "--version"}, 0, VersionText, "", false},
        {{"zoltavu", "--bogus"}, 64, "", "zoltavu: unknown option '--bogus'\n", true},
        {{"zoltavu", "-x", "sub"}, 64, "", "zoltavu: unknown option '-x'\n", true},
        {{"zoltavu", "--rows=30"}, 64, "", "zoltavu: --rows takes 25 or 50, not '30'\n", true},
        {{"zoltavu", "--rows"}, 64, "", "zoltavu: option '--rows' needs a value\n", true},
        {{"zoltavu", "--pack=yes"}, 64, "", "zoltavu: option '--pack' takes no value\n", true},
        {{"zoltavu", "--ice", "--blink"}, 64, "", "zoltavu: --ice and --blink cannot both be given\n", true},
        {{"zoltavu", "--pack", "--blink", "sub"},
         64,
         "",
         "zoltavu: --ice and --blink do not go with --pack, whose display always blinks\n",
         true},
        {{"zoltavu", "--encoding=latin1"},
         64,
         "",
         "zoltavu: --encoding takes auto, cp437 or utf8, not 'latin1'\n",
         true},
        {{"zoltavu", "--encoding"}, 64, "", "zoltavu: option '--encoding' needs a value\n", true},
        {{"zoltavu", "--speed=2401"},
         64,
         "",
         "zoltavu: --speed takes Fast or one of 300, 1200, 2400, 9600, 14400, 19200, 28800, 38400, 57600, 115200, "
         "not '2401'\n",
         true},
        {{"zoltavu", "--speed=02400"},
         64,
         "",
         "zoltavu: --speed takes Fast or one of 300, 1200, 2400, 9600, 14400, 19200, 28800, 38400, 57600, 115200, "
         "not '02400'\n",
         true},
        {{"zoltavu", "--speed"}, 64, "", "zoltavu: option '--speed' needs a value\n", true},
        {{"zoltavu", "--pack", "--speed=2400", "sub"},
         64,
         "",
         "zoltavu: --speed does not go with --pack, whose display shows a file at once\n",
         true},
        {{"zoltavu", "--pack", "--encoding=cp437", "sub"},
         64,
         "",
         "zoltavu: --encoding does not go with --pack, whose display reads code page 437\n",
         true},
        {{"zoltavu", "sub", "a.nfo"}, 64, "", "zoltavu: give a DIR or FILEs, not both ('sub' is a folder)\n", true},
        {{"zoltavu", "sub", "other"}, 64, "", "zoltavu: give one DIR, not 2\n", true},
        {{"zoltavu", "a.nfo", "sub/b.nfo"},
         64,
         "",
         "zoltavu: the FILEs must all be in one folder ('sub/b.nfo' is not in '.')\n",
         true},
        {{"zoltavu", "--pack", "a.nfo"},
         64,
         "",
         "zoltavu: --pack reads a whole folder: give it a DIR, not FILEs\n",
         true},
        {{"zoltavu", "a.nfo", "missing.nfo"}, 2, "", "zoltavu: 'missing.nfo': No such file or directory\n", false},
        {{"zv", "gone/"}, 2, "", "zv: 'gone/': No such file or directory\n", false},
    };
    for (const CommandLineCase& c : cases) {
        std::string trace;
        for (const std::string& argument : c.Arguments) trace += argument + " ";
        SCOPED_TRACE(trace);
        ScratchDirectory directory;
        const CommandLine commandLine = Read(c.Arguments, directory);
        EXPECT_FALSE(commandLine.Run);
        EXPECT_EQ(commandLine.ExitCode, c.ExitCode);
        EXPECT_EQ(commandLine.Output.substr(0, c.Output.size()), c.Output);
        EXPECT_EQ(commandLine.Output.empty(), c.Output.empty());
        EXPECT_EQ(FirstLine(commandLine.Errors), c.Errors);
        const std::string usage = UsageText(commandLine.Settings.ProgramName);
        EXPECT_EQ(commandLine.Errors, c.UsageAfter ? c.Errors + usage : c.Errors);
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), directory.Path()))
            << "the folder changed for no run";
    }
}

// The help tells the keys of the two ways apart: q, Home, End and i are the argument mode's only.
TEST(ViewerCommandLine, TheHelpGivesEachModeItsOwnKeys)
{
    const std::string help = UsageText("zoltavu");
    const std::size_t withArguments = help.find("Keys with arguments:");
    const std::size_t withoutArguments = help.find("Keys without arguments");
    ASSERT_NE(withArguments, std::string::npos) << help;
    ASSERT_NE(withoutArguments, std::string::npos) << help;
    ASSERT_LT(withArguments, withoutArguments);
    const std::string argumentKeys = help.substr(withArguments, withoutArguments - withArguments);
    const std::string packKeys = help.substr(withoutArguments);
    for (const char* key : {"Home, End", "i its SAUCE", "Esc or q quits", "Esc or q ends it", "F2", "F3"})
        EXPECT_NE(argumentKeys.find(key), std::string::npos) << key;
    for (const char* key : {"Up, Down, PgUp, PgDn move", "Enter shows", "F2 rows", "F3 pausing", "Esc quits."})
        EXPECT_NE(packKeys.find(key), std::string::npos) << key;
    // Every line fits a terminal of 80 columns without wrapping.
    for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
        end = help.find('\n', at);
        EXPECT_LT(end - at, 80u) << help.substr(at, end - at);
    }
    for (const char* key : {"Home", "End", "or q", "q quits", " i "})
        EXPECT_EQ(packKeys.find(key), std::string::npos) << key;
}

// A name or an argument in a message reaches the terminal with its control bytes (and bytes that
// are no UTF-8) escaped: "zoltavu *" in a folder holding a link named ESC "]0;OWNED" BEL ".NFO"
// must not set the terminal's title.
TEST(ViewerCommandLine, ControlBytesInNamesAndArgumentsAreEscaped)
{
    const std::vector<CommandLineCase> cases = {
        {{"zoltavu", "a.nfo", "\x1b]0;OWNED\a.NFO"},
         2,
         "",
         "zoltavu: '\\e]0;OWNED\\a.NFO': No such file or directory\n",
         false},
        {{"zoltavu", "a.nfo/\x1b[2J"}, 2, "", "zoltavu: 'a.nfo/\\e[2J': Not a directory\n", false},
        {{"zoltavu", "--rows=\x1b[31m\r"}, 64, "", "zoltavu: --rows takes 25 or 50, not '\\e[31m\\r'\n", true},
        {{"zoltavu", "--\x1b]2;x\x9c"}, 64, "", "zoltavu: unknown option '--\\e]2;x\\x9C'\n", true},
        {{"zoltavu", "-\x1b"}, 64, "", "zoltavu: unknown option '-\\e'\n", true},
        {{"zoltavu", "--no-pause=\b"}, 64, "", "zoltavu: option '--no-pause' takes no value\n", true},
        {{"zoltavu", "sub", "a.nfo", "-\x7f"}, 64, "", "zoltavu: unknown option '-\\x7F'\n", true},
        {{"zv\x1b[5m", "--bogus"}, 64, "", "zv\\e[5m: unknown option '--bogus'\n", true},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.Errors);
        ScratchDirectory directory;
        const CommandLine commandLine = Read(c.Arguments, directory);
        EXPECT_EQ(commandLine.ExitCode, c.ExitCode);
        EXPECT_EQ(FirstLine(commandLine.Errors), c.Errors);
        for (unsigned char byte : commandLine.Errors)
            EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7F)) << "a raw byte " << int(byte);
    }
}

// Two folders, one of them named with control bytes: the message naming them both escapes it.
TEST(ViewerCommandLine, FoldersInMessagesAreEscapedToo)
{
    ScratchDirectory directory;
    directory.MakeDirectory("\x1b[8m");
    const CommandLine commandLine = Read({"zoltavu", "\x1b[8m", "a.nfo"}, directory);
    EXPECT_EQ(FirstLine(commandLine.Errors), "zoltavu: give a DIR or FILEs, not both ('\\e[8m' is a folder)\n");
}

struct RunCase {
    std::vector<std::string> Arguments;
    std::string Folder;                      // as given
    std::filesystem::path WorkingDirectory;  // under the scratch directory
    std::vector<std::string> Files;
    std::uint8_t Rows = 25;
    bool Pausing = true;
    IceMode Ice = IceMode::AsTheFileSays;
    bool PackRules = false;
    TextEncoding Encoding = TextEncoding::Auto;
};

TEST(ViewerCommandLine, TheSpeedIsFastOrAModemsBitsPerSecond)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"Fast", 0}, {"fast", 0}, {"FAST", 0}, {"300", 300}, {"2400", 2400}, {"14400", 14400}, {"115200", 115200},
    };
    for (const auto& [value, speed] : cases) {
        ScratchDirectory directory;
        const CommandLine commandLine = Read({"zoltavu", std::string("--speed=") + value, "a.nfo"}, directory);
        ASSERT_TRUE(commandLine.Run) << value << ": " << commandLine.Errors;
        EXPECT_EQ(commandLine.Settings.Speed, speed) << value;
    }
    ScratchDirectory directory;
    EXPECT_EQ(Read({"zoltavu", "a.nfo"}, directory).Settings.Speed, 0u);
}

TEST(ViewerCommandLine, WhatRunsAndInWhichFolder)
{
    const std::vector<RunCase> cases = {
        {{"zoltavu", "--no-pause"}, ".", "", {}, 25, false, IceMode::AsTheFileSays, false},
        {{"zoltavu", "sub"}, "sub", "sub", {}, 25, true, IceMode::AsTheFileSays, false},
        {{"zoltavu", "sub/", "--rows=50", "--ice"}, "sub/", "sub", {}, 50, true, IceMode::On, false},
        {{"zoltavu", "--rows", "50", "--blink", "--blink", "other"},
         "other",
         "other",
         {},
         50,
         true,
         IceMode::Off,
         false},
        {{"zoltavu", "--pack", "sub"}, "sub", "sub", {}, 25, true, IceMode::AsTheFileSays, true},
        {{"zoltavu", "sub/b.nfo"}, "sub", "sub", {"b.nfo"}, 25, true, IceMode::AsTheFileSays, false},
        {{"zoltavu", "a.nfo", "./--odd.nfo", "a.nfo"},
         ".",
         "",
         {"a.nfo", "--odd.nfo", "a.nfo"},
         25,
         true,
         IceMode::AsTheFileSays,
         false},
        {{"zoltavu", "--", "--odd.nfo"}, ".", "", {"--odd.nfo"}, 25, true, IceMode::AsTheFileSays, false},
        {{"zoltavu", "--encoding=cp437"}, ".", "", {}, 25, true, IceMode::AsTheFileSays, false, TextEncoding::Cp437},
        {{"zoltavu", "--encoding", "utf8", "--encoding=auto", "--encoding=utf8"},
         ".",
         "",
         {},
         25,
         true,
         IceMode::AsTheFileSays,
         false,
         TextEncoding::Utf8},
    };
    for (const RunCase& c : cases) {
        std::string trace;
        for (const std::string& argument : c.Arguments) trace += argument + " ";
        SCOPED_TRACE(trace);
        ScratchDirectory directory;
        const CommandLine commandLine = Read(c.Arguments, directory);
        ASSERT_TRUE(commandLine.Run) << commandLine.Errors;
        EXPECT_EQ(commandLine.Output + commandLine.Errors, "");
        const ViewerSettings& settings = commandLine.Settings;
        EXPECT_EQ(settings.ProgramName, "zoltavu");
        EXPECT_EQ(settings.Folder, c.Folder);
        EXPECT_EQ(settings.Files, c.Files);
        EXPECT_EQ(settings.Rows, c.Rows);
        EXPECT_EQ(settings.Pausing, c.Pausing);
        EXPECT_EQ(settings.Ice, c.Ice);
        EXPECT_EQ(settings.PackRules, c.PackRules);
        EXPECT_EQ(settings.Encoding, c.Encoding);
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), directory.Path() / c.WorkingDirectory))
            << std::filesystem::current_path();
    }
}

}  // namespace
