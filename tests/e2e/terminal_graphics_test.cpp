// The terminal backend's choice of images at start: text cells where the terminal answers
// neither the kitty query nor lists sixel, or answers nothing at all (tmux among them); and the
// program told whether its loaded font shows.
#include "platform/terminal/terminal_graphics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/terminal_demo_run.h"
#include "tests/support/scratch_directory.h"

namespace e2e {
namespace {

TEST(TerminalGraphics, FallsBackToTextCellsWithoutImages)
{
    struct Case {
        const char* Name;
        bool Answers;  // libvterm's device attributes list no sixel; off, nothing is answered
        const char* Setting;
        bool Asks;
    };
    for (const Case& c : {Case{"attributes without 4", true, "ZOLTA_GRAPHICS=auto", true},
                          Case{"a terminal that never answers", false, "ZOLTA_GRAPHICS=auto", true},
                          Case{"off", true, "ZOLTA_GRAPHICS=off", false}}) {
        SCOPED_TRACE(c.Name);
        PtyOptions options = Demo({"glyphs"}, {c.Setting});
        options.AnswerQueries = c.Answers;
        PtyTerminal t(options);
        ASSERT_TRUE(t.WaitForText("READY", 10));
        EXPECT_EQ(t.Output().find(terminal::GraphicsQuery) != std::string::npos, c.Asks);
        EXPECT_EQ(t.Output().find("\x1b_Ga=T"), std::string::npos);
        EXPECT_EQ(t.Output().find("\x1bP0;1;0q"), std::string::npos);
        Quit(t);
    }
}

TEST(TerminalGraphics, ForcedSixelDrawsImagesAndEndsWithTheTerminalAsItWas)
{
    PtyTerminal t(Demo({"glyphs"}, {"ZOLTA_GRAPHICS=sixel"}));
    ASSERT_TRUE(t.WaitFor([&] { return t.Output().find("\x1bP0;1;0q") != std::string::npos; }));
    Quit(t);
    EXPECT_FALSE(t.AlternateScreen());
    EXPECT_TRUE(SameSettings(t.Settings(), t.InitialSettings()));
    // The sixel display mode is put back before the alternate screen is left.
    EXPECT_NE(t.Output().find("\x1b[?80l\x1b[0m\x1b[?7h"), std::string::npos);
}

TEST(TerminalGraphics, KittyImagesAreDeletedOnASignal)
{
    PtyTerminal t(Demo({"glyphs"}, {"ZOLTA_GRAPHICS=kitty"}));
    ASSERT_TRUE(t.WaitFor([&] { return t.Output().find("\x1b_Ga=T") != std::string::npos; }));
    t.SendSignal(SIGTERM);
    ASSERT_TRUE(t.WaitForExit().has_value());
    EXPECT_FALSE(t.AlternateScreen());
    EXPECT_NE(t.Output().rfind("\x1b_Ga=d,d=A"), std::string::npos);
    EXPECT_GT(t.Output().rfind("\x1b_Ga=d,d=A"), t.Output().rfind("\x1b_Ga=T"));
}

TEST(TerminalGraphics, TheProgramKnowsWhetherItsLoadedFontIsShown)
{
    struct Case {
        const char* Setting;
        const char* Shown;
    };
    for (const Case& c :
         {Case{"ZOLTA_GRAPHICS=kitty", "yes"}, Case{"ZOLTA_GRAPHICS=sixel", "yes"}, Case{"ZOLTA_GRAPHICS=off", "no"}}) {
        SCOPED_TRACE(c.Setting);
        PtyTerminal t(Demo({"loaded-font"}, {c.Setting}));
        const bool text = std::string(c.Shown) == "no";
        auto imageSent = [&] {
            return t.Output().find("\x1b_Ga=T") != std::string::npos ||
                   t.Output().find("\x1bP0;1;0q") != std::string::npos;
        };
        ASSERT_TRUE(text ? t.WaitForText("READY A", 1) : t.WaitFor(imageSent));
        Quit(t);
        EXPECT_NE(t.Output().find(std::string("loaded font shown: ") + c.Shown), std::string::npos);
    }
}

// tmux (3.3) answers neither the kitty query nor lists sixel: the program draws text cells there,
// and no image reaches the terminal tmux runs in.
TEST(TerminalGraphics, UnderTmuxTextCellsAreUsed)
{
    std::string tmux;
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (tmux.empty() && ::access((std::string(folder) + "/tmux").c_str(), X_OK) == 0)
            tmux = std::string(folder) + "/tmux";
    if (tmux.empty()) GTEST_SKIP() << "no tmux";
    ScratchDirectory scratch("zolta-tmux-graphics");
    const std::string socket = (scratch.Path() / "socket").string();
    PtyOptions options;
    options.Program = tmux;
    const std::string command =
        std::string("ZOLTA_BACKEND=terminal ZOLTA_GRAPHICS=auto exec '") + TERMINAL_DEMO + "' glyphs";
    options.Arguments = {"-S", socket, "-f", "/dev/null", "new-session", "-x", "80", "-y", "25", command};
    {
        PtyTerminal t(options);
        EXPECT_TRUE(t.WaitForText("READY", 10));
        EXPECT_EQ(t.Output().find("\x1b_G"), std::string::npos);
        EXPECT_EQ(t.Output().find("\x1bP0;1;0q"), std::string::npos);
        t.Type("q");
        EXPECT_TRUE(t.WaitForExit().has_value());
    }
    const std::string stop = "'" + tmux + "' -S '" + socket + "' kill-server >/dev/null 2>&1";
    (void)std::system(stop.c_str());
}

}  // namespace
}  // namespace e2e
