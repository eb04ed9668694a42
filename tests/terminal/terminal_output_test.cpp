// Drawing of the terminal backend: whatever sequence of frames is drawn, a terminal (libvterm)
// ends up showing exactly the emulated screen, with few bytes and no control byte of the
// screen's own.
#include "platform/terminal/terminal_output.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/backend/tables.h"
#include "platform/display/colour_order.h"

using namespace terminal;
using namespace backend;

namespace {

void ToString(void* context, const char* bytes, std::size_t count)
{
    static_cast<std::string*>(context)->append(bytes, count);
}

struct Screen {
    std::vector<std::uint8_t> Cells = std::vector<std::uint8_t>(80 * 50 * 2, 0);
    int Rows = 25;

    Screen() { Fill(' ', 7); }
    void Fill(std::uint8_t ch, std::uint8_t attribute)
    {
        for (std::size_t i = 0; i < Cells.size(); i += 2) {
            Cells[i] = ch;
            Cells[i + 1] = attribute;
        }
    }
    void Set(int column, int row, std::uint8_t ch, std::uint8_t attribute)
    {
        Cells[CellOffset(column, row)] = ch;
        Cells[CellOffset(column, row) + 1] = attribute;
    }
    Frame AsFrame(bool blinkOn = true, bool mono = false, bool blinkEnabled = true) const
    {
        Frame f;
        f.Cells = Cells.data();
        f.Rows = Rows;
        f.BlinkOn = blinkOn;
        f.BlinkEnabled = blinkEnabled;
        f.Monochrome = mono;
        f.CursorColumn = 5;
        f.CursorRow = 3;
        return f;
    }
};

// A renderer drawing into libvterm.
struct Harness {
    ScreenRenderer Renderer;
    std::string Bytes;
    OutputBuffer Out{&ToString, &Bytes};
    VTerm* Term;
    VTermScreen* VScreen;
    int Columns, Rows;

    Harness(ColourMode mode, bool utf8, int columns = 80, int rows = 25)
        : Renderer(mode, utf8), Columns(columns), Rows(rows)
    {
        Term = vterm_new(rows, columns);
        vterm_set_utf8(Term, 1);
        VScreen = vterm_obtain_screen(Term);
        vterm_screen_enable_altscreen(VScreen, 1);
        vterm_screen_reset(VScreen, 1);
        vterm_state_set_bold_highbright(vterm_obtain_state(Term), 1);
        Renderer.SetTerminalSize(columns, rows);
    }
    ~Harness() { vterm_free(Term); }

    // Draws and returns the bytes it took.
    std::string Draw(const Frame& frame)
    {
        Bytes.clear();
        Renderer.Draw(frame, Out);
        Out.Flush();
        vterm_input_write(Term, Bytes.data(), Bytes.size());
        vterm_screen_flush_damage(VScreen);
        return Bytes;
    }

    VTermScreenCell At(int column, int row) const
    {
        VTermScreenCell cell;
        vterm_screen_get_cell(VScreen, VTermPos{row - 1, column - 1}, &cell);
        return cell;
    }

    std::uint32_t Rgb(VTermColor c) const
    {
        vterm_screen_convert_color_to_rgb(VScreen, &c);
        return static_cast<std::uint32_t>(c.rgb.red) << 16 | static_cast<std::uint32_t>(c.rgb.green) << 8 | c.rgb.blue;
    }

    // Every visible cell shows what the frame says, in true colour.
    void ExpectShows(const Frame& f, const char* where)
    {
        for (int r = 1; r <= f.Rows && r <= Rows; ++r) {
            for (int c = 1; c <= 80 && c <= Columns; ++c) {
                const std::uint8_t* p = f.Cells + CellOffset(c, r);
                CellLook look = LookOf(p[0], p[1], f.Monochrome, f.BlinkOn, f.BlinkEnabled);
                VTermScreenCell cell = At(c, r);
                char32_t glyph = cell.chars[0] ? cell.chars[0] : U' ';
                ASSERT_EQ(glyph, Cp437ToUnicode[look.Glyph]) << where << " at " << c << "," << r;
                ASSERT_EQ(Rgb(cell.fg), VgaPalette[look.Foreground]) << where << " at " << c << "," << r;
                ASSERT_EQ(Rgb(cell.bg), VgaPalette[look.Background]) << where << " at " << c << "," << r;
                ASSERT_EQ(cell.attrs.underline != 0, look.Underline) << where << " at " << c << "," << r;
                ASSERT_FALSE(cell.attrs.blink) << where << " at " << c << "," << r;  // blinking is ours
            }
        }
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
        EXPECT_EQ(pos.col + 1, f.CursorColumn) << where;
        EXPECT_EQ(pos.row + 1, f.CursorRow) << where;
    }

