// The PSF reader, the hand-drawn glyph table and the fonts the window uses.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/tables.h"
#include "platform/window/window_font.h"
#include "tests/support/environment_setting.h"

namespace {

void Le32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Le16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A PSF1 font of 256 glyphs, 4 lines high; glyph g has every row equal to g. Glyph 65 maps to
// U+0041 and U+0391, then a sequence (A + combining ring) that must not map; glyph 66 to U+2554.
std::vector<std::uint8_t> Psf1(bool withTable)
{
    std::vector<std::uint8_t> f = {0x36, 0x04, static_cast<std::uint8_t>(withTable ? 0x02 : 0x00), 4};
    for (int g = 0; g < 256; ++g)
        for (int y = 0; y < 4; ++y) f.push_back(static_cast<std::uint8_t>(g));
    if (!withTable) return f;
    for (int g = 0; g < 256; ++g) {
        if (g == 65) {
            Le16(f, 0x0041);
            Le16(f, 0x0391);
            Le16(f, 0xFFFE);
            Le16(f, 0x0041);
            Le16(f, 0x030A);
        } else if (g == 66) {
            Le16(f, 0x2554);
        } else if (g == 67) {
            Le16(f, 0x030A);  // only as part of glyph 65's sequence above
        }
        Le16(f, 0xFFFF);
    }
    return f;
}

// A PSF2 font: 3 glyphs, 12 pixels wide (2 bytes a row), 2 lines high, UTF-8 table.
std::vector<std::uint8_t> Psf2()
{
    std::vector<std::uint8_t> f;
    Le32(f, 0x864AB572);
    Le32(f, 0);   // version
    Le32(f, 32);  // header size
    Le32(f, 1);   // has a Unicode table
    Le32(f, 3);   // glyphs
    Le32(f, 4);   // bytes per glyph
    Le32(f, 2);   // height
    Le32(f, 12);  // width
    const std::uint8_t glyphs[] = {0x80, 0x00, 0x00, 0x10, 0xFF, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    f.insert(f.end(), glyphs, glyphs + sizeof glyphs);
    const std::uint8_t table[] = {
        'x',  0xFF,                          // glyph 0: U+0078
        0xE2, 0x95, 0x90, 0xC3, 0xA9, 0xFF,  // glyph 1: U+2550, U+00E9
        0xFE, 'e',  0xCC, 0x81, 0xFF,        // glyph 2: only a sequence
    };
    f.insert(f.end(), table, table + sizeof table);
    return f;
}

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/zolta_window_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace

TEST(WindowFont, ReadsPsf1WithItsUnicodeTable)
{
    auto bytes = Psf1(true);
    PsfFont font;
    std::string error;
    ASSERT_TRUE(ParsePsf(bytes.data(), bytes.size(), font, error)) << error;
    EXPECT_EQ(font.Width, 8);
    EXPECT_EQ(font.Height, 4);
    EXPECT_EQ(font.GlyphCount, 256);
    EXPECT_TRUE(font.HasUnicodeTable);
    EXPECT_EQ(font.GlyphOfCodePoint.at(0x0041), 65);
    EXPECT_EQ(font.GlyphOfCodePoint.at(0x0391), 65);
    EXPECT_EQ(font.GlyphOfCodePoint.at(0x2554), 66);
    EXPECT_EQ(font.GlyphOfCodePoint.at(0x030A), 67) << "a sequence's code points are not single mappings";
    EXPECT_TRUE(font.Pixel(0x81, 0, 2));
    EXPECT_TRUE(font.Pixel(0x81, 7, 3));
    EXPECT_FALSE(font.Pixel(0x81, 1, 0));
}

TEST(WindowFont, ReadsPsf2WithUtf8TableAndWideGlyphs)
{
    auto bytes = Psf2();
    PsfFont font;
    std::string error;
    ASSERT_TRUE(ParsePsf(bytes.data(), bytes.size(), font, error)) << error;
    EXPECT_EQ(font.Width, 12);
    EXPECT_EQ(font.BytesPerRow, 2);
    EXPECT_EQ(font.GlyphCount, 3);
    EXPECT_EQ(font.GlyphOfCodePoint.at(U'x'), 0);
    EXPECT_EQ(font.GlyphOfCodePoint.at(0x2550), 1);
    EXPECT_EQ(font.GlyphOfCodePoint.at(0x00E9), 1);
    EXPECT_EQ(font.GlyphOfCodePoint.count(U'e'), 0u);
    EXPECT_TRUE(font.Pixel(0, 0, 0));
    EXPECT_TRUE(font.Pixel(0, 11, 1));
    EXPECT_FALSE(font.Pixel(0, 10, 1));
    EXPECT_TRUE(font.Pixel(1, 11, 0));
    EXPECT_FALSE(font.Pixel(1, 12, 0)) << "outside the glyph";
}

TEST(WindowFont, RejectsDamagedFiles)
{
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Error;
    };
    auto psf1 = Psf1(true);
    auto psf2 = Psf2();
    std::vector<Case> cases = {
        {"not a font", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
        {"empty", {}, "not a PSF font"},
        {"psf1 glyphs cut", std::vector<std::uint8_t>(psf1.begin(), psf1.begin() + 500), "glyphs end early"},
        {"psf1 table cut", std::vector<std::uint8_t>(psf1.begin(), psf1.end() - 3), "Unicode table ends early"},
        {"psf2 table cut", std::vector<std::uint8_t>(psf2.begin(), psf2.end() - 1), "Unicode table ends early"},
    };
    auto badHeader = psf2;
    badHeader[20] = 5;  // bytes per glyph that do not match 12x2
    cases.push_back({"psf2 header", badHeader, "header is not valid"});
    auto badUtf8 = psf2;
    badUtf8[32 + 12] = 0xC3;  // a lead byte followed by 0xFF
    cases.push_back({"psf2 utf-8", badUtf8, "malformed UTF-8"});
    for (const Case& c : cases) {
        PsfFont font;
        std::string error;
        EXPECT_FALSE(ParsePsf(c.Bytes.data(), c.Bytes.size(), font, error)) << c.Name;
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": " << error;
    }
}

TEST(WindowFont, ReadsGzipAndPlainFilesAndNamesAMissingOne)
{
    auto bytes = Psf1(true);
    std::string plain = TempPath("plain.psf"), packed = TempPath("packed.psf.gz");
    std::ofstream(plain, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    gzFile gz = gzopen(packed.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);

    for (const std::string& path : {plain, packed}) {
        PsfFont font;
        std::string error;
        EXPECT_TRUE(ReadPsfFile(path, font, error)) << path << ": " << error;
        EXPECT_EQ(font.GlyphOfCodePoint.at(0x2554), 66) << path;
    }
    std::remove(plain.c_str());
    std::remove(packed.c_str());

    PsfFont font;
    std::string error;
    EXPECT_FALSE(ReadPsfFile("/nonexistent/font.psf.gz", font, error));
    EXPECT_NE(error.find("/nonexistent/font.psf.gz"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(WindowFont, CodePageGlyphsComeThroughTheUnicodeTableThenTheHandDrawnOnes)
{
    auto bytes = Psf1(true);
    PsfFont font;
    std::string error;
    ASSERT_TRUE(ParsePsf(bytes.data(), bytes.size(), font, error));
    ExtraGlyphTable extras;
    ExtraGlyph ring;
    ring.Height = 4;
    ring.Rows = {0x3C, 0x42, 0x42, 0x3C};
    extras[0x2554] = ring;  // ╔, which the font has as glyph 66
    extras[0x2557] = ring;  // ╗, which it lacks
    ExtraGlyph tall;
    tall.Height = 8;
    extras[0x255A] = tall;  // ╚, drawn for another height: not used

    CodePageFont out;
    std::vector<int> missing;
    ASSERT_TRUE(BuildCodePageFont(font, extras, false, out, missing, error)) << error;
    EXPECT_EQ(out.Height, 4);
    EXPECT_EQ(out.Rows['A'][0], 65);
    EXPECT_EQ(out.Rows[201][0], 66) << "the font's own glyph first";
    EXPECT_EQ(out.Rows[187][1], 0x42) << "the hand-drawn glyph fills the gap";
    EXPECT_EQ(out.Rows[200][0], 0);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 200), 1);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 187), 0);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 0), 0) << "0, 32 and 255 are blank on a VGA anyway";
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 32), 0);

    ASSERT_TRUE(BuildCodePageFont(font, extras, true, out, missing, error));
    EXPECT_EQ(out.Rows[201][0], 0x3C) << "hand-drawn glyphs replace the font's when asked to";

    auto raw = Psf1(false);
    ASSERT_TRUE(ParsePsf(raw.data(), raw.size(), font, error));
    ASSERT_TRUE(BuildCodePageFont(font, {}, false, out, missing, error));
    EXPECT_EQ(out.Rows[201][3], 201) << "without a table, glyph N is code N";
    EXPECT_TRUE(missing.empty());

    auto wide = Psf2();
    ASSERT_TRUE(ParsePsf(wide.data(), wide.size(), font, error));
    EXPECT_FALSE(BuildCodePageFont(font, {}, false, out, missing, error));
    EXPECT_NE(error.find("12 pixels wide"), std::string::npos) << error;
}

