// zoltavu --render as a user runs it, with no display and no terminal: the PNG holds the pixels
// the window's renderer draws for the same cells, every row of a tall file, the scale, a file's
// own palette and font, and a folder shared among processes with its failures reported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/cell_render.h"
#include "platform/render/rom_fonts.h"
#include "png_reader.h"
#include "tests/support/run_program.h"
#include "tests/support/sauce_fixture.h"
#include "tests/support/scratch_directory.h"

namespace {

e2e::ProgramResult Render(const ScratchDirectory& scratch, std::vector<std::string> arguments)
{
    e2e::ProgramRun run;
    run.Program = ZOLTAVU_BINARY;
    run.Arguments = std::move(arguments);
    run.WorkingDirectory = scratch.Path().string();
    run.Environment = {"DISPLAY", "WAYLAND_DISPLAY", "ZOLTA_BACKEND", "ZOLTA_ADAPTER"};
    return e2e::RunProgram(run);
}

render::RgbImage ReadImage(const std::filesystem::path& path)
{
    render::RgbImage image;
    EXPECT_TRUE(ReadPng(path.string(), image)) << path;
    return image;
}

// The cells drawn as the window draws a VGA's 80x25 screen.
render::RgbImage WindowPixels(const std::vector<std::uint8_t>& cells, int rows)
{
    render::CodePageFont font;
    std::string error;
    EXPECT_TRUE(render::LoadLayoutFont(render::LayoutOf(Adapter::Vga, 25), font, error)) << error;
    render::CellView view;
    view.Cells = cells.data();
    view.Rows = rows;
    view.Font = &font;
    render::RgbImage image;
    EXPECT_TRUE(render::DrawCells(view, image));
    return image;
}

// A blank row of 80 cells, with text in an attribute from column 1.
std::vector<std::uint8_t> Row(const std::string& text, std::uint8_t attribute)
{
    std::vector<std::uint8_t> cells;
    for (int column = 0; column < 80; ++column) {
        const bool inText = column < static_cast<int>(text.size());
        cells.push_back(inText ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(column)]) : ' ');
        cells.push_back(inText ? attribute : 0x07);
    }
    return cells;
}

TEST(RenderFiles, ThePngHoldsTheWindowsPixelsOfTheSameCells)
{
    ScratchDirectory scratch("zoltavu-render-pixels");
    // Bright red, then blinking white on blue (drawn in its visible half), then plain grey.
    scratch.Write("a.ans", "\x1b[1;31mRED\x1b[0;5;44mBLINK\x1b[0m\r\n\xb0\xb1\xb2 grey\r\n");
    const e2e::ProgramResult result = Render(scratch, {"--render=a.png", "a.ans"});
    ASSERT_EQ(result.Status, 0) << result.ErrorOutput;
    EXPECT_EQ(result.Output, "");

    std::vector<std::uint8_t> cells = Row("REDBLINK", 0x0C);
    for (int column = 3; column < 8; ++column) cells[static_cast<std::size_t>(column) * 2 + 1] = 0x97;
    const std::vector<std::uint8_t> second = Row("\xb0\xb1\xb2 grey", 0x07);
    cells.insert(cells.end(), second.begin(), second.end());
    const render::RgbImage expected = WindowPixels(cells, 2);
    const render::RgbImage png = ReadImage(scratch.Path() / "a.png");
    ASSERT_EQ(png.Width, 720);
    ASSERT_EQ(png.Height, 32);
    EXPECT_EQ(png.Pixels, expected.Pixels);
}

struct SizeCase {
    const char* Name;
    std::vector<std::string> Options;
    int Lines;  // of the file
    int Width, Height;
};

TEST(RenderFiles, TheImageHoldsEveryRowInTheCellsAndScaleAsked)
{
    const SizeCase cases[] = {
        {"25 rows", {}, 3, 720, 3 * 16},
        {"a tall file", {}, 200, 720, 200 * 16},
        {"scale 2", {"--scale=2"}, 3, 1440, 3 * 32},
        {"50 rows: 9x8 cells", {"--rows=50"}, 60, 720, 60 * 8},
    };
    for (const SizeCase& test : cases) {
        ScratchDirectory scratch("zoltavu-render-size");
        std::string art;
        for (int line = 1; line <= test.Lines; ++line) art += "line " + std::to_string(line) + "\r\n";
        scratch.Write("tall.asc", art);
        std::vector<std::string> arguments = test.Options;
        arguments.insert(arguments.end(), {"--render=out.png", "tall.asc"});
        const e2e::ProgramResult result = Render(scratch, arguments);
        ASSERT_EQ(result.Status, 0) << test.Name << ": " << result.ErrorOutput;
        const render::RgbImage png = ReadImage(scratch.Path() / "out.png");
        EXPECT_EQ(png.Width, test.Width) << test.Name;
        EXPECT_EQ(png.Height, test.Height) << test.Name;
    }
}

