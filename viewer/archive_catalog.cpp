#include "viewer/archive_catalog.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "formats/archive.h"
#include "formats/sauce.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"

using formats::ArchiveListing;
using formats::ArchiveMember;
using formats::MemberData;
using formats::MemberKind;
using formats::MemberOutcome;
using formats::ReadSauceOfFile;
using formats::SauceRecord;

namespace viewer {

namespace {

constexpr std::string_view ListFileName = "ZOLTAVU.LST";
constexpr std::string_view ArtExtensions[] = {"NFO", "ANS", "ASC", "DIZ", "ICE", "ZLT", "PCB",
                                              "AVT", "TXT", "XB",  "BIN", "ADF", "IDF", "TND"};
constexpr std::string_view ArchiveExtensions[] = {"ZIP", "LHA", "LZH", "RAR", "7Z", "ARJ",
                                                  "TAR", "TGZ", "GZ",  "BZ2", "XZ"};
constexpr std::string_view DizName = "FILE_ID.DIZ";
// A description file inside an archive is read up to this much.
constexpr std::uint64_t DescriptionFileLimit = 64 * 1024;
constexpr int CarriageReturn = 13, LineFeed = 10, CtrlZ = 26;

// The fields of a list-file line, in columns 1-12, 13-32 and 33-74.
constexpr std::size_t NameWidth = 12, Description1Width = 20, Description2Width = 42;

DosFile ListFile;

// The entries, in name order, in blocks of EntriesPerBlock: a folder may hold 65,535 of them,
// and a block of memory of its own for each (and sets and maps over them) cost more than the
// entries themselves, while one block for all could not reuse what the directory search gave
// back. Each entry is charged on the heap as the pack's entries are.
constexpr std::size_t EntriesPerBlock = 512;
std::vector<std::unique_ptr<CatalogEntry[]>> EntryBlocks;
std::size_t EntriesUsed = 0;
// Per entry: the list file had no line for it, and DescribeEntries has not looked at it yet.
std::vector<bool> Undescribed;

// Per entry: what it stands for, and for an entry of an archive its member in the listing.
struct EntryDetail {
    EntryKind Kind = EntryKind::Art;
    std::uint32_t Member = 0;
};
std::vector<EntryDetail> Details;

// An archive opened: its bytes (a file of the disk, or a member unpacked into memory) and listing.
struct OpenArchive {
    SharedBytes Bytes;
    ArchiveListing Listing;
};

// A place listed: a folder of the host (its path), or a folder inside an archive (the archive
// and the path inside it, "" for its top).
struct Place {
    std::string HostFolder;
    std::shared_ptr<const OpenArchive> Archive;
    std::string Inside;
    std::string LeftName;  // the entry opened from here, selected again on the way back
};
std::vector<Place> Places;
std::string ProgramName = "zoltavu";
// Whether the catalogue's entries are on the heap, to be given back before the next place's.
bool Built = false;

CatalogEntry& EntryAt(std::size_t index) { return EntryBlocks[index / EntriesPerBlock][index % EntriesPerBlock]; }

// The place of an entry; EntriesUsed for a sentinel.
std::size_t IndexOf(const CatalogEntry* entry)
{
    for (std::size_t block = 0; block < EntryBlocks.size(); ++block) {
        const CatalogEntry* first = EntryBlocks[block].get();
        if (entry >= first && entry < first + EntriesPerBlock) {
            const std::size_t index = block * EntriesPerBlock + static_cast<std::size_t>(entry - first);
            return index < EntriesUsed ? index : EntriesUsed;
        }
    }
    return EntriesUsed;
}

// Only names strictly between the sentinel names have a place in the list.
bool HasPlace(std::string_view name) { return NameLess(HeadSentinelName, name) && NameLess(name, TailSentinelName); }

// One entry in the directory search: its DOS name and whether it is a folder.
struct FoundName {
    std::string Name;
    bool Directory = false;
};

// The whole current directory, in one search: each name with whether it is a folder.
template <class Visit>
void SearchDirectory(Visit visit)
{
    SearchRecord record;
    for (int result = FindFirst("*.*", DosAttribute::AnyFile, record); result == 0; result = FindNext(record))
        visit(record.Name.View(), (record.Attribute & DosAttribute::Directory) != 0);
}

// The host name a DOS name opens; for a name that is no alias, the name itself.
std::string RealName(std::string_view dosName)
{
    if (dosName.find('~') == std::string_view::npos) return std::string(dosName);
    std::string path = HostPathForDosName(dosName);
    return path.empty() ? std::string(dosName) : path;
}

// The DOS names of files named by their host names: a host name is listed under an alias, or
// else under its own name in upper case.
std::vector<std::string> DosNamesOf(const std::vector<std::string>& fileNames, const std::vector<FoundName>& found)
{
    std::unordered_map<std::string, std::string> aliasOf;  // by real name
    std::unordered_set<std::string> files;
    for (const FoundName& entry : found) {
        if (entry.Directory) continue;
        files.insert(entry.Name);
        std::string real = RealName(entry.Name);
        if (!SameIgnoringCase(real, entry.Name)) aliasOf.emplace(std::move(real), entry.Name);
    }
    std::vector<std::string> dosNames;
    for (const std::string& fileName : fileNames) {
        auto alias = aliasOf.find(fileName);
        std::string dosName = alias != aliasOf.end() ? alias->second : UpperCase(fileName);
        // A file of memory (standard input's art) is named without being in the folder.
        if (files.count(dosName) || IsMountedFile(dosName)) dosNames.push_back(std::move(dosName));
    }
    return dosNames;
}

// --- the list file ---------------------------------------------------------------------------

int NextByte()
{
    int byte = -1;
    CheckIo(PeekNextByte(ListFile, byte));
    return byte;
}

void TakeByte()
{
    int byte = -1;
    CheckIo(ReadNextByte(ListFile, byte));
}

bool EndsFile(int byte) { return byte < 0 || byte == CtrlZ; }
bool EndsLine(int byte) { return EndsFile(byte) || byte == CarriageReturn || byte == LineFeed; }

// Up to width characters of the current line; no read crosses its end.
std::string ReadField(std::size_t width)
{
    std::string field;
    while (field.size() < width && !EndsLine(NextByte())) {
        field += static_cast<char>(NextByte());
        TakeByte();
    }
    return field;
}

// Past the end of the current line: a CR, an LF, or a CR and the LF after it.
void SkipRestOfLine()
{
    while (!EndsLine(NextByte())) TakeByte();
    if (NextByte() == CarriageReturn) {
        TakeByte();
        if (NextByte() == LineFeed) TakeByte();
    } else if (NextByte() == LineFeed) {
        TakeByte();
    }
}

struct ListLine {
    std::string Name, Description1, Description2;
};

// The next line of the list file; false at the end of the file.
bool ReadListLine(ListLine& line)
{
    if (EndsFile(NextByte())) return false;
    line.Name = ReadField(NameWidth);
    while (!line.Name.empty() && line.Name.back() == ' ') line.Name.pop_back();
    line.Description1 = ReadField(Description1Width);
    line.Description2 = ReadField(Description2Width);
    SkipRestOfLine();
    return true;
}

// One pass over the list file: the first line naming a catalogued file gives its descriptions.
// The entries are in name order, so a line's file is found by halving.
void DescribeFromListFile()
{
    CheckIo(OpenForReading(ListFile, ListFileName));
    ListLine line;
    std::size_t left = EntriesUsed;
    while (left != 0 && ReadListLine(line)) {
        std::size_t low = 0, high = EntriesUsed;  // the first entry not before the line's name
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (NameLess(EntryAt(middle).Name.View(), line.Name))
                low = middle + 1;
            else
                high = middle;
        }
        if (low == EntriesUsed || EntryAt(low).Name.View() != line.Name || !Undescribed[low]) continue;
        CatalogEntry& entry = EntryAt(low);
        entry.Description1 = line.Description1;
        entry.Description2 = line.Description2;
        Undescribed[low] = false;
        --left;
    }
    CheckIo(CloseFile(ListFile));
}

// --- the list --------------------------------------------------------------------------------

// Links a new entry, the next of the entry blocks, in at the end, before TailSentinel.
void AppendEntry(std::string_view name, EntryDetail detail = {})
{
    Details.push_back(detail);
    HeapCharge(sizeof(CatalogEntry));
    if (EntriesUsed == EntryBlocks.size() * EntriesPerBlock)
        EntryBlocks.push_back(std::make_unique<CatalogEntry[]>(EntriesPerBlock));
    CatalogEntry& entry = EntryAt(EntriesUsed++);
    entry.Name = name;
    entry.Description1 = " ";
    entry.Description2 = " ";
    entry.Prev = TailSentinel->Prev;
    entry.Next = TailSentinel;
    TailSentinel->Prev->Next = &entry;
    TailSentinel->Prev = &entry;
}

// "author / group", or whichever of them there is.
std::string AuthorAndGroup(const SauceRecord& sauce)
{
    if (sauce.Author.empty()) return sauce.Group;
    if (sauce.Group.empty()) return sauce.Author;
    return sauce.Author + " / " + sauce.Group;
}

void SetDescriptions(CatalogEntry& entry, std::string_view first, std::string_view second)
{
    entry.Description1 = first.empty() ? std::string_view(" ") : first;
    entry.Description2 = second.empty() ? std::string_view(" ") : second;
}

// "cannot unpack: <reason>" across the two columns.
void DescribeFailure(CatalogEntry& entry, std::string_view note)
{
    const std::size_t colon = note.find(": ");
    if (colon == std::string_view::npos)
        SetDescriptions(entry, note, "");
    else
        SetDescriptions(entry, note.substr(0, colon), note.substr(colon + 2));
}

// The first two lines of a text, without their line ends, up to a Ctrl-Z.
void FirstTwoLines(const std::vector<std::uint8_t>& text, std::string& first, std::string& second)
{
    std::string* line = &first;
    for (std::size_t i = 0; i < text.size() && text[i] != CtrlZ; ++i) {
        if (text[i] == CarriageReturn || text[i] == LineFeed) {
            if (text[i] == CarriageReturn && i + 1 < text.size() && text[i + 1] == LineFeed) ++i;
            if (line == &second) return;
            line = &second;
            continue;
        }
        if (line->size() < Description2Width) *line += static_cast<char>(text[i]);
    }
}

// An archive's descriptions: its FILE_ID.DIZ's first two lines, else its kind and its files.
void DescribeArchive(CatalogEntry& entry, const SharedBytes& bytes, const ArchiveListing& listing)
{
    if (!listing.IsArchive) {
        DescribeFailure(entry, "cannot unpack: " + listing.Error);
        return;
    }
    for (const ArchiveMember& member : listing.Members) {
        if (member.Kind != MemberKind::File || !SameIgnoringCase(member.Path, DizName)) continue;
        const MemberData diz = formats::ReadMember(bytes, member.Entry, DescriptionFileLimit);
        std::string first, second;
        if (diz.Outcome == MemberOutcome::Read) FirstTwoLines(diz.Bytes, first, second);
        auto blank = [](const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; };
        if (!blank(first) || !blank(second)) {
            SetDescriptions(entry, first, second);
            return;
        }
    }
    std::size_t files = 0;
    for (const ArchiveMember& member : listing.Members) files += member.Kind == MemberKind::File ? 1 : 0;
    SetDescriptions(
        entry, listing.Kind + " archive",
        std::to_string(files) + (files == 1 ? " file" : " files") + (listing.EndsEarly.empty() ? "" : ", ends early"));
}

const OpenArchive* CurrentArchive() { return Places.empty() ? nullptr : Places.back().Archive.get(); }

// Whether an entry of the archive listed is described from its member's SAUCE tail: art that the
// listing does not already say cannot be read.
bool DescribedByTail(const EntryDetail& detail)
{
    const ArchiveMember& member = CurrentArchive()->Listing.Members[detail.Member];
    return detail.Kind == EntryKind::Art && member.CannotUnpack.empty() && !member.Encrypted &&
           !(member.SizeKnown && member.Size > formats::DefaultMemberLimit);
}

// tail: the member's SAUCE tail where it was read already (nullptr: read here).
void DescribeMember(CatalogEntry& entry, const EntryDetail& detail, const MemberData* tail)
{
    const OpenArchive& archive = *CurrentArchive();
    const ArchiveMember& member = archive.Listing.Members[detail.Member];
    const std::string_view base = std::string_view(member.DisplayName).substr(member.DisplayName.rfind('/') + 1);
    const bool aliased = !SameIgnoringCase(base, entry.Name.View());
    if (detail.Kind == EntryKind::Folder || detail.Kind == EntryKind::Link) {
        SetDescriptions(entry, detail.Kind == EntryKind::Folder ? "folder" : "link", aliased ? base : "");
        return;
    }
    if (!member.CannotUnpack.empty()) return DescribeFailure(entry, member.CannotUnpack);
    if (member.Encrypted) return SetDescriptions(entry, "password-protected", aliased ? base : "");
    if (member.SizeKnown && member.Size > formats::DefaultMemberLimit) return SetDescriptions(entry, "too large", "");
    if (detail.Kind == EntryKind::Archive) {
        MemberData inner = formats::ReadMember(archive.Bytes, member.Entry);
        if (inner.Outcome != MemberOutcome::Read) return DescribeFailure(entry, "cannot unpack: " + inner.Reason);
        const SharedBytes bytes = BytesOf(std::move(inner.Bytes));
        DescribeArchive(entry, bytes, formats::ListArchive(bytes));
        return;
    }
    MemberData read;
    if (tail == nullptr) {
        read = formats::ReadMemberTail(archive.Bytes, member.Entry, formats::SauceTailBytes);
        tail = &read;
    }
    if (tail->Outcome == MemberOutcome::TooLarge) return SetDescriptions(entry, "too large", "");
    if (tail->Outcome != MemberOutcome::Read) return DescribeFailure(entry, "cannot unpack: " + tail->Reason);
    const SauceRecord sauce = formats::ReadSauce(tail->Bytes, tail->Size);
    const std::string byWhom = AuthorAndGroup(sauce);
    if (!sauce.Title.empty() || !byWhom.empty()) return SetDescriptions(entry, sauce.Title, byWhom);
    if (aliased) SetDescriptions(entry, " ", base);
}

void Describe(CatalogEntry& entry, const EntryDetail& detail, const MemberData* tail)
{
    if (CurrentArchive() != nullptr) return DescribeMember(entry, detail, tail);
    if (detail.Kind == EntryKind::Archive) {
        SharedBytes bytes;
        if (int error = OpenBytesForReading(entry.Name.View(), bytes); error != 0)
            return DescribeFailure(entry, "cannot read: " + FileFailureReason());
        DescribeArchive(entry, bytes, formats::ListArchive(bytes));
        return;
    }
    if (detail.Kind == EntryKind::Folder) {
        const std::string real = RealName(entry.Name.View());
        SetDescriptions(entry, "folder", SameIgnoringCase(real, entry.Name.View()) ? "" : HostNameAsDosText(real));
        return;
    }
    const SauceRecord sauce = ReadSauceOfFile(entry.Name.View());
    const std::string byWhom = AuthorAndGroup(sauce);
    if (!sauce.Title.empty() || !byWhom.empty()) {
        entry.Description1 = sauce.Title.empty() ? std::string(" ") : sauce.Title;
        entry.Description2 = byWhom.empty() ? std::string(" ") : byWhom;
        return;
    }
    // LONGNA~1 and LONGNA~2 are told apart by the names they stand for.
    const std::string real = RealName(entry.Name.View());
    if (!SameIgnoringCase(real, entry.Name.View())) entry.Description2 = HostNameAsDosText(real);
}

}  // namespace