TEST(WindowFont, HandDrawnTableFormat)
{
    ExtraGlyphTable table;
    std::string error;
    ASSERT_TRUE(ParseExtraGlyphs("% comment\n\nU+2261 three bars\n########\n........\n#.......\r\n", table, error))
        << error;
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0x2261].Height, 3);
    EXPECT_EQ(table[0x2261].Rows[0], 0xFF);
    EXPECT_EQ(table[0x2261].Rows[2], 0x80);

    struct Case {
        const char* Text;
        const char* Error;
    };
    for (const Case& c :
         {Case{"########\n", "line 1"}, Case{"U+2261\n#######\n", "line 2"}, Case{"U+2261\n#######x\n", "line 2"},
          Case{"U+zz\n", "bad code point"}, Case{"U+2261\nU+2262\n########\n", "no rows"}}) {
        EXPECT_FALSE(ParseExtraGlyphs(c.Text, table, error)) << c.Text;
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Text << ": " << error;
    }
}

TEST(WindowFont, BuiltInGlyphsCoverWhatTheDefault8x8FontLacksOrMisdraws)
{
    const ExtraGlyphTable& table = BuiltInExtraGlyphs();
    // ► ◄ ▲ ▼ ₧ ⌐ ∞ ∩ ≡, every double-line box drawing, and the Greek letters that Uni2-VGA8 shows wrongly.
    std::vector<int> codes = {16,  17,  30,  31,  158, 169, 236, 239, 240, 224, 226,
                              227, 228, 229, 231, 232, 233, 234, 235, 237, 238};
    for (int c = 181; c <= 216; ++c)
        if (c != 191 && c != 192 && c != 193 && c != 194 && c != 195 && c != 196 && c != 197) codes.push_back(c);
    for (int code : codes) {
        auto found = table.find(Cp437ToUnicode[static_cast<std::size_t>(code)]);
        ASSERT_NE(found, table.end()) << "code " << code;
        EXPECT_EQ(found->second.Height, 8) << "code " << code;
    }
    // ═ follows the font's strokes: rows 2 and 4 across the whole cell, nothing else.
    const ExtraGlyph& doubleLine = table.at(0x2550);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(doubleLine.Rows[static_cast<std::size_t>(y)], (y == 2 || y == 4) ? 0xFF : 0x00);
}

