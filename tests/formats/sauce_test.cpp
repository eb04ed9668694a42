#include "formats/sauce.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/sauce_fixture.h"
#include "tests/support/scratch_directory.h"

using namespace formats;
using namespace headless;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct SauceCase {
    std::string Title;
    std::string File;
    bool Present = false;
    std::uint64_t ArtLength = 0;
    std::vector<std::string> Comments;
    bool Ice = false;
};

const std::string Art = "\x1b[1;33mHello\r\n";

std::vector<SauceCase> Cases()
{
    SauceFields plain;
    plain.Title = "Harbour";
    SauceFields ice = plain;
    ice.Flags = 1;
    SauceFields iceNoCharacters = ice;
    iceNoCharacters.DataType = 0;
    SauceFields iceBinaryText = ice;
    iceBinaryText.DataType = 5;
    SauceFields twoComments = plain;
    twoComments.CommentCount = 2;
    SauceFields badCount = plain;
    badCount.CommentCount = 3;
    SauceFields tooManyForTheFile = plain;
    tooManyForTheFile.CommentCount = 255;
    SauceFields version01 = plain;
    version01.Id = "SAUCE01";
    const std::uint64_t a = Art.size();
    const std::string comments = SauceCommentBlock({"drawn in one night", "greets to all"});
    return {
        {"no record: all art", Art, false, a, {}, false},
        {"shorter than a record", "SAUCE00" + Art, false, a + 7, {}, false},
        {"empty file", "", false, 0, {}, false},
        {"record after a Ctrl-Z", Art + "\x1a" + SauceRecordText(plain), true, a, {}, false},
        {"record without a Ctrl-Z", Art + SauceRecordText(plain), true, a, {}, false},
        {"a record alone", SauceRecordText(plain), true, 0, {}, false},
        {"a Ctrl-Z and a record alone", "\x1a" + SauceRecordText(plain), true, 0, {}, false},
        {"a Ctrl-Z inside the art stays art", Art + "\x1aX" + SauceRecordText(plain), true, a + 2, {}, false},
        {"comments after a Ctrl-Z",
         Art + "\x1a" + comments + SauceRecordText(twoComments),
         true,
         a,
         {"drawn in one night", "greets to all"},
         false},
        {"comments without a Ctrl-Z",
         Art + comments + SauceRecordText(twoComments),
         true,
         a,
         {"drawn in one night", "greets to all"},
         false},
        {"a count with no comment block before the record",
         Art + "\x1a" + comments + SauceRecordText(badCount),
         true,
         a + 1 + comments.size(),
         {},
         false},
        {"a comment block that would start before the file",
         Art + SauceRecordText(tooManyForTheFile),
         true,
         a,
         {},
         false},
        {"another version is no record", Art + "\x1a" + SauceRecordText(version01), false, a + 1 + 128, {}, false},
        {"iCE colours for character files", Art + "\x1a" + SauceRecordText(ice), true, a, {}, true},
        {"iCE colours for binary text", Art + "\x1a" + SauceRecordText(iceBinaryText), true, a, {}, true},
        {"no iCE colours for other data", Art + "\x1a" + SauceRecordText(iceNoCharacters), true, a, {}, false},
    };
}

class SauceReading : public ::testing::TestWithParam<SauceCase> {};

TEST_P(SauceReading, PresenceArtLengthCommentsAndIce)
{
    const SauceCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = Bytes(c.File);
    const SauceRecord record = ReadSauce(bytes, bytes.size());
    EXPECT_EQ(record.Present, c.Present);
    EXPECT_EQ(record.ArtLength, c.ArtLength);
    EXPECT_EQ(record.Comments, c.Comments);
    EXPECT_EQ(AsksForIceColours(record), c.Ice);
}