bool IsArtFileName(std::string_view dosName) { return HasExtensionOf(dosName, ArtExtensions); }

bool IsArchiveFileName(std::string_view dosName) { return HasExtensionOf(dosName, ArchiveExtensions); }

namespace {

// A new catalogue; on the way between places the last one's entries are given back first.
void StartCatalog()
{
    if (Built) {
        HeapDischarge(sizeof(CatalogEntry), EntriesUsed);
        HeapDispose(HeadSentinel);
        HeapDispose(TailSentinel);
    }
    InitCatalog();
    Built = true;
    EntryCount = 0;
    EntryBlocks.clear();
    EntriesUsed = 0;
    Undescribed.clear();
    Details.clear();
    ListFilePresent = false;
}

// The names to catalogue, in search order, with what each stands for.
struct Candidates {
    std::vector<ShortString<12>> Names;
    std::vector<EntryDetail> Details;
    void Add(std::string_view name, EntryDetail detail)
    {
        if (!HasPlace(name)) return;
        Names.emplace_back() = name;
        Details.push_back(detail);
    }
};

// At most limit of the candidates, in search order, each name once (the others only counted),
// linked in name order; then the list file, read once, for every entry it has a line for.
void LinkCandidates(const Candidates& found, std::string_view programName, std::uint16_t limit)
{
    const std::vector<ShortString<12>>& candidates = found.Names;
    std::vector<std::uint32_t> byName(candidates.size());
    for (std::size_t i = 0; i < byName.size(); ++i) byName[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) {
        return NameLess(candidates[a].View(), candidates[b].View());
    });
    std::vector<bool> repeated(candidates.size());
    for (std::size_t i = 1; i < byName.size(); ++i)
        if (candidates[byName[i]].View() == candidates[byName[i - 1]].View()) repeated[byName[i]] = true;
    std::vector<bool> taken(candidates.size());
    std::size_t count = 0;
    std::uint64_t leftOut = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (repeated[i]) continue;
        if (count == limit) {
            ++leftOut;
        } else {
            taken[i] = true;
            ++count;
        }
    }

    EntryBlocks.reserve((count + EntriesPerBlock - 1) / EntriesPerBlock);
    Details.reserve(count);
    for (std::uint32_t i : byName)
        if (taken[i]) AppendEntry(candidates[i].View(), found.Details[i]);
    EntryCount = static_cast<std::uint16_t>(EntriesUsed);
    Undescribed.assign(EntriesUsed, true);

    if (ListFilePresent && EntriesUsed != 0) DescribeFromListFile();
    FinishCatalog(programName, leftOut, limit);
}

