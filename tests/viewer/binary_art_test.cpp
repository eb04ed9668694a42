// The binary formats in the viewer run with arguments: small files made here, read by their
// contents, shown with their font and palette in the emulated VGA, and the VGA put back after.
#include "viewer/binary_art.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/xbin.h"
#include "platform/headless/headless.h"
#include "tests/formats/art_bytes.h"
#include "tests/support/sauce_fixture.h"
#include "tests/support/scratch_directory.h"
#include "viewer/archive_viewer.h"
#include "viewer/sauce_box.h"
#include "viewer_test_support.h"

using namespace headless;
using namespace viewer;

namespace {

std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes XBinHeader(unsigned width, unsigned height, int fontHeight, int flags)
{
    return Text("XBIN\x1a") + Le16(width) + Le16(height) +
           Bytes{static_cast<std::uint8_t>(fontHeight), static_cast<std::uint8_t>(flags)};
}

const Bytes Glyph8 = {0x18, 0x3C, 0x66, 0x7E, 0x66, 0x66, 0x66, 0x00};
const Bytes Glyph16 = Glyph8 + Bytes{0xFF, 0x81, 0x81, 0xFF, 0x00, 0x00, 0x00, 0x00};
const Bytes OtherGlyph16 = Repeat(Bytes{0xF0, 0x0F}, 8);

// The 64-entry ArtWorx palette: entry e is (e, 63 - e, 4e - 1 in 6 bits), as the 16 of
// PaletteBytes16; the EGA registers pick entries 0-5, 20, 7, 56-63.
Bytes ArtWorxPalette()
{
    Bytes palette;
    for (int e = 0; e < 64; ++e)
        palette = palette + Bytes{static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(63 - e),
                                  static_cast<std::uint8_t>((4 * e + 63) & 63)};
    return palette;
}

struct FormatCase {
    std::string Name;  // the file's name
    std::string Bytes;
    formats::ArtFormat Format;
    int Width, Height;
    std::vector<ArtCell> FirstCells;  // of the first row, from column 1
    bool Palette;                     // colour i is PaletteColour16(i) (ArtWorx: entry 20 for 6, 56+ for 8-15)
    int FontHeight;                   // 0: the ROM font; else 'A' is Glyph8 or Glyph16
    bool TwoMaps;                     // 512 characters: 'A' with bit 3 is OtherGlyph16
    int Rows;                         // the text mode of the display
};

std::vector<FormatCase> Cases()
{
    // XBin: 4x2, palette, an 8-line font, compressed: a plain pair, then a run of the same cell.
    const Bytes xbin = XBinHeader(4, 2, 8, XBinPaletteFlag | XBinFontFlag | XBinCompressedFlag) + PaletteBytes16() +
                       FontBytes(8, 256, 'A', Glyph8) + Bytes{0x00, 'A', 0x1F} + Bytes{0xC6, 'x', 0x2E};
    // XBin with 512 characters: 'A' of the second 256 is another glyph.
    Bytes font512 = FontBytes(16, 512, 'A', Glyph16);
    std::copy(OtherGlyph16.begin(), OtherGlyph16.end(), font512.begin() + (256 + 'A') * 16);
    const Bytes five = XBinHeader(2, 1, 16, XBinFontFlag | XBinFiveTwelveFlag) + font512 +
                       Text(
                           "A\x0f"
                           "A\x07");
    // BIN of 160 columns (no SAUCE), two rows.
    Bytes bin;
    for (int i = 0; i < 320; ++i)
        bin = bin + Bytes{static_cast<std::uint8_t>('a' + i % 26), static_cast<std::uint8_t>(i % 128)};
    // ArtWorx: one row of 80.
    const Bytes adf = Bytes{1} + ArtWorxPalette() + FontBytes(16, 256, 'A', Glyph16) + Repeat(Text("A\x1e"), 80);
    // iCEDraw: a window of 0..3 x 0..0, a run of 3, one plain pair; font and palette at the end.
    const Bytes idf = Text(
                          "\x04"
                          "1.4") +
                      Le16(0) + Le16(0) + Le16(3) + Le16(0) + Bytes{0x01, 0x00, 0x03, 0x00, 'R', 0x2D} + Text("S\x4C") +
                      FontBytes(16, 256, 'A', Glyph16) + PaletteBytes16();
    // Tundra: light red on blue by its 24-bit colours.
    const Bytes tnd = Text("\x18TUNDRA24") + Bytes{0x06, 'T'} + Be32(0x00FF5555) + Be32(0x000000AA) + Text("u");
    return {
        {"PAL.XB", AsText(xbin), formats::ArtFormat::XBin, 4, 2, CellsOf({{'A', 0x1F}, {'x', 0x2E}, {'x', 0x2E}}), true,
         8, false, 50},
        {"FIVE.XB", AsText(five), formats::ArtFormat::XBin, 2, 1, CellsOf({{'A', 0x0F}, {'A', 0x07}}), false, 16, true,
         25},
        {"WIDE.BIN", AsText(bin), formats::ArtFormat::Bin, 160, 2, CellsOf({{'a', 0}, {'b', 1}, {'c', 2}}), false, 0,
         false, 25},
        {"ART.ADF", AsText(adf), formats::ArtFormat::ArtWorx, 80, 1, CellsOf({{'A', 0x1E}, {'A', 0x1E}}), true, 16,
         false, 25},
        {"ICE.IDF", AsText(idf), formats::ArtFormat::IceDraw, 4, 1,
         CellsOf({{'R', 0x2D}, {'R', 0x2D}, {'R', 0x2D}, {'S', 0x4C}}), true, 16, false, 25},
        {"TRUE.TND", AsText(tnd), formats::ArtFormat::Tundra, 80, 1, CellsOf({{'T', 0x1C}, {'u', 0x1C}}), false, 0,
         false, 25},
        // Contents over the extension: an XBin in a .BIN, a Tundra file in an .ANS.
        {"XBIN.BIN", AsText(five), formats::ArtFormat::XBin, 2, 1, CellsOf({{'A', 0x0F}}), false, 16, true, 25},
        {"TUNDRA.ANS", AsText(tnd), formats::ArtFormat::Tundra, 80, 1, CellsOf({{'T', 0x1C}}), false, 0, false, 25},
    };
}

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Name; }

