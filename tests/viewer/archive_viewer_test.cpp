/*
 * Runs the whole viewer on the headless machine with scripted keys and checks the screens it
 * recorded, its exit code and its last message. RunArchive() sets up a user's screen and cursor,
 * feeds the keys and collects the outcome; ExpectUsersScreenBack() then checks that the viewer put
 * that screen back. Frames are looked up by the number of key codes read so far, where a key in
 * braces such as {Down} counts two, a plain key one and {Wait} none. Files are written to a
 * scratch directory before the run and opened by relative names. The reading rules are also tested
 * by a direct call, without a machine.
 */
#include "viewer/archive_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ansi/art/art_display.h"
#include "formats/sauce.h"
#include "platform/headless/headless.h"
#include "platform/pc/ending_report.h"
#include "tests/support/environment_setting.h"
#include "tests/support/sauce_fixture.h"
#include "viewer/file_art.h"
#include "viewer/list_window.h"
#include "viewer_test_support.h"

using namespace viewer;

namespace {

// A screen the user had before: every cell different.
std::vector<std::uint8_t> UserScreen()
{
    // 80 x 25 cells of two bytes, the character first and then its attribute.
    std::vector<std::uint8_t> screen(4000);
    for (int i = 0; i < 2000; ++i) {
        // Letters go round by 26 and attributes by 5, so neighbouring cells differ in both. A
        // screen put back one row off shows too: 80 cells further on, the letter is two later.
        screen[2 * i] = static_cast<std::uint8_t>('a' + i % 26);
        screen[2 * i + 1] = static_cast<std::uint8_t>(2 + i % 5);
    }
    return screen;
}

// Adds the text that the program leaves for the user when it ends, such as the line about an empty
// folder.
struct ArchiveRun : ViewerRunOutcome {
    std::string Report;
};

ArchiveRun RunArchive(const std::string& script, ViewerSettings settings = {})
{
    HeadlessOptions options;
    options.Keys = ParseKeyScript(script);
    options.StartScreen = UserScreen();
    // Away from the top left corner, so that a cursor merely reset is not taken for one put back;
    // ExpectUsersScreenBack() looks for the same 9 and 4.
    options.StartColumn = 9, options.StartRow = 4;
    ArchiveRun run;
    run.Result = RunHeadless(options, [&] { RunArchiveViewer(settings); });
    // Read after the run, since the report is made as the program ends.
    run.Report = machine::EndingReport();
    return run;
}

// The ASSERT leaves this helper alone, so the calling test goes on after a failure here. A test
// for another ending passes its own exit code.
void ExpectUsersScreenBack(const ArchiveRun& run, int exitCode = 0)
{
    ASSERT_TRUE(run.Result.Ended) << run.Result.FailureMessage;
    EXPECT_EQ(run.Result.ExitCode, exitCode) << run.Result.ErrorOutput;
    const std::vector<std::uint8_t> expected = UserScreen();
    // Compares the 4,000 bytes of the 25-row screen, attributes included, from the start of the
    // final one.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), run.Result.Final.Screen.begin()));
    EXPECT_EQ(run.Result.Final.Rows, 25);
    EXPECT_EQ(run.Result.Final.Cursor.Column, 9);
    EXPECT_EQ(run.Result.Final.Cursor.Row, 4);
    // Bit 5 of the cursor's start line is the VGA's switch for hiding it.
    EXPECT_EQ(run.Result.Final.Cursor.StartLine & 0x20, 0) << "cursor still hidden";
}

// The characters of one row of the logo, rows and columns counted from 1, without their
// attributes; tests use it to show that a row was left alone.
std::string LogoScreenText(int row)
{
    std::string text;
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(LogoScreen.Bytes[CellOffset(column, row)]);
    return text;
}

// 7 gives "07", so that names sorted as text stay in number order.
std::string TwoDigits(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Twenty pieces, each with its title in its SAUCE record.
void TwentyPieces(const ScratchDirectory& directory)
{
    // Twenty is more than the 13 rows of the list, 10 to 22, so End has to scroll.
    for (int i = 1; i <= 20; ++i) {
        SauceFields fields;
        fields.Title = "Piece " + TwoDigits(i);
        directory.Write("f" + TwoDigits(i) + ".ans", WithSauce("art " + TwoDigits(i) + "\r\n", fields));
    }
}

TEST(ArchiveViewer, KeysAreToldApartWholeHomeAndEndReachTheEnds)
{
    ScratchDirectory directory;
    TwentyPieces(directory);
    // G, O, Q, H and P are letters, not Home, End, PgDn, Up and Down.
    ArchiveRun run = RunArchive("GOQHP{End}{Home}{Down}q");
    ExpectUsersScreenBack(run);
    EXPECT_EQ(run.HighlightedRow(0), 10);
    EXPECT_EQ(run.Text(0, 10, 3, 9), "F01.ANS");
    EXPECT_EQ(run.Text(0, 10, 19, 26), "Piece 01");
    EXPECT_EQ(run.HighlightedRow(5), 10);
    EXPECT_EQ(run.Text(5, 10, 3, 9), "F01.ANS");
    // End: the last entry selected on the last row, its description read on the way.
    EXPECT_EQ(run.HighlightedRow(7), 22);
    EXPECT_EQ(run.Text(7, 22, 3, 9), "F20.ANS");
    EXPECT_EQ(run.Text(7, 22, 19, 26), "Piece 20");
    // 13 rows ending with piece 20 begin with piece 8.
    EXPECT_EQ(run.Text(7, 10, 3, 9), "F08.ANS");
    EXPECT_EQ(run.HighlightedRow(9), 10);
    EXPECT_EQ(run.Text(9, 10, 3, 9), "F01.ANS");
    EXPECT_EQ(run.HighlightedRow(11), 11);
    EXPECT_EQ(run.Result.KeysRead, 12u);  // q ended it
}

TEST(ArchiveViewer, EscEndsAsQDoes)
{
    ScratchDirectory directory;
    directory.Write("A.NFO", "a\r\n");
    ExpectUsersScreenBack(RunArchive("\e"));
}

TEST(ArchiveViewer, TheKeyIShowsTheWholeRecordAndAnyKeyGoesBack)
{
    ScratchDirectory directory;
    SauceFields fields;
    fields.Title = "The Glass Harbour";
    fields.Author = "Orbis";
    fields.Group = "Zolta";
    fields.Date = "19960512";
    fields.Flags = 1 | 4;  // iCE colours, 9-dot font
    // The 1,234 bytes are the art alone, and the box must give that number without the record and
    // its comments.
    directory.Write("HARBOUR.ANS", WithSauce(std::string(1234, 'x'), fields, {"drawn in one night", "for the pack"}));
    directory.Write("PLAIN.NFO", "no record\r\n");
    // Counts: i is 1, {Right} makes 3 and closes the box, {Down} 5, i 6, x 7 and Esc 8.
    ArchiveRun run = RunArchive("i{Right}{Down}ix\e");
    ExpectUsersScreenBack(run);

    const RecordedFrame* box = run.After(1);
    ASSERT_NE(box, nullptr);
    auto rowHas = [&](const RecordedFrame* f, int row, const std::string& text) {
        return f->Text(row).find(text) != std::string::npos;
    };
    EXPECT_TRUE(rowHas(box, 9, "SAUCE")) << box->Text(9);
    EXPECT_TRUE(rowHas(box, 9, "HARBOUR.ANS")) << box->Text(9);
    EXPECT_TRUE(rowHas(box, 10, "The Glass Harbour")) << box->Text(10);
    EXPECT_TRUE(rowHas(box, 11, "Orbis")) << box->Text(11);
    EXPECT_TRUE(rowHas(box, 12, "Zolta")) << box->Text(12);
    EXPECT_TRUE(rowHas(box, 13, "1996-05-12")) << box->Text(13);
    EXPECT_TRUE(rowHas(box, 13, "1,234 bytes")) << box->Text(13);
    EXPECT_TRUE(rowHas(box, 14, "Character, ANSi, 80 x 25")) << box->Text(14);
    EXPECT_TRUE(rowHas(box, 15, "iCE colours (no blink), 9-dot font")) << box->Text(15);
    EXPECT_TRUE(rowHas(box, 18, "drawn in one night")) << box->Text(18);
    EXPECT_TRUE(rowHas(box, 19, "for the pack")) << box->Text(19);
    // The logo above and the status line below stay.
    EXPECT_EQ(box->Text(25), LogoScreenText(25));
    EXPECT_EQ(box->Text(7), LogoScreenText(7));

    // An extended key takes the box away whole, and the list is back as it was.
    EXPECT_EQ(run.HighlightedRow(3), 10);
    EXPECT_EQ(run.Text(3, 10, 3, 13), "HARBOUR.ANS");
    const RecordedFrame* none = run.After(6);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(rowHas(none, 15, "No SAUCE record in this file.")) << none->Text(15);
    EXPECT_TRUE(rowHas(none, 9, "PLAiN.NFO")) << none->Text(9);  // every I as i, as on the list
    EXPECT_EQ(run.HighlightedRow(7), 11);
}

TEST(ArchiveViewer, OneFileIsShownAtOnceAndTheProgramEndsAfterIt)
{
    ScratchDirectory directory;
    directory.Write("Some Long Name.ans", "Hello from one file\r\n");
    directory.Write("OTHER.NFO", "not shown\r\n");
    ViewerSettings settings;
    // A file named in the settings is opened by its long name as given, with no alias and no list
    // in between.
    settings.Files = {"Some Long Name.ans"};
    ArchiveRun run = RunArchive(" ", settings);
    ExpectUsersScreenBack(run);
    const RecordedFrame* shown = run.While(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Text(1, 1, 19), "Hello from one file");
    // "Display Mode:" stands on the list's status line, so no frame with it means that the list
    // was never drawn, not even for a moment.
    for (const RecordedFrame& f : run.Result.Frames) EXPECT_EQ(f.Text(25).find("Display Mode:"), std::string::npos);
    // The one space both closes the display and ends the program.
    EXPECT_EQ(run.Result.KeysRead, 1u);
}

TEST(ArchiveViewerRules, TheExtensionSauceAndEncodingChooseTheReadingRules)
{
    using ansi::art::ArtChoice;
    constexpr ArtChoice Never = ArtChoice::Never, WhenUsed = ArtChoice::WhenTheFileUsesIt, Always = ArtChoice::Always;
    struct Case {
        const char* Name;
        std::uint8_t DataType, FileType;  // 0, 0: no SAUCE record
        TextEncoding Encoding;
        ArtChoice Pcboard;
        bool Avatar;
        ArtChoice Utf8;
    };
    // Extensions count in either case. SAUCE file types 4 and 5 count under data type 1 alone, so
    // 5/5 is not Avatar. The encoding setting overrides the extension for UTF-8 and leaves the
    // Avatar rule as it was: LOGO.AVT with Utf8 has both.
    const Case cases[] = {
        {"ART.ANS", 0, 0, TextEncoding::Auto, WhenUsed, false, WhenUsed},
        {"ART.NFO", 0, 0, TextEncoding::Auto, WhenUsed, false, WhenUsed},
        {"a.asc", 0, 0, TextEncoding::Auto, WhenUsed, false, WhenUsed},
        {"FILE_ID.DIZ", 0, 0, TextEncoding::Auto, WhenUsed, false, WhenUsed},
        {"READ.TXT", 0, 0, TextEncoding::Auto, WhenUsed, false, WhenUsed},
        {"ART.ICE", 0, 0, TextEncoding::Auto, WhenUsed, false, Never},
        {"NEWS.PCB", 0, 0, TextEncoding::Auto, Always, false, Never},
        {"LOGO.Avt", 0, 0, TextEncoding::Auto, WhenUsed, true, Never},
        {"ART.ANS", 1, 4, TextEncoding::Auto, Always, false, WhenUsed},    // SAUCE: PCBoard
        {"ART.ANS", 1, 5, TextEncoding::Auto, WhenUsed, true, WhenUsed},   // SAUCE: Avatar
        {"ART.ANS", 5, 5, TextEncoding::Auto, WhenUsed, false, WhenUsed},  // binary text, not Avatar
        {"ART.NFO", 0, 0, TextEncoding::Cp437, WhenUsed, false, Never},
        {"LOGO.AVT", 0, 0, TextEncoding::Utf8, WhenUsed, true, Always},
        {"NOEXT", 0, 0, TextEncoding::Auto, WhenUsed, false, Never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.DataType) + "/" + std::to_string(c.FileType));
        formats::SauceRecord sauce;
        sauce.Present = c.DataType != 0;
        sauce.DataType = c.DataType;
        sauce.FileType = c.FileType;
        // New for each case, so that no rule chosen for the one before carries over.
        ansi::art::ArtOptions options;
        ChooseReadingRules(options, c.Name, sauce, c.Encoding);
        EXPECT_EQ(options.PcboardCodes, c.Pcboard);
        EXPECT_EQ(options.AvatarCodes, c.Avatar);
        EXPECT_EQ(options.Utf8, c.Utf8);
    }
}

// One file of each new kind shown through the viewer, and --encoding both ways.
TEST(ArchiveViewer, PcboardAvatarAndUtf8FilesAreShownByTheirRules)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        TextEncoding Encoding;
        std::string Shown;       // row 1
        std::uint8_t Attribute;  // of its first cell
    };
    // @X1F sets the attribute, and @CLS@ wipes the text and leaves 07. In the AVT bytes, 16 01 4E
    // sets the attribute and 19 - 03 repeats the dash three times. E2 94 8C is one UTF-8
    // character, DA in code page 437; read as code page 437 it stays three.
    const Case cases[] = {
        {"NEWS.PCB", "@X1Fhello@CLS@", TextEncoding::Auto, "", 0x07},
        {"NEWS.PCB", "@X1Fhello", TextEncoding::Auto, "hello", 0x1F},
        {"LOGO.AVT", "\x16\x01\x4e\x19-\x03", TextEncoding::Auto, "---", 0x4E},
        {"BOX.NFO", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90", TextEncoding::Auto, "\xda\xc4\xbf", 0x07},
        {"BOX.NFO", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90", TextEncoding::Cp437, "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90",
         0x07},
        {"BOX.ICE", "\xe2\x94\x8c\xe2\x94\x80", TextEncoding::Auto, "\xe2\x94\x8c\xe2\x94\x80", 0x07},
        {"BOX.ICE", "\xe2\x94\x8c\xe2\x94\x80", TextEncoding::Utf8, "\xda\xc4", 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Bytes);
        ScratchDirectory directory;
        directory.Write(c.Name, c.Bytes);
        ViewerSettings settings;
        settings.Files = {c.Name};
        settings.Encoding = c.Encoding;
        ArchiveRun run = RunArchive(" ", settings);
        const RecordedFrame* shown = run.While(0);
        ASSERT_NE(shown, nullptr);
        std::string expected = c.Shown;
        // Padded to the full row, so anything left over behind the expected text fails as well.
        expected.resize(80, ' ');
        EXPECT_EQ(shown->Text(1), expected);
        EXPECT_EQ(shown->AttributeAt(1, 1), c.Attribute);
    }
}