// The folder part of a member's path ("" at the top) and its last name.
std::string_view ParentOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

std::string_view BaseOf(std::string_view path) { return path.substr(path.rfind('/') + 1); }

// The catalogue of a folder inside an archive: its art, folders, archives and links, under the
// DOS names (or aliases) of their code page 437 names; its own ZOLTAVU.LST describes them.
void BuildMemberCatalog(const OpenArchive& archive, std::string_view inside)
{
    StartCatalog();
    const std::vector<ArchiveMember>& members = archive.Listing.Members;
    std::vector<std::uint32_t> here;  // by name, for the aliases
    const ArchiveMember* listFile = nullptr;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const ArchiveMember& member = members[i];
        if (ParentOf(member.Path) != inside) continue;
        const std::string_view base = BaseOf(member.DisplayName);
        if (member.Kind == MemberKind::File && SameIgnoringCase(base, ListFileName)) {
            if (listFile == nullptr) listFile = &member;
            continue;
        }
        const bool named = IsArtFileName(base) || IsArchiveFileName(base);
        if (member.Kind == MemberKind::Folder || (member.Kind != MemberKind::Other && named))
            here.push_back(static_cast<std::uint32_t>(i));
    }
    std::stable_sort(here.begin(), here.end(), [&](std::uint32_t a, std::uint32_t b) {
        return BaseOf(members[a].DisplayName) < BaseOf(members[b].DisplayName);
    });
    std::vector<std::string> bases;
    bases.reserve(here.size());
    for (std::uint32_t i : here) bases.emplace_back(BaseOf(members[i].DisplayName));
    const std::vector<dos::DirectoryName> names = dos::DosNames(std::move(bases));
    Candidates found;
    for (std::size_t k = 0; k < here.size(); ++k) {
        const ArchiveMember& member = members[here[k]];
        const EntryKind kind = member.Kind == MemberKind::Folder    ? EntryKind::Folder
                               : member.Kind == MemberKind::Symlink ? EntryKind::Link
                               : IsArtFileName(names[k].Dos.View()) ? EntryKind::Art
                                                                    : EntryKind::Archive;
        found.Add(names[k].Dos.View(), {kind, here[k]});
    }
    if (listFile != nullptr) {
        MemberData list = formats::ReadMember(archive.Bytes, listFile->Entry);
        ListFilePresent = list.Outcome == MemberOutcome::Read;
        if (ListFilePresent) MountFile(ListFileName, BytesOf(std::move(list.Bytes)));
    }
    LinkCandidates(found, ProgramName, CatalogLimit);
    if (ListFilePresent) UnmountFile(ListFileName);
}