    // Every cell of the terminal looks as it does on another one (in any colour mode).
    void ExpectSameAs(const Harness& other, const char* where) const
    {
        for (int r = 1; r <= Rows; ++r) {
            for (int c = 1; c <= Columns; ++c) {
                const VTermScreenCell a = At(c, r), b = other.At(c, r);
                ASSERT_EQ(a.chars[0], b.chars[0]) << where << " at " << c << "," << r;
                ASSERT_TRUE(vterm_color_is_equal(&a.fg, &b.fg)) << where << " at " << c << "," << r;
                ASSERT_TRUE(vterm_color_is_equal(&a.bg, &b.bg)) << where << " at " << c << "," << r;
                ASSERT_EQ(a.attrs.bold, b.attrs.bold) << where << " at " << c << "," << r;
                ASSERT_EQ(a.attrs.underline, b.attrs.underline) << where << " at " << c << "," << r;
            }
        }
    }
};

}  // namespace

TEST(TerminalOutput, AnySequenceOfFramesEndsUpOnTheTerminalExactly)
{
    for (int columns : {80, 100}) {
        Harness h(ColourMode::TrueColour, true, columns, 30);
        Screen s;
        std::mt19937 random(columns);
        auto any = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        bool blinkEnabled = true;
        h.Draw(s.AsFrame());
        h.ExpectShows(s.AsFrame(), "blank");
        for (int step = 0; step < 300; ++step) {
            int kind = any(6);
            if (kind == 0) {  // a few scattered cells
                for (int i = 0; i < 1 + any(6); ++i)
                    s.Set(1 + any(80), 1 + any(25), static_cast<std::uint8_t>(any(256)),
                          static_cast<std::uint8_t>(any(256)));
            } else if (kind == 1) {  // a run along a row, some cells the same as before
                int row = 1 + any(25), from = 1 + any(80), attribute = any(256);
                for (int c = from; c <= 80 && c < from + any(30); ++c)
                    if (any(3))
                        s.Set(c, row, static_cast<std::uint8_t>('A' + any(26)), static_cast<std::uint8_t>(attribute));
            } else if (kind == 2) {  // the whole screen slides one column
                for (int r = 1; r <= 25; ++r)
                    for (int c = 80; c > 1; --c)
                        s.Set(c, r, s.Cells[CellOffset(c - 1, r)], s.Cells[CellOffset(c - 1, r) + 1]);
            } else if (kind == 3) {
                s.Set(80, 25, static_cast<std::uint8_t>(any(256)), static_cast<std::uint8_t>(any(256)));
            } else if (kind == 4) {  // rows of a region move up or down, a few cells of them change
                const int top = 1 + any(24), bottom = top + 1 + any(25 - top), shift = 1 + any(bottom - top);
                const bool up = any(2) == 0;
                std::vector<std::uint8_t> before = s.Cells;
                for (int r = top; r <= bottom; ++r) {
                    const int from = up ? r + shift : r - shift;
                    for (int c = 1; c <= 80; ++c) {
                        const bool inside = from >= top && from <= bottom;
                        s.Set(c, r, inside ? before[CellOffset(c, from)] : static_cast<std::uint8_t>(any(256)),
                              inside ? before[CellOffset(c, from) + 1] : static_cast<std::uint8_t>(any(256)));
                    }
                }
                if (any(2)) s.Set(1 + any(80), 1 + any(25), '#', static_cast<std::uint8_t>(any(256)));
            } else if (any(4) == 0) {  // bit 7 between blinking and bright backgrounds
                blinkEnabled = !blinkEnabled;
            }
            Frame f = s.AsFrame(any(2) == 0, false, blinkEnabled);
            f.CursorColumn = 1 + any(80);
            f.CursorRow = 1 + any(25);
            h.Draw(f);
            h.ExpectShows(f, ("step " + std::to_string(step)).c_str());
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(TerminalOutput, OnlyChangedCellsAreWritten)
{
    Harness h(ColourMode::TrueColour, true);
    Screen s;
    h.Draw(s.AsFrame());
    EXPECT_EQ(h.Draw(s.AsFrame()), "");  // nothing changed, nothing written
    s.Set(40, 12, 'Z', 0x1E);
    std::string one = h.Draw(s.AsFrame());
    EXPECT_LT(one.size(), 70u) << one;
    EXPECT_NE(one.find('Z'), std::string::npos);
    h.ExpectShows(s.AsFrame(), "one cell");

    // A row of one attribute is one SGR, not one per cell.
    for (int c = 1; c <= 80; ++c) s.Set(c, 5, 'x', 0x4F);
    std::string row = h.Draw(s.AsFrame());
    std::size_t sgr = 0;
    for (std::size_t i = row.find('m'); i != std::string::npos; i = row.find('m', i + 1)) ++sgr;
    EXPECT_LE(sgr, 2u) << row;
    h.ExpectShows(s.AsFrame(), "row");
}

// A pager's scroll: the rows of the art area move by whole rows, the status row below changes.
TEST(TerminalOutput, RowsThatMovedAreScrolledByTheTerminal)
{
    struct Case {
        ColourMode Mode;
        int Rows, Columns, TerminalRows;
        std::vector<int> Shifts;  // rows up (> 0) or down (< 0), one frame each
    };
    const Case cases[] = {
        {ColourMode::TrueColour, 25, 80, 25, {1, 1, 1, -1, 3, -2, 20, -23}},
        {ColourMode::TrueColour, 50, 100, 60, {1, 1, -1, 10, -48, 48}},
        {ColourMode::Ansi16, 25, 80, 30, {1, -1, 1, 5}},
        {ColourMode::Xterm256, 25, 100, 25, {-1, 1}},
    };
    for (const Case& test : cases) {
        Harness h(test.Mode, true, test.Columns, test.TerminalRows);
        Screen s;
        s.Rows = test.Rows;
        const int art = test.Rows - 1;  // the last row is the status row
        std::mt19937 random(static_cast<unsigned>(test.Rows + test.Columns));
        // A row of art: a colour change every few cells, a different text on every row.
        auto artRow = [&](int row, int line) {
            for (int c = 1; c <= 80; ++c) {
                const int attribute = c / 6 % 2 ? 0x10 * static_cast<int>(random() % 8) + 1 + line % 15 : 0x07;
                s.Set(c, row, static_cast<std::uint8_t>(c < 60 ? 'A' + (line + c) % 26 : ' '),
                      static_cast<std::uint8_t>(attribute));
            }
        };
        int topLine = 0;
        auto status = [&] {
            const std::string text = "rows " + std::to_string(topLine + 1) + " of many";
            for (int c = 1; c <= 80; ++c)
                s.Set(c, test.Rows, c <= static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[c - 1]) : ' ',
                      0x70);
        };
        for (int r = 1; r <= art; ++r) artRow(r, r);
        status();
        Frame first = s.AsFrame();
        const std::size_t repaint = h.Draw(first).size();
        for (std::size_t step = 0; step < test.Shifts.size(); ++step) {
            const int shift = test.Shifts[step];
            const std::vector<std::uint8_t> before = s.Cells;
            topLine += shift;
            for (int r = 1; r <= art; ++r) {
                const int from = r + shift;
                if (from >= 1 && from <= art)
                    std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(CellOffset(1, from)), 160,
                                s.Cells.begin() + static_cast<std::ptrdiff_t>(CellOffset(1, r)));
                else
                    artRow(r, topLine + r + 1000);
            }
            status();
            Frame f = s.AsFrame();
            f.CursorColumn = 1 + static_cast<int>(step) * 7 % 80;
            f.CursorRow = 1 + static_cast<int>(step) * 5 % test.Rows;
            const std::string where = std::to_string(test.Rows) + " rows, step " + std::to_string(step);
            const std::size_t bytes = h.Draw(f).size();
            Harness fresh(test.Mode, true, test.Columns, test.TerminalRows);
            fresh.Draw(f);
            h.ExpectSameAs(fresh, where.c_str());
            if (test.Mode == ColourMode::TrueColour) h.ExpectShows(f, where.c_str());
            if (testing::Test::HasFatalFailure()) return;
            // Only the rows brought in and the status row are written (with a little to spare);
            // a move of most of the screen writes most of it anyway.
            const std::size_t rowsWritten = static_cast<std::size_t>(std::abs(shift)) + 1;
            if (std::abs(shift) < art / 2) {
                EXPECT_LT(bytes, repaint * rowsWritten / static_cast<std::size_t>(test.Rows) + 80) << where;
            }
            // What lies beyond the screen stays in the terminal's own colours.
            for (int r = 1; r <= test.TerminalRows; ++r) {
                for (int c = 81; c <= test.Columns; ++c) {
                    VTermScreenCell cell = h.At(c, r);
                    ASSERT_EQ(cell.chars[0], 0u) << where << " at " << c << "," << r;
                    ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << where << " at " << c << "," << r;
                }
            }
            for (int r = test.Rows + 1; r <= test.TerminalRows; ++r) {
                VTermScreenCell cell = h.At(1, r);
                ASSERT_EQ(cell.chars[0], 0u) << where << " below the screen";
                ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << where << " below the screen";
            }
        }
    }
}

TEST(TerminalOutput, NoByteOfScreenMemoryReachesTheTerminalAsAControl)
{
    for (ColourMode mode : {ColourMode::TrueColour, ColourMode::Xterm256, ColourMode::Ansi16}) {
        for (bool utf8 : {true, false}) {
            Harness h(mode, utf8);
            Screen s;
            for (int c = 0; c < 256; ++c)
                for (int a : {0x07, 0x8F, 0x70})
                    s.Set(c % 80 + 1,
                          c / 80 + 1 +
                              (a == 0x07   ? 0
                               : a == 0x8F ? 5
                                           : 10),
                          static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a));
            std::string out = h.Draw(s.AsFrame());
            for (std::size_t i = 0; i < out.size(); ++i) {
                unsigned char b = static_cast<unsigned char>(out[i]);
                if (b == 0x1b) {
                    // Our own sequences are CSI only: never OSC, DCS, a reset or a charset.
                    ASSERT_LT(i + 1, out.size());
                    EXPECT_EQ(out[i + 1], '[');
                    continue;
                }
                EXPECT_GE(b, 0x20) << "byte " << i;
                EXPECT_NE(b, 0x7F);
                if (!utf8) {
                    EXPECT_LT(b, 0x80);
                }
            }
        }
    }
}

