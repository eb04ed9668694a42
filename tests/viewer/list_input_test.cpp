// The list with arguments, beyond its keys: the mouse (wheel, click, double click), the search
// on the status row, and the box of keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/sauce_fixture.h"
#include "viewer/archive_viewer.h"
#include "viewer/key_help.h"
#include "viewer/list_window.h"
#include "viewer_test_support.h"

using namespace viewer;

namespace {

std::string TwoDigits(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

std::string Pad(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// Twenty pieces titled in their SAUCE records; the list file describes the fifth twice.
void TwentyPieces(const ScratchDirectory& directory)
{
    for (int i = 1; i <= 20; ++i) {
        SauceFields fields;
        fields.Title = "Piece " + TwoDigits(i);
        directory.Write("f" + TwoDigits(i) + ".ans", WithSauce("art " + TwoDigits(i) + "\r\n", fields));
    }
    directory.Write("ZOLTAVU.LST", Pad("F05.ANS", 12) + Pad("Fifth", 20) + "Greetings to Mars\r\n");
}

// The script typed once the list has slid in, a key (or a mouse action) every spacing
// milliseconds, so that each one's effect shows in a frame of its own.
ViewerRunOutcome RunList(const std::string& script, std::int64_t spacing = 100)
{
    HeadlessOptions options;
    options.Keys = ParseKeyScript(script);
    std::int64_t at = 3'000'000;
    for (std::size_t i = 0; i < options.Keys.size(); ++i) {
        ScriptedKey& key = options.Keys[i];
        const bool second = i > 0 && (key.Mouse ? key.WithPrevious
                                                : !options.Keys[i - 1].Mouse && (options.Keys[i - 1].Byte == 0 ||
                                                                                 options.Keys[i - 1].Byte == 224));
        if (i > 0 && !second) at += spacing * 1000;
        key.AtMicroseconds = at;
    }
    ViewerRunOutcome run;
    ViewerSettings settings;
    run.Result = RunHeadless(options, [&] { RunArchiveViewer(settings); });
    return run;
}

// The name on the highlighted row after n key bytes, or what went wrong.
std::string SelectedAfter(const ViewerRunOutcome& run, std::size_t keyBytes)
{
    const int row = run.HighlightedRow(keyBytes);
    if (row < 10) return "<row " + std::to_string(row) + ">";
    return run.Text(keyBytes, row, 3, 9);
}

bool AnyFrameShows(const ViewerRunOutcome& run, const std::string& text, int row)
{
    for (const RecordedFrame& f : run.Result.Frames)
        if (f.Text(row).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// Each mouse action is followed by an x (no key on the list): the frame after the keys before
// that x shows what the action did.
TEST(ListMouse, TheWheelMovesThreeRowsAndAClickSelects)
{
    ScratchDirectory directory;
    TwentyPieces(directory);
    const ViewerRunOutcome run = RunList(
        "{WheelDown}x{WheelDown}x{WheelUp}x{Click 5,20}x{Click 60,12}x{Click 5,23}x{Click 1,11}x"
        "{Press 5,14}x{Release 5,15}x{End}{WheelDown}xq");
    ASSERT_TRUE(run.Result.Ended) << run.Result.FailureMessage;
    const struct {
        std::size_t Keys;
        std::string Selected;
    } expected[] = {
        {0, "F04.ANS"},   // the wheel: three rows down
        {1, "F07.ANS"},   //
        {2, "F04.ANS"},   // and up
        {3, "F11.ANS"},   // a click on the name of row 20
        {4, "F03.ANS"},   // ... or on a description of row 12
        {5, "F03.ANS"},   // below the window: nothing
        {6, "F03.ANS"},   // on the frame: nothing
        {7, "F05.ANS"},   // a press selects, a release does nothing
        {8, "F05.ANS"},   //
        {11, "F20.ANS"},  // the wheel stops at the end
    };
    for (const auto& e : expected) EXPECT_EQ(SelectedAfter(run, e.Keys), e.Selected) << "after " << e.Keys << " keys";
}

TEST(ListMouse, ADoubleClickShowsTheEntryAndASlowOneOnlySelects)
{
    ScratchDirectory directory;
    TwentyPieces(directory);
    // Two presses on one entry within 500 ms of the clock: the file is shown (q ends it).
    const ViewerRunOutcome fast = RunList("{Click 5,12}{Click 5,12}qq");
    ASSERT_TRUE(fast.Result.Ended) << fast.Result.FailureMessage;
    EXPECT_TRUE(AnyFrameShows(fast, "art 03", 1));
    // On two entries, or further apart: selected, not shown.
    const ViewerRunOutcome two = RunList("{Click 5,12}{Click 5,13}xq");
    ASSERT_TRUE(two.Result.Ended) << two.Result.FailureMessage;
    EXPECT_FALSE(AnyFrameShows(two, "art 0", 1));
    EXPECT_EQ(SelectedAfter(two, 0), "F04.ANS");
    const ViewerRunOutcome slow = RunList("{Click 5,12}{Click 5,12}xq", 600);
    ASSERT_TRUE(slow.Result.Ended) << slow.Result.FailureMessage;
    EXPECT_FALSE(AnyFrameShows(slow, "art 0", 1));
    EXPECT_EQ(SelectedAfter(slow, 0), "F03.ANS");
}

TEST(ListSearch, SlashFindsNamesAndDescriptionsFromTheNextEntryRoundTheEnd)
{
    ScratchDirectory directory;
    TwentyPieces(directory);
    const struct {
        const char* Name;
        std::string Script;  // its last key's effect is checked
        std::string Selected;
        std::string Status;  // on row 25, "" for the settings as they were
    } cases[] = {
        {"a name, either case", "/f2\r", "F20.ANS", ""},
        {"a SAUCE title", "/PIECE 1\r", "F10.ANS", ""},
        {"n: the next hit", "/piece 1\rn", "F11.ANS", ""},
        {"N: the previous hit, round the start", "/piece 1\rN", "F19.ANS", ""},
        {"the second description", "/mars\r", "F05.ANS", ""},
        {"round the end to the selected one", "{End}/f20\r", "F20.ANS", ""},
        {"Backspace takes a character back", "/f1x\b9\r", "F19.ANS", ""},
        {"Enter alone searches again", "/piece 1\r/\r", "F11.ANS", ""},
        {"a miss keeps the selection", "{Down}/nothing\r", "F02.ANS", " /nothing: not found"},
        {"Esc cancels", "/f20\e", "F01.ANS", ""},
        {"n before any search", "n", "F01.ANS", " Nothing searched for yet"},
        {"the note goes with the next key", "/nothing\rx", "F01.ANS", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t keys = ParseKeyScript(c.Script).size();
        const ViewerRunOutcome run = RunList(c.Script + "q");
        ASSERT_TRUE(run.Result.Ended) << run.Result.FailureMessage;
        EXPECT_EQ(SelectedAfter(run, keys), c.Selected);
        const std::string status = run.Text(keys, 25, 1, 80);
        if (c.Status.empty())
            EXPECT_NE(status.find("Display Mode"), std::string::npos) << status;
        else
            EXPECT_EQ(status.rfind(c.Status, 0), 0u) << status;
    }
}

TEST(ListSearch, ThePromptShowsWhatIsTyped)
{
    ScratchDirectory directory;
    TwentyPieces(directory);
    const ViewerRunOutcome run = RunList("/Mars\eq");
    ASSERT_TRUE(run.Result.Ended) << run.Result.FailureMessage;
    EXPECT_EQ(run.Text(5, 25, 1, 7), "/Mars_ ");
    EXPECT_EQ(run.Text(6, 25, 3, 14), "Display Mode");  // Esc: the settings back
}

TEST(ListHelp, QuestionMarkAndF1ShowTheListsKeysAndAnyKeyGoesBack)
{
    ScratchDirectory directory;
    TwentyPieces(directory);
    for (const char* key : {"?", "{F1}"}) {
        SCOPED_TRACE(key);
        const std::size_t keys = ParseKeyScript(key).size();
        const ViewerRunOutcome run = RunList(std::string(key) + "x{Down}q");
        ASSERT_TRUE(run.Result.Ended) << run.Result.FailureMessage;
        const RecordedFrame* box = run.After(keys);
        ASSERT_NE(box, nullptr);
        std::string shown;
        for (int row = 1; row <= 25; ++row) shown += box->Text(row) + "\n";
        EXPECT_NE(shown.find("Keys on the list"), std::string::npos) << shown;
        std::vector<KeyHelp> lines(ListKeys().begin(), ListKeys().end());
        lines.insert(lines.end(), ListMouse().begin(), ListMouse().end());
        for (const KeyHelp& help : lines) {
            EXPECT_NE(shown.find(std::string(help.Keys)), std::string::npos) << help.Keys;
            EXPECT_NE(shown.find(std::string(help.Does)), std::string::npos) << help.Does;
        }
        EXPECT_NE(shown.find("any key goes back"), std::string::npos);
        // x went back to the list (it did nothing else), and Down moved on it.
        std::string logoRow;
        for (int column = 1; column <= 80; ++column)
            logoRow += static_cast<char>(LogoScreen.Bytes[CellOffset(column, 6)]);
        EXPECT_EQ(run.Text(keys + 1, 6, 1, 80), logoRow);
        EXPECT_EQ(SelectedAfter(run, keys + 1), "F01.ANS");
        EXPECT_EQ(SelectedAfter(run, keys + 3), "F02.ANS");
    }
}