// The catalogue of the current directory (fileNames empty: its art, sub-folders and archives) or
// of the files named there.
void BuildFolderCatalog(const std::vector<std::string>& fileNames, std::uint16_t limit)
{
    StartCatalog();
    // The directory, read once: the list file, and the names to catalogue in search order (kept
    // as short strings: DOS names are at most 12 characters).
    Candidates found;
    if (fileNames.empty()) {
        SearchDirectory([&](std::string_view name, bool directory) {
            if (name == ListFileName) ListFilePresent = true;
            if (directory) {
                // A folder in the list file's name is the list file's fault, not a place.
                if (name != "." && name != ".." && name != ListFileName) found.Add(name, {EntryKind::Folder});
            } else if (IsArtFileName(name)) {
                found.Add(name, {EntryKind::Art});
            } else if (IsArchiveFileName(name)) {
                found.Add(name, {EntryKind::Archive});
            }
        });
    } else {
        std::vector<FoundName> all;
        SearchDirectory([&](std::string_view name, bool directory) {
            if (name == ListFileName) ListFilePresent = true;
            all.push_back({std::string(name), directory});
        });
        for (const std::string& name : DosNamesOf(fileNames, all))
            found.Add(name, {IsArchiveFileName(name) ? EntryKind::Archive : EntryKind::Art});
    }
    LinkCandidates(found, ProgramName, limit);
}