TEST(TerminalOutput, ColoursOfEachMode)
{
    EXPECT_EQ(ColourModeFor("xterm-256color", "truecolor"), ColourMode::TrueColour);
    EXPECT_EQ(ColourModeFor("xterm", "24bit"), ColourMode::TrueColour);
    EXPECT_EQ(ColourModeFor("xterm-256color", nullptr), ColourMode::Xterm256);
    EXPECT_EQ(ColourModeFor("screen-256color", ""), ColourMode::Xterm256);
    EXPECT_EQ(ColourModeFor("linux", nullptr), ColourMode::Ansi16);
    EXPECT_EQ(ColourModeFor(nullptr, nullptr), ColourMode::Ansi16);

    // The cube and grey ramp entries nearest to the VGA palette.
    const std::uint8_t nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Xterm256Of(i), nearest[i]) << i;

    // 16 colours: DOS blue is ANSI 4, bright comes from bold.
    Harness h(ColourMode::Ansi16, true);
    Screen s;
    s.Set(1, 1, 'A', 0x01);
    s.Set(2, 1, 'B', 0x0C);
    s.Set(3, 1, 'C', 0x46);
    h.Draw(s.AsFrame());
    VTermScreenCell a = h.At(1, 1), b = h.At(2, 1), c = h.At(3, 1);
    EXPECT_EQ(a.fg.indexed.idx, 4);
    EXPECT_FALSE(a.attrs.bold);
    EXPECT_TRUE(b.attrs.bold);
    EXPECT_EQ(b.fg.indexed.idx, 9);  // red, bright through bold
    EXPECT_FALSE(c.attrs.bold);
    EXPECT_EQ(c.fg.indexed.idx, 3);  // brown
    EXPECT_EQ(c.bg.indexed.idx, 1);  // red
}

