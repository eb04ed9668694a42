// The real ZOLTAVU in a pseudo-terminal on a ZIP: the art inside listed with its SAUCE, a folder
// of the archive entered and left with Backspace, a member shown, and the prompt back.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/formats/archive_writer.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/sauce_fixture.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::chrono_literals;

TEST(ArchiveArguments, AZipIsListedWalkedAndShown)
{
    ScratchDirectory scratch("zoltavu-e2e-archive");
    SauceFields fields;
    fields.Title = "Harbour at Night";
    fields.Author = "Orbis";
    scratch.Write("PACK.ZIP", MakeArchive({"zip", "", "", false},
                                          {{"HARBOUR.ANS", WithSauce("\x1b[1;36mH A R B O U R\x1b[0m\r\n", fields)},
                                           {"GROUP/INSIDE.NFO", "inside the group\r\n"}}));
    e2e::PtyOptions options;
    options.Program = ZOLTAVU_BINARY;
    options.Arguments = {"--no-pause", "PACK.ZIP"};
    options.WorkingDirectory = scratch.Path().string();
    e2e::PtyTerminal terminal(options);

    auto rowsShow = [&](const std::vector<std::pair<int, std::string>>& rows) {
        return [&terminal, rows] {
            for (const auto& [row, text] : rows)
                if (terminal.RowText(row).find(text) == std::string::npos) return false;
            return terminal.RowText(25).find("Display Mode:") != std::string::npos;
        };
    };
    const std::vector<std::pair<int, std::string>> top = {
        {10, "GROUP"}, {10, "folder"}, {11, "HARBOUR.ANS"}, {11, "Harbour at Night"}, {11, "Orbis"}};
    ASSERT_TRUE(terminal.WaitFor(rowsShow(top), 10s)) << terminal.ScreenText();

    terminal.Type("\r");  // into GROUP
    // Its one entry (every I as i), and nothing left of the longer list on the row below.
    auto inside = rowsShow({{10, "NSiDE.NFO"}});
    ASSERT_TRUE(
        terminal.WaitFor([&] { return inside() && terminal.RowText(11).find("Harbour") == std::string::npos; }, 10s))
        << terminal.ScreenText();
    terminal.Type("\x7f");  // Backspace: back, GROUP selected
    ASSERT_TRUE(terminal.WaitFor(rowsShow(top), 10s)) << terminal.ScreenText();
    terminal.Type(e2e::XtermKey("Down"));
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitForText("H A R B O U R", 1, 10s)) << terminal.ScreenText();
    terminal.Type(" ");
    ASSERT_TRUE(terminal.WaitFor(rowsShow(top), 10s)) << terminal.ScreenText();
    terminal.Type("q");
    auto status = terminal.WaitForExit(10s);
    ASSERT_TRUE(status.has_value()) << terminal.ScreenText();
    EXPECT_EQ(status->Code, 0);
}

}  // namespace
