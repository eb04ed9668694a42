#include "appgen/application_file.h"

#include <string>
#include <string_view>
#include <vector>

#include "appgen/application_forms.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"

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

// One line of the file: an answer line (a reason line has its number and ": " as the label),
// or the separator line.
struct FileLine {
    std::string Label;
    std::string_view Answer;
    bool Separator = false;
};

const FileLine SeparatorLine = {"", "", true};

void WriteFileLine(const FileLine& line)
{
    if (line.Separator) {
        WriteAnsiColor(SeparatorColor);
        CheckIo(WriteBytes(ApplicationFile, Separator));
        CheckIo(WriteLineEnd(ApplicationFile));
        return;
    }
    WriteAnsiColor(LabelColor);
    CheckIo(WriteBytes(ApplicationFile, line.Label));
    WriteAnsiColor(AnswerColor);
    CheckIo(WriteBytes(ApplicationFile, line.Answer));
    CheckIo(WriteLineEnd(ApplicationFile));
}

std::vector<FileLine> CommonBlock()
{
    const CommonAnswers& c = Answers.Common;
    return {
        {"Handle:     ", c.Handle.View()},      {"Real Name:  ", c.RealName.View()},
        {"Phone:      ", c.Phone.View()},       {"Age/Sex:    ", c.AgeSex.View()},
        {"Address:    ", c.Address[1].View()},  {"            ", c.Address[2].View()},
        {"            ", c.Address[3].View()},  {"Affiliates: ", c.Affiliates.View()},
        {"Board Name: ", c.BbsName.View()},     {"Board Num:  ", c.BbsNumber.View()},
        {"Software:   ", c.BbsSoftware.View()}, {"BBS N.U.P.: ", c.BbsNup.View()},
    };
}

std::vector<FileLine> ArtistBlock()
{
    const ArtistAnswers& a = Answers.Artist;
    return {
        {"ANSi Rating:    ", a.AnsiRating.View()},     {"Longest ANSi:   ", a.LongestAnsi.View()},
        {"ANSi Programs:  ", a.AnsiPrograms[1].View()}, {"                ", a.AnsiPrograms[2].View()},
        {"VGA Rating:     ", a.VgaRating.View()},      {"Highest Res:    ", a.HighestResolution.View()},
        {"VGA Programs:   ", a.VgaPrograms[1].View()}, {"                ", a.VgaPrograms[2].View()},
        {"Loader Rating:  ", a.LoaderRating.View()},   {"Loader Program: ", a.LoaderProgram.View()},
    };
}

std::vector<FileLine> CoderBlock()
{
    const CoderAnswers& c = Answers.Coder;
    return {
        {"Languages: ", c.Languages[1].View()}, {"           ", c.Languages[2].View()},
        {"           ", c.Languages[3].View()}, {"Releases:  ", c.Releases[1].View()},
        {"           ", c.Releases[2].View()},  {"           ", c.Releases[3].View()},
    };
}

std::vector<FileLine> DistSiteBlock()
{
    const DistSiteAnswers& d = Answers.DistSite;
    return {
        {"Wares Days:     ", d.WaresDays.View()},        {"BBS Affiliates: ", d.BbsAffiliates[1].View()},
        {"                ", d.BbsAffiliates[2].View()}, {"                ", d.BbsAffiliates[3].View()},
        {"Megs On-Line:   ", d.MegsOnline.View()},       {"Max. Baud Rate: ", d.MaxBaudRate.View()},
        {"Tape Storage:   ", d.TapeStorage.View()},      {"BBS Rating:     ", d.BbsRating.View()},
        {"# of Users:     ", d.UserCount.View()},        {"LDRatio:        ", d.LdRatio.View()},
        {"Other SysOps:   ", d.OtherSysops[1].View()},   {"                ", d.OtherSysops[2].View()},
    };
}

// Every line that one section writes, in file order.
std::vector<FileLine> SectionLines(FileSection section)
{
    std::vector<FileLine> lines;
    if (section == ReasonSection) {
        lines.push_back(SeparatorLine);
        for (int n = 1; n <= 10; ++n) lines.push_back({std::to_string(n) + ": ", Answers.ReasonLines[n].View()});
        return lines;
    }
    lines = CommonBlock();
    lines.push_back(SeparatorLine);
    std::vector<FileLine> block;
    switch (section) {
        case ArtistSection: block = ArtistBlock(); break;
        case CoderSection: block = CoderBlock(); break;
        case DistSiteSection: block = DistSiteBlock(); break;
        case ReasonSection: break;
    }
    lines.insert(lines.end(), block.begin(), block.end());
    return lines;
}

// What the lines hold without their colours, for standard error should the file not be written:
// nothing typed is lost with it.
std::string UnsavedText(const std::vector<FileLine>& lines)
{
    std::string text = "Could not write " + ApplicationFileName() + ":\n";
    for (const FileLine& line : lines) {
        if (!line.Separator) text += line.Label + std::string(line.Answer) + "\n";
    }
    return text;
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
    std::vector<FileLine> lines = SectionLines(section);
    // Printed should the program stop before the file is whole; dropped once it is.
    SetEndingReport(UnsavedText(lines));
    ApplicationFile = DosFile{};
    if (section == ReasonSection) {
        // Reason lines saved without an earlier file (the form was left unsaved) start one
        // rather than being lost.
        int error = OpenForAppending(ApplicationFile, ApplicationFileName());
        if (error == 2) error = CreateForWriting(ApplicationFile, ApplicationFileName());
        CheckIo(error);
    } else {
        CheckIo(CreateForWriting(ApplicationFile, ApplicationFileName()));
    }
    for (const FileLine& line : lines) WriteFileLine(line);
    CheckIo(CloseFile(ApplicationFile));
    ClearEndingReport();
}