INSTANTIATE_TEST_SUITE_P(Records, SauceReading, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SauceCase>& info) {
                             std::string name;
                             for (char c : info.param.Title)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(SauceFields, EveryFieldWithoutItsPadding)
{
    SauceFields f;
    f.Title = "The Glass Harbour";
    f.Author = "Orbis";
    f.Group = "Zolta";
    f.Date = "19960512";
    f.FileSize = 0x01020304;
    f.DataType = 1;
    f.FileType = 2;
    f.Width = 80;
    f.Lines = 50;
    f.Flags = 0x13;
    f.FontName = "IBM VGA";
    for (char pad : {' ', '\0'}) {
        SCOPED_TRACE(pad == ' ' ? "spaces" : "NULs");
        f.Pad = pad;
        const std::vector<std::uint8_t> bytes = Bytes(Art + "\x1a" + SauceRecordText(f));
        const SauceRecord record = ReadSauce(bytes, bytes.size());
        ASSERT_TRUE(record.Present);
        EXPECT_EQ(record.Title, "The Glass Harbour");
        EXPECT_EQ(record.Author, "Orbis");
        EXPECT_EQ(record.Group, "Zolta");
        EXPECT_EQ(record.Date, "19960512");
        EXPECT_EQ(SauceDateText(record), "1996-05-12");
        EXPECT_EQ(record.FileSize, 0x01020304u);
        EXPECT_EQ(record.DataType, 1);
        EXPECT_EQ(record.FileType, 2);
        EXPECT_EQ(record.TInfo, (std::array<std::uint16_t, 4>{80, 50, 0, 0}));
        EXPECT_EQ(record.Flags, 0x13);
        EXPECT_EQ(record.FontName, "IBM VGA");
    }
    f.Date = "spring96";
    const std::vector<std::uint8_t> bytes = Bytes(SauceRecordText(f));
    EXPECT_EQ(SauceDateText(ReadSauce(bytes, bytes.size())), "spring96");
}

// Texts that fill their fields leave no room for padding, and are kept whole.
TEST(SauceFields, TextsOfTheFullWidth)
{
    SauceFields f;
    f.Title = std::string(34, 't') + "T";
    f.Author = std::string(19, 'a') + "A";
    f.Group = std::string(19, 'g') + "G";
    f.Date = "19960512";
    f.FontName = std::string(21, 'f') + "F";
    f.CommentCount = 1;
    const std::string comment = std::string(63, 'c') + "C";
    const std::vector<std::uint8_t> bytes = Bytes(Art + "\x1a" + SauceCommentBlock({comment}) + SauceRecordText(f));
    const SauceRecord record = ReadSauce(bytes, bytes.size());
    ASSERT_TRUE(record.Present);
    EXPECT_EQ(record.Title, f.Title);
    EXPECT_EQ(record.Author, f.Author);
    EXPECT_EQ(record.Group, f.Group);
    EXPECT_EQ(record.FontName, f.FontName);
    EXPECT_EQ(record.Comments, std::vector<std::string>{comment});
}

TEST(SauceTail, OnlyTheTailIsNeededAndAShortTailHidesOnlyTheComments)
{
    SauceFields f;
    f.Title = "Long";
    f.CommentCount = 1;
    const std::string end = "\x1a" + SauceCommentBlock({"a comment"}) + SauceRecordText(f);
    const std::string file = std::string(100000, 'x') + end;
    const std::vector<std::uint8_t> bytes = Bytes(file);

    const std::vector<std::uint8_t> tail(bytes.end() - SauceTailBytes, bytes.end());
    const SauceRecord fromTail = ReadSauce(tail, bytes.size());
    EXPECT_EQ(fromTail.ArtLength, 100000u);
    EXPECT_EQ(fromTail.Comments, std::vector<std::string>{"a comment"});

    const std::vector<std::uint8_t> recordOnly(bytes.end() - 128, bytes.end());
    const SauceRecord fromRecord = ReadSauce(recordOnly, bytes.size());
    EXPECT_TRUE(fromRecord.Present);
    EXPECT_EQ(fromRecord.Title, "Long");
    EXPECT_TRUE(fromRecord.Comments.empty());
    EXPECT_EQ(fromRecord.ArtLength, bytes.size() - 128);
}

TEST(SauceFile, ReadThroughTheDosFileLayer)
{
    SauceFields f;
    f.Title = "Big";
    f.CommentCount = 2;
    const std::string end = "\x1a" + SauceCommentBlock({"one", "two"}) + SauceRecordText(f);
    ScratchDirectory directory;
    directory.Write("big.ans", std::string(70000, 'x') + end);  // past several buffers
    directory.Write("SMALL.NFO", "just text\r\n");
    SauceRecord big, small, missing;
    RunHeadless({}, [&] {
        big = ReadSauceOfFile("BIG.ANS");
        small = ReadSauceOfFile("SMALL.NFO");
        missing = ReadSauceOfFile("GONE.NFO");
    });
    EXPECT_TRUE(big.Present);
    EXPECT_EQ(big.Title, "Big");
    EXPECT_EQ(big.Comments, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(big.ArtLength, 70000u);
    EXPECT_FALSE(small.Present);
    EXPECT_EQ(small.ArtLength, 11u);
    EXPECT_FALSE(missing.Present);
}

}  // namespace

// What the record asks of the display: the width, the font's rows and dots, spacing and aspect.
TEST(SauceDisplay, WidthFontSpacingAndAspect)
{
    struct Case {
        const char* Name;
        std::uint8_t DataType, FileType;
        std::uint16_t Width;
        std::uint8_t Flags;
        std::string FontName;
        int ExpectWidth, ExpectRows, ExpectDots;
        bool ExpectSquare;
        std::string ExpectNote;
    };
    const Case cases[] = {
        {"ansi without a font", 1, 1, 160, 0, "", 160, 0, 0, false, ""},
        {"ascii", 1, 0, 132, 0, "IBM VGA", 132, 25, 9, false, ""},
        {"vga50 with its code page", 1, 1, 80, 0, "IBM VGA50 437", 80, 50, 9, false, ""},
        {"ega in any case", 1, 1, 80, 0, "ibm ega", 80, 25, 8, false, ""},
        {"ega43", 1, 1, 80, 0, "IBM EGA43", 80, 50, 8, false, ""},
        {"8-dot spacing wins over the font", 1, 1, 80, 2, "IBM VGA", 80, 25, 8, false, ""},
        {"9 dots and square pixels", 1, 1, 80, 4 | 16, "", 80, 0, 9, true, ""},
        {"stretched pixels", 1, 1, 80, 8, "", 80, 0, 0, false, ""},
        {"amiga font", 1, 1, 80, 0, "Amiga Topaz 1", 80, 0, 0, false, "Amiga Topaz 1 not here: IBM VGA shown"},
        {"another code page", 1, 1, 80, 0, "IBM VGA 850", 80, 25, 9, false, "code page 850 shown as 437"},
        {"bin width in the file type", 5, 80, 0, 0, "", 160, 0, 0, false, ""},
        {"pcboard has no width", 1, 4, 80, 0, "", 0, 0, 0, false, ""},
        {"xbin is none of these", 6, 0, 80, 2, "IBM VGA", 0, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SauceFields fields;
        fields.DataType = c.DataType;
        fields.FileType = c.FileType;
        fields.Width = c.Width;
        fields.Flags = c.Flags;
        fields.FontName = c.FontName;
        const std::vector<std::uint8_t> file = Bytes(WithSauce("art", fields));
        const SauceDisplay display = DisplayOf(ReadSauce(file, file.size()));
        EXPECT_EQ(display.Width, c.ExpectWidth) << c.Name;
        EXPECT_EQ(display.Rows, c.ExpectRows) << c.Name;
        EXPECT_EQ(display.Dots, c.ExpectDots) << c.Name;
        EXPECT_EQ(display.SquarePixels, c.ExpectSquare) << c.Name;
        EXPECT_EQ(display.FontNote, c.ExpectNote) << c.Name;
    }
}
