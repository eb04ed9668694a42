#include "formats/archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/archive_names.h"
#include "platform/headless/headless.h"
#include "tests/formats/archive_writer.h"
#include "tests/support/scratch_directory.h"

using namespace formats;
using headless::RunHeadless;

namespace {

struct Listed {
    std::string Path;
    std::string DisplayName;
    MemberKind Kind = MemberKind::File;
    bool Implied = false;
    std::uint64_t Size = 0;
};

struct ListingCase {
    std::string Title;
    std::function<std::vector<std::uint8_t>()> Make;
    std::vector<Listed> Members;
};

const std::string Art = "\x1b[1;31mHARBOUR\r\n";
const std::string Nfo(3000, 'N');

std::vector<std::uint8_t> ThreeAndAFolder(const char* format, const char* filter)
{
    return MakeArchive({format, filter, "", false},
                       {{"ART", "", true}, {"ART/HARBOUR.ANS", Art}, {"GROUP.NFO", Nfo}, {"FILE_ID.DIZ", "tiny"}});
}

const std::vector<Listed> ThreeAndAFolderListed = {
    {"ART", "ART", MemberKind::Folder, false, 0},
    {"ART/HARBOUR.ANS", "ART/HARBOUR.ANS", MemberKind::File, false, Art.size()},
    {"GROUP.NFO", "GROUP.NFO", MemberKind::File, false, Nfo.size()},
    {"FILE_ID.DIZ", "FILE_ID.DIZ", MemberKind::File, false, 4}};

std::vector<ListingCase> ListingCases()
{
    return {
        {"zip_three_members_and_a_folder", [] { return ThreeAndAFolder("zip", ""); }, ThreeAndAFolderListed},
        {"tar_gz", [] { return ThreeAndAFolder("tar", "gzip"); }, ThreeAndAFolderListed},
        // The writer puts the folders of a 7z behind the files: archive order is that order.
        {"seven_zip",
         [] { return ThreeAndAFolder("7z", ""); },
         {ThreeAndAFolderListed[1], ThreeAndAFolderListed[2], ThreeAndAFolderListed[3], ThreeAndAFolderListed[0]}},
        {"cpio", [] { return ThreeAndAFolder("cpio", ""); }, ThreeAndAFolderListed},
        // No UTF-8 flag: the name's bytes are code page 437 (0x8E is an A with diaeresis).
        {"zip_cp437_name",
         [] {
             return MakeArchive({"zip", "", "", false}, {{"\x8E"
                                                          "BLE.ANS",
                                                          Art}});
         },
         {{"\x8E"
           "BLE.ANS",
           "\x8E"
           "BLE.ANS",
           MemberKind::File, false, Art.size()}}},
        // Flagged UTF-8: shown in the code page's glyph (0x82 is e acute).
        {"zip_utf8_name",
         [] {
             return MakeArchive({"zip", "", "", true}, {{"CAF\xC3\xA9.ANS", Art}});
         },
         {{"CAF\xC3\xA9.ANS", "CAF\x82.ANS", MemberKind::File, false, Art.size()}}},
        {"seven_zip_unicode_name",
         [] {
             return MakeArchive({"7z", "", "", true}, {{"\xE2\x95\x94\xE2\x95\x90.ANS", Art}});
         },
         {{"\xE2\x95\x94\xE2\x95\x90.ANS", "\xC9\xCD.ANS", MemberKind::File, false, Art.size()}}},
        {"implied_folders",
         [] {
             return MakeArchive({"zip", "", "", false},
                                {{"1996/ACID/X.ANS", Art}, {"1996/ICE/Y.ANS", Art}, {"Z.NFO", Nfo}});
         },
         {{"1996", "1996", MemberKind::Folder, true, 0},
          {"1996/ACID", "1996/ACID", MemberKind::Folder, true, 0},
          {"1996/ACID/X.ANS", "1996/ACID/X.ANS", MemberKind::File, false, Art.size()},
          {"1996/ICE", "1996/ICE", MemberKind::Folder, true, 0},
          {"1996/ICE/Y.ANS", "1996/ICE/Y.ANS", MemberKind::File, false, Art.size()},
          {"Z.NFO", "Z.NFO", MemberKind::File, false, Nfo.size()}}},
        // Names, never host paths: nothing in them is resolved or refused.
        {"dot_dot_absolute_and_backslash_are_characters",
         [] {
             return MakeArchive({"tar", "", "", false}, {{"../UP.ANS", Art}, {"/ETC/X.ANS", Art}, {"A\\B.ANS", Art}});
         },
         {{"..", "..", MemberKind::Folder, true, 0},
          {"../UP.ANS", "../UP.ANS", MemberKind::File, false, Art.size()},
          {"/ETC", "/ETC", MemberKind::Folder, true, 0},
          {"/ETC/X.ANS", "/ETC/X.ANS", MemberKind::File, false, Art.size()},
          {"A\\B.ANS", "A\\B.ANS", MemberKind::File, false, Art.size()}}},
    };
}

class ArchiveListingTest : public testing::TestWithParam<ListingCase> {};

TEST_P(ArchiveListingTest, ListsTheMembersInArchiveOrder)
{
    const ArchiveListing listing = ListArchive(GetParam().Make());
    ASSERT_TRUE(listing.IsArchive) << listing.Error;
    EXPECT_EQ(listing.EndsEarly, "");
    EXPECT_EQ(listing.LeftOut, "");
    ASSERT_EQ(listing.Members.size(), GetParam().Members.size());
    for (std::size_t i = 0; i < listing.Members.size(); ++i) {
        const ArchiveMember& got = listing.Members[i];
        const Listed& want = GetParam().Members[i];
        SCOPED_TRACE(want.Path);
        EXPECT_EQ(got.Path, want.Path);
        EXPECT_EQ(got.DisplayName, want.DisplayName);
        EXPECT_EQ(got.Kind, want.Kind);
        EXPECT_EQ(got.Implied, want.Implied);
        EXPECT_EQ(got.Implied, got.Entry == NoEntry);
        EXPECT_FALSE(got.Encrypted);
        EXPECT_EQ(got.CannotUnpack, "");
        if (want.Kind == MemberKind::File) {
            EXPECT_EQ(got.Size, want.Size);
            const MemberData data = ReadMember(GetParam().Make(), got.Entry);
            ASSERT_EQ(data.Outcome, MemberOutcome::Read) << data.Reason;
            EXPECT_EQ(data.Bytes.size(), want.Size);
        }
    }
}

// An archive read from the disk where the library asks lists and reads as the same bytes in memory.
TEST_P(ArchiveListingTest, ListsAndReadsFromTheDiskAsFromMemory)
{
    const std::vector<std::uint8_t> bytes = GetParam().Make();
    ScratchDirectory directory;
    directory.Write("PACK.ARC", bytes);
    RunHeadless({}, [&] {
        dos::SharedBytes disk;
        ASSERT_EQ(OpenBytesForReading("PACK.ARC", disk), 0);
        EXPECT_TRUE(disk.View.empty());
        const ArchiveListing fromDisk = ListArchive(disk), inMemory = ListArchive(bytes);
        ASSERT_TRUE(fromDisk.IsArchive) << fromDisk.Error;
        EXPECT_EQ(fromDisk.Kind, inMemory.Kind);
        ASSERT_EQ(fromDisk.Members.size(), inMemory.Members.size());
        for (std::size_t i = 0; i < fromDisk.Members.size(); ++i) {
            const ArchiveMember& member = fromDisk.Members[i];
            SCOPED_TRACE(member.Path);
            EXPECT_EQ(member.Path, inMemory.Members[i].Path);
            EXPECT_EQ(member.DisplayName, inMemory.Members[i].DisplayName);
            EXPECT_EQ(member.Entry, inMemory.Members[i].Entry);
            if (member.Kind != MemberKind::File) continue;
            const MemberData read = ReadMember(disk, member.Entry);
            EXPECT_EQ(read.Outcome, MemberOutcome::Read) << read.Reason;
            EXPECT_EQ(read.Bytes, ReadMember(bytes, member.Entry).Bytes);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveListingTest, testing::ValuesIn(ListingCases()),
                         [](const auto& info) { return info.param.Title; });

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ArchiveMembers, ReadMemberGivesTheBytesAndANestedArchiveListsFromThem)
{
    const std::vector<std::uint8_t> inner = MakeArchive({"zip", "", "", false}, {{"DEEP/INNER.ANS", Art}});
    const std::vector<std::uint8_t> outer =
        MakeArchive({"tar", "gzip", "", false}, {{"GROUP.NFO", Nfo}, {"PACK.ZIP", Text(inner)}});
    const ArchiveListing listing = ListArchive(outer);
    ASSERT_EQ(listing.Members.size(), 2U);
    EXPECT_EQ(Text(ReadMember(outer, listing.Members[0].Entry).Bytes), Nfo);
    const MemberData packed = ReadMember(outer, listing.Members[1].Entry);
    ASSERT_EQ(packed.Outcome, MemberOutcome::Read);
    const ArchiveListing nested = ListArchive(packed.Bytes);
    ASSERT_EQ(nested.Members.size(), 2U);
    EXPECT_EQ(nested.Members[1].Path, "DEEP/INNER.ANS");
    EXPECT_EQ(Text(ReadMember(packed.Bytes, nested.Members[1].Entry).Bytes), Art);
    EXPECT_EQ(ReadMember(outer, 7).Outcome, MemberOutcome::NoSuchMember);
}

TEST(ArchiveMembers, NotAnArchiveSaysWhy)
{
    for (const std::string& bytes : {std::string(), Art, Nfo, std::string("#mtree\nA.ANS type=file\n")}) {
        const ArchiveListing listing = ListArchive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_FALSE(listing.IsArchive) << bytes;
        EXPECT_NE(listing.Error, "") << bytes;
        EXPECT_TRUE(listing.Members.empty()) << bytes;
    }
    // A header's signature alone: an archive that ends before its first member.
    const std::string signature = "PK\3\4";
    const ArchiveListing cut = ListArchive(std::vector<std::uint8_t>(signature.begin(), signature.end()));
    EXPECT_TRUE(cut.Members.empty());
    EXPECT_TRUE(!cut.IsArchive || cut.EndsEarly.rfind("archive ends early after 0 members: ", 0) == 0) << cut.EndsEarly;
}

TEST(ArchiveMembers, ATruncatedArchiveSaysWhereTheListingStopped)
{
    std::vector<std::string> names;
    std::vector<MemberToWrite> entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back({"ART" + std::to_string(i) + ".ANS", std::string(5000, char('A' + i))});
    for (const char* format : {"zip", "tar"}) {
        SCOPED_TRACE(format);
        std::vector<std::uint8_t> bytes = MakeArchive({format, "", "", false}, entries);
        bytes.resize(bytes.size() / 2);
        const ArchiveListing listing = ListArchive(bytes);
        ASSERT_TRUE(listing.IsArchive) << listing.Error;
        EXPECT_EQ(listing.EndsEarly.rfind(
                      "archive ends early after " + std::to_string(listing.Members.size()) + " members: ", 0),
                  0U)
            << listing.EndsEarly;
        EXPECT_LT(listing.Members.size(), 12U);
        EXPECT_GT(listing.Members.size(), 2U);
    }
}

TEST(ArchiveMembers, FlippedBytesNeverPassForAWholeMember)
{
    std::vector<std::uint8_t> bytes = MakeArchive({"zip", "", "", false}, {{"A.ANS", Nfo}, {"B.ANS", Nfo}});
    const std::vector<std::size_t> local = ZipHeaders(bytes, "PK\3\4");
    ASSERT_EQ(local.size(), 2U);
    // Inside the first member's deflated data, behind its header, name and extra fields.
    for (std::size_t i = local[0] + 70; i < local[0] + 80; ++i) bytes[i] ^= 0x5A;
    const ArchiveListing listing = ListArchive(bytes);
    ASSERT_TRUE(listing.IsArchive);
    ASSERT_FALSE(listing.Members.empty());
    const MemberData first = ReadMember(bytes, listing.Members[0].Entry);
    EXPECT_TRUE(first.Outcome == MemberOutcome::Failed || !listing.Members[0].CannotUnpack.empty() ||
                Text(first.Bytes) != Nfo);
    EXPECT_TRUE(first.Outcome != MemberOutcome::Failed || !first.Reason.empty());
}

// A member that claims 1 KB and unpacks to a megabyte: its claim edited in both headers.
std::vector<std::uint8_t> Bomb()
{
    std::vector<std::uint8_t> bytes = MakeArchive({"zip", "", "", false}, {{"BOMB.ANS", std::string(1 << 20, 'B')}});
    for (std::size_t at : ZipHeaders(bytes, "PK\3\4"))
        bytes[at + 22] = 0, bytes[at + 23] = 4, bytes[at + 24] = 0, bytes[at + 25] = 0;
    for (std::size_t at : ZipHeaders(bytes, "PK\1\2"))
        bytes[at + 24] = 0, bytes[at + 25] = 4, bytes[at + 26] = 0, bytes[at + 27] = 0;
    return bytes;
}

TEST(ArchiveMembers, ABombStopsAtTheLimit)
{
    const std::vector<std::uint8_t> bytes = Bomb();
    const ArchiveListing listing = ListArchive(bytes);
    ASSERT_EQ(listing.Members.size(), 1U);
    EXPECT_EQ(listing.Members[0].Size, 1024U);
    for (const MemberData& data : {ReadMember(bytes, 0, 64 * 1024), ReadMemberTail(bytes, 0, 128, 64 * 1024)}) {
        EXPECT_EQ(data.Outcome, MemberOutcome::TooLarge);
        EXPECT_EQ(data.Reason.rfind("too large", 0), 0U) << data.Reason;
        EXPECT_TRUE(data.Bytes.empty());
        EXPECT_EQ(data.Bytes.capacity(), 0U);
        EXPECT_LE(data.Size, 64 * 1024 + 64 * 1024U);
    }
}

TEST(ArchiveMembers, AMethodTheLibraryLacksIsNotedInTheListing)
{
    std::vector<std::uint8_t> bytes =
        MakeArchive({"zip", "", "zip:compression=store", false}, {{"OLD.ANS", Art}, {"NEW.ANS", Art}});
    // Method 6, implode, in the first member's headers; nothing else changed.
    bytes[ZipHeaders(bytes, "PK\3\4")[0] + 8] = 6;
    bytes[ZipHeaders(bytes, "PK\1\2")[0] + 10] = 6;
    const ArchiveListing listing = ListArchive(bytes);
    ASSERT_EQ(listing.Members.size(), 2U);
    EXPECT_EQ(listing.Members[0].CannotUnpack.rfind("cannot unpack: ", 0), 0U) << listing.Members[0].CannotUnpack;
    EXPECT_NE(listing.Members[0].CannotUnpack.find("implode"), std::string::npos) << listing.Members[0].CannotUnpack;
    EXPECT_EQ(listing.Members[1].CannotUnpack, "");
    const MemberData old = ReadMember(bytes, 0);
    EXPECT_EQ(old.Outcome, MemberOutcome::Failed);
    EXPECT_NE(old.Reason.find("implode"), std::string::npos) << old.Reason;
    EXPECT_EQ(Text(ReadMember(bytes, 1).Bytes), Art);
}

TEST(ArchiveMembers, APasswordProtectedMemberSaysSo)
{
    for (const char* method : {"zip:encryption=zipcrypt", "zip:encryption=aes256"}) {
        SCOPED_TRACE(method);
        const std::vector<std::uint8_t> bytes = MakeArchive({"zip", "", method, false}, {{"SECRET.ANS", Art}});
        const ArchiveListing listing = ListArchive(bytes);
        ASSERT_EQ(listing.Members.size(), 1U);
        EXPECT_TRUE(listing.Members[0].Encrypted);
        const MemberData data = ReadMember(bytes, 0);
        EXPECT_EQ(data.Outcome, MemberOutcome::Encrypted);
        EXPECT_EQ(data.Reason, "password-protected");
        EXPECT_EQ(ReadMemberTail(bytes, 0, 128).Outcome, MemberOutcome::Encrypted);
    }
}

TEST(ArchiveMembers, TheTailOfAMemberStreamsThroughIt)
{
    std::string big;
    for (int i = 0; i < 300000; ++i) big += static_cast<char>('A' + i % 23);
    for (const char* format : {"zip", "tar", "7z"}) {
        SCOPED_TRACE(format);
        const std::vector<std::uint8_t> bytes = MakeArchive(
            {format, format == std::string("tar") ? "gzip" : "", "", false}, {{"BIG.ANS", big}, {"SMALL.ANS", Art}});
        struct TailCase {
            std::size_t Entry, Bytes;
            std::string Want;
        };
        for (const TailCase& tail : {TailCase{0, 128, big.substr(big.size() - 128)},
                                     TailCase{0, 70000, big.substr(big.size() - 70000)}, TailCase{1, 128, Art}}) {
            const MemberData data = ReadMemberTail(bytes, tail.Entry, tail.Bytes);
            ASSERT_EQ(data.Outcome, MemberOutcome::Read) << data.Reason;
            EXPECT_EQ(Text(data.Bytes), tail.Want);
            EXPECT_EQ(data.Size, tail.Entry == 0 ? big.size() : Art.size());
        }
        EXPECT_EQ(ReadMemberTail(bytes, 0, 128, 1000).Outcome, MemberOutcome::TooLarge);
    }
}

// Several tails in one pass answer as one ReadMemberTail each would: in the order asked, an entry
// asked twice, a folder, an entry past the last.
TEST(ArchiveMembers, TailsOfSeveralMembersInOnePassAnswerAsOneEach)
{
    for (const auto& [format, filter] : {std::pair{"zip", ""}, {"tar", "gzip"}, {"7z", ""}}) {
        SCOPED_TRACE(format);
        const std::vector<std::uint8_t> bytes = ThreeAndAFolder(format, filter);
        const ArchiveListing listing = ListArchive(bytes);
        ASSERT_EQ(listing.Members.size(), 4U);
        std::size_t folder = NoEntry, nfo = NoEntry, diz = NoEntry;
        for (const ArchiveMember& member : listing.Members) {
            if (member.Path == "ART") folder = member.Entry;
            if (member.Path == "GROUP.NFO") nfo = member.Entry;
            if (member.Path == "FILE_ID.DIZ") diz = member.Entry;
        }
        const std::vector<std::size_t> entries = {diz, nfo, folder, 99, nfo};
        const std::vector<MemberData> tails = ReadMemberTails(bytes, entries, 100);
        ASSERT_EQ(tails.size(), entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            const MemberData one = ReadMemberTail(bytes, entries[i], 100);
            EXPECT_EQ(tails[i].Outcome, one.Outcome);
            EXPECT_EQ(tails[i].Bytes, one.Bytes);
            EXPECT_EQ(tails[i].Size, one.Size);
            EXPECT_EQ(tails[i].Reason, one.Reason);
        }
        EXPECT_EQ(Text(tails[0].Bytes), "tiny");
        EXPECT_EQ(Text(tails[1].Bytes), Nfo.substr(0, 100));
        EXPECT_EQ(tails[3].Outcome, MemberOutcome::NoSuchMember);
        EXPECT_EQ(ReadMemberTails(bytes, std::vector<std::size_t>{nfo}, 100, 1000)[0].Outcome, MemberOutcome::TooLarge);
    }
    const std::vector<std::uint8_t> junk = {'n', 'o', 'p', 'e'};
    const std::vector<MemberData> none = ReadMemberTails(junk, std::vector<std::size_t>{0, 1}, 100);
    ASSERT_EQ(none.size(), 2U);
    EXPECT_EQ(none[1].Outcome, MemberOutcome::Failed);
    EXPECT_NE(none[1].Reason, "");
}

// An archive file cut short after it was opened (another program rewriting it, a download
// restarted) reads as an archive that ends early: the members past the cut fail with a reason.
TEST(ArchiveMembers, AnArchiveFileThatShrinksAfterOpeningFailsToReadInsteadOfStopping)
{
    std::vector<MemberToWrite> members;
    for (int i = 0; i < 8; ++i)
        members.push_back({"M" + std::to_string(i) + ".ANS", std::string(20000, static_cast<char>('a' + i))});
    for (const auto& [format, filter] : {std::pair{"zip", ""}, {"tar", ""}, {"7z", ""}}) {
        SCOPED_TRACE(format);
        const std::vector<std::uint8_t> bytes = MakeArchive({format, filter, "", false}, members);
        ScratchDirectory directory;
        directory.Write("PACK.ARC", bytes);
        RunHeadless({}, [&] {
            dos::SharedBytes disk;
            ASSERT_EQ(OpenBytesForReading("PACK.ARC", disk), 0);
            const ArchiveListing whole = ListArchive(disk);
            ASSERT_EQ(whole.Members.size(), members.size());
            ASSERT_EQ(truncate("PACK.ARC", static_cast<off_t>(bytes.size() / 3)), 0);
            const MemberData last = ReadMember(disk, whole.Members.back().Entry);
            EXPECT_EQ(last.Outcome, MemberOutcome::Failed);
            EXPECT_NE(last.Reason, "");
            EXPECT_TRUE(last.Bytes.empty());
            const MemberData tail = ReadMemberTail(disk, whole.Members.back().Entry, 128);
            EXPECT_EQ(tail.Outcome, MemberOutcome::Failed);
            const ArchiveListing cut = ListArchive(disk);
            EXPECT_TRUE(!cut.IsArchive || !cut.EndsEarly.empty()) << cut.Members.size();
        });
    }
}

TEST(ArchiveMembers, MoreThanTheMostEntriesIsSaid)
{
    std::vector<MemberToWrite> entries;
    for (std::size_t i = 0; i <= MaxArchiveEntries; ++i) entries.push_back({std::to_string(i), ""});
    const ArchiveListing listing = ListArchive(MakeArchive({"cpio", "gzip", "", false}, entries));
    EXPECT_EQ(listing.Members.size(), MaxArchiveEntries);
    EXPECT_NE(listing.LeftOut, "");
    EXPECT_EQ(listing.EndsEarly, "");
}

TEST(ArchiveNames, AnLhaNameWithoutACharsetIsCodePage437)
{
    const std::vector<std::uint8_t> lha = MakeStoredLha(
        "\x8E"
        "BLE.ANS",
        Art);
    const ArchiveListing listing = ListArchive(lha);
    ASSERT_TRUE(listing.IsArchive) << listing.Error;
    ASSERT_EQ(listing.Members.size(), 1U) << listing.EndsEarly;
    EXPECT_EQ(listing.Members[0].DisplayName,
              "\x8E"
              "BLE.ANS");
    EXPECT_EQ(Text(ReadMember(lha, 0).Bytes), Art);
}

TEST(ArchiveNames, ImpliedFoldersKeepTheirMembersNamesAndBudget)
{
    std::vector<ArchiveMember> members(2);
    members[0].Path = "A/B/C.ANS";
    members[1].Path = "A/D.ANS";
    EXPECT_FALSE(AddImpliedFolders(members, 3));  // room for "A" alone
    ASSERT_EQ(members.size(), 3U);
    EXPECT_EQ(members[0].Path, "A");
    EXPECT_EQ(members[1].Path, "A/B/C.ANS");
}

}  // namespace

namespace {

TEST(ArchiveListings, TheKindNamesTheArchiveInAWord)
{
    const struct {
        std::vector<std::uint8_t> Bytes;
        const char* Kind;
    } cases[] = {
        {ThreeAndAFolder("zip", ""), "ZIP"},
        {ThreeAndAFolder("tar", "gzip"), "tar.gz"},
        {ThreeAndAFolder("7z", ""), "7z"},
        {MakeStoredLha("A.ANS", Art), "LHA"},
    };
    for (const auto& one : cases) EXPECT_EQ(ListArchive(one.Bytes).Kind, one.Kind);
}

}  // namespace
