#include "viewer/archive_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/testing.h"
#include "platform/pc/ending_report.h"
#include "tests/support/sauce_fixture.h"
#include "viewer/catalog.h"
#include "viewer_test_support.h"

using namespace viewer;

namespace {

struct HostFile {
    std::string Name;
    std::string Bytes;
    bool Directory = false;
};

void Make(const ScratchDirectory& directory, const std::vector<HostFile>& files)
{
    for (const HostFile& f : files) {
        if (f.Directory)
            directory.MakeDirectory(f.Name);
        else
            directory.Write(f.Name, f.Bytes);
    }
}

// The catalogue as the list window would show it once every entry has come into the window.
std::vector<EntryValues> WholeArchiveCatalog(const std::vector<std::string>& fileNames, HeadlessResult& result)
{
    std::vector<EntryValues> values;
    result = RunHeadless({}, [&] {
        BuildArchiveCatalog(fileNames, "zoltavu");
        DescribeEntries(HeadSentinel->Next, TailSentinel->Prev);
        values = CatalogValues();
    });
    return values;
}

std::string Pad20(const std::string& text) { return text + std::string(text.size() < 20 ? 20 - text.size() : 0, ' '); }

SauceFields Sauce(const std::string& title, const std::string& author, const std::string& group)
{
    SauceFields fields;
    fields.Title = title;
    fields.Author = author;
    fields.Group = group;
    return fields;
}

struct ArchiveCase {
    std::string Title;
    std::vector<HostFile> Files;
    std::vector<std::string> FileNames;  // the FILEs given; none: the whole directory
    std::vector<EntryValues> Expected;
};

std::vector<ArchiveCase> Cases()
{
    const std::string art = "\x1b[1;36mart\r\n";
    return {
        {"nine extensions in any case, folders as folders, other files left out",
         {{"a.nfo", ""},
          {"B.Ans", ""},
          {"c.asc", ""},
          {"D.DIZ", ""},
          {"e.Ice", ""},
          {"F.zlt", ""},
          {"G.TXT", ""},
          {"h.Pcb", ""},
          {"i.avt", ""},
          {"J.DOC", ""},
          {"ANSI", ""},
          {"SUB.ANS", "", true},
          {"SUB.TXT", "", true}},
         {},
         {{"A.NFO", " ", " "},
          {"B.ANS", " ", " "},
          {"C.ASC", " ", " "},
          {"D.DIZ", " ", " "},
          {"E.ICE", " ", " "},
          {"F.ZLT", " ", " "},
          {"G.TXT", " ", " "},
          {"H.PCB", " ", " "},
          {"I.AVT", " ", " "},
          {"SUB.ANS", "folder", " "},
          {"SUB.TXT", "folder", " "}}},
        {"a list file with LF, CR and CR LF line ends",
         {{"A.NFO", ""},
          {"B.NFO", ""},
          {"C.NFO", ""},
          {"ZOLTAVU.LST", "A.NFO       first\nB.NFO       second\rC.NFO       third\r\n"}},
         {},
         {{"A.NFO", "first", ""}, {"B.NFO", "second", ""}, {"C.NFO", "third", ""}}},
        {"the list file's first line wins, its columns and Ctrl-Z as the pack's",
         {{"A.NFO", ""},
          {"B.NFO", ""},
          {"C.NFO", ""},
          {"ZOLTAVU.LST", "A.NFO       " + Pad20("one") + "first\n" + "A.NFO       two\n" + "b.nfo       lower\n" +
                              "B.NFO      XToo early\n" + "\x1a" + "C.NFO       after the end\n"}},
         {},
         {{"A.NFO", Pad20("one"), "first"}, {"B.NFO", " ", " "}, {"C.NFO", " ", " "}}},
        {"SAUCE where the list file has no line: title, and author / group, cut to their fields",
         {{"LISTED.ANS", WithSauce(art, Sauce("Not shown", "x", "y"))},
          {"BOTH.ANS", WithSauce(art, Sauce("The Glass Harbour of Dreams", "Orbis", "Zolta"))},
          {"AUTHOR.ANS", WithSauce(art, Sauce("", "Orbis", ""))},
          {"GROUP.ANS", WithSauce(art, Sauce("Untitled", "", "Zolta Art Division"))},
          {"LONG.ANS", WithSauce(art, Sauce("t", "A Very Long Author N", "A Very Long Group Na"))},
          {"ZOLTAVU.LST", "LISTED.ANS  from the list\r\n"}},
         {},
         {{"AUTHOR.ANS", " ", "Orbis"},
          {"BOTH.ANS", "The Glass Harbour of", "Orbis / Zolta"},
          {"GROUP.ANS", "Untitled", "Zolta Art Division"},
          {"LISTED.ANS", "from the list", ""},
          {"LONG.ANS", "t", "A Very Long Author N / A Very Long Gro"}}},
        {"real names tell aliases apart where neither the list nor SAUCE describes them",
         {{"Long Name One.nfo", "one"},
          {"Long Name Two.nfo", "two"},
          {"Long Name Three.ans", WithSauce(art, Sauce("Three", "", ""))},
          {"Empty SAUCE fields.nfo", WithSauce(art, Sauce("", "", ""))},
          {"plain.nfo", "plain"},
          {"ZOLTAVU.LST", "LONGNA~3.NFOlisted\r\n"}},
         {},
         {{"EMPTYS~1.NFO", " ", "Empty SAUCE fields.nfo"},
          {"LONGNA~1.NFO", " ", "Long Name One.nfo"},
          {"LONGNA~2.ANS", "Three", " "},
          {"LONGNA~3.NFO", "listed", ""},
          {"PLAIN.NFO", " ", " "}}},
        {"FILEs given are catalogued alone, whatever their extension",
         {{"a.nfo", ""},
          {"b.nfo", ""},
          {"Long Name.ans", ""},
          {"notes.txt", ""},
          {"ZOLTAVU.LST", "NOTES.TXT   described\r\n"}},
         {"notes.txt", "Long Name.ans", "b.nfo", "b.nfo"},
         {{"B.NFO", " ", " "}, {"LONGNA~1.ANS", " ", "Long Name.ans"}, {"NOTES.TXT", "described", ""}}},
        {"a FILE whose name differs only in case from another's goes by its alias",
         {{"CASE.NFO", "upper"}, {"case.nfo", "lower"}},
         {"case.nfo"},
         {{"CASE~1.NFO", " ", "case.nfo"}}},
        {"an empty folder", {}, {}, {}},
    };
}

class ArchiveCatalog : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveCatalog, EntriesAndDescriptions)
{
    ScratchDirectory directory;
    Make(directory, GetParam().Files);
    HeadlessResult result;
    const std::vector<EntryValues> values = WholeArchiveCatalog(GetParam().FileNames, result);
    ASSERT_FALSE(result.Ended) << result.ErrorOutput;
    EXPECT_EQ(values, GetParam().Expected);
    EXPECT_EQ(EntryCount, GetParam().Expected.size());
}

