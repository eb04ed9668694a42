// The VGA text renderer: cell colours, the 9th pixel column, blinking, the cursor, monochrome
// attributes and the PNG it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/tables.h"
#include "platform/window/window_render.h"
#include "png_reader.h"

namespace {

// A font whose every glyph has its leftmost and rightmost columns lit on every row, so the
// 9th column and the colours show plainly; code 'o' is empty.
CodePageFont EdgeFont(int height)
{
    CodePageFont font;
    font.Height = height;
    for (auto& glyph : font.Rows)
        for (int y = 0; y < height; ++y) glyph[static_cast<std::size_t>(y)] = 0x81;
    font.Rows['o'].fill(0);
    return font;
}

struct Screen {
    int Rows;
    std::vector<std::uint8_t> Cells;
    explicit Screen(int rows) : Rows(rows), Cells(static_cast<std::size_t>(rows) * 160)
    {
        for (std::size_t i = 0; i < Cells.size(); i += 2) {
            Cells[i] = 'o';
            Cells[i + 1] = 0x07;
        }
    }
    void Put(int column, int row, std::uint8_t ch, std::uint8_t attribute)
    {
        Cells[CellOffset(column, row)] = ch;
        Cells[CellOffset(column, row) + 1] = attribute;
    }
};

RgbImage Render(const Screen& screen, const CodePageFont& font, bool nineDots, bool blinkOn = true,
                bool cursorOn = false, CursorState cursor = {}, bool mono = false, bool blinkEnabled = true)
{
    ScreenView view;
    view.Cells = screen.Cells.data();
    view.Rows = screen.Rows;
    view.Font = &font;
    view.NineDotCells = nineDots;
    view.BlinkOn = blinkOn;
    view.CursorOn = cursorOn;
    view.Cursor = cursor;
    view.Monochrome = mono;
    view.BlinkEnabled = blinkEnabled;
    RgbImage image;
    RenderScreen(view, image);
    return image;
}

// The colours of one cell's pixels, column by column within the cell (0-8), for one scan line.
std::vector<std::uint32_t> CellLine(const RgbImage& image, int column, int row, int line, int cellWidth, int cellHeight)
{
    std::vector<std::uint32_t> out;
    for (int x = 0; x < cellWidth; ++x)
        out.push_back(image.At((column - 1) * cellWidth + x, (row - 1) * cellHeight + line));
    return out;
}

}  // namespace

TEST(WindowRender, ModesHaveTheVgaSizes)
{
    CodePageFont font16 = EdgeFont(16), font8 = EdgeFont(8);
    RgbImage a = Render(Screen(25), font16, true);
    EXPECT_EQ(a.Width, 720);
    EXPECT_EQ(a.Height, 400);
    RgbImage b = Render(Screen(50), font8, false);
    EXPECT_EQ(b.Width, 640);
    EXPECT_EQ(b.Height, 400);
}

TEST(WindowRender, CellsTakeThePaletteColoursOfTheirAttribute)
{
    CodePageFont font = EdgeFont(16);
    Screen screen(25);
    for (int a = 0; a < 128; ++a) screen.Put(a % 80 + 1, a / 80 + 1, 'A', static_cast<std::uint8_t>(a));
    RgbImage image = Render(screen, font, true);
    for (int a = 0; a < 128; ++a) {
        auto line = CellLine(image, a % 80 + 1, a / 80 + 1, 5, 9, 16);
        EXPECT_EQ(line[0], VgaPalette[static_cast<std::size_t>(a & 15)]) << "attribute " << a;
        EXPECT_EQ(line[3], VgaPalette[static_cast<std::size_t>(a >> 4)]) << "attribute " << a;
    }
}

TEST(WindowRender, NinthColumnRepeatsTheEighthOnlyForLineGraphics)
{
    CodePageFont font = EdgeFont(16);
    Screen screen(25);
    const int codes[] = {'A', 191, 192, 0xC4, 0xDB, 223, 224, 255};
    for (int i = 0; i < 8; ++i) screen.Put(i + 1, 1, static_cast<std::uint8_t>(codes[i]), 0x1E);
    RgbImage image = Render(screen, font, true);
    for (int i = 0; i < 8; ++i) {
        auto line = CellLine(image, i + 1, 1, 7, 9, 16);
        EXPECT_EQ(line[7], VgaPalette[14]) << codes[i];
        bool repeats = codes[i] >= 192 && codes[i] <= 223;
        EXPECT_EQ(line[8], repeats ? VgaPalette[14] : VgaPalette[1]) << "code " << codes[i];
    }
    // In 8-dot cells there is no 9th column: cell 2 starts right after pixel 7 of cell 1.
    Screen screen50(50);
    screen50.Put(1, 1, 0xC4, 0x1E);
    screen50.Put(2, 1, 'o', 0x40);
    CodePageFont font8 = EdgeFont(8);
    RgbImage small = Render(screen50, font8, false);
    EXPECT_EQ(small.At(7, 0), VgaPalette[14]);
    EXPECT_EQ(small.At(8, 0), VgaPalette[4]);
}

