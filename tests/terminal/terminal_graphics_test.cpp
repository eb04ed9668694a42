// The terminal's pixel drawing: the answers that choose it, and the kitty and sixel bytes it
// writes, decoded back into pixels and compared with the cell renderer's own image.
#include "platform/terminal/terminal_graphics.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/frame_clock.h"
#include "platform/headless/headless.h"
#include "platform/pc/pc.h"
#include "platform/render/machine_look.h"
#include "platform/terminal/terminal_input.h"

namespace {

using terminal::GraphicsChoice;
using terminal::GraphicsProtocol;

TEST(GraphicsReplies, ChooseTheProtocolAndTheCellSize)
{
    struct Case {
        const char* Name;
        GraphicsChoice Choice;
        std::vector<std::string> Replies;
        GraphicsProtocol Protocol;
        int CellWidth, CellHeight;  // 0: none known
    };
    const std::vector<Case> cases = {
        {"kitty answers before the attributes",
         GraphicsChoice::Auto,
         {"\x1b_Gi=31;OK\x1b\\", "\x1b[6;20;10t", "\x1b[?62;22c"},
         GraphicsProtocol::Kitty,
         10,
         20},
        {"attribute 4 is sixel",
         GraphicsChoice::Auto,
         {"\x1b[6;16;8t", "\x1b[?63;1;2;4;6;9;15;22c"},
         GraphicsProtocol::Sixel,
         8,
         16},
        {"no 4: text", GraphicsChoice::Auto, {"\x1b[?62;1;2;6;22c"}, GraphicsProtocol::Text, 0, 0},
        {"a 4 as the class is no attribute", GraphicsChoice::Auto, {"\x1b[?4;6c"}, GraphicsProtocol::Text, 0, 0},
        {"no answer at all: text", GraphicsChoice::Auto, {}, GraphicsProtocol::Text, 0, 0},
        {"the text area when the cell size is not told",
         GraphicsChoice::Auto,
         {"\x1b[4;500;800t", "\x1b[?62;4c"},
         GraphicsProtocol::Sixel,
         10,
         20},
        {"off whatever the terminal says",
         GraphicsChoice::Off,
         {"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;4c"},
         GraphicsProtocol::Text,
         0,
         0},
        {"sixel forced where kitty answers",
         GraphicsChoice::Sixel,
         {"\x1b_Gi=31;OK\x1b\\"},
         GraphicsProtocol::Sixel,
         0,
         0},
        {"kitty forced without answers", GraphicsChoice::Kitty, {}, GraphicsProtocol::Kitty, 0, 0},
        {"another program's image answer is not ours",
         GraphicsChoice::Auto,
         {"\x1b_Gi=7;OK\x1b\\", "\x1b[?1;2c"},
         GraphicsProtocol::Text,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        terminal::GraphicsReplies replies;
        for (const std::string& reply : c.Replies) terminal::ReadGraphicsReply(reply, replies);
        EXPECT_EQ(terminal::ProtocolFor(c.Choice, replies), c.Protocol);
        int width = 0, height = 0;
        EXPECT_EQ(terminal::CellPixelsOf(replies, 80, 25, width, height), c.CellWidth > 0);
        EXPECT_EQ(width, c.CellWidth);
        EXPECT_EQ(height, c.CellHeight);
    }
}

TEST(GraphicsReplies, AreTakenOutOfTheInputWholeAndNeverTyped)
{
    const std::string input =
        std::string("a") + "\x1b_Gi=31;OK\x1b\\" + "\x1b[6;16;8t" + "\x1b[4;400;640t" + "\x1b[?62;4;22c" + "b";
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        terminal::KeyDecoder decoder("xterm", true);
        decoder.KeepReplies(keep);
        // Byte by byte, as a slow link would bring them.
        std::vector<std::uint8_t> keys;
        for (std::size_t i = 0; i < input.size(); ++i) {
            decoder.Feed(reinterpret_cast<const std::uint8_t*>(&input[i]), 1, i);
            decoder.Decode(i, keys);
        }
        decoder.Decode(1'000'000, keys);
        EXPECT_EQ(std::string(keys.begin(), keys.end()), "ab");
        std::vector<std::string> replies;
        decoder.TakeReplies(replies);
        if (!keep) {
            EXPECT_TRUE(replies.empty());
            continue;
        }
        ASSERT_EQ(replies.size(), 4u);
        terminal::GraphicsReplies read;
        for (const std::string& reply : replies) terminal::ReadGraphicsReply(reply, read);
        EXPECT_TRUE(read.Kitty);
        EXPECT_TRUE(read.Sixel);
        EXPECT_EQ(read.CellWidth, 8);
        EXPECT_EQ(read.AreaWidth, 640);
    }
}

TEST(GraphicsLayout, IsTheLargestCentredFourByThreeArea)
{
    const terminal::GraphicsLayout wide = terminal::LayoutOfCanvas(10, 20, 80, 25);  // 800x500
    EXPECT_EQ(wide.AreaWidth, 666);
    EXPECT_EQ(wide.AreaHeight, 500);
    EXPECT_EQ(wide.AreaX, 67);
    EXPECT_EQ(wide.AreaY, 0);
    const terminal::GraphicsLayout tall = terminal::LayoutOfCanvas(8, 10, 80, 50);  // 640x500
    EXPECT_EQ(tall.AreaWidth, 640);
    EXPECT_EQ(tall.AreaHeight, 480);
    EXPECT_EQ(tall.AreaY, 10);
}

// ----- decoding what the renderer wrote ------------------------------------------------------

std::vector<std::uint8_t> Base64Decode(const std::string& text)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<std::uint8_t> out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) continue;
        bits = bits << 6 | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return out;
}