// An XBin of 2x1 cells with its own palette (colour 1 pure red) and an 8x4 font whose glyph 1 is
// solid and glyph 2 its left half.
std::string XBinWithPaletteAndFont()
{
    std::string file = "XBIN\x1a";
    file += std::string("\x02\x00\x01\x00\x04", 5);
    file += static_cast<char>(0x01 | 0x02);  // palette, font
    std::string palette(48, '\0');
    palette[3] = 63;  // colour 1: red
    palette[6] = 0;
    palette[7] = 63;  // colour 2: green
    file += palette;
    std::string font(256 * 4, '\0');
    for (int row = 0; row < 4; ++row) {
        font[static_cast<std::size_t>(1 * 4 + row)] = static_cast<char>(0xFF);
        font[static_cast<std::size_t>(2 * 4 + row)] = static_cast<char>(0xF0);
    }
    file += font;
    file += std::string("\x01\x01\x02\x21", 4);  // glyph 1 in red on black, glyph 2 in red on green
    return file;
}

TEST(RenderFiles, AFileBringsItsOwnPaletteAndFont)
{
    ScratchDirectory scratch("zoltavu-render-xbin");
    scratch.Write("own.xb", XBinWithPaletteAndFont());
    const e2e::ProgramResult result = Render(scratch, {"--render=own.png", "own.xb"});
    ASSERT_EQ(result.Status, 0) << result.ErrorOutput;
    const render::RgbImage png = ReadImage(scratch.Path() / "own.png");
    ASSERT_EQ(png.Width, 16);  // the file's 8-dot font
    ASSERT_EQ(png.Height, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(png.At(x, y), 0xFF0000u) << x << "," << y;
        for (int x = 8; x < 16; ++x) EXPECT_EQ(png.At(x, y), x < 12 ? 0xFF0000u : 0x00FF00u) << x << "," << y;
    }
}

TEST(RenderFiles, AFolderOnSeveralProcessesReportsEachFailureAndWritesTheRest)
{
    ScratchDirectory scratch("zoltavu-render-folder");
    scratch.MakeDirectory("art");
    const std::vector<std::string> good = {"a.ans", "b.nfo", "c.asc", "d.diz", "e.txt", "own.xb"};
    for (const std::string& name : good)
        scratch.Write("art/" + name, name == "own.xb" ? XBinWithPaletteAndFont() : name + "\r\n");
    scratch.Write("art/broken.xb", std::string("XBIN\x1a\x00\x00", 7));  // no cells
    scratch.Write("art/notes.doc", "not art\r\n");
    const e2e::ProgramResult result = Render(scratch, {"--render=out/", "-j", "3", "art"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.ErrorOutput.find("zoltavu: 'broken.xb': "), 0u) << result.ErrorOutput;
    EXPECT_EQ(std::count(result.ErrorOutput.begin(), result.ErrorOutput.end(), '\n'), 1) << result.ErrorOutput;
    for (const std::string& name : good)
        EXPECT_TRUE(std::filesystem::is_regular_file(scratch.Path() / "out" / (name + ".png"))) << name;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "out" / "broken.xb.png"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "out" / "notes.doc.png"));
}

struct SauceFontCase {
    const char* Name;
    std::string FontName;
    std::uint8_t Flags;
    int Width, Height;  // of a file of 30 lines and a last one at row 50 of its page
};

// The record's font and letter spacing choose the cells as the viewer's display does: the 8x8
// fonts read the art on a page of 50 rows, in 8-line cells.
TEST(RenderFiles, TheSauceFontChoosesTheCells)
{
    const SauceFontCase cases[] = {
        {"no font", "", 0, 720, 31 * 16},
        {"IBM VGA", "IBM VGA", 0, 720, 31 * 16},
        {"IBM EGA: 8 dots", "IBM EGA", 0, 640, 31 * 16},
        {"IBM VGA50: 9x8", "IBM VGA50", 0, 720, 50 * 8},
        {"IBM EGA43: 8x8", "IBM EGA43", 0, 640, 50 * 8},
        {"IBM VGA with 8-dot spacing", "IBM VGA", 0x02, 640, 31 * 16},
    };
    for (const SauceFontCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ScratchDirectory scratch("zoltavu-render-sauce-font");
        std::string art;
        for (int line = 1; line <= 30; ++line) art += "line " + std::to_string(line) + "\r\n";
        // Row 50 of the page: the last row of an 8x8 font's screen, past the end of a 25-row one.
        art += "\x1b[50;1Hbottom";
        SauceFields fields;
        fields.FontName = test.FontName;
        fields.Flags = test.Flags;
        scratch.Write("font.ans", WithSauce(art, fields));
        const e2e::ProgramResult result = Render(scratch, {"--render=font.png", "font.ans"});
        ASSERT_EQ(result.Status, 0) << result.ErrorOutput;
        const render::RgbImage png = ReadImage(scratch.Path() / "font.png");
        EXPECT_EQ(png.Width, test.Width);
        EXPECT_EQ(png.Height, test.Height);
    }
}