TEST(WindowRender, BlinkingCellsShowOnlyTheirBackgroundInTheOffPhase)
{
    CodePageFont font = EdgeFont(16);
    Screen screen(25);
    screen.Put(1, 1, 'A', 0x9E);  // blinking yellow on blue
    screen.Put(2, 1, 'A', 0x1E);  // the same without blink
    for (bool on : {true, false}) {
        RgbImage image = Render(screen, font, true, on);
        auto blinking = CellLine(image, 1, 1, 3, 9, 16);
        auto steady = CellLine(image, 2, 1, 3, 9, 16);
        EXPECT_EQ(blinking[0], on ? VgaPalette[14] : VgaPalette[1]);
        EXPECT_EQ(blinking[3], VgaPalette[1]) << "bit 7 blinks; it is no bright background";
        EXPECT_EQ(steady[0], VgaPalette[14]);
    }
}

TEST(WindowRender, WithBlinkingDisabledBitSevenCellsShowBrightBackgroundsAndDoNotBlink)
{
    CodePageFont font = EdgeFont(16);
    Screen screen(25);
    struct Case {
        std::uint8_t Attribute;
        bool Mono;
        std::uint32_t Foreground, Background;  // blinking disabled, in both phases
    } const cases[] = {
        {0x9E, false, 0xFFFF55, 0x5555FF},  // yellow on light blue
        {0xC0, false, 0x000000, 0xFF5555},  // black on light red
        {0x8F, false, 0xFFFFFF, 0x555555},  // white on dark grey
        {0xF0, true, 0x000000, 0xFFFFFF},   // monochrome reverse, intensified
        {0x87, true, 0xAAAAAA, 0x000000},   // monochrome normal: nothing to brighten
    };
    for (const Case& c : cases) {
        screen.Put(1, 1, 'A', c.Attribute);
        for (bool blinkOn : {true, false}) {
            auto line = CellLine(Render(screen, font, true, blinkOn, false, {}, c.Mono, false), 1, 1, 3, 9, 16);
            EXPECT_EQ(line[0], c.Foreground) << std::hex << int(c.Attribute) << (blinkOn ? "" : ", off phase");
            EXPECT_EQ(line[3], c.Background) << std::hex << int(c.Attribute) << (blinkOn ? "" : ", off phase");
            // With blinking enabled the same cell blinks over its dim background.
            auto blinking = CellLine(Render(screen, font, true, blinkOn, false, {}, c.Mono, true), 1, 1, 3, 9, 16);
            EXPECT_EQ(blinking[3], c.Mono ? (c.Attribute == 0xF0 ? 0xAAAAAAu : 0u)
                                          : VgaPalette[static_cast<std::size_t>(c.Attribute >> 4 & 7)])
                << std::hex << int(c.Attribute);
            EXPECT_EQ(blinking[0], blinkOn ? c.Foreground : blinking[3]) << std::hex << int(c.Attribute);
        }
    }
}

TEST(WindowRender, CursorCoversItsLinesAcrossTheCellInTheForeground)
{
    CodePageFont font = EdgeFont(16);
    Screen screen(25);
    screen.Put(3, 2, 'o', 0x4E);  // yellow on red, empty glyph
    CursorState cursor;
    cursor.Column = 3;
    cursor.Row = 2;
    cursor.StartLine = 6;
    cursor.EndLine = 7;
    RgbImage on = Render(screen, font, true, true, true, cursor);
    RgbImage off = Render(screen, font, true, true, false, cursor);
    for (int line = 0; line < 16; ++line) {
        std::set<std::uint32_t> colours;
        for (std::uint32_t p : CellLine(on, 3, 2, line, 9, 16)) colours.insert(p);
        std::uint32_t expected = line >= 14 ? VgaPalette[14] : VgaPalette[4];
        EXPECT_EQ(colours, std::set<std::uint32_t>{expected}) << "line " << line;
        for (std::uint32_t p : CellLine(off, 3, 2, line, 9, 16)) EXPECT_EQ(p, VgaPalette[4]) << "line " << line;
    }
    // Nowhere else.
    for (std::uint32_t p : CellLine(on, 4, 2, 15, 9, 16)) EXPECT_EQ(p, VgaPalette[0]) << "cell 4,2";
}