// What a terminal shows in the program's cells: 0xRRGGBB per pixel (kitty), or the colour number
// of each pixel's sixel colour register, turned into the same 0xRRGGBB through the palette.
struct Screen {
    int Width = 0, Height = 0;
    int CellWidth = 0, CellHeight = 0;
    std::vector<std::uint32_t> Pixels;  // 0xFF000000: never drawn
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    void Set(int x, int y, std::uint32_t rgb)
    {
        if (x >= 0 && y >= 0 && x < Width && y < Height) Pixels[static_cast<std::size_t>(y) * Width + x] = rgb;
    }
};

constexpr std::uint32_t Undrawn = 0xFF000000;

std::string KeyOf(const std::string& keys, const std::string& name)
{
    for (std::size_t at = 0; at < keys.size();) {
        std::size_t comma = keys.find(',', at);
        if (comma == std::string::npos) comma = keys.size();
        const std::string pair = keys.substr(at, comma - at);
        if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
        at = comma + 1;
    }
    return "";
}

void ApplyKitty(const std::string& bytes, Screen& screen)
{
    int row = 1, column = 1;
    std::string keys, payload;
    for (std::size_t at = 0; at < bytes.size();) {
        ASSERT_EQ(bytes[at], '\x1b') << "at " << at;
        if (bytes[at + 1] == '[') {
            std::size_t end = bytes.find_first_of("HJm", at + 2);
            ASSERT_NE(end, std::string::npos);
            if (bytes[end] == 'H') std::sscanf(bytes.c_str() + at + 2, "%d;%d", &row, &column);
            if (bytes[end] == 'J') std::fill(screen.Pixels.begin(), screen.Pixels.end(), Undrawn);
            at = end + 1;
            continue;
        }
        ASSERT_EQ(bytes.substr(at, 3), "\x1b_G");
        const std::size_t end = bytes.find("\x1b\\", at);
        const std::string command = bytes.substr(at + 3, end - at - 3);
        at = end + 2;
        const std::size_t semicolon = command.find(';');
        const std::string commandKeys = command.substr(0, semicolon);
        if (KeyOf(commandKeys, "a") == "d") {
            std::fill(screen.Pixels.begin(), screen.Pixels.end(), Undrawn);
            continue;
        }
        if (!KeyOf(commandKeys, "a").empty()) keys = commandKeys;
        payload += command.substr(semicolon + 1);
        if (KeyOf(commandKeys, "m") == "1") continue;
        ASSERT_EQ(KeyOf(keys, "f"), "24");
        ASSERT_EQ(KeyOf(keys, "o"), "z");
        const int width = std::stoi(KeyOf(keys, "s")), height = std::stoi(KeyOf(keys, "v"));
        const std::string x = KeyOf(keys, "X"), y = KeyOf(keys, "Y");
        const int left = (column - 1) * screen.CellWidth + (x.empty() ? 0 : std::stoi(x));
        const int top = (row - 1) * screen.CellHeight + (y.empty() ? 0 : std::stoi(y));
        const std::vector<std::uint8_t> packed = Base64Decode(payload);
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
        uLongf size = rgb.size();
        ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), packed.size()), Z_OK);
        ASSERT_EQ(size, rgb.size());
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                const std::uint8_t* p = &rgb[(static_cast<std::size_t>(j) * width + i) * 3];
                screen.Set(left + i, top + j, static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
            }
        payload.clear();
    }
}