// A palette loaded into the DAC: exact in true colour, else the nearest colour the terminal has.
TEST(TerminalOutput, LoadedPaletteShowsExactlyOrAsTheNearest)
{
    TextPalette palette = DefaultTextPalette();
    palette[1] = 0xFF6040;  // an orange red where blue was
    palette[6] = 0xFDFDFD;  // nearly white where brown was
    Screen s;
    s.Set(1, 1, 'A', 0x61);  // orange on "brown"
    Frame f = s.AsFrame();
    f.Palette = &palette;

    Harness exact(ColourMode::TrueColour, true);
    exact.Draw(f);
    EXPECT_EQ(exact.Rgb(exact.At(1, 1).fg), 0xFF6040u);
    EXPECT_EQ(exact.Rgb(exact.At(1, 1).bg), 0xFDFDFDu);

    Harness cube(ColourMode::Xterm256, true);
    cube.Draw(f);
    EXPECT_EQ(cube.At(1, 1).fg.indexed.idx, 203);  // 255, 95, 95
    EXPECT_EQ(cube.At(1, 1).bg.indexed.idx, 231);

    // Sixteen colours: orange red is nearest light red (bright through bold), near-white white.
    Harness sixteen(ColourMode::Ansi16, true);
    sixteen.Draw(f);
    EXPECT_EQ(sixteen.At(1, 1).fg.indexed.idx, 9);
    EXPECT_TRUE(sixteen.At(1, 1).attrs.bold);
    EXPECT_EQ(sixteen.At(1, 1).bg.indexed.idx, 7);

    // The palette put back repaints the cell in the VGA's own colours.
    Harness back(ColourMode::TrueColour, true);
    back.Draw(f);
    f.Palette = nullptr;
    EXPECT_NE(back.Draw(f), "");
    back.ExpectShows(f, "palette put back");
}

