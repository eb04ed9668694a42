// The colour count the terminal backend reads from the terminfo database: compiled entries of
// our own (made with tic, in both number formats) found where curses would find them.
#include "platform/terminal/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/terminal_output.h"
#include "tests/support/scratch_directory.h"

using namespace terminal;

namespace {

// Compiles terminfo source into a database directory with tic.
void Compile(const ScratchDirectory& scratch, const std::string& source, const std::string& database)
{
    scratch.Write("entries.src", source);
    scratch.MakeDirectory(database);
    const std::string command = "tic -o '" + (scratch.Path() / database).string() + "' '" +
                                (scratch.Path() / "entries.src").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace

TEST(TerminalTerminfo, ColourCountOfCompiledEntries)
{
    ScratchDirectory scratch("zolta-terminfo");
    Compile(scratch,
            "zolta-sixteen|sixteen colours,\n\tcolors#16, pairs#256, setab=\\E[%?%p1%{8}%<%t4%p1%d%e%p1%{92}%+%d%;m,\n"
            "zolta-eight|eight colours,\n\tam, bce, colors#8, pairs#64, setab=\\E[4%p1%dm,\n"
            "zolta-direct|millions of colours, so 32-bit numbers,\n\tcolors#16777216, pairs#65536,\n"
            "zolta-plain|no colours,\n\tam, cols#80, lines#24,\n",
            "db");
    const std::vector<std::string> directories = {(scratch.Path() / "db").string()};
    struct Case {
        const char* Term;
        int Colours;
        bool BrightBackgrounds;
    } const cases[] = {
        {"zolta-sixteen", 16, true},
        {"zolta-eight", 8, false},
        {"zolta-direct", 16777216, true},
        {"zolta-plain", -1, false},
        {"zolta-missing", -1, false},
        {"../db/z/zolta-sixteen", -1, false},  // a path is no terminal type
        {"", -1, false},
    };
    for (const Case& c : cases) {
        const int colours = TerminfoColours(c.Term, directories);
        EXPECT_EQ(colours, c.Colours) << c.Term;
        EXPECT_EQ(BrightBackgroundCodesFor(colours), c.BrightBackgrounds) << c.Term;
    }
    EXPECT_EQ(TerminfoColours(nullptr, directories), -1);

    // Bytes that are no entry, or stop short of the numbers.
    const std::string entry = scratch.Read("db/z/zolta-sixteen");
    ASSERT_GT(entry.size(), 40u);
    auto coloursOf = [](const std::string& bytes) {
        return ColoursOfTerminfoEntry(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    EXPECT_EQ(coloursOf(entry), 16);
    for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{30}})
        EXPECT_EQ(coloursOf(entry.substr(0, cut)), -1);
    std::string wrongMagic = entry;
    wrongMagic[0] = 'x';
    EXPECT_EQ(coloursOf(wrongMagic), -1);
}

TEST(TerminalTerminfo, SearchedWhereCursesLooks)
{
    ScratchDirectory scratch("zolta-terminfo");
    Compile(scratch, "zolta-a|first,\n\tcolors#16,\n", "first");
    Compile(scratch, "zolta-a|second,\n\tcolors#8,\nzolta-b|second only,\n\tcolors#88,\n", "second");
    const std::string first = (scratch.Path() / "first").string(), second = (scratch.Path() / "second").string();

    // The first directory that holds the entry wins.
    EXPECT_EQ(TerminfoColours("zolta-a", {first, second}), 16);
    EXPECT_EQ(TerminfoColours("zolta-a", {second, first}), 8);
    EXPECT_EQ(TerminfoColours("zolta-b", {first, second}), 88);

    // Entries under the hexadecimal name of their first letter (as on macOS) count too.
    scratch.MakeDirectory("hex");
    scratch.MakeDirectory("hex/7a");
    scratch.Write("hex/7a/zolta-a", scratch.Read("first/z/zolta-a"));
    EXPECT_EQ(TerminfoColours("zolta-a", {(scratch.Path() / "hex").string()}), 16);
    // A folder where an entry should be is passed over.
    scratch.MakeDirectory("odd");
    scratch.MakeDirectory("odd/z");
    scratch.MakeDirectory("odd/z/zolta-a");
    EXPECT_EQ(TerminfoColours("zolta-a", {(scratch.Path() / "odd").string(), second}), 8);

    const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    auto withSystem = [&](std::vector<std::string> own) {
        own.insert(own.end(), system.begin(), system.end());
        return own;
    };
    EXPECT_EQ(TerminfoDirectories(nullptr, nullptr, nullptr), system);
    EXPECT_EQ(TerminfoDirectories("/t", "/home/u", nullptr), withSystem({"/t", "/home/u/.terminfo"}));
    EXPECT_EQ(TerminfoDirectories("", "", "/a:/b"), withSystem({"/a", "/b"}));
    // An empty entry of TERMINFO_DIRS stands for the system's directories.
    EXPECT_EQ(TerminfoDirectories(nullptr, "/h", "/a::/b"),
              withSystem({"/h/.terminfo", "/a", "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/b"}));
}
