#include "appgen/application_forms.h"

#include <string_view>

#include "appgen/application_file.h"
#include "appgen/screens.h"
#include "platform/pc/pc.h"
#include "tui/field_entry.h"

ApplicationAnswers Answers;
ShortString<255> FormExitCode;

namespace {

// Every field of the forms shows its help on row 21, light cyan on cyan.
constexpr std::uint8_t FormHelpRow = 21;
constexpr std::uint8_t FormReserved = 1;
constexpr std::uint8_t FormHelpForeground = 11;
constexpr std::uint8_t FormHelpBackground = 3;

// "[ESC]/Abort ■ [F10]/Save", with the square of code page 437.
constexpr std::string_view StatusText = "[ESC]/Abort \xFE [F10]/Save";

void AddFormField(std::uint8_t Number, std::uint8_t Column, std::uint8_t Row, std::uint8_t Width,
                  ShortStringRef Value, std::string_view HelpText)
{
    AddField(Number, Column, Row, Width, Value, HelpText, FormHelpRow, FormReserved, FormHelpForeground,
             FormHelpBackground);
}

// The left column, the same in all three forms.
void AddCommonFields()
{
    CommonAnswers& c = Answers.Common;
    AddFormField(1, 20, 7, 26, c.Handle, "Current Handle");
    AddFormField(2, 20, 8, 26, c.RealName, "Real Full Name");
    AddFormField(3, 20, 9, 12, c.Phone, "Voice Phone Number Including Areacode");
    AddFormField(4, 20, 10, 26, c.AgeSex, "Age / Sex");
    AddFormField(5, 20, 11, 26, c.Address[1], "Mailing Address Line 1");
    AddFormField(6, 20, 12, 26, c.Address[2], "Mailing Address Line 2");
    AddFormField(7, 20, 13, 26, c.Address[3], "Mailing Address Line 3");
    AddFormField(8, 20, 14, 26, c.Affiliates, "Current Affilliates");
    AddFormField(9, 20, 15, 26, c.BbsName, "BBS Name");
    AddFormField(10, 20, 16, 26, c.BbsNumber, "BBS Number including Areacode");
    AddFormField(11, 20, 17, 26, c.BbsSoftware, "Software and Current Version");
    AddFormField(12, 20, 18, 26, c.BbsNup, "BBS N.U.P. (If any)");
}

// Steps 4 to 7 of every form: draw, edit, save on F10, then the reason box whatever the key.
void EditForm(FileSection section)
{
    DrawFields();
    FormExitCode = EditFields();
    if (FormExitCode == "D") WriteApplicationFile(section);
    RunReasonBox();
}

}  // namespace

void ShowFormScreen(const ScreenImage& image)
{
    ShowScreenImage(image.Bytes.data(), image.Bytes.size());
    PlaceCursor(56, 23);
    SetForeground(7);
    WriteText(StatusText);
}

void RunArtistForm()
{
    Answers.Common = CommonAnswers{};
    Answers.Artist = ArtistAnswers{};
    ShowFormScreen(ArtistScreen);
    AddCommonFields();
    ArtistAnswers& a = Answers.Artist;
    AddFormField(13, 67, 7, 12, a.AnsiRating, "ANSi Rating  (1=Worst..10=Best)");
    AddFormField(14, 67, 8, 12, a.LongestAnsi, "Longest ANSi Size");
    AddFormField(15, 67, 9, 12, a.AnsiPrograms[1], "ANSi Program You Use");
    AddFormField(16, 67, 10, 12, a.AnsiPrograms[2], "ANSi Program You Use");
    AddFormField(17, 69, 12, 10, a.VgaRating, "VGA Rating (1=Worst..10=Best)");
    AddFormField(18, 69, 13, 10, a.HighestResolution, "Highest Reselution");
    AddFormField(19, 69, 14, 10, a.VgaPrograms[1], "VGA Program You Use");
    AddFormField(20, 69, 15, 10, a.VgaPrograms[2], "VGA Program You Use");
    AddFormField(21, 68, 17, 11, a.LoaderRating, "Loader Maker Rating (1=Worst..10=Best)");
    AddFormField(22, 68, 18, 11, a.LoaderProgram, "Loader Maker Program You Use");
    EditForm(ArtistSection);
}

void RunCoderForm()
{
    Answers.Common = CommonAnswers{};
    Answers.Coder = CoderAnswers{};
    ShowFormScreen(CoderScreen);
    AddCommonFields();
    CoderAnswers& c = Answers.Coder;
    AddFormField(13, 61, 7, 18, c.Languages[1], "Known Programming Languages");
    AddFormField(14, 61, 8, 18, c.Languages[2], "Known Programming Languages");
    AddFormField(15, 61, 9, 18, c.Languages[3], "Known Programming Languages");
    AddFormField(16, 61, 10, 18, c.Releases[1], "Title Of Past Release");
    AddFormField(17, 61, 11, 18, c.Releases[2], "Title Of Past Release");
    AddFormField(18, 61, 12, 18, c.Releases[3], "Title Of Past Release");
    EditForm(CoderSection);
}

void RunDistSiteForm()
{
    Answers.Common = CommonAnswers{};
    Answers.DistSite = DistSiteAnswers{};
    ShowFormScreen(DistSiteScreen);
    AddCommonFields();
    DistSiteAnswers& d = Answers.DistSite;
    AddFormField(13, 70, 7, 9, d.WaresDays, "Newest Day Wares");
    AddFormField(14, 70, 8, 9, d.BbsAffiliates[1], "BBS Affiliates");
    AddFormField(15, 70, 9, 9, d.BbsAffiliates[2], "BBS Affiliates");
    AddFormField(16, 70, 10, 9, d.BbsAffiliates[3], "BBS Affiliates");
    AddFormField(17, 70, 11, 9, d.MegsOnline, "Total Megs On-Line");
    AddFormField(18, 70, 12, 9, d.MaxBaudRate, "Maximum Connect Rate");
    AddFormField(19, 70, 13, 9, d.TapeStorage, "Tape Size (if available)");
    AddFormField(20, 70, 14, 9, d.BbsRating, "BBS Rating (1=Worst..10=Best)");
    AddFormField(21, 70, 15, 9, d.UserCount, "Total Number Of Users");
    AddFormField(22, 70, 16, 9, d.LdRatio, "Local/LD Caller Ratio");
    AddFormField(23, 70, 17, 9, d.OtherSysops[1], "Other SysOp Handles");
    AddFormField(24, 70, 18, 9, d.OtherSysops[2], "Other SysOp Handles");
    EditForm(DistSiteSection);
}

void RunReasonBox()
{
    ShowFormScreen(ReasonScreen);
    for (int n = 1; n <= 10; ++n) Answers.ReasonLines[n].Clear();
    for (int n = 1; n <= 10; ++n) {
        AddFormField(static_cast<std::uint8_t>(n), 3, static_cast<std::uint8_t>(7 + n), 76, Answers.ReasonLines[n],
                     "Reason To Join");
    }
    DrawFields();
    FormExitCode = EditFields();
    if (FormExitCode == "D") WriteApplicationFile(ReasonSection);
}