DacEntry Expected(const FormatCase& c, int colour)
{
    if (!c.Palette) return TextColour(colour);  // the VGA's own, as the machine starts
    if (c.Format != formats::ArtFormat::ArtWorx) {
        const DacColour d = PaletteColour16(colour);
        return {d.Red, d.Green, d.Blue};
    }
    const int picks[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    const int e = picks[colour];
    return {static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(63 - e),
            static_cast<std::uint8_t>((4 * e + 63) & 63)};
}

class BinaryArtDisplay : public testing::TestWithParam<FormatCase> {};

// Read by its contents, then in the VGA: the cells, the sixteen colours, the glyph rows; then the
// ROM font and the VGA's colours again.
TEST_P(BinaryArtDisplay, ReadLoadedAndPutBack)
{
    const FormatCase& c = GetParam();
    ScratchDirectory directory;
    directory.Write(c.Name, c.Bytes);
    auto r = RunHeadless({}, [&] {
        std::array<DacEntry, 16> rom;
        for (int i = 0; i < 16; ++i) rom[static_cast<std::size_t>(i)] = TextColour(i);
        const BinaryArt art = ReadBinaryArt(c.Name, formats::ReadSauceOfFile(c.Name));
        ASSERT_EQ(art.Format, c.Format);
        ASSERT_EQ(art.Image.Status, formats::ArtStatus::Whole) << art.Image.Notes;
        EXPECT_EQ(art.Image.Width, c.Width);
        EXPECT_EQ(art.Image.Height, c.Height);
        const std::vector<ArtCell> first(art.Image.Cells.begin(),
                                         art.Image.Cells.begin() + static_cast<std::ptrdiff_t>(c.FirstCells.size()));
        EXPECT_EQ(ShowCells(first), ShowCells(c.FirstCells));

        LoadImageLook(art.Image, {});
        EXPECT_EQ(ScreenRows(), c.Rows);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(TextColour(i), Expected(c, i)) << "colour " << i;
        EXPECT_EQ(UserFontLoaded(), c.FontHeight != 0);
        EXPECT_EQ(TwoCharacterMaps(), c.TwoMaps);
        if (c.FontHeight != 0) {
            EXPECT_EQ(UserFontHeight(), c.FontHeight);
            EXPECT_EQ(DotsPerCharacter(), 8) << "a font of its own in 8-dot cells";
            const Bytes& glyph = c.FontHeight == 8 ? Glyph8 : Glyph16;
            ASSERT_NE(LoadedGlyph(false, 'A'), nullptr);
            EXPECT_EQ(Bytes(LoadedGlyph(false, 'A'), LoadedGlyph(false, 'A') + c.FontHeight), glyph);
            const Bytes& high = c.TwoMaps ? OtherGlyph16 : glyph;
            EXPECT_EQ(Bytes(LoadedGlyph(true, 'A'), LoadedGlyph(true, 'A') + c.FontHeight), high);
            EXPECT_EQ(LoadedGlyph(false, 'B')[0], 'B') << "every glyph of the file";
        }

        RestoreLook();
        EXPECT_EQ(ScreenRows(), 25);
        EXPECT_FALSE(UserFontLoaded());
        EXPECT_FALSE(TwoCharacterMaps());
        EXPECT_EQ(DotsPerCharacter(), 0);
        EXPECT_TRUE(BlinkEnabled());
        for (int i = 0; i < 16; ++i) EXPECT_EQ(TextColour(i), rom[static_cast<std::size_t>(i)]) << "colour " << i;
    });
    EXPECT_FALSE(r.Failed) << r.FailureMessage;
}

INSTANTIATE_TEST_SUITE_P(Formats, BinaryArtDisplay, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             std::string name;
                             for (char ch : info.param.Name)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

// Text that only looks like a format stays text: a .XB without XBin's header, an .ANS.
TEST(BinaryArtFormats, FilesWithoutTheirHeaderAreText)
{
    ScratchDirectory directory;
    directory.Write("NOTE.XB", "just text\r\n");
    directory.Write("PLAIN.ANS", "\x1b[1mhello");
    directory.Write("SHORT.ADF", "\x01 too short for a palette and a font");
    auto r = RunHeadless({}, [&] {
        for (const char* name : {"NOTE.XB", "PLAIN.ANS", "SHORT.ADF"})
            EXPECT_EQ(ReadBinaryArt(name, {}).Format, formats::ArtFormat::Unknown) << name;
    });
    EXPECT_FALSE(r.Failed) << r.FailureMessage;
}

// A BIN takes its width from SAUCE's file type; the record is not read as cells.
TEST(BinaryArtFormats, BinWidthFromSauceAndTheRecordCutOff)
{
    ScratchDirectory directory;
    SauceFields fields;
    fields.DataType = formats::SauceBinaryTextData;
    fields.FileType = 2;  // 4 columns
    directory.Write("NARROW.BIN", WithSauce("a\x01"
                                            "b\x02"
                                            "c\x03"
                                            "d\x04"
                                            "e\x05",
                                            fields));
    auto r = RunHeadless({}, [&] {
        const BinaryArt art = ReadBinaryArt("NARROW.BIN", formats::ReadSauceOfFile("NARROW.BIN"));
        ASSERT_EQ(art.Format, formats::ArtFormat::Bin);
        EXPECT_EQ(art.Image.Width, 4);
        EXPECT_EQ(art.Image.Height, 2);
        EXPECT_EQ(art.Image.Cells[4].Character, 'e');
        EXPECT_EQ(art.Image.Cells[5].Character, ' ') << "the Ctrl-Z and the record are no cells";
        EXPECT_EQ(BinaryArtFacts(art.Format, art.Image), "BIN, 4 x 2");
    });
    EXPECT_FALSE(r.Failed) << r.FailureMessage;
}

// In the list: the binary files are catalogued, shown in their colours with the status row, and
// the list comes back exactly as it was, in the VGA's own font and colours.
TEST(BinaryArtViewer, ShownFromTheListAndTheListComesBackAsItWas)
{
    ScratchDirectory directory;
    for (const FormatCase& c : Cases()) directory.Write(c.Name, c.Bytes);
    HeadlessOptions options;
    // The first entry (ART.ADF), Esc back; i on it, a key back; q; each once the screen stands.
    options.Keys = ParseKeyScript("{Wait 3000}\r{Wait 3000}\e{Wait 3000}i{Wait 3000} {Wait 3000}q");
    ViewerRunOutcome run;
    run.Result = RunHeadless(options, [] { RunArchiveViewer({}); });
    ASSERT_TRUE(run.Result.Ended) << run.Result.FailureMessage;
    const RecordedFrame* list = run.While(0);
    const RecordedFrame* shown = run.While(1);
    const RecordedFrame* back = run.While(2);
    const RecordedFrame* info = run.While(3);
    ASSERT_TRUE(list && shown && info && back);
    EXPECT_EQ(list->Text(10, 3, 9), "ART.ADF") << "the binary formats are listed";
    EXPECT_EQ(list->Text(17, 3, 10), "XBiN.BiN");
    EXPECT_EQ(shown->CharAt(1, 1), 'A');
    EXPECT_EQ(shown->AttributeAt(1, 1), 0x1E);
    EXPECT_TRUE(shown->OwnFont);
    EXPECT_NE(shown->Text(25).find("ART.ADF  ArtWorx 80x1"), std::string::npos) << shown->Text(25);
    EXPECT_NE(shown->Text(25).find("own font not shown"), std::string::npos) << "headless draws no font";
    EXPECT_EQ(shown->Colours[6], (DacEntry{20, 43, 15}));
    EXPECT_EQ(back->Screen, list->Screen);
    EXPECT_EQ(back->Colours, list->Colours);
    EXPECT_FALSE(back->OwnFont);
    EXPECT_EQ(back->FontHeight, 16);
    EXPECT_NE(info->Text(23).find("[ ArtWorx, 80 x 1, own font and palette ]"), std::string::npos) << info->Text(23);
}

// The image is the pager's canvas: an 8-line font pages it in 50 rows, and the status row
// carries the file's note beside the pager's position.
TEST(BinaryArtViewer, PagedInTheRowsOfItsFontWithItsNote)
{
    Bytes cells;
    for (int row = 0; row < 60; ++row)
        cells = cells + Repeat(Bytes{static_cast<std::uint8_t>('a' + row % 26), 0x1E}, 80);
    ScratchDirectory directory;
    directory.Write("TALL.XB", AsText(XBinHeader(80, 60, 8, XBinFontFlag) + FontBytes(8, 256, 'A', Glyph8) + cells));
    ViewerSettings settings;
    settings.Files = {"TALL.XB"};
    ViewerRunOutcome run;
    HeadlessOptions options;
    options.Keys = ParseKeyScript("{PgDn}q");
    run.Result = RunHeadless(options, [&] { RunArchiveViewer(settings); });
    ASSERT_TRUE(run.Result.Ended) << run.Result.FailureMessage;
    const RecordedFrame* first = run.While(0);
    const RecordedFrame* last = run.While(2);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->Rows, 50);
    EXPECT_TRUE(first->OwnFont);
    EXPECT_EQ(first->FontHeight, 8);
    EXPECT_EQ(first->Text(50).rfind("TALL.XB  XBin 80x60  own font not shown", 0), 0u) << first->Text(50);
    EXPECT_NE(first->Text(50).find(">>ZOLtA<<"), std::string::npos);
    EXPECT_EQ(first->Text(50).substr(80 - 16), "rows 1-49/60 TOP");
    EXPECT_EQ(first->CharAt(80, 49), 'a' + 48 % 26);
    EXPECT_EQ(last->Text(50).substr(80 - 17), "rows 12-60/60 END");
    EXPECT_EQ(last->CharAt(1, 1), 'a' + 11);
    EXPECT_EQ(last->AttributeAt(1, 1), 0x1E);
    EXPECT_EQ(run.Result.Final.Rows, 25);
    EXPECT_FALSE(run.Result.Final.OwnFont);
}

}  // namespace