void BuildPlace()
{
    const Place& place = Places.back();
    if (place.Archive)
        BuildMemberCatalog(*place.Archive, place.Inside);
    else
        BuildFolderCatalog({}, CatalogLimit);
}

int ArchiveLevels()
{
    int levels = 0;
    const OpenArchive* last = nullptr;
    for (const Place& place : Places) {
        if (place.Archive && place.Archive.get() != last) ++levels;
        last = place.Archive.get();
    }
    return levels;
}

// An archive's bytes opened as the next place; false with the note when they are no archive.
bool PushArchive(SharedBytes bytes, std::string& note)
{
    if (ArchiveLevels() == MaxArchiveLevels) {
        note = "not opened: at most " + std::to_string(MaxArchiveLevels) + " archives inside each other";
        return false;
    }
    auto archive = std::make_shared<OpenArchive>();
    archive->Listing = formats::ListArchive(bytes);
    if (!archive->Listing.IsArchive) {
        note = "cannot unpack: " + archive->Listing.Error;
        return false;
    }
    archive->Bytes = std::move(bytes);
    Places.push_back({CurrentDirectory(), std::move(archive), "", ""});
    BuildPlace();
    return true;
}

const EntryDetail* DetailOf(const CatalogEntry& entry)
{
    const std::size_t index = IndexOf(&entry);
    return index < EntriesUsed ? &Details[index] : nullptr;
}

}  // namespace