INSTANTIATE_TEST_SUITE_P(Folders, ArchiveCatalog, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ArchiveCase>& info) {
                             std::string name;
                             for (char c : info.param.Title)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Directories and list files on which the pack's rules and the archive's agree: NFO and ANS
// files under 8.3 names, list lines with CR LF or CR ends, names in either case, padded or not,
// fields of every length, repeated lines and a Ctrl-Z now and then.
struct GeneratedFolder {
    std::vector<HostFile> Files;
};

GeneratedFolder Generate(std::mt19937& random)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const bases[] = {"A", "B", "AB", "ABC", "1", "Z9", "NEWS", "MEMBERS", "_X", "A-B"};
    const char* const extensions[] = {"NFO", "ANS", "nfo", "Ans", "DOC", "LST"};
    GeneratedFolder folder;
    std::vector<std::string> upperNames;
    for (const char* base : bases) {
        if (pick(3) == 0) continue;
        std::string name = std::string(base) + "." + extensions[pick(6)];
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "ZOLTAVU.LST") continue;
        folder.Files.push_back({pick(2) ? name : upper, "no SAUCE here\r\n"});
        upperNames.push_back(upper);
    }
    if (pick(4) == 0) return folder;
    std::string list;
    const int lines = pick(30);
    for (int line = 0; line < lines; ++line) {
        std::string name = pick(5) == 0         ? "GONE.NFO"
                           : upperNames.empty() ? "X.NFO"
                                                : upperNames[pick(static_cast<int>(upperNames.size()))];
        if (pick(8) == 0)
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int padTo = pick(6) == 0 ? pick(13) : 12;
        list += name + std::string(padTo > static_cast<int>(name.size()) ? padTo - name.size() : 0, ' ');
        const int textLength = pick(80);
        for (int i = 0; i < textLength; ++i) list += static_cast<char>(pick(10) == 0 ? ' ' : 'a' + pick(26));
        list += pick(4) == 0 ? "\r" : "\r\n";
        if (pick(40) == 0) list += "\x1a";
    }
    if (pick(3) == 0) list.resize(list.size() - (list.empty() ? 0 : 1));
    folder.Files.push_back({"ZOLTAVU.LST", list});
    return folder;
}