TEST(TerminalOutput, AttributeMeaningsOfTheAdapters)
{
    struct Case {
        std::uint8_t Attribute;
        bool Mono, BlinkOn, BlinkEnabled;
        CellLook Look;
    } cases[] = {
        {0x1E, false, true, true, {'x', 14, 1, false}},
        {0x9E, false, true, true, {'x', 14, 1, false}},    // blinking, visible half
        {0x9E, false, false, true, {' ', 1, 1, false}},    // blinking, hidden half: background only
        {0xFF, false, true, true, {'x', 15, 7, false}},    // background has 3 bits; bit 7 blinks
        {0x9E, false, false, false, {'x', 14, 9, false}},  // no blinking: a bright background
        {0xFF, false, true, false, {'x', 15, 15, false}},
        {0x07, true, true, true, {'x', 7, 0, false}},   // normal
        {0x0F, true, true, true, {'x', 15, 0, false}},  // intense
        {0x01, true, true, true, {'x', 7, 0, true}},    // underline
        {0x09, true, true, true, {'x', 15, 0, true}},   // intense underline
        {0x70, true, true, true, {'x', 0, 7, false}},   // reverse
        {0x00, true, true, true, {' ', 0, 0, false}},   // hidden
        {0x88, true, true, true, {' ', 0, 0, false}},
        {0x87, true, false, true, {' ', 0, 0, false}},    // blinking normal, hidden half
        {0x47, true, true, true, {'x', 7, 0, false}},     // other backgrounds are black
        {0xF0, true, false, false, {'x', 0, 15, false}},  // no blinking: reverse on a bright background
        {0x87, true, false, false, {'x', 7, 0, false}},   // normal keeps its black background
    };
    for (const Case& c : cases) {
        CellLook got = LookOf('x', c.Attribute, c.Mono, c.BlinkOn, c.BlinkEnabled);
        EXPECT_EQ(got, c.Look) << std::hex << int(c.Attribute) << (c.Mono ? " mono" : " colour")
                               << (c.BlinkEnabled ? "" : ", blinking disabled");
    }
}