// A sixel decoder for what the renderer writes: images at the screen's top-left corner, colour
// registers set in percent, transparent zero bits.
void ApplySixel(const std::string& bytes, const render::DacPalette& palette, Screen& screen)
{
    for (std::size_t at = 0; at < bytes.size();) {
        ASSERT_EQ(bytes[at], '\x1b') << "at " << at;
        if (bytes[at + 1] == '[') {
            std::size_t end = bytes.find_first_of("HJm", at + 2);
            if (bytes[end] == 'J') std::fill(screen.Pixels.begin(), screen.Pixels.end(), Undrawn);
            at = end + 1;
            continue;
        }
        ASSERT_EQ(bytes.substr(at, 2), "\x1bP");
        const std::size_t q = bytes.find('q', at);
        ASSERT_EQ(bytes.substr(at + 2, q - at - 2), "0;1;0");
        const std::size_t end = bytes.find("\x1b\\", q);
        int x = 0, y = 0, colour = 0;
        std::uint32_t registers[256] = {};
        for (std::size_t i = q + 1; i < end;) {
            const char c = bytes[i];
            auto number = [&]() {
                int v = 0;
                while (i < end && bytes[i] >= '0' && bytes[i] <= '9') v = v * 10 + (bytes[i++] - '0');
                return v;
            };
            if (c == '"') {
                ++i;
                for (int k = 0; k < 4; ++k) {
                    number();
                    if (bytes[i] == ';') ++i;
                }
            } else if (c == '#') {
                ++i;
                colour = number();
                if (bytes[i] == ';') {
                    ++i;
                    EXPECT_EQ(number(), 2);
                    int rgb[3];
                    for (int& v : rgb) {
                        ++i;
                        v = number();
                    }
                    // The register as a terminal sets it, checked against the palette it stands for.
                    const std::uint32_t want = render::RgbOfDac(palette[static_cast<std::size_t>(colour)]);
                    for (int k = 0; k < 3; ++k)
                        EXPECT_NEAR(rgb[k] * 255 / 100.0, want >> (16 - 8 * k) & 0xFF, 1.5) << "register " << colour;
                    registers[colour] = want;
                }
            } else if (c == '$') {
                x = 0;
                ++i;
            } else if (c == '-') {
                x = 0;
                y += 6;
                ++i;
            } else {
                int repeat = 1;
                if (c == '!') {
                    ++i;
                    repeat = number();
                }
                const int bits = bytes[i++] - '?';
                ASSERT_GE(bits, 0);
                ASSERT_LT(bits, 64);
                for (int r = 0; r < repeat; ++r, ++x)
                    for (int k = 0; k < 6; ++k)
                        if (bits >> k & 1) screen.Set(x, y + k, registers[colour]);
            }
        }
        at = end + 2;
    }
}

// A font of 9x16 glyphs whose every code has its own pattern, so a wrong glyph shows.
render::CodePageFont PatternFont()
{
    render::CodePageFont font;
    font.Width = 9;
    font.Height = 16;
    for (int code = 0; code < 256; ++code)
        for (int y = 0; y < 16; ++y)
            font.Rows[static_cast<std::size_t>(code)][static_cast<std::size_t>(y)] =
                code == ' ' ? 0 : static_cast<std::uint16_t>((code * 2654435761u >> (y % 13)) & 0xFF80);
    return font;
}

// The renderer's image of the frame, as the terminal should show it in the layout.
Screen Expected(const terminal::GraphicsFrame& frame, const terminal::GraphicsLayout& layout)
{
    render::CellView view;
    view.Cells = frame.Cells;
    view.Rows = frame.Rows;
    view.Font = frame.Font;
    view.CellWidth = frame.CellWidth;
    view.Palette = frame.Palette;
    view.BlinkOn = display::CellBlinkOnAt(frame.Now);
    view.BlinkEnabled = frame.BlinkEnabled;
    view.CursorOn = frame.CursorVisible && display::CursorBlinkOn(display::FrameAt(frame.Now));
    view.Cursor = frame.Cursor;
    render::RgbImage image;
    EXPECT_TRUE(render::DrawCells(view, image));
    Screen screen{layout.Width, layout.Height, layout.CellWidth, layout.CellHeight, {}};
    screen.Pixels.assign(static_cast<std::size_t>(screen.Width) * screen.Height, render::RgbOfDac(frame.Palette[0]));
    for (int y = 0; y < layout.AreaHeight; ++y)
        for (int x = 0; x < layout.AreaWidth; ++x)
            screen.Set(layout.AreaX + x, layout.AreaY + y,
                       image.At(x * image.Width / layout.AreaWidth, y * image.Height / layout.AreaHeight));
    return screen;
}

