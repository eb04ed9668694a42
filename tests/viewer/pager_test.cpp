// The pager on the headless machine: every key against the canvas cells shown and the position
// on the status row (the top, the bottom, a canvas shorter than a page, one wider than 80, 50
// rows), the search with its hits and misses, and the moves on their own.
#include "viewer/pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "viewer/key_help.h"

using namespace headless;
using namespace viewer;

namespace {

// Row r (1-based) begins "row r" and goes on with a letter a column, so a shown cell tells its
// canvas row and column; every row has its own colours.
formats::ArtImage RowsCanvas(int height, int width)
{
    formats::ArtImage canvas;
    canvas.Width = width;
    canvas.Height = height;
    canvas.Cells.resize(static_cast<std::size_t>(width) * height);
    for (int r = 0; r < height; ++r) {
        const std::string label = "row " + std::to_string(r + 1) + " ";
        for (int c = 0; c < width; ++c) {
            formats::ArtCell& cell = canvas.Cells[static_cast<std::size_t>(r) * width + c];
            cell.Character =
                static_cast<std::uint8_t>(c < static_cast<int>(label.size()) ? label[c] : 'a' + (c + r) % 26);
            cell.Attribute = static_cast<std::uint8_t>(0x10 * (r % 7) + 1 + r % 15);
        }
    }
    return canvas;
}

// Writes a word over a row of the canvas from a 0-based column.
void PutWord(formats::ArtImage& canvas, int row, int column, const std::string& word)
{
    for (std::size_t i = 0; i < word.size(); ++i)
        canvas.Cells[static_cast<std::size_t>(row) * canvas.Width + column + i].Character =
            static_cast<std::uint8_t>(word[i]);
}

HeadlessResult RunPager(const formats::ArtImage& canvas, const std::string& script, PagerOptions options = {})
{
    HeadlessOptions headlessOptions;
    headlessOptions.Keys = ParseKeyScript(script);
    return RunHeadless(headlessOptions, [&] {
        EnableMouse(true);  // as the list leaves it
        ShowCanvas(canvas, options);
    });
}

// The last frame shown while the pager waited with exactly n key bytes read.
const RecordedFrame* While(const HeadlessResult& result, std::size_t keyBytes)
{
    const RecordedFrame* last = nullptr;
    for (const RecordedFrame& f : result.Frames)
        if (f.KeysRead == keyBytes) last = &f;
    return last;
}

// The art area of a frame is the canvas from row top and column left (0-based), blank past its
// edges; the first difference is reported.
void ExpectShows(const RecordedFrame& frame, const formats::ArtImage& canvas, int top, int left)
{
    for (int row = 1; row < frame.Rows; ++row)
        for (int column = 1; column <= 80; ++column) {
            const int r = top + row - 1, c = left + column - 1;
            formats::ArtCell expected{' ', 0x07};
            if (r < canvas.Height && c < canvas.Width)
                expected = canvas.Cells[static_cast<std::size_t>(r) * canvas.Width + c];
            if (frame.CharAt(column, row) != expected.Character ||
                frame.AttributeAt(column, row) != expected.Attribute) {
                ADD_FAILURE() << "column " << column << " row " << row << " shows '" << frame.Text(row) << "'";
                return;
            }
        }
}

std::string PositionOf(const RecordedFrame& frame)
{
    std::string text = frame.Text(frame.Rows, 46, 80);
    text.erase(0, text.find_first_not_of(" \0", 0, 2));
    return text;
}

struct Step {
    const char* Keys;
    int Top, Left;  // 0-based, after the keys
    const char* Position;
};

struct KeysCase {
    const char* Name;
    int Height, Width;
    PagerOptions Options;
    std::vector<Step> Steps;  // from the first frame on; the pager is then ended by q
};

TEST(Pager, EveryKeyMovesTheViewWithinTheCanvas)
{
    const KeysCase cases[] = {
        {"a hundred rows",
         100,
         80,
         {},
         {{"", 0, 0, "rows 1-24/100 TOP"},          {"{Down}", 1, 0, "rows 2-25/100 25%"},
          {"j", 2, 0, "rows 3-26/100 26%"},         {"\r", 3, 0, "rows 4-27/100 27%"},
          {"{Up}", 2, 0, "rows 3-26/100 26%"},      {"k", 1, 0, "rows 2-25/100 25%"},
          {"{PgDn}", 25, 0, "rows 26-49/100 49%"},  {" ", 49, 0, "rows 50-73/100 73%"},
          {"f", 73, 0, "rows 74-97/100 97%"},       {"f", 76, 0, "rows 77-100/100 END"},
          {"{Down}", 76, 0, "rows 77-100/100 END"}, {"j", 76, 0, "rows 77-100/100 END"},
          {"{PgDn}", 76, 0, "rows 77-100/100 END"}, {"{PgUp}", 52, 0, "rows 53-76/100 76%"},
          {"b", 28, 0, "rows 29-52/100 52%"},       {"b", 4, 0, "rows 5-28/100 28%"},
          {"{PgUp}", 0, 0, "rows 1-24/100 TOP"},    {"b", 0, 0, "rows 1-24/100 TOP"},
          {"k", 0, 0, "rows 1-24/100 TOP"},         {"{Up}", 0, 0, "rows 1-24/100 TOP"},
          {"{End}", 76, 0, "rows 77-100/100 END"},  {"{Home}", 0, 0, "rows 1-24/100 TOP"},
          {"G", 76, 0, "rows 77-100/100 END"},      {"g", 0, 0, "rows 1-24/100 TOP"},
          {"{Right}", 0, 0, "rows 1-24/100 TOP"},   {"{Left}", 0, 0, "rows 1-24/100 TOP"},
          {"xHP", 0, 0, "rows 1-24/100 TOP"}}},
        {"shorter than a page",
         3,
         40,
         {},
         {{"", 0, 0, "rows 1-3/3 END"},
          {"{Down}jf{PgDn}", 0, 0, "rows 1-3/3 END"},
          {"{End}G{Up}kb{PgUp}", 0, 0, "rows 1-3/3 END"},
          {"{Right}", 0, 0, "rows 1-3/3 END"}}},
        {"wider than 80",
         30,
         100,
         {},
         {{"", 0, 0, "cols 1-80/100 rows 1-24/30 TOP"},
          {"{Left}", 0, 0, "cols 1-80/100 rows 1-24/30 TOP"},
          {"{Right}", 0, 8, "cols 9-88/100 rows 1-24/30 TOP"},
          {"{Right}", 0, 16, "cols 17-96/100 rows 1-24/30 TOP"},
          {"{Right}", 0, 20, "cols 21-100/100 rows 1-24/30 TOP"},
          {"{Right}", 0, 20, "cols 21-100/100 rows 1-24/30 TOP"},
          {"G", 6, 20, "cols 21-100/100 rows 7-30/30 END"},
          {"{Left}", 6, 12, "cols 13-92/100 rows 7-30/30 END"}}},
        {"fifty rows, from the end",
         120,
         80,
         {.Rows = 50, .StartAtEnd = true, .Note = {}},
         {{"", 71, 0, "rows 72-120/120 END"},
          {"{PgUp}", 22, 0, "rows 23-71/120 59%"},
          {"b", 0, 0, "rows 1-49/120 TOP"},
          {" ", 49, 0, "rows 50-98/120 81%"}}},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const formats::ArtImage canvas = RowsCanvas(c.Height, c.Width);
        std::string script;
        for (const Step& step : c.Steps) script += step.Keys;
        const HeadlessResult result = RunPager(canvas, script + "q", c.Options);
        ASSERT_TRUE(!result.Failed) << result.FailureMessage;
        EXPECT_EQ(result.KeysRead, ParseKeyScript(script).size() + 1);
        std::size_t keys = 0;
        for (const Step& step : c.Steps) {
            keys += ParseKeyScript(step.Keys).size();
            SCOPED_TRACE(std::string("after '") + step.Keys + "'");
            const RecordedFrame* frame = While(result, keys);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->Rows, c.Options.Rows);
            ExpectShows(*frame, canvas, step.Top, step.Left);
            EXPECT_EQ(PositionOf(*frame), step.Position);
        }
        // Back in 80x25 with the cursor hidden and blinking on.
        EXPECT_EQ(result.Final.Rows, 25);
        EXPECT_TRUE(result.Final.BlinkEnabled);
        EXPECT_NE(result.Final.Cursor.StartLine & 0x20, 0);
    }
}