bool BuildArchiveCatalog(const std::vector<std::string>& fileNames, std::string_view programName, std::uint16_t limit)
{
    // A new run: the places (and the heap of the run before) start afresh.
    Built = false;
    Places.clear();
    ProgramName = std::string(programName);
    BuildFolderCatalog(fileNames, limit);
    Places.push_back({CurrentDirectory(), nullptr, "", ""});
    return ListFilePresent;
}

EntryKind KindOfEntry(const CatalogEntry& entry)
{
    const EntryDetail* detail = DetailOf(entry);
    return detail != nullptr ? detail->Kind : EntryKind::Art;
}

namespace {

// An archive of the current directory opened as the next place.
bool PushArchiveFile(std::string_view dosName, std::string& note)
{
    SharedBytes bytes;
    if (OpenBytesForReading(dosName, bytes) != 0) {
        note = "cannot read: " + FileFailureReason();
        return false;
    }
    return PushArchive(std::move(bytes), note);
}

}  // namespace

bool EnterArchiveFile(std::string_view dosName, std::string& note)
{
    if (!PushArchiveFile(dosName, note)) return false;
    Places.erase(Places.begin(), Places.end() - 1);
    return true;
}

bool EnterEntry(const CatalogEntry& entry, std::string& note)
{
    const EntryDetail* detail = DetailOf(entry);
    if (detail == nullptr || Places.empty()) return false;
    const std::string name(entry.Name.View());
    const std::size_t from = Places.size() - 1;
    bool entered = false;
    const OpenArchive* archive = CurrentArchive();
    if (detail->Kind == EntryKind::Folder && archive == nullptr) {
        if (ChangeDirectory(name) != 0) {
            note = "cannot enter " + name + ": " + FileFailureReason();
            return false;
        }
        Places.push_back({CurrentDirectory(), nullptr, "", ""});
        BuildPlace();
        entered = true;
    } else if (detail->Kind == EntryKind::Folder) {
        Places.push_back(
            {CurrentDirectory(), Places.back().Archive, archive->Listing.Members[detail->Member].Path, ""});
        BuildPlace();
        entered = true;
    } else if (detail->Kind == EntryKind::Archive && archive == nullptr) {
        entered = PushArchiveFile(name, note);
    } else if (detail->Kind == EntryKind::Archive) {
        const ArchiveMember& member = archive->Listing.Members[detail->Member];
        if (!member.CannotUnpack.empty()) {
            note = member.CannotUnpack;
            return false;
        }
        MemberData inner = formats::ReadMember(archive->Bytes, member.Entry);
        if (inner.Outcome != MemberOutcome::Read) {
            note = name + ": " + inner.Reason;
            return false;
        }
        entered = PushArchive(BytesOf(std::move(inner.Bytes)), note);
    }
    if (entered) Places[from].LeftName = name;
    return entered;
}