TEST(ArchiveCatalogDifferential, AgreesWithThePackWhereTheRulesAgree)
{
    std::mt19937 random(14);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ScratchDirectory directory;
        const GeneratedFolder folder = Generate(random);
        Make(directory, folder.Files);
        std::vector<EntryValues> pack, archive;
        bool packList = false, archiveList = false;
        int packPlaces[3] = {}, archivePlaces[3] = {};
        HeadlessResult result = RunHeadless({}, [&] {
            packList = BuildCatalog();
            pack = CatalogValues();
            packPlaces[0] = PlaceOf(TopEntry), packPlaces[1] = PlaceOf(SelectedEntry),
            packPlaces[2] = PlaceOf(BottomEntry);
            archiveList = BuildArchiveCatalog({}, "zoltavu");
            archivePlaces[0] = PlaceOf(TopEntry), archivePlaces[1] = PlaceOf(SelectedEntry),
            archivePlaces[2] = PlaceOf(BottomEntry);
            DescribeEntries(HeadSentinel->Next, TailSentinel->Prev);
            archive = CatalogValues();
        });
        ASSERT_FALSE(result.Ended) << result.ErrorOutput;
        EXPECT_EQ(archive, pack);
        EXPECT_EQ(archiveList, packList);
        EXPECT_TRUE(std::equal(std::begin(archivePlaces), std::end(archivePlaces), std::begin(packPlaces)));
    }
}

// More entries than one block of them holds: every one in name order, the list file's lines
// found wherever the entry lies, the others described as they come into the window.
TEST(ArchiveCatalogLarge, EntriesAcrossManyBlocksKeepTheirOrderAndDescriptions)
{
    ScratchDirectory directory;
    constexpr int Files = 1300;
    std::string list;
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "F%04d.NFO", i);
        return std::string(text);
    };
    for (int i = Files - 1; i >= 0; --i) {
        directory.Write(name(i), "");
        if (i % 7 == 0) list += name(i) + std::string(12 - name(i).size(), ' ') + "line " + std::to_string(i) + "\r\n";
    }
    directory.Write("Long Name.nfo", "");  // LONGNA~1.NFO, past every F
    directory.Write("ZOLTAVU.LST", list);
    HeadlessResult result;
    const std::vector<EntryValues> values = WholeArchiveCatalog({}, result);
    ASSERT_FALSE(result.Ended) << result.ErrorOutput;
    ASSERT_EQ(values.size(), static_cast<std::size_t>(Files + 1));
    for (int i = 0; i < Files; ++i) {
        const EntryValues& e = values[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.Name, name(i));
        if (i % 7 == 0)
            EXPECT_EQ(e.Description1, "line " + std::to_string(i)) << e.Name;
        else
            EXPECT_EQ(e.Description1, " ") << e.Name;
    }
    EXPECT_EQ(values.back().Name, "LONGNA~1.NFO");
    EXPECT_EQ(values.back().Description2, "Long Name.nfo");
}

TEST(ArchiveCatalogLimit, NamesPastTheLimitAreLeftOutAndTheReportNamesTheProgram)
{
    ScratchDirectory directory;
    for (const char* name : {"C.NFO", "A.ANS", "B.ASC", "D.DIZ", "E.ZLT"}) directory.Write(name, "");
    std::vector<std::string> names;
    std::string report;
    HeadlessResult result = RunHeadless({}, [&] {
        BuildArchiveCatalog({}, "zv", 3);
        for (const EntryValues& e : CatalogValues()) names.push_back(e.Name);
        report = machine::EndingReport();
    });
    ASSERT_FALSE(result.Ended) << result.ErrorOutput;
    // The directory search gives names in the order of the host names.
    EXPECT_EQ(names, (std::vector<std::string>{"A.ANS", "B.ASC", "C.NFO"}));
    EXPECT_EQ(report, "zv: 2 files left out of the list (at most 3 are shown)\n");
}

TEST(ArchiveCatalogErrors, TheListFileStopsTheProgramAsThePacksDoes)
{
    struct ErrorCase {
        std::string Title;
        bool ListIsFolder = false;
        int InjectedRead = 0;  // the nth read of the list file fails with 100
        int ExitCode = 0;
    };
    for (const ErrorCase& c :
         std::vector<ErrorCase>{{"a folder named ZOLTAVU.LST", true, 0, 5}, {"a read that fails", false, 3, 100}}) {
        SCOPED_TRACE(c.Title);
        ScratchDirectory directory;
        directory.Write("A.NFO", "");
        if (c.ListIsFolder)
            directory.MakeDirectory("ZOLTAVU.LST");
        else
            directory.Write("ZOLTAVU.LST", "A.NFO       x\r\n");
        HeadlessResult result = RunHeadless({}, [&] {
            if (c.InjectedRead != 0) InjectFileFailure(FileOperation::Read, c.InjectedRead, 100);
            BuildArchiveCatalog({}, "zoltavu");
        });
        ASSERT_TRUE(result.Ended);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(result.ErrorOutput.rfind("Runtime error " + std::to_string(c.ExitCode) + " at ", 0), 0u)
            << result.ErrorOutput;
    }
    // With nothing to describe the list file is not opened, as in the pack.
    ScratchDirectory directory;
    directory.MakeDirectory("ZOLTAVU.LST");
    HeadlessResult result = RunHeadless({}, [] { BuildArchiveCatalog({}, "zoltavu"); });
    EXPECT_FALSE(result.Ended) << result.ErrorOutput;
}

}  // namespace
