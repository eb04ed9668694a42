// Art read into a canvas: the rows that scroll off the page stay above it, the cursor addresses
// the page it is on, the bottom ends at the last row that shows something, and the bound on rows.
// The construct table of the art display gives each canvas its expected rows too.
#include <string>
#include <vector>

#include "ansi/art/art_canvas.h"
#include "ansi/art/ice_colours.h"
#include "ansi_support.h"

using namespace ansi::art;
using formats::ArtImage;
using formats::ArtStatus;

namespace {

std::string CanvasRow(const ArtImage& canvas, int row)
{
    std::string text;
    for (int column = 0; column < canvas.Width; ++column)
        text += static_cast<char>(canvas.Cells[static_cast<std::size_t>(row - 1) * canvas.Width + column].Character);
    return text;
}

std::uint8_t CanvasAttribute(const ArtImage& canvas, int column, int row)
{
    return canvas.Cells[static_cast<std::size_t>(row - 1) * canvas.Width + column - 1].Attribute;
}

class AnsiCanvas : public AnsiTest {
protected:
    static ArtImage CanvasOf(const std::string& bytes, const ArtOptions& options = {})
    {
        WriteFile("TEST.ANS", bytes);
        ArtImage canvas;
        HeadlessResult result = RunHeadless(HeadlessOptions{}, [&] {
            canvas = ReadArtCanvas("TEST.ANS", options);
            EXPECT_TRUE(BlinkEnabled()) << "the adapter left as it was";
        });
        EXPECT_FALSE(result.Ended || result.Failed) << result.ErrorOutput << result.FailureMessage;
        EXPECT_TRUE(result.Frames.empty() || result.Final.Text(1) == Padded("")) << "nothing shown";
        return canvas;
    }
};

struct CanvasCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Rows;  // the whole canvas, each row padded
    ArtOptions Options = {};
};

std::vector<CanvasCase> CanvasCases()
{
    return {
        {"lines that fit a page", "one\r\ntwo\r\n", {"one", "two"}},
        {"the last line without its end", "one\r\ntwo", {"one", "two"}},
        {"blank lines are rows, the last line end is none", "one\r\n\r\n\r\n", {"one", "", ""}},
        {"a coloured blank below the cursor is a row", "one\x1b[3;1H\x1b[44m \x1b[0m\x1b[1;1H", {"one", "", ""}},
        {"blanks below the cursor are none", "one\x1b[3;1H \x1b[1;1H", {"one"}},
        {"an empty file is one blank row", "", {""}},
        {"a clear leaves the rows above the page", NumberedLines("L", 26) + "\x1b[2Jtop", {"L01", "L02", "top"}},
        {"a full row and its line end take one row", std::string(80, 'x') + "\r\nnext", {std::string(80, 'x'), "next"}},
        {"the art ends at its length", "shown\r\nnot shown", {"shown"}, {.Length = 7}},
        {"the art ends at a Ctrl-Z", "shown\x1a\r\nnot shown", {"shown"}},
    };
}

}  // namespace

TEST_F(AnsiCanvas, RowsOfTheCanvas)
{
    for (const CanvasCase& c : CanvasCases()) {
        SCOPED_TRACE(c.Name);
        const ArtImage canvas = CanvasOf(c.Bytes, c.Options);
        ASSERT_EQ(canvas.Width, 80);
        ASSERT_EQ(canvas.Height, static_cast<int>(c.Rows.size()));
        EXPECT_EQ(canvas.Status, ArtStatus::Whole);
        for (int row = 1; row <= canvas.Height; ++row)
            EXPECT_EQ(CanvasRow(canvas, row), Padded(c.Rows[static_cast<std::size_t>(row) - 1])) << "row " << row;
    }
}