TEST(ArchiveViewer, AFolderWithNothingToShowEndsWithOneLineAndExitCode1)
{
    ScratchDirectory directory;
    directory.Write("README.DOC", "not art");
    ViewerSettings settings;
    settings.ProgramName = "zv";
    // Used for the message alone: the test never makes this folder, and the viewer looks in the
    // scratch directory.
    settings.Folder = "some/folder";
    ArchiveRun run = RunArchive("", settings);
    ExpectUsersScreenBack(run, 1);
    EXPECT_EQ(run.Report, "zv: no NFO or ANSI files in some/folder\n");
    // It ended before it waited for a key, so the script can be empty.
    EXPECT_EQ(run.Result.KeysRead, 0u);
}

// The folder's name is the host's bytes: shown as they are in a UTF-8 locale (not read as code
// page 437), with its control bytes escaped.
TEST(ArchiveViewer, TheFolderInTheMessageIsTheHostNameEscaped)
{
    // Set before the run, because the locale decides whether the bytes of the name pass as UTF-8.
    EnvironmentSetting locale("LC_ALL", "C.UTF-8");
    ScratchDirectory directory;
    ViewerSettings settings;
    settings.ProgramName = "zv";
    settings.Folder = "M\xc3\xbasica/\x1b]0;OWNED\a";
    ArchiveRun run = RunArchive("", settings);
    ExpectUsersScreenBack(run, 1);
    // The two bytes of the accented u come out unchanged, while ESC and BEL are written as a
    // backslash and a letter, so the terminal receives no control sequence.
    EXPECT_EQ(run.Report, "zv: no NFO or ANSI files in M\xc3\xbasica/\\e]0;OWNED\\a\n");
}