TEST(Pager, TheStatusRowKeepsThePacksMarkerAndTellsOfACut)
{
    formats::ArtImage canvas = RowsCanvas(30, 80);
    canvas.Status = formats::ArtStatus::Cut;
    const HeadlessResult result = RunPager(canvas, "q");
    const RecordedFrame* frame = While(result, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Text(25, 36, 44), ">>ZOLtA<<");
    const std::uint8_t colours[9] = {15, 7, 8, 7, 15, 7, 8, 7, 15};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(frame->AttributeAt(36 + i, 25), colours[i]) << i;
    EXPECT_EQ(frame->Text(25, 1, 18), "cut at 50,000 rows");
    EXPECT_EQ(frame->AttributeAt(80, 25), 7);

    // Space at the end goes on past it; iCE colours as the canvas says while it is shown.
    canvas = RowsCanvas(2, 80);
    canvas.NonBlink = true;
    const HeadlessResult spaced = RunPager(canvas, " ");
    EXPECT_EQ(spaced.KeysRead, 1u);
    ASSERT_NE(While(spaced, 0), nullptr);
    EXPECT_FALSE(While(spaced, 0)->BlinkEnabled);
    EXPECT_TRUE(spaced.Final.BlinkEnabled);
}

TEST(Pager, SearchFindsTheTextInAnyCaseAndShowsTheMatchReversed)
{
    formats::ArtImage canvas = RowsCanvas(100, 120);
    PutWord(canvas, 10, 30, "Harbour");   // on the first page
    PutWord(canvas, 89, 2, "HARBOUR");    // on row 90
    PutWord(canvas, 95, 100, "harbour");  // past column 80
    PutWord(canvas, 50, 10,
            "Caf\x82 \x80"
            "A");  // code page 437: é, Ç
    const HeadlessResult result = RunPager(canvas, "/harBOUR\rnnnNN/zzz\r/\rn/ab\e/\bg/CAF\x90 \x87\x61\rq");
    ASSERT_TRUE(!result.Failed) << result.FailureMessage;
    struct Expected {
        std::size_t Keys;
        int Top, Left;
        int HitRow, HitColumn, HitLength;  // 0-based on the canvas; -1: none reversed
        const char* Message;               // columns 1-34 of the status row
    };
    const Expected steps[] = {
        {1, 0, 0, -1, 0, 0, "/"},
        {8, 0, 0, -1, 0, 0, "/harBOUR"},
        {9, 0, 0, 10, 30, 7, ""},               // on the page: the view stays
        {10, 76, 0, 89, 2, 7, ""},              // row 90: as far down as the canvas goes
        {11, 76, 32, 95, 100, 7, ""},           // past column 80: whole pans to the right
        {12, 76, 32, 95, 100, 7, "not found"},  // no more: the last match stays
        {13, 76, 0, 89, 2, 7, ""},              // back, and to the left again
        {14, 10, 0, 10, 30, 7, ""},
        {19, 10, 0, 10, 30, 7, "not found"},  // a miss changes nothing else
        {21, 10, 0, 10, 30, 7, "not found"},  // an empty pattern: the last one, zzz
        {22, 10, 0, 10, 30, 7, "not found"},
        {26, 10, 0, 10, 30, 7, ""},  // Esc gives up the prompt
        {28, 10, 0, 10, 30, 7, ""},  // so does Backspace on nothing
        {29, 0, 0, 10, 30, 7, ""},
        {38, 50, 0, 50, 10, 7, ""},  // \x82 and \x80 found as their other cases
    };
    for (const Expected& step : steps) {
        SCOPED_TRACE("after " + std::to_string(step.Keys) + " keys");
        const RecordedFrame* frame = While(result, step.Keys);
        ASSERT_NE(frame, nullptr);
        const std::string message = step.Message;
        EXPECT_EQ(frame->Text(25, 1, 34), message + std::string(34 - message.size(), '\0'));
        formats::ArtImage shown = canvas;
        if (step.HitRow >= 0)
            for (int i = 0; i < step.HitLength; ++i) {
                std::uint8_t& attribute =
                    shown.Cells[static_cast<std::size_t>(step.HitRow) * shown.Width + step.HitColumn + i].Attribute;
                const int foreground = attribute & 7, background = attribute >> 4 & 7;
                attribute = static_cast<std::uint8_t>(foreground == background ? 0x70 : foreground << 4 | background);
            }
        ExpectShows(*frame, shown, step.Top, step.Left);
    }
}