// Bit-7 cells in every colour mode, with blinking enabled (in the hidden half) and disabled:
// the background is drawn exactly where the mode can, with SGR 100-107 in 16 colours where the
// terminal takes them and dim where not; nothing blinks, and the change repaints the screen.
TEST(TerminalOutput, BitSevenBlinksOrBrightensTheBackgroundInEachMode)
{
    struct Case {
        const char* Name;
        ColourMode Mode;
        bool BrightCodes;
    } const modes[] = {
        {"true colour", ColourMode::TrueColour, false},
        {"256 colours", ColourMode::Xterm256, false},
        {"16 colours, 100-107", ColourMode::Ansi16, true},
        {"16 colours, 8 backgrounds", ColourMode::Ansi16, false},
    };
    // libvterm's indices: ANSI 0-7, the bright eight 8-15.
    auto backgroundIs = [](const Case& m, Harness& h, const VTermScreenCell& cell, int vga) {
        switch (m.Mode) {
        case ColourMode::TrueColour: return h.Rgb(cell.bg) == VgaPalette[static_cast<std::size_t>(vga)];
        case ColourMode::Xterm256: return cell.bg.indexed.idx == Xterm256Of(vga);
        case ColourMode::Ansi16: break;
        }
        const int ansi = display::AnsiColourOf(static_cast<unsigned>(vga)) + (m.BrightCodes ? (vga & 8) : 0);
        return VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == ansi;
    };
    for (const Case& m : modes) {
        SCOPED_TRACE(m.Name);
        Harness h(m.Mode, true);
        h.Renderer.SetBrightBackgroundCodes(m.BrightCodes);
        Screen s;
        s.Set(1, 1, 'A', 0x9E);  // yellow on blue, bit 7
        s.Set(2, 1, 'B', 0xF0);  // black on light grey, bit 7
        s.Set(3, 1, 'C', 0x1E);  // yellow on blue
        s.Set(4, 1, 'D', 0x80);  // black on black, bit 7

        h.Draw(s.AsFrame(false, false, true));
        EXPECT_TRUE(h.Renderer.HasBlinkingCells());
        EXPECT_EQ(h.At(1, 1).chars[0], static_cast<std::uint32_t>(U' ')) << "hidden half";
        EXPECT_TRUE(backgroundIs(m, h, h.At(1, 1), 1));
        EXPECT_TRUE(backgroundIs(m, h, h.At(2, 1), 7));
        EXPECT_EQ(h.At(3, 1).chars[0], U'C');

        // Blinking disabled, in either phase: every cell repainted, the bit-7 cells on bright
        // backgrounds with their glyphs.
        for (bool blinkOn : {false, true}) {
            std::string bytes = h.Draw(s.AsFrame(blinkOn, false, false));
            EXPECT_FALSE(h.Renderer.HasBlinkingCells());
            if (!blinkOn) {
                EXPECT_NE(bytes.find("[2J"), std::string::npos) << "the change repaints";
            } else {
                EXPECT_EQ(bytes, "") << "a blink phase changes nothing";
            }
            const char glyphs[] = "ABCD";
            const int backgrounds[] = {9, 15, 1, 8};
            for (int c = 1; c <= 4; ++c) {
                VTermScreenCell cell = h.At(c, 1);
                EXPECT_EQ(cell.chars[0], static_cast<std::uint32_t>(glyphs[c - 1])) << c;
                EXPECT_TRUE(backgroundIs(m, h, cell, backgrounds[c - 1])) << c;
                EXPECT_FALSE(cell.attrs.blink) << c;
            }
            if (m.Mode == ColourMode::Ansi16) {
                EXPECT_EQ(bytes.find("104") != std::string::npos, m.BrightCodes && !blinkOn) << bytes;
            }
        }

        // Blinking again: repainted, and the bit-7 cells blink once more.
        std::string bytes = h.Draw(s.AsFrame(false, false, true));
        EXPECT_NE(bytes.find("[2J"), std::string::npos);
        EXPECT_TRUE(h.Renderer.HasBlinkingCells());
        EXPECT_EQ(h.At(1, 1).chars[0], static_cast<std::uint32_t>(U' '));
        EXPECT_TRUE(backgroundIs(m, h, h.At(1, 1), 1));
    }
}