TEST(WindowRender, MonochromeAttributes)
{
    CodePageFont font = EdgeFont(16);
    Screen screen(25);
    struct Case {
        std::uint8_t Attribute;
        std::uint32_t Foreground, Background;
        bool Underline;
    };
    const std::uint32_t black = 0x000000, grey = 0xAAAAAA, white = 0xFFFFFF;
    const Case cases[] = {
        {0x07, grey, black, false},  {0x0F, white, black, false}, {0x70, black, grey, false},
        {0x01, grey, black, true},   {0x09, white, black, true},  {0x00, black, black, false},
        {0x08, black, black, false}, {0x1E, white, black, false},
    };
    for (int i = 0; i < 8; ++i) screen.Put(i + 1, 1, 'A', cases[i].Attribute);
    RgbImage image = Render(screen, font, true, true, false, {}, true);
    for (int i = 0; i < 8; ++i) {
        auto line = CellLine(image, i + 1, 1, 4, 9, 16);
        EXPECT_EQ(line[0], cases[i].Foreground) << int(cases[i].Attribute);
        EXPECT_EQ(line[3], cases[i].Background) << int(cases[i].Attribute);
        auto bottom = CellLine(image, i + 1, 1, 15, 9, 16);
        EXPECT_EQ(bottom[3], cases[i].Underline ? cases[i].Foreground : cases[i].Background) << int(cases[i].Attribute);
    }
}

TEST(WindowRender, PngHoldsTheImageExactly)
{
    CodePageFont font = EdgeFont(16);
    Screen screen(25);
    for (int a = 0; a < 256; ++a)
        screen.Put(a % 80 + 1, a / 80 + 1, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a));
    RgbImage image = Render(screen, font, true);
    std::string path = "/tmp/zolta_window_" + std::to_string(::getpid()) + "_render.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, image, error)) << error;
    RgbImage back;
    ASSERT_TRUE(ReadPng(path, back));
    std::remove(path.c_str());
    EXPECT_EQ(back.Width, 720);
    EXPECT_EQ(back.Height, 400);
    EXPECT_TRUE(back.Pixels == image.Pixels);

    EXPECT_FALSE(WritePng("/nonexistent/dir/out.png", image, error));
    EXPECT_NE(error.find("/nonexistent/dir/out.png"), std::string::npos) << error;
}

TEST(WindowRender, DisplayAreaIsTheLargestCentred4To3WithWholePixelFactors)
{
    struct Case {
        int WindowWidth, WindowHeight, ImageWidth;
        DisplayArea Expected;
    };
    const Case cases[] = {
        {1067, 800, 720, {0, 0, 1067, 800, 1, 2, false}},      // the start size: rows doubled, columns smoothed
        {1920, 1080, 720, {240, 0, 1440, 1080, 2, 2, false}},  // full HD: pillar-boxed
        {1920, 1080, 640, {240, 0, 1440, 1080, 2, 2, false}},
        {1280, 2000, 640, {0, 520, 1280, 960, 2, 2, false}},  // a tall window: letter-boxed
        {2560, 1600, 640, {213, 0, 2133, 1600, 3, 4, false}},
        {640, 480, 720, {0, 0, 640, 480, 1, 1, false}},  // smaller than the image: one smoothed step
        {1280, 960, 640, {0, 0, 1280, 960, 2, 2, false}},
    };
    for (const Case& c : cases) {
        DisplayArea a = FitDisplayArea(c.WindowWidth, c.WindowHeight, c.ImageWidth, 400);
        std::string name = std::to_string(c.WindowWidth) + "x" + std::to_string(c.WindowHeight) + " for " +
                           std::to_string(c.ImageWidth);
        EXPECT_EQ(a.X, c.Expected.X) << name;
        EXPECT_EQ(a.Y, c.Expected.Y) << name;
        EXPECT_EQ(a.Width, c.Expected.Width) << name;
        EXPECT_EQ(a.Height, c.Expected.Height) << name;
        EXPECT_EQ(a.ScaleX, c.Expected.ScaleX) << name;
        EXPECT_EQ(a.ScaleY, c.Expected.ScaleY) << name;
        EXPECT_EQ(a.Exact, c.Expected.Exact) << name;
    }
    // An area that is a whole multiple of the image needs no smoothing.
    DisplayArea exact = FitDisplayArea(1440, 1080, 720, 540);
    EXPECT_TRUE(exact.Exact);
    EXPECT_EQ(exact.ScaleX, 2);
}
