// Folders and archives as places of the list: what they list and say, Enter and Backspace
// through them, and members read as files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/sauce.h"
#include "platform/headless/headless.h"
#include "tests/formats/archive_writer.h"
#include "tests/support/sauce_fixture.h"
#include "viewer/archive_catalog.h"
#include "viewer/archive_viewer.h"
#include "viewer_test_support.h"

using namespace viewer;

namespace {

// Sixteen bytes: seven of escape sequence for bold red, then HARBOUR, then CR LF. It carries no
// SAUCE record, so an entry made from it alone has blank descriptions.
const std::string Art = "\x1b[1;31mHARBOUR\r\n";

// Art with a SAUCE record behind it, for entries whose two descriptions should come out as the
// title and the author; the empty last argument is the record's comment lines.
std::string Signed(const std::string& title, const std::string& author)
{
    SauceFields fields;
    fields.Title = title;
    fields.Author = author;
    return WithSauce(Art, fields, {});
}

// The second and third values, empty here, are the filter and the writer's options: PACK.TGZ below
// sets the filter to gzip, and Imploded() sets the options to store.
std::vector<std::uint8_t> Zip(const std::vector<MemberToWrite>& members)
{
    return MakeArchive({"zip", "", "", false}, members);
}

// The catalogue of the place listed after steps, each run on the headless machine.
template <class Steps>
std::vector<EntryValues> ListedAfter(Steps steps)
{
    // Filled by reference inside the run, so a run that stops before CatalogValues() leaves it
    // empty and the comparison in the test fails.
    std::vector<EntryValues> listed;
    HeadlessOptions options;
    options.RecordFrames = false;
    const HeadlessResult result = RunHeadless(options, [&] {
        // The catalogue must stand before the steps run, since Named() and Enter() look their
        // names up in it.
        BuildArchiveCatalog({}, "zoltavu");
        steps();
        // Steps may have moved to another place, so the descriptions are read after them. Both
        // ends belong to the range: later tests pass one entry twice to describe just that one.
        DescribeEntries(HeadSentinel->Next, TailSentinel->Prev);
        listed = CatalogValues();
    });
    // Ended is for a program that ends itself, as the whole viewer does after q; steps that simply
    // return must leave it false.
    EXPECT_FALSE(result.Ended) << result.ErrorOutput;
    return listed;
}

// Callers dereference the result at once, so an unknown name records a failure and gives back the
// first entry instead of null.
CatalogEntry* Named(std::string_view name)
{
    for (CatalogEntry* e = HeadSentinel->Next; e != TailSentinel; e = e->Next)
        if (e->Name.View() == name) return e;
    ADD_FAILURE() << "no entry " << name;
    return HeadSentinel->Next;
}

void Enter(std::string_view name)
{
    std::string note;
    EXPECT_TRUE(EnterEntry(*Named(name), note)) << note;
}

TEST(ArchivePlaces, AFolderListsItsSubFoldersAndArchivesWithWhatTheyHold)
{
    ScratchDirectory directory;
    directory.Write("ART.ANS", Art);
    // README.TXT is among the "3 files" expected below: the count takes in members that are not
    // art.
    directory.Write("PACK.ZIP", Zip({{"A.ANS", Art}, {"B.NFO", Art}, {"README.TXT", "x"}}));
    // The first two lines become the two descriptions and the third is dropped.
    directory.Write("DIZZY.ZIP", Zip({{"FILE_ID.DIZ", "The Harbour Pack\r\nby Orbis of Zolta\r\nthird line\r\n"}}));
    directory.Write("LISTED.ZIP", Zip({{"FILE_ID.DIZ", "not this\r\n"}}));
    // The name takes 12 columns, the first description 20 and the rest is the second: LISTED.ZIP
    // and two blanks, then "From the list" and seven. This line wins over the FILE_ID.DIZ inside
    // LISTED.ZIP.
    directory.Write("ZOLTAVU.LST", "LISTED.ZIP  From the list       second column\r\n");
    directory.Write("PACK.TGZ", MakeArchive({"tar", "gzip", "", false}, {{"X.ANS", Art}}));
    directory.Write("FAKE.ZIP", "no archive at all");
    directory.Write("NOTES.DOC", "no art");
    // A relative path: the scratch directory has to be the working directory here, as it is for
    // the archive names opened below.
    ASSERT_EQ(mkdir("1996", 0755), 0);
    ASSERT_EQ(mkdir("A Long Folder", 0755), 0);
    // Folders sort by name among the files. A name too long for 8.3 gets an alias: A Long Folder
    // loses its blanks, goes to upper case, keeps six letters and takes ~1, with the real name as
    // second description. NOTES.DOC is left out, while FAKE.ZIP stays and says why it cannot be
    // opened.
    const std::vector<EntryValues> expected = {
        {"1996", "folder", " "},
        {"ALONGF~1", "folder", "A Long Folder"},
        {"ART.ANS", " ", " "},
        {"DIZZY.ZIP", "The Harbour Pack", "by Orbis of Zolta"},
        {"FAKE.ZIP", "cannot unpack", "Unrecognized archive format"},
        {"LISTED.ZIP", "From the list       ", "second column"},
        {"PACK.TGZ", "tar.gz archive", "1 file"},
        {"PACK.ZIP", "ZIP archive", "3 files"},
    };
    EXPECT_EQ(ListedAfter([] {}), expected);
}

TEST(ArchivePlaces, AnArchiveListsItsArtAsAFolderDoesFromEachSource)
{
    ScratchDirectory directory;
    // The literal with \x8E is split because B is a hex digit too and would be read as part of the
    // escape. LISTED.ANS has both a list line and a SAUCE record, so the test shows which one
    // wins.
    directory.Write("PACK.ZIP", Zip({{"ZOLTAVU.LST", "LISTED.ANS  From the list       of the archive\r\n"},
                                     {"LISTED.ANS", Signed("Not this", "Nor this")},
                                     {"SIGNED.ANS", Signed("The Glass Harbour", "Orbis")},
                                     {"Long Member Name.nfo", Art},
                                     {"\x8E"
                                      "BLE.ANS",
                                      Art},
                                     {"GROUP/INSIDE.ANS", Art},
                                     {"NOTES.DOC", Art}}));
    // GROUP/INSIDE.ANS appears as its folder alone, and neither ZOLTAVU.LST nor NOTES.DOC is
    // listed. The byte 8E has no place in an alias, which leaves BLE~1.ANS.
    const std::vector<EntryValues> expected = {
        {"BLE~1.ANS", " ",
         "\x8E"
         "BLE.ANS"},  // the code page 437 name, under an alias
        {"GROUP", "folder", " "},
        {"LISTED.ANS", "From the list       ", "of the archive"},
        {"LONGME~1.NFO", " ", "Long Member Name.nfo"},
        {"SIGNED.ANS", "The Glass Harbour", "Orbis"},
    };
    EXPECT_EQ(ListedAfter([] {
                  std::string note;
                  EXPECT_TRUE(EnterArchiveFile("PACK.ZIP", note)) << note;
                  // An archive read to its end has nothing to say; the cut one further down fills
                  // this note.
                  EXPECT_EQ(PlaceNote(), "");
              }),
              expected);
}

TEST(ArchivePlaces, EnterAndLeaveWalkFoldersAndNestedArchivesBackToWhereTheyCameFrom)
{
    ScratchDirectory directory;
    const std::vector<std::uint8_t> inner = Zip({{"DEEP.ANS", Signed("Deep", "Down")}});
    directory.Write(
        "OUTER.ZIP",
        Zip({{"INNER.ZIP", std::string(inner.begin(), inner.end())}, {"SUB/X.ANS", Art}, {"TOP.ANS", Art}}));
    ASSERT_EQ(mkdir("YEAR", 0755), 0);
    directory.Write("YEAR/IN.NFO", Art);
    std::string left;
    // Each ListedAfter() starts again from the folder, so these three walks do not depend on one
    // another. This one stops two archives deep and is compared there.
    EXPECT_EQ(ListedAfter([&] {
                  Enter("YEAR");
                  EXPECT_EQ(CatalogValues().front().Name, "IN.NFO");
                  EXPECT_TRUE(LeavePlace(left));
                  // LeavePlace() hands back the name of the place just left, which is what lets
                  // the list select it again.
                  EXPECT_EQ(left, "YEAR");
                  Enter("OUTER.ZIP");
                  Enter("INNER.ZIP");
              }),
              (std::vector<EntryValues>{{"DEEP.ANS", "Deep", "Down"}}));
    EXPECT_EQ(ListedAfter([&] {
                  Enter("OUTER.ZIP");
                  Enter("SUB");
                  EXPECT_EQ(CatalogValues().front().Name, "X.ANS");
                  EXPECT_TRUE(LeavePlace(left));
                  EXPECT_EQ(left, "SUB");
              }),
              (std::vector<EntryValues>{
                  {"INNER.ZIP", "ZIP archive", "1 file"}, {"SUB", "folder", " "}, {"TOP.ANS", " ", " "}}));
    // Out of the archive: the folder again, and nothing before the first place.
    EXPECT_EQ(ListedAfter([&] {
                  Enter("OUTER.ZIP");
                  EXPECT_TRUE(LeavePlace(left));
                  EXPECT_EQ(left, "OUTER.ZIP");
                  // The first place has nothing above it, so leaving it fails and the list stays:
                  // OUTER.ZIP and YEAR, the two entries counted below.
                  EXPECT_FALSE(LeavePlace(left));
              }).size(),
              2u);
}

TEST(ArchivePlaces, ArchivesInsideEachOtherOpenFourDeep)
{
    ScratchDirectory directory;
    std::vector<std::uint8_t> nested = Zip({{"CORE.ANS", Art}});
    // Four wrappings around the first archive make five in all, one more than may be opened, so
    // the refusal below meets a real archive and not a missing entry.
    for (int level = 0; level < 4; ++level) nested = Zip({{"NEST.ZIP", std::string(nested.begin(), nested.end())}});
    directory.Write("NEST.ZIP", nested);
    ListedAfter([] {
        std::string note;
        for (int level = 0; level < MaxArchiveLevels; ++level) EXPECT_TRUE(EnterEntry(*Named("NEST.ZIP"), note));
        EXPECT_FALSE(EnterEntry(*Named("NEST.ZIP"), note));
        // The number in the message ties MaxArchiveLevels to 4; raising the limit also needs a
        // deeper nest above.
        EXPECT_NE(note.find("at most 4"), std::string::npos) << note;
    });
}

// A member with method 6 (implode) in its headers, beside one the library unpacks.
std::vector<std::uint8_t> Imploded()
{
    std::vector<std::uint8_t> bytes =
        MakeArchive({"zip", "", "zip:compression=store", false}, {{"OLD.ANS", Art}, {"NEW.ANS", Art}});
    // ZIP states the method twice, at offset 8 of the local header and offset 10 of the central
    // one. Both are changed so that they agree; index 0 is OLD.ANS, and NEW.ANS keeps its stored
    // data and stays readable.
    bytes[ZipHeaders(bytes, "PK\3\4")[0] + 8] = 6;
    bytes[ZipHeaders(bytes, "PK\1\2")[0] + 10] = 6;
    return bytes;
}

// A member that claims 1 KB and unpacks to more than the 64 MiB limit.
std::vector<std::uint8_t> Bomb()
{
    // 65 MiB of zeros, one more than the limit, which pack down to a small archive.
    std::vector<std::uint8_t> bytes = Zip({{"BOMB.ANS", std::string((65 << 20), '\0')}});
    // The unpacked size is four bytes, low byte first, at offset 22 here and 24 in the central
    // header: 0, 4, 0, 0 is 1,024. With the size understated, the limit has to be met by what is
    // really unpacked.
    for (std::size_t at : ZipHeaders(bytes, "PK\3\4"))
        bytes[at + 22] = 0, bytes[at + 23] = 4, bytes[at + 24] = 0, bytes[at + 25] = 0;
    for (std::size_t at : ZipHeaders(bytes, "PK\1\2"))
        bytes[at + 24] = 0, bytes[at + 25] = 4, bytes[at + 26] = 0, bytes[at + 27] = 0;
    return bytes;
}

// One archive and what its member must say. A null Note means that the member can be mounted and
// read.
struct BadMember {
    const char* Title;
    std::vector<std::uint8_t> Archive;
    const char* Name;
    const char* Description1;
    const char* Note;  // the start of what the status row says on Enter
};

TEST(ArchivePlaces, AMemberThatCannotBeShownSaysWhyInsteadOfArt)
{
    std::vector<std::uint8_t> truncated = Zip({{"A.ANS", Art}, {"B.ANS", std::string(5000, 'b')}});
    // The LHA case is the good one: its name holds a code page 437 byte, so it is looked up by its
    // alias, and it must mount.
    const BadMember cases[] = {
        {"method", Imploded(), "OLD.ANS", "cannot unpack", "cannot unpack: "},
        {"bomb", Bomb(), "BOMB.ANS", "too large", "too large"},
        {"lha",
         MakeStoredLha("\x8E"
                       "BLE.ANS",
                       Art),
         "BLE~1.ANS", " ", nullptr},
    };
    for (const BadMember& one : cases) {
        SCOPED_TRACE(one.Title);
        ScratchDirectory directory;
        // LHA bytes go under this .ZIP name as well, so the archive has to be recognized by its
        // contents.
        directory.Write("PACK.ZIP", one.Archive);
        ListedAfter([&] {
            std::string note;
            // A failed ASSERT returns from this lambda alone; the loop still goes on to the next
            // case.
            ASSERT_TRUE(EnterArchiveFile("PACK.ZIP", note)) << note;
            CatalogEntry& entry = *Named(one.Name);
            DescribeEntries(&entry, &entry);
            EXPECT_EQ(entry.Description1.Str(), one.Description1);
            const bool mounted = MountEntry(entry, note);
            EXPECT_EQ(mounted, one.Note == nullptr);
            if (one.Note != nullptr) {
                // Finding the text at position 0 is a test for a prefix; the library's own words
                // may follow it.
                EXPECT_EQ(note.rfind(one.Note, 0), 0u) << note;
            } else {
                // Once mounted, the member opens by its listed name like a file on disk. Without a
                // SAUCE record its art is the whole member, 16 bytes.
                EXPECT_EQ(formats::ReadSauceOfFile(one.Name).ArtLength, Art.size());
            }
            UnmountEntry(entry);
        });
    }
}

TEST(ArchivePlaces, ACorruptArchiveOpensAsFarAsItReadsAndSaysWhereItStopped)
{
    ScratchDirectory directory;
    std::vector<std::uint8_t> tar = MakeArchive({"tar", "", "", false}, {{"A.ANS", Art}, {"B.ANS", Art}});
    // The first member takes a 512-byte header and one 512-byte block; then come the second header
    // and 5 of its 16 data bytes, 1,541 in all.
    tar.resize(1024 + 512 + 5);  // the first member whole, the second's data cut
    directory.Write("CUT.TAR", tar);
    ListedAfter([] {
        std::string note;
        ASSERT_TRUE(EnterArchiveFile("CUT.TAR", note)) << note;
        EXPECT_EQ(PlaceNote().rfind("archive ends early after ", 0), 0u) << PlaceNote();
        EXPECT_EQ(CatalogValues().front().Name, "A.ANS");
    });
}

// An archive cut short while it is listed (rewritten by another program, say): its members past
// the cut say they cannot be unpacked, in the list and on Enter, and the viewer goes on.
TEST(ArchivePlaces, AnArchiveCutShortWhileListedSaysWhyInsteadOfStopping)
{
    std::vector<MemberToWrite> members;
    for (int i = 0; i < 8; ++i)
        members.push_back({"M" + std::to_string(i) + ".ANS", std::string(20000, static_cast<char>('a' + i))});
    // Stored, not packed, so that offsets follow from the sizes: eight members of 20,000 bytes
    // make a little over 160,000.
    const std::vector<std::uint8_t> zip = MakeArchive({"zip", "", "zip:compression=store", false}, members);
    ScratchDirectory directory;
    directory.Write("PACK.ZIP", zip);
    ListedAfter([&] {
        std::string note;
        ASSERT_TRUE(EnterArchiveFile("PACK.ZIP", note)) << note;
        // The cut comes after the archive was entered, so M7.ANS is already in the list. A third
        // is some 53,000 bytes, while M7's data starts beyond 140,000.
        ASSERT_EQ(truncate("PACK.ZIP", static_cast<off_t>(zip.size() / 3)), 0);
        CatalogEntry& last = *Named("M7.ANS");
        DescribeEntries(&last, &last);
        EXPECT_EQ(last.Description1.Str(), "cannot unpack");
        EXPECT_FALSE(MountEntry(last, note));
        EXPECT_EQ(note.rfind("cannot unpack: ", 0), 0u) << note;
        UnmountEntry(last);
    });
}

// The whole program: Enter on an archive lists it, Enter shows a member, Backspace comes back
// with the archive selected, and a member that cannot be unpacked says so on the status row.
TEST(ArchivePlaces, TheViewerWalksIntoAnArchiveShowsItsArtAndComesBack)
{
    ScratchDirectory directory;
    directory.Write("A.NFO", Art);
    directory.Write("PACK.ZIP", Imploded());
    HeadlessOptions options;
    // Up on the first entry changes nothing but draws: each screen is seen before the next key.
    options.Keys = ParseKeyScript("{Down}\r{Up}\r {Down}\r{Up}{Left}{Up}q");
    ViewerRunOutcome run;
    run.Result = RunHeadless(options, [] { RunArchiveViewer({}); });
    ASSERT_TRUE(run.Result.Ended) << run.Result.FailureMessage;
    EXPECT_EQ(run.Result.ExitCode, 0);
    EXPECT_EQ(run.Text(3, 10, 3, 9), "NEW.ANS");  // the archive listed
    EXPECT_EQ(run.Text(3, 11, 3, 9), "OLD.ANS");
    const RecordedFrame* shown = run.While(6);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Text(1, 1, 7), "HARBOUR");
    // The refusal leaves the list standing and takes over its status row; by count 14 the usual
    // text is back there.
    EXPECT_EQ(run.Text(10, 25, 3, 17), "cannot unpack: ") << run.Text(10, 25, 1, 80);
    EXPECT_EQ(run.Text(14, 10, 3, 7), "A.NFO");  // back, the archive selected again
    // Row 11 is PACK.ZIP, the second entry, and not the first one that a freshly built list would
    // select.
    EXPECT_EQ(run.HighlightedRow(14), 11);
    EXPECT_EQ(run.Text(14, 25, 3, 15), "Display Mode:");
}

}  // namespace
