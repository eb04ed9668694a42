#include "appgen/application_file.h"

#include <string>
#include <string_view>

#include "appgen/application_forms.h"
#include "platform/dosfile.h"
#include "platform/pc.h"

namespace {

DosFile ApplicationFile;

constexpr std::string_view ResetSequence = "\x1b[0;m";

// Indexed by PC colour: the low three bits become the ANSI digit (red 1, green 2, blue 4),
// the bright bit adds "1;".
constexpr std::string_view ColorSequences[16] = {
    "\x1b[30m",   "\x1b[34m",   "\x1b[32m",   "\x1b[36m",   "\x1b[31m",   "\x1b[35m",   "\x1b[33m",   "\x1b[37m",
    "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m", "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m",
};

constexpr std::uint8_t LabelColor = 3;       // cyan
constexpr std::uint8_t AnswerColor = 11;     // light cyan
constexpr std::uint8_t SeparatorColor = 15;  // white

// 32 horizontal-line characters of code page 437.
const std::string Separator(32, '\xC4');

void WriteAnswerLine(std::string_view label, std::string_view answer)
{
    WriteAnsiColor(LabelColor);
    CheckIo(WriteBytes(ApplicationFile, label));
    WriteAnsiColor(AnswerColor);
    CheckIo(WriteBytes(ApplicationFile, answer));
    CheckIo(WriteLineEnd(ApplicationFile));
}

void WriteSeparatorLine()
{
    WriteAnsiColor(SeparatorColor);
    CheckIo(WriteBytes(ApplicationFile, Separator));
    CheckIo(WriteLineEnd(ApplicationFile));
}

void WriteReasonLine(int n, std::string_view reason)
{
    WriteAnsiColor(LabelColor);
    CheckIo(WriteBytes(ApplicationFile, std::to_string(n) + ": "));
    WriteAnsiColor(AnswerColor);
    CheckIo(WriteBytes(ApplicationFile, reason));
    CheckIo(WriteLineEnd(ApplicationFile));
}

void WriteCommonBlock()
{
    const CommonAnswers& c = Answers.Common;
    WriteAnswerLine("Handle:     ", c.Handle.View());
    WriteAnswerLine("Real Name:  ", c.RealName.View());
    WriteAnswerLine("Phone:      ", c.Phone.View());
    WriteAnswerLine("Age/Sex:    ", c.AgeSex.View());
    WriteAnswerLine("Address:    ", c.Address[1].View());
    WriteAnswerLine("            ", c.Address[2].View());
    WriteAnswerLine("            ", c.Address[3].View());
    WriteAnswerLine("Affiliates: ", c.Affiliates.View());
    WriteAnswerLine("Board Name: ", c.BbsName.View());
    WriteAnswerLine("Board Num:  ", c.BbsNumber.View());
    WriteAnswerLine("Software:   ", c.BbsSoftware.View());
    WriteAnswerLine("BBS N.U.P.: ", c.BbsNup.View());
}

void WriteArtistBlock()
{
    const ArtistAnswers& a = Answers.Artist;
    WriteAnswerLine("ANSi Rating:    ", a.AnsiRating.View());
    WriteAnswerLine("Longest ANSi:   ", a.LongestAnsi.View());
    WriteAnswerLine("ANSi Programs:  ", a.AnsiPrograms[1].View());
    WriteAnswerLine("                ", a.AnsiPrograms[2].View());
    WriteAnswerLine("VGA Rating:     ", a.VgaRating.View());
    WriteAnswerLine("Highest Res:    ", a.HighestResolution.View());
    WriteAnswerLine("VGA Programs:   ", a.VgaPrograms[1].View());
    WriteAnswerLine("                ", a.VgaPrograms[2].View());
    WriteAnswerLine("Loader Rating:  ", a.LoaderRating.View());
    WriteAnswerLine("Loader Program: ", a.LoaderProgram.View());
}

void WriteCoderBlock()
{
    const CoderAnswers& c = Answers.Coder;
    WriteAnswerLine("Languages: ", c.Languages[1].View());
    WriteAnswerLine("           ", c.Languages[2].View());
    WriteAnswerLine("           ", c.Languages[3].View());
    WriteAnswerLine("Releases:  ", c.Releases[1].View());
    WriteAnswerLine("           ", c.Releases[2].View());
    WriteAnswerLine("           ", c.Releases[3].View());
}

void WriteDistSiteBlock()
{
    const DistSiteAnswers& d = Answers.DistSite;
    WriteAnswerLine("Wares Days:     ", d.WaresDays.View());
    WriteAnswerLine("BBS Affiliates: ", d.BbsAffiliates[1].View());
    WriteAnswerLine("                ", d.BbsAffiliates[2].View());
    WriteAnswerLine("                ", d.BbsAffiliates[3].View());
    WriteAnswerLine("Megs On-Line:   ", d.MegsOnline.View());
    WriteAnswerLine("Max. Baud Rate: ", d.MaxBaudRate.View());
    WriteAnswerLine("Tape Storage:   ", d.TapeStorage.View());
    WriteAnswerLine("BBS Rating:     ", d.BbsRating.View());
    WriteAnswerLine("# of Users:     ", d.UserCount.View());
    WriteAnswerLine("LDRatio:        ", d.LdRatio.View());
    WriteAnswerLine("Other SysOps:   ", d.OtherSysops[1].View());
    WriteAnswerLine("                ", d.OtherSysops[2].View());
}

}  // namespace

std::string ApplicationFileName()
{
    std::string name(Answers.Common.Handle.View());
    if (name.empty()) name = "BLANK";
    std::string fileName;
    for (char ch : name) {
        if (ch == ' ') continue;
        // A "/" would reach into another directory; the file belongs in the current one.
        fileName += (ch == '/') ? '_' : ch;
    }
    return fileName + ".ZLT";
}

void WriteAnsiColor(std::uint8_t colour)
{
    if (colour > 15) return;
    CheckIo(WriteBytes(ApplicationFile, ResetSequence));
    CheckIo(WriteBytes(ApplicationFile, ColorSequences[colour]));
}

void WriteApplicationFile(FileSection section)
{
    ApplicationFile = DosFile{};
    if (section == ReasonSection) {
        // Reason lines saved without an earlier file (the form was left unsaved) start one
        // rather than being lost.
        int error = OpenForAppending(ApplicationFile, ApplicationFileName());
        if (error == 2) error = CreateForWriting(ApplicationFile, ApplicationFileName());
        CheckIo(error);
        WriteSeparatorLine();
        for (int n = 1; n <= 10; ++n) WriteReasonLine(n, Answers.ReasonLines[n].View());
        CheckIo(CloseFile(ApplicationFile));
        return;
    }
    CheckIo(CreateForWriting(ApplicationFile, ApplicationFileName()));
    WriteCommonBlock();
    WriteSeparatorLine();
    switch (section) {
        case ArtistSection: WriteArtistBlock(); break;
        case CoderSection: WriteCoderBlock(); break;
        case DistSiteSection: WriteDistSiteBlock(); break;
        case ReasonSection: break;
    }
    CheckIo(CloseFile(ApplicationFile));
}