// The wheel moves three rows a notch and a click nothing, neither typing a key; ? and F1 show
// the display's keys in the list's box, and any key or a click goes back to the same view.
TEST(Pager, TheWheelScrollsAndTheKeysBoxGoesBackToTheView)
{
    const formats::ArtImage canvas = RowsCanvas(100, 80);
    const HeadlessResult result =
        RunPager(canvas, "{WheelDown}x{WheelDown 40,20}x{WheelUp}x{Click 5,5}x{PgDn}?z{F1}{Click 3,3}q");
    ASSERT_TRUE(!result.Failed) << result.FailureMessage;
    EXPECT_EQ(result.KeysRead, 11u) << "no report typed a key";
    const struct {
        std::size_t Keys;
        int Top;
        const char* Position;
    } steps[] = {{0, 3, "rows 4-27/100 27%"},  // a frame waits for a key after the reports before it
                 {1, 6, "rows 7-30/100 30%"},   {2, 3, "rows 4-27/100 27%"},   {3, 3, "rows 4-27/100 27%"},
                 {8, 27, "rows 28-51/100 51%"}, {10, 27, "rows 28-51/100 51%"}};
    for (const auto& step : steps) {
        SCOPED_TRACE("after " + std::to_string(step.Keys) + " keys");
        const RecordedFrame* frame = While(result, step.Keys);
        ASSERT_NE(frame, nullptr);
        ExpectShows(*frame, canvas, step.Top, 0);
        EXPECT_EQ(PositionOf(*frame), step.Position);
    }
    // The box after ? (7 keys) and after F1 (10, before the click): the display's own keys.
    for (const std::size_t keys : {std::size_t{7}, std::size_t{10}}) {
        SCOPED_TRACE("box after " + std::to_string(keys) + " keys");
        std::string screen;
        for (const RecordedFrame& frame : result.Frames) {
            if (frame.KeysRead != keys) continue;
            for (int row = 1; row <= 25; ++row) screen += frame.Text(row) + "\n";
            if (screen.find("Keys in a file") != std::string::npos) break;
            screen.clear();
        }
        EXPECT_NE(screen.find("Keys in a file"), std::string::npos);
        for (const KeyHelp& key : DisplayKeys()) EXPECT_NE(screen.find(key.Keys), std::string::npos) << key.Keys;
        EXPECT_NE(screen.find("any key goes back"), std::string::npos);
    }
}

