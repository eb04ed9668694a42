// The terminal backend's choice of images at start: text cells where the terminal answers
// neither the kitty query nor lists sixel, or answers nothing at all.
#include "platform/terminal/terminal_graphics.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/terminal_demo_run.h"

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

}  // namespace
}  // namespace e2e
