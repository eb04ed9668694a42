// The three application forms (Artist, Coder, Dist. Site) and the reason-to-join box: the
// answers they edit, the screens they show and the field tables they lay over them.
#pragma once

#include "platform/pc/types.h"

// Numbered members (Address, AnsiPrograms, ... ReasonLines) count from 1; element 0 is unused.
struct CommonAnswers {
    ShortString<255> Handle;
    ShortString<255> RealName;
    ShortString<255> Phone;
    ShortString<255> AgeSex;
    ShortString<255> Address[4];
    ShortString<255> Affiliates;
    ShortString<255> BbsName;
    ShortString<255> BbsNumber;
    ShortString<255> BbsSoftware;
    ShortString<255> BbsNup;
};

struct ArtistAnswers {
    ShortString<80> AnsiRating;
    ShortString<80> LongestAnsi;
    ShortString<80> AnsiPrograms[3];
    ShortString<80> VgaRating;
    ShortString<80> HighestResolution;
    ShortString<80> VgaPrograms[3];
    ShortString<80> LoaderRating;
    ShortString<80> LoaderProgram;
};

struct CoderAnswers {
    ShortString<80> Languages[4];
    ShortString<80> Releases[4];
};

struct DistSiteAnswers {
    ShortString<80> WaresDays;
    ShortString<80> BbsAffiliates[4];
    ShortString<80> MegsOnline;
    ShortString<80> MaxBaudRate;
    ShortString<80> TapeStorage;
    ShortString<80> BbsRating;
    ShortString<80> UserCount;
    ShortString<80> LdRatio;
    ShortString<80> OtherSysops[3];
};

struct ApplicationAnswers {
    CommonAnswers Common;
    ArtistAnswers Artist;
    CoderAnswers Coder;
    DistSiteAnswers DistSite;
    ShortString<80> ReasonLines[11];
};

// Every answer of the run; the application file is written from it.
extern ApplicationAnswers Answers;

// The exit code of the last form or reason box: "D" F10, "I" PgUp, "Q" PgDn, ESC (27).
extern ShortString<255> FormExitCode;

void RunArtistForm();
void RunCoderForm();
void RunDistSiteForm();
void RunReasonBox();

// Shows a form screen with the status text; the console colour is light grey afterwards.
void ShowFormScreen(const ScreenImage& image);