TEST(ArchiveViewer, TheOptionsShowInTheStatusLineAndTheDisplay)
{
    ScratchDirectory directory;
    directory.Write("A.NFO", "tall\r\n");
    ViewerSettings settings;
    settings.Rows = 50;
    settings.Pausing = false;
    // {Up} on the first entry changes nothing but draws, so a screen can be seen at count 2 and
    // again after the function keys. The file is open at 3, {F2} has switched the rows by 6 and
    // {F3} the pausing by 8.
    ArchiveRun run = RunArchive("{Up}\r {F2}{F3}{Up}\e", settings);
    ExpectUsersScreenBack(run);
    const RecordedFrame* list = run.While(2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Text(25, 17, 22), "50 Row");
    EXPECT_EQ(list->Text(25, 38, 40), "Off");
    const RecordedFrame* shown = run.While(3);
    ASSERT_NE(shown, nullptr);
    // The 50 rows are those of the file's display.
    EXPECT_EQ(shown->Rows, 50);
    EXPECT_EQ(run.Text(6, 25, 17, 22), "25 Row");
    // The blank after On covers the last letter of Off.
    EXPECT_EQ(run.Text(8, 25, 38, 40), "On ");
}

// Lines "line 01".. with CR LF line ends.
std::string Lines(int count)
{
    std::string text;
    // Nine bytes a line up to 99 lines, which the modem test uses to work out how far the file has
    // come.
    for (int i = 1; i <= count; ++i) text += "line " + TwoDigits(i) + "\r\n";
    return text;
}