// "-" reads the art from standard input into memory: it renders where no temporary folder can
// be made, and nothing but the PNG is written.
TEST(RenderFiles, StandardInputIsRenderedWithoutATemporaryFolder)
{
    ScratchDirectory scratch("zoltavu-render-stdin");
    scratch.MakeDirectory("out");
    e2e::ProgramRun run;
    run.Program = "/bin/sh";
    run.Arguments = {"-c", std::string("printf 'one\\r\\ntwo\\r\\n' | '") + ZOLTAVU_BINARY + "' --render=out/ -"};
    run.WorkingDirectory = scratch.Path().string();
    run.Environment = {"DISPLAY", "WAYLAND_DISPLAY", "ZOLTA_BACKEND",
                       "TMPDIR=" + (scratch.Path() / "missing").string()};
    const e2e::ProgramResult result = e2e::RunProgram(run);
    ASSERT_EQ(result.Status, 0) << result.ErrorOutput;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path()))
        written.push_back(std::filesystem::relative(entry.path(), scratch.Path()).string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"out", "out/stdin.png"}));
    const render::RgbImage png = ReadImage(scratch.Path() / "out" / "stdin.png");
    EXPECT_EQ(png.Height, 2 * 16);
}

struct TargetCase {
    const char* Name;
    std::function<void(const ScratchDirectory&)> Make;  // puts something at "out.png"
    std::string Reason;
};

// A target that is not a plain file of its own is never written through nor replaced: one
// failure line, the thing in its place as it was, and nothing left beside it.
TEST(RenderFiles, ATargetThatIsNoPlainFileOfItsOwnIsRefused)
{
    const TargetCase cases[] = {
        {"a symbolic link",
         [](const ScratchDirectory& scratch) {
             scratch.Write("victim", "keep");
             std::filesystem::create_symlink("victim", scratch.Path() / "out.png");
         },
         "a symbolic link"},
        {"a dangling symbolic link",
         [](const ScratchDirectory& scratch) { std::filesystem::create_symlink("victim", scratch.Path() / "out.png"); },
         "a symbolic link"},
        {"a FIFO",
         [](const ScratchDirectory& scratch) { ASSERT_EQ(::mkfifo((scratch.Path() / "out.png").c_str(), 0644), 0); },
         "not a regular file"},
        {"a hard-linked file",
         [](const ScratchDirectory& scratch) {
             scratch.Write("victim", "keep");
             std::filesystem::create_hard_link(scratch.Path() / "victim", scratch.Path() / "out.png");
         },
         "other hard links"},
    };
    for (const TargetCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ScratchDirectory scratch("zoltavu-render-target");
        scratch.Write("a.ans", "art\r\n");
        test.Make(scratch);
        const auto before = std::filesystem::symlink_status(scratch.Path() / "out.png").type();
        const e2e::ProgramResult result = Render(scratch, {"--render=out.png", "a.ans"});
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(result.ErrorOutput.find("zoltavu: 'a.ans': "), 0u) << result.ErrorOutput;
        EXPECT_NE(result.ErrorOutput.find(test.Reason), std::string::npos) << result.ErrorOutput;
        EXPECT_EQ(std::count(result.ErrorOutput.begin(), result.ErrorOutput.end(), '\n'), 1) << result.ErrorOutput;
        EXPECT_EQ(std::filesystem::symlink_status(scratch.Path() / "out.png").type(), before);
        if (std::filesystem::exists(scratch.Path() / "victim")) {
            EXPECT_EQ(scratch.Read("victim"), "keep");
        }
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.Path())) ++entries;
        EXPECT_EQ(entries, std::filesystem::exists(scratch.Path() / "victim") ? 3u : 2u);
    }
}

// A plain target is replaced with the mode a new file gets, and no temporary is left.
TEST(RenderFiles, APlainTargetIsReplacedWhole)
{
    ScratchDirectory scratch("zoltavu-render-replace");
    scratch.Write("a.ans", "art\r\n");
    scratch.Write("out.png", "old");
    ASSERT_EQ(::chmod((scratch.Path() / "out.png").c_str(), 0600), 0);
    const mode_t mask = ::umask(022);
    const e2e::ProgramResult result = Render(scratch, {"--render=out.png", "a.ans"});
    ::umask(mask);
    ASSERT_EQ(result.Status, 0) << result.ErrorOutput;
    EXPECT_EQ(scratch.Read("out.png").substr(1, 3), "PNG");
    struct stat status {};
    ASSERT_EQ(::stat((scratch.Path() / "out.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.Path())) ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST(RenderFiles, TheSameInputGivesTheSameBytes)
{
    ScratchDirectory scratch("zoltavu-render-same");
    scratch.Write("a.ans", "\x1b[1;33;41m same \x1b[0m\r\n");
    ASSERT_EQ(Render(scratch, {"--render=one.png", "a.ans"}).Status, 0);
    ASSERT_EQ(Render(scratch, {"--render=two.png", "a.ans"}).Status, 0);
    EXPECT_EQ(scratch.Read("one.png"), scratch.Read("two.png"));
}

}  // namespace