// The moves between runs of changed cells and to the cursor: a column move (CHA) along the row
// the cursor is known to be on, else a full position (CUP). After the last column the cursor's
// place is the terminal's own business (some wrap at once, some wait for the next character), so
// the next move is a full one even on the same row.
TEST(TerminalOutput, CursorMovesAreColumnMovesOnlyWhereTheRowIsKnown)
{
    struct Cell {
        int Column, Row;
    };
    struct Case {
        const char* Name;
        int TerminalColumns;
        std::vector<Cell> Changed;
        Cell Cursor;
        std::string Bytes;
    } const cases[] = {
        {"a cell, the cursor on its row", 80, {{10, 3}}, {5, 3}, "\x1b[?25l\x1b[3;10H#\x1b[5G\x1b[?25h"},
        {"two runs on a row", 80, {{10, 3}, {20, 3}}, {5, 4}, "\x1b[?25l\x1b[3;10H#\x1b[20G#\x1b[4;5H\x1b[?25h"},
        {"the last column, the cursor on its row", 80, {{80, 3}}, {5, 3}, "\x1b[?25l\x1b[3;80H#\x1b[3;5H\x1b[?25h"},
        {"the last column, the next row", 80, {{80, 3}, {1, 4}}, {2, 4}, "\x1b[?25l\x1b[3;80H#\x1b[4H#\x1b[?25h"},
        {"column 80 of a wider terminal", 100, {{80, 3}}, {5, 3}, "\x1b[?25l\x1b[3;80H#\x1b[5G\x1b[?25h"},
    };
    for (const Case& c : cases) {
        Harness h(ColourMode::TrueColour, true, c.TerminalColumns, 25);
        Screen s;
        Frame before = s.AsFrame();
        before.CursorColumn = before.CursorRow = 1;
        h.Draw(before);
        for (const Cell& cell : c.Changed) s.Set(cell.Column, cell.Row, '#', 0x07);
        Frame f = s.AsFrame();
        f.CursorColumn = c.Cursor.Column;
        f.CursorRow = c.Cursor.Row;
        EXPECT_EQ(h.Draw(f), c.Bytes) << c.Name;
        h.ExpectShows(f, c.Name);
    }
}