bool LeavePlace(std::string& leftName)
{
    if (Places.size() <= 1) return false;
    Places.pop_back();
    if (!Places.back().Archive && ChangeDirectory(Places.back().HostFolder) != 0) {
        // The folder went away meanwhile: the list of where we are is all there is to show.
        Places.back().HostFolder = CurrentDirectory();
    }
    leftName = Places.back().LeftName;
    BuildPlace();
    return true;
}

std::string PlaceNote()
{
    const OpenArchive* archive = CurrentArchive();
    if (archive == nullptr) return {};
    const ArchiveListing& listing = archive->Listing;
    if (!listing.EndsEarly.empty()) return listing.EndsEarly;
    return listing.LeftOut;
}

bool MountEntry(const CatalogEntry& entry, std::string& note)
{
    const EntryDetail* detail = DetailOf(entry);
    const OpenArchive* archive = CurrentArchive();
    if (detail == nullptr || archive == nullptr) return true;
    if (detail->Kind == EntryKind::Link) {
        note = std::string(entry.Name.View()) + " is a link: only its name is listed";
        return false;
    }
    const ArchiveMember& member = archive->Listing.Members[detail->Member];
    if (!member.CannotUnpack.empty()) {
        note = member.CannotUnpack;
        return false;
    }
    MemberData data = formats::ReadMember(archive->Bytes, member.Entry);
    if (data.Outcome != MemberOutcome::Read) {
        note = data.Outcome == MemberOutcome::Encrypted ? "password-protected: not shown"
               : data.Outcome == MemberOutcome::TooLarge
                   ? "too large: more than " + std::to_string(formats::DefaultMemberLimit >> 20) + " MB unpacked"
                   : "cannot unpack: " + data.Reason;
        return false;
    }
    MountFile(entry.Name.View(), BytesOf(std::move(data.Bytes)));
    return true;
}

void UnmountEntry(const CatalogEntry& entry) { UnmountFile(entry.Name.View()); }

void DescribeEntries(CatalogEntry* first, CatalogEntry* last)
{
    std::vector<std::size_t> indexes;
    for (CatalogEntry* entry = first; entry != nullptr && entry != TailSentinel; entry = entry->Next) {
        if (std::size_t index = IndexOf(entry); index < EntriesUsed && Undescribed[index]) {
            Undescribed[index] = false;
            indexes.push_back(index);
        }
        if (entry == last) break;
    }
    // Inside an archive the SAUCE tails of the art are read in one pass over it, not one each.
    std::vector<std::size_t> members;
    std::vector<MemberData> tails;
    if (const OpenArchive* archive = CurrentArchive()) {
        for (std::size_t index : indexes)
            if (DescribedByTail(Details[index]))
                members.push_back(archive->Listing.Members[Details[index].Member].Entry);
        if (members.size() > 1) tails = formats::ReadMemberTails(archive->Bytes, members, formats::SauceTailBytes);
    }
    std::size_t next = 0;
    for (std::size_t index : indexes) {
        const bool byTail = !tails.empty() && DescribedByTail(Details[index]);
        Describe(EntryAt(index), Details[index], byTail ? &tails[next++] : nullptr);
    }
}

}  // namespace viewer