TEST(WindowFont, DefaultFontsCoverEveryCode)
{
    for (const char* path : {DefaultFont16Path, DefaultFont8Path}) {
        PsfFont font;
        std::string error;
        ASSERT_TRUE(ReadPsfFile(path, font, error)) << error << " (console-data and console-setup-linux install them)";
        CodePageFont out;
        std::vector<int> missing;
        ASSERT_TRUE(BuildCodePageFont(font, BuiltInExtraGlyphs(), false, out, missing, error)) << error;
        EXPECT_TRUE(missing.empty()) << path << " lacks " << missing.size() << " codes, the first " << missing.front();
    }
    CodePageFont font16, font8;
    std::string error;
    ASSERT_TRUE(LoadFont16(font16, error)) << error;
    ASSERT_TRUE(LoadFont8(font8, error)) << error;
    EXPECT_EQ(font16.Height, 16);
    EXPECT_EQ(font8.Height, 8);
    EXPECT_EQ(font8.Rows[205], BuiltInExtraGlyphs().at(0x2550).Rows) << "═ is ours in the 8x8 font, not its ─";
    EXPECT_NE(font8.Rows[196], font8.Rows[205]);
    // The 8x16 font's ─ runs through its whole cell, so the 9th column continues it.
    EXPECT_TRUE(
        std::any_of(font16.Rows[196].begin(), font16.Rows[196].end(), [](std::uint8_t r) { return r == 0xFF; }));
}

TEST(WindowFont, SettingsChooseOtherFilesAndNameTheirFaults)
{
    CodePageFont font;
    std::string error;
    {
        EnvironmentSetting other("ZOLTA_FONT16", "/nonexistent/other.psf");
        EXPECT_FALSE(LoadFont16(font, error));
        EXPECT_NE(error.find("/nonexistent/other.psf"), std::string::npos) << error;
    }
    {
        EnvironmentSetting short8("ZOLTA_FONT16", DefaultFont8Path);
        EXPECT_FALSE(LoadFont16(font, error)) << "an 8-line font cannot draw the 400-line 80x25 mode";
        EXPECT_NE(error.find("needs 16"), std::string::npos) << error;
    }

    // Another 8x8 font: the hand-drawn glyphs only fill its gaps.
    bool loaded = false;
    {
        EnvironmentSetting other8("ZOLTA_FONT8", "/usr/share/consolefonts/Lat2-VGA8.psf.gz");
        loaded = LoadFont8(font, error);
    }
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(font.Height, 8);
}