TEST(TerminalOutput, CursorShapesAndVisibility)
{
    Harness h(ColourMode::TrueColour, true);
    Screen s;
    Frame f = s.AsFrame();
    f.CursorUnderline = false;
    std::string out = h.Draw(f);
    EXPECT_NE(out.find("\x1b[1 q"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
    f.CursorVisible = false;
    EXPECT_EQ(h.Draw(f), "\x1b[?25l");
    f.CursorVisible = true;
    f.CursorUnderline = true;
    out = h.Draw(f);
    EXPECT_NE(out.find("\x1b[3 q"), std::string::npos);

    ScreenRenderer linux(ColourMode::Ansi16, true);
    linux.SetLinuxCursorShapes(true);
    std::string bytes;
    OutputBuffer o(&ToString, &bytes);
    linux.Draw(f, o);
    o.Flush();
    EXPECT_NE(bytes.find("\x1b[?2c"), std::string::npos);
    EXPECT_EQ(bytes.find(" q"), std::string::npos);
}

TEST(TerminalOutput, SmallTerminalShowsTheTopLeftAndANotice)
{
    Harness h(ColourMode::TrueColour, true, 60, 20);
    Screen s;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) s.Set(c, r, static_cast<std::uint8_t>('A' + (c + r) % 26), 0x1F);
    Frame f = s.AsFrame();
    h.Draw(f);
    EXPECT_TRUE(h.Renderer.TooSmall());
    for (int r = 1; r <= 19; ++r)
        for (int c = 1; c <= 60; ++c) ASSERT_EQ(h.At(c, r).chars[0], static_cast<uint32_t>('A' + (c + r) % 26));
    std::string last;
    for (int c = 1; c <= 60; ++c) last += static_cast<char>(h.At(c, 20).chars[0] ? h.At(c, 20).chars[0] : ' ');
    EXPECT_NE(last.find("Terminal too small: 60x20, needs 80x25"), std::string::npos) << last;
    // Changes outside the part shown write nothing.
    s.Set(70, 22, '#', 0x1F);
    std::string out = h.Draw(f);
    EXPECT_EQ(out.find('#'), std::string::npos);
}

TEST(TerminalOutput, AsciiStandInsArePrintable)
{
    for (int c = 0; c < 256; ++c) {
        char a = AsciiOf(static_cast<std::uint8_t>(c));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << c;
        if (c >= 0x20 && c < 0x7F) {
            EXPECT_EQ(a, c);
        }
    }
    EXPECT_EQ(AsciiOf(0xC9), '+');  // ╔
    EXPECT_EQ(AsciiOf(0xCD), '=');  // ═
    EXPECT_EQ(AsciiOf(0xDB), '#');  // █
    EXPECT_EQ(AsciiOf(0x82), 'e');  // é
    EXPECT_TRUE(LocaleIsUtf8("", "", "en_US.UTF-8"));
    EXPECT_TRUE(LocaleIsUtf8("C.utf8", nullptr, nullptr));
    EXPECT_FALSE(LocaleIsUtf8("C", "", "en_US.UTF-8"));  // LC_ALL wins
    EXPECT_FALSE(LocaleIsUtf8(nullptr, nullptr, nullptr));
}

TEST(TerminalOutput, FinalScreenLeavesOutTrailingBlanks)
{
    ScreenRenderer r(ColourMode::TrueColour, true);
    Screen s;
    auto text = [&](int row, const char* t, std::uint8_t attribute) {
        for (int c = 1; *t; ++t, ++c) s.Set(c, row, static_cast<std::uint8_t>(*t), attribute);
    };
    text(1, "Runtime error 2 at 0000:0001.", 0x07);
    text(3, "Not a mod", 0x0C);
    s.Set(80, 4, ' ', 0x40);  // a coloured blank row is still blank
    std::string bytes;
    OutputBuffer o(&ToString, &bytes);
    WriteFinalScreen(r, s.Cells.data(), 25, false, true, o);
    o.Flush();
    EXPECT_EQ(bytes, "Runtime error 2 at 0000:0001.\r\n\r\n\x1b[0;38;2;255;85;85;48;2;0;0;0mNot a mod\x1b[0m\r\n");

    // Bit 7: a blinking cell in its visible half; with blinking disabled, a bright background,
    // and light grey on dark grey is no plain cell.
    Screen ice;
    ice.Set(1, 1, 'I', 0x9E);
    ice.Set(2, 1, 'c', 0x87);
    for (bool blinkEnabled : {true, false}) {
        bytes.clear();
        WriteFinalScreen(r, ice.Cells.data(), 25, false, blinkEnabled, o);
        o.Flush();
        EXPECT_EQ(bytes, blinkEnabled ? "\x1b[0;38;2;255;255;85;48;2;0;0;170mI\x1b[0mc\r\n"
                                      : "\x1b[0;38;2;255;255;85;48;2;85;85;255mI"
                                        "\x1b[0;38;2;170;170;170;48;2;85;85;85mc\x1b[0m\r\n");
    }

    Screen blank;
    bytes.clear();
    WriteFinalScreen(r, blank.Cells.data(), 25, false, true, o);
    o.Flush();
    EXPECT_EQ(bytes, "");
}

// Bytes go to the sink whole and in order, however the puts fall across the buffer's flushes:
// single characters, strings and runs longer than the buffer itself.
TEST(TerminalOutput, TheBufferPassesEveryByteInOrderAcrossItsFlushes)
{
    for (std::size_t run : {std::size_t{1}, std::size_t{7}, std::size_t{16383}, std::size_t{16384}, std::size_t{16385},
                            std::size_t{40000}}) {
        SCOPED_TRACE(run);
        std::string expected, bytes;
        OutputBuffer out(&ToString, &bytes);
        std::string chunk(run, ' ');
        for (int round = 0; round < 3; ++round) {
            for (std::size_t i = 0; i < run; ++i) chunk[i] = static_cast<char>('a' + (i + round) % 26);
            out.Put(chunk.data(), chunk.size());
            out.Put('|');
            out.Put("\x1b[0m");
            out.PutNumber(static_cast<unsigned>(run + round));
            expected += chunk + "|\x1b[0m" + std::to_string(run + round);
        }
        EXPECT_EQ(out.BytesWritten(), expected.size());
        out.Flush();
        EXPECT_TRUE(bytes == expected);
    }
}