TEST(ArchiveViewer, PlusAndMinusCycleTheSpeedAndScrollbackIsOn)
{
    ScratchDirectory directory;
    directory.Write("A.NFO", "a\r\n");
    ViewerSettings settings;
    settings.Speed = 57600;
    ArchiveRun run = RunArchive("+++---q", settings);
    ExpectUsersScreenBack(run);
    // Indexed by the keys read. Plus goes from 57600 to 115200 and Fast, then round to 300; minus
    // walks the same way back. The blanks fill six columns, so a short value wipes a longer one.
    const char* const shown[] = {"57600 ", "115200", "Fast  ", "300   ", "Fast  ", "115200", "57600 "};
    for (std::size_t keys = 0; keys < std::size(shown); ++keys) {
        EXPECT_EQ(run.Text(keys, 25, 47, 59), std::string("Speed: ") + shown[keys]) << keys;
        EXPECT_EQ(run.Text(keys, 25, 64, 78), "Scrollback: On ") << keys;
    }

    // The pack's rules neither pace nor scroll back: the status line stays as the logo has it.
    settings.PackRules = true;
    settings.Speed = 0;
    ArchiveRun pack = RunArchive("+q", settings);
    ExpectUsersScreenBack(pack);
    // The + changed nothing. Positions 16 and 37 count from 0, so they are columns 17 and 38, the
    // fields for rows and pausing that the viewer fills in over the logo.
    EXPECT_EQ(pack.Text(1, 25, 1, 80), LogoScreenText(25).replace(16, 6, "25 Row").replace(37, 3, "On "));
}