std::string Drawn(terminal::GraphicsRenderer& renderer, const terminal::GraphicsFrame& frame)
{
    std::string bytes;
    terminal::OutputBuffer out([](void* context, const char* data,
                                  std::size_t count) { static_cast<std::string*>(context)->append(data, count); },
                               &bytes);
    renderer.Draw(frame, out);
    out.Flush();
    return bytes;
}

// How many pixels differ, and the first of them.
std::string Differences(const Screen& shown, const Screen& want)
{
    int count = 0;
    std::string first;
    for (int y = 0; y < want.Height; ++y)
        for (int x = 0; x < want.Width; ++x)
            if (shown.At(x, y) != want.At(x, y) && count++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, " first at %d,%d: %06X, not %06X", x, y, shown.At(x, y),
                              want.At(x, y));
                first = text;
            }
    return count ? std::to_string(count) + " pixels differ;" + first : "";
}

struct ProtocolCase {
    GraphicsProtocol Protocol;
    int CellWidth, CellHeight, Rows;
};

class GraphicsOutput : public testing::TestWithParam<ProtocolCase> {};

TEST_P(GraphicsOutput, DecodesToTheRendersOfEachScreenAndSendsOnlyWhatChanged)
{
    const ProtocolCase& c = GetParam();
    const render::CodePageFont font = PatternFont();
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(80) * c.Rows * 2);
    for (std::size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = static_cast<std::uint8_t>(i / 2 * 7 % 256);
        cells[i + 1] = static_cast<std::uint8_t>(i / 2 * 13 % 128);  // no blink yet
    }
    terminal::GraphicsFrame frame;
    frame.Cells = cells.data();
    frame.Rows = c.Rows;
    frame.Font = &font;
    frame.Cursor = {1, 1, 0x20, 0};  // hidden
    frame.Now = display::FrameStart(1);

    terminal::GraphicsRenderer renderer(c.Protocol);
    renderer.SetGeometry(c.CellWidth, c.CellHeight, 100, 60);
    const terminal::GraphicsLayout& layout = renderer.Layout();
    Screen shown;
    auto apply = [&](const std::string& bytes) {
        if (c.Protocol == GraphicsProtocol::Kitty)
            ApplyKitty(bytes, shown);
        else
            ApplySixel(bytes, frame.Palette, shown);
    };

    const std::string whole = Drawn(renderer, frame);
    shown = Screen{layout.Width, layout.Height, c.CellWidth, c.CellHeight, {}};
    shown.Pixels.assign(static_cast<std::size_t>(layout.Width) * layout.Height, Undrawn);
    apply(whole);
    EXPECT_EQ(Differences(shown, Expected(frame, layout)), "");
    EXPECT_EQ(Drawn(renderer, frame), "") << "nothing changed";

    // One cell, in the middle of a tile: a small payload, and the screen as rendered.
    cells[(static_cast<std::size_t>(c.Rows / 2) * 80 + 43) * 2] = 'Z';
    cells[(static_cast<std::size_t>(c.Rows / 2) * 80 + 43) * 2 + 1] = 0x1E;
    const std::string one = Drawn(renderer, frame);
    EXPECT_GT(one.size(), 0u);
    EXPECT_LT(one.size(), 2048u);
    apply(one);
    EXPECT_EQ(Differences(shown, Expected(frame, layout)), "");

    // A blinking cell: its own region at each change of phase, nothing between.
    cells[(5 * 80 + 10) * 2 + 1] = 0x8C;
    apply(Drawn(renderer, frame));
    frame.Now = display::FrameStart(display::CellBlinkFrames + 1);
    EXPECT_EQ(renderer.NextChange(display::FrameStart(2)), display::FrameStart(display::CellBlinkFrames));
    const std::string blink = Drawn(renderer, frame);
    EXPECT_GT(blink.size(), 0u);
    EXPECT_LT(blink.size(), 2048u);
    apply(blink);
    EXPECT_EQ(Differences(shown, Expected(frame, layout)), "");
    frame.Now += 1000;
    EXPECT_EQ(Drawn(renderer, frame), "") << "the same phase";

    // The cursor shows in its cell, in its shape.
    frame.Cursor = {20, 3, 6, 7};
    frame.CursorVisible = true;
    frame.Now = display::FrameStart(display::CellBlinkFrames * 2);
    apply(Drawn(renderer, frame));
    EXPECT_EQ(Differences(shown, Expected(frame, layout)), "");

    // Drawn again in full after the terminal lost it.
    renderer.Invalidate();
    std::fill(shown.Pixels.begin(), shown.Pixels.end(), Undrawn);
    apply(Drawn(renderer, frame));
    EXPECT_EQ(Differences(shown, Expected(frame, layout)), "");
}