TEST_F(AnsiCanvas, RowsScrolledOffStayAboveAndTheCursorAddressesItsPage)
{
    for (std::uint8_t rows : {std::uint8_t{25}, std::uint8_t{50}}) {
        SCOPED_TRACE(int(rows));
        // 100 lines, then the cursor home and up from the bottom: both on the last page.
        const ArtImage canvas =
            CanvasOf(NumberedLines("L", 100, 3) + "\x1b[1;5HH\x1b[99B\x1b[2AU\x1b[s\x1b[u!", {.Rows = rows});
        ASSERT_EQ(canvas.Height, 100);
        EXPECT_EQ(CanvasRow(canvas, 1), Padded("L001"));
        EXPECT_EQ(CanvasRow(canvas, 75), Padded("L075"));
        // The page is rows 101 - rows + 1 .. 101: the line end of L100 began row 101, blank.
        const int top = 101 - rows + 1;
        const std::string topLine = "L0" + std::to_string(top);
        EXPECT_EQ(CanvasRow(canvas, top), Padded(topLine + "H"));
        EXPECT_EQ(CanvasRow(canvas, 99), Padded("L099 U!"));
        EXPECT_EQ(CanvasRow(canvas, 100), Padded("L100"));
    }
}

TEST_F(AnsiCanvas, ColoursAndIceColoursAsTheDisplayGivesThem)
{
    const ArtImage plain = CanvasOf("\x1b[1;33;44mY\x1b[5mB");
    EXPECT_EQ(CanvasAttribute(plain, 1, 1), 0x1E);
    EXPECT_EQ(CanvasAttribute(plain, 2, 1), 0x9E);
    EXPECT_FALSE(plain.NonBlink);
    const ArtImage ice = CanvasOf("\x1b[?33h\x1b[5;44mB");
    EXPECT_TRUE(ice.NonBlink);
    EXPECT_EQ(CanvasAttribute(ice, 1, 1), 0x97);
    EXPECT_TRUE(CanvasOf("B", {.IceAtStart = true}).NonBlink);
}

TEST_F(AnsiCanvas, ArtLongerThanTheBoundIsCutAndNotReadOn)
{
    const int lines = CanvasMaxRows + 10;
    std::string bytes;
    for (int i = 1; i <= lines; ++i) bytes += std::to_string(i) + "\n";
    const ArtImage canvas = CanvasOf(bytes);
    ASSERT_EQ(canvas.Height, CanvasMaxRows);
    EXPECT_EQ(canvas.Status, ArtStatus::Cut);
    EXPECT_EQ(canvas.Notes, "cut at 50000 rows");
    EXPECT_EQ(CanvasRow(canvas, CanvasMaxRows), Padded(std::to_string(CanvasMaxRows)));
    EXPECT_EQ(CanvasOf(NumberedLines("L", CanvasMaxRows - 1, 5)).Status, ArtStatus::Whole);
}

// Blank rows at the end are rows of the canvas without being stored: line feeds past the bound
// cost no cells; blank rows with something after them are stored as they were.
TEST_F(AnsiCanvas, BlankRowsAtTheEndAreNotStored)
{
    ArtImage feeds = CanvasOf("x" + std::string(CanvasMaxRows + 10, '\n') + "y");
    EXPECT_EQ(feeds.Height, CanvasMaxRows - 1) << "cut at a line end, which adds no row";
    EXPECT_EQ(feeds.Status, ArtStatus::Cut);
    ASSERT_LE(feeds.Cells.size(), 25u * 80) << "the first page at most: it was erased in the console's colours";
    EXPECT_EQ(CanvasRow(feeds, 1), Padded("x"));
    MaterializeCanvas(feeds);
    ASSERT_EQ(feeds.Cells.size(), static_cast<std::size_t>(CanvasMaxRows - 1) * 80);
    EXPECT_EQ(CanvasRow(feeds, CanvasMaxRows - 1), Padded(""));
    EXPECT_EQ(CanvasAttribute(feeds, 80, CanvasMaxRows - 1), 0);

    const ArtImage between = CanvasOf("x" + std::string(60, '\n') + "y");
    EXPECT_EQ(between.Height, 61);
    ASSERT_EQ(between.Cells.size(), 61u * 80);
    EXPECT_EQ(CanvasRow(between, 30), Padded(""));
    EXPECT_EQ(CanvasAttribute(between, 1, 30), 0);
    EXPECT_EQ(CanvasRow(between, 61), Padded("y"));
}