TEST(ArchiveViewer, AFileIsPagedAndStartsAtItsEndWithoutPausing)
{
    ScratchDirectory directory;
    directory.Write("TALL.NFO", Lines(60));
    ViewerSettings settings;
    settings.Files = {"TALL.NFO"};
    for (bool pausing : {true, false}) {
        SCOPED_TRACE(pausing ? "pausing" : "not pausing");
        settings.Pausing = pausing;
        ArchiveRun run = RunArchive("{End}{PgUp}q", settings);
        ExpectUsersScreenBack(run);
        const RecordedFrame* first = run.While(0);
        ASSERT_NE(first, nullptr);
        // 24 rows of the file fit above the status row, so the last screen of 60 lines starts at
        // 37.
        EXPECT_EQ(first->Text(1, 1, 7), pausing ? "line 01" : "line 37");
        EXPECT_EQ(first->Text(24, 1, 7), pausing ? "line 24" : "line 60");
        EXPECT_EQ(first->Text(25, 36, 44), ">>ZOLtA<<");
        const std::string position = pausing ? "rows 1-24/60 TOP" : "rows 37-60/60 END";
        // The position ends at column 80 whatever its length: 16 characters start at column 65.
        EXPECT_EQ(first->Text(25, 81 - static_cast<int>(position.size()), 80), position);
        const RecordedFrame* back = run.While(4);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Text(1, 1, 7), "line 13");
        EXPECT_EQ(run.Result.KeysRead, 5u);
    }
}