// What a program loads into the character generator and the DAC shows in the images as the
// window draws it (the machine's composed font in its cells, its colours), and the ROM font and
// the VGA's colours come back whole when it puts them back.
TEST_P(GraphicsOutput, ShowTheMachinesLoadedFontAndPalette)
{
    const ProtocolCase& c = GetParam();
    // 'A': a frame with a dot in the middle.
    const std::uint8_t framed[16] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x99,
                                     0x99, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
    const std::uint8_t orange[3] = {63, 32, 0};
    const render::CodePageFont rom = PatternFont();
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(80) * c.Rows * 2);
    for (std::size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = static_cast<std::uint8_t>(i / 2 % 3 == 0 ? 'A' : i / 2 * 7 % 256);
        cells[i + 1] = static_cast<std::uint8_t>(i / 2 % 5 == 0 ? 0x01 : i / 2 * 13 % 128);
    }
    terminal::GraphicsRenderer renderer(c.Protocol);
    renderer.SetGeometry(c.CellWidth, c.CellHeight, 100, 60);
    const terminal::GraphicsLayout& layout = renderer.Layout();
    terminal::MachineImageLook look;
    Screen shown;

    // Draws the cells as the backend does: the mode's ROM font under the machine's look.
    auto draw = [&] {
        terminal::GraphicsFrame frame;
        frame.Cells = cells.data();
        frame.Rows = c.Rows;
        frame.Font = &rom;
        frame.Cursor = {1, 1, 0x20, 0};
        frame.Now = display::FrameStart(1);
        terminal::ApplyMachineLook(look, frame);
        const std::string bytes = Drawn(renderer, frame);
        if (shown.Pixels.empty()) {  // the layout is known once the renderer drew
            shown = Screen{layout.Width, layout.Height, c.CellWidth, c.CellHeight, {}};
            shown.Pixels.assign(static_cast<std::size_t>(layout.Width) * layout.Height, Undrawn);
        }
        if (c.Protocol == GraphicsProtocol::Kitty)
            ApplyKitty(bytes, shown);
        else
            ApplySixel(bytes, frame.Palette, shown);
        return std::make_pair(frame, bytes);
    };
    auto r = headless::RunHeadless({}, [&] {
        EXPECT_TRUE(terminal::TakeMachineLook(rom, look));
        const std::string romBytes = draw().second;
        EXPECT_FALSE(terminal::TakeMachineLook(rom, look)) << "nothing changed";
        EXPECT_EQ(draw().second, "");

        LoadUserFont(framed, 16, 'A', 1);
        SetDacBlock(1, 1, orange);
        SetPaletteRegister(1, 1);
        SetDotsPerCharacter(8);
        EXPECT_TRUE(terminal::TakeMachineLook(rom, look));
        auto [own, bytes] = draw();
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(own.CellWidth, 8);
        EXPECT_EQ(Differences(shown, Expected(own, layout)), "");
        // The loaded 'A' in the top-left cell: its top row lit in the loaded colour.
        EXPECT_EQ(shown.At(layout.AreaX, layout.AreaY), 0xFF8200u);
        EXPECT_EQ(shown.At(layout.AreaX + layout.AreaWidth * 7 / 640, layout.AreaY), 0xFF8200u);

        RestoreRomFontAndPalette();
        SetDotsPerCharacter(0);
        EXPECT_TRUE(terminal::TakeMachineLook(rom, look));
        auto [back, again] = draw();
        EXPECT_EQ(again, romBytes) << "the ROM font and the VGA's colours, drawn whole again";
        EXPECT_EQ(Differences(shown, Expected(back, layout)), "");
    });
    EXPECT_FALSE(r.Failed) << r.FailureMessage;
}

INSTANTIATE_TEST_SUITE_P(Protocols, GraphicsOutput,
                         testing::Values(ProtocolCase{GraphicsProtocol::Kitty, 10, 20, 25},
                                         ProtocolCase{GraphicsProtocol::Kitty, 7, 15, 50},
                                         ProtocolCase{GraphicsProtocol::Sixel, 10, 20, 25},
                                         ProtocolCase{GraphicsProtocol::Sixel, 9, 17, 50}),
                         [](const testing::TestParamInfo<ProtocolCase>& info) {
                             return std::string(info.param.Protocol == GraphicsProtocol::Kitty ? "Kitty" : "Sixel") +
                                    std::to_string(info.param.Rows) + "Rows";
                         });

}  // namespace