TEST(CanvasView, MovesStopAtTheEdgesAndTheSearchLooksBothWays)
{
    formats::ArtImage canvas = RowsCanvas(10, 20);
    PutWord(canvas, 2, 4, "word");
    PutWord(canvas, 2, 14, "WORD");
    PutWord(canvas, 7, 0, "Word");
    struct Look {
        int Row, Column;
        bool Forward;
        int HitRow, HitColumn;  // -1: none
    };
    const Look looks[] = {
        {0, 0, true, 2, 4},   {2, 4, true, 2, 4},   {2, 5, true, 2, 14},  {2, 15, true, 7, 0},  {7, 1, true, -1, 0},
        {9, 20, false, 7, 0}, {7, 0, false, 2, 14}, {2, 14, false, 2, 4}, {2, 4, false, -1, 0},
    };
    for (const Look& look : looks) {
        const CanvasHit hit = FindOnCanvas(canvas, "wORd", look.Row, look.Column, look.Forward);
        EXPECT_EQ(hit.Row, look.HitRow) << look.Row << "," << look.Column << (look.Forward ? " forward" : " backward");
        if (hit.Found()) {
            EXPECT_EQ(hit.Column, look.HitColumn);
        }
    }
    EXPECT_FALSE(FindOnCanvas(canvas, "", 0, 0, true).Found());
    EXPECT_FALSE(FindOnCanvas(canvas, std::string(21, 'a'), 0, 0, true).Found());

    CanvasView view = ViewOf(canvas, 4);
    ScrollCanvas(view, WheelRows);
    EXPECT_EQ(view.Top, 3);
    ScrollCanvas(view, WheelRows * 3);
    EXPECT_EQ(view.Top, 6);
    ScrollCanvas(view, -2'000'000'000);
    ScrollCanvas(view, -2'000'000'000);
    EXPECT_EQ(view.Top, 0);
    ScrollCanvas(view, 2'000'000'000);
    ScrollCanvas(view, 2'000'000'000);
    EXPECT_EQ(view.Top, 6);
    EXPECT_EQ(PositionText(ViewOf(formats::ArtImage{}, 24)), "rows 0/0 END");
}

}  // namespace