// At a modem's speed the file is drawn as it arrives, then paged from its end; Esc while it
// arrives ends the display at once.
TEST(ArchiveViewer, AtAModemsSpeedTheFileArrivesLiveBeforeThePager)
{
    ScratchDirectory directory;
    directory.Write("TALL.NFO", Lines(30));  // 270 bytes: 1.125 s at 2,400 bps
    ViewerSettings settings;
    settings.Files = {"TALL.NFO"};
    settings.Speed = 2400;
    // The wait outlasts the 1.125 s of arrival, so {Home} goes to the pager and not to the file
    // still being drawn.
    ArchiveRun run = RunArchive("{Wait 2000}{Home}q", settings);
    ExpectUsersScreenBack(run);
    // 2,400 bps is 240 bytes a second at ten bits a byte. Thirteen lines of 9 bytes are 117, and
    // the other three are "lin".
    const RecordedFrame* arriving = run.Result.FrameAtTime(500'000);  // 120 bytes: 13 lines and a bit
    ASSERT_NE(arriving, nullptr);
    EXPECT_EQ(arriving->Text(13, 1, 7), "line 13");
    EXPECT_EQ(arriving->Text(14, 1, 3), "lin");
    EXPECT_EQ(arriving->Text(15, 1, 7), std::string(7, ' '));
    const RecordedFrame* paged = run.While(0);
    ASSERT_NE(paged, nullptr);
    EXPECT_EQ(paged->Text(1, 1, 7), "line 07");
    EXPECT_EQ(paged->Text(25, 65, 80), "rows 7-30/30 END");
    EXPECT_EQ(run.Text(2, 1, 1, 7), "line 01");

    // Esc comes at 0.5 s, with less than half of the file drawn.
    ArchiveRun ended = RunArchive("{Wait 500}\e", settings);
    ExpectUsersScreenBack(ended);
    for (const RecordedFrame& f : ended.Result.Frames) EXPECT_EQ(f.Text(25).find("rows"), std::string::npos);
    // The whole file needs 1.125 s, so an end before 1 s shows that the rest was not waited for.
    EXPECT_LT(ended.Result.EndTimeMicroseconds, 1'000'000u);
}

TEST(ArchiveViewer, PackRulesKeepThePacksCatalogueWithTheNewKeys)
{
    ScratchDirectory directory;
    SauceFields fields;
    fields.Title = "Not read by the pack";
    directory.Write("A.ANS", WithSauce("a\r\n", fields));
    directory.Write("B.ASC", "b\r\n");
    directory.Write("C.NFO", "c\r\n");
    ViewerSettings settings;
    settings.PackRules = true;
    ArchiveRun run = RunArchive("{End}q", settings);
    ExpectUsersScreenBack(run);
    EXPECT_EQ(run.Text(0, 10, 3, 7), "A.ANS");
    // The file has a title in its SAUCE record, yet the first description stays blank; B.ASC is
    // not listed at all.
    EXPECT_EQ(run.Text(0, 10, 19, 38), std::string(20, ' '));
    EXPECT_EQ(run.Text(0, 11, 3, 7), "C.NFO");
    EXPECT_EQ(run.HighlightedRow(2), 11);
}

}  // namespace

namespace {

// Wide ANSI: SAUCE's width makes the canvas as wide, each 160-character line one row of it (a
// colour between its halves), and the pager pans it; without the width the lines wrap at 80.
TEST(ArchiveViewer, WideAnsiIsReadAsWideAsItsSauceSays)
{
    auto line = [](int row) {
        std::string text;
        for (int column = 0; column < 160; ++column) {
            // The colour changes between columns 80 and 81, just where an 80-column screen would
            // break the line. The escape takes no cell, so the line is still 160 wide.
            if (column == 80) text += "\x1b[1;33m";
            text += static_cast<char>('A' + (row + column) % 26);
        }
        return text + "\x1b[0m\r\n";
    };
    const std::string art = line(0) + line(1) + line(2);
    SauceFields fields;
    fields.Width = 160;
    fields.Lines = 3;
    ScratchDirectory directory;
    directory.Write("WIDE.ANS", WithSauce(art, fields));
    // The same bytes without a record, so any difference between the two runs comes from the SAUCE
    // width.
    directory.Write("NARROW.ANS", art);
    for (const char* name : {"WIDE.ANS", "NARROW.ANS"}) {
        SCOPED_TRACE(name);
        ViewerSettings settings;
        settings.Files = {name};
        ArchiveRun run = RunArchive("{Right}q", settings);
        ExpectUsersScreenBack(run);
        const RecordedFrame* first = run.While(0);
        const RecordedFrame* panned = run.While(2);
        ASSERT_TRUE(first && panned);
        if (std::string(name) == "NARROW.ANS") {
            // 80 % 26 is 2, so the second half starts with C, at the left of row 2. Three lines of
            // two rows each give the 6 in the status row.
            EXPECT_EQ(first->CharAt(1, 2), 'A' + 80 % 26) << "the second half on a row of its own";
            EXPECT_NE(first->Text(25).find("rows 1-6/6"), std::string::npos) << first->Text(25);
            continue;
        }
        for (int row = 1; row <= 3; ++row) {
            std::string expected;
            // One {Right} pans by 8 columns: counted from 0, the screen shows 8 to 87, which the
            // status row calls 9-88.
            for (int column = 8; column < 88; ++column) expected += static_cast<char>('A' + (row - 1 + column) % 26);
            EXPECT_EQ(panned->Text(row), expected) << "row " << row;
            EXPECT_EQ(panned->AttributeAt(72, row), 0x07);
            // Screen column 73 is column 81 of the art after the pan; bold yellow is 0E, and the
            // column before it still has 07.
            EXPECT_EQ(panned->AttributeAt(73, row), 0x0E) << "column 81 in its colour";
            EXPECT_EQ(first->CharAt(1, row), 'A' + (row - 1) % 26);
        }
        // Three lines make three rows on the wide canvas; a wrapped half would have put text here.
        EXPECT_EQ(first->CharAt(1, 4), ' ');
        EXPECT_NE(first->Text(25).find("cols 1-80/160 rows 1-3/3 END"), std::string::npos) << first->Text(25);
        EXPECT_NE(panned->Text(25).find("cols 9-88/160 rows 1-3/3 END"), std::string::npos) << panned->Text(25);
    }
}

}  // namespace
