#include "viewer/archive_catalog.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "formats/sauce.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"

using formats::ReadSauceOfFile;
using formats::SauceRecord;

namespace viewer {

namespace {

constexpr std::string_view ListFileName = "ZOLTAVU.LST";
constexpr std::string_view ArtExtensions[] = {".NFO", ".ANS", ".ASC", ".DIZ", ".ICE", ".ZLT", ".PCB",
                                              ".AVT", ".TXT", ".XB",  ".BIN", ".ADF", ".IDF", ".TND"};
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

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view left, std::string_view right)
{
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) { return Upper(a) == Upper(b); });
}

std::string UpperCase(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    return upper;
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
        if (files.count(dosName)) dosNames.push_back(std::move(dosName));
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
void AppendEntry(std::string_view name)
{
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

void Describe(CatalogEntry& entry)
{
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

bool IsArtFileName(std::string_view dosName)
{
    return std::any_of(std::begin(ArtExtensions), std::end(ArtExtensions), [&](std::string_view extension) {
        return dosName.size() > extension.size() &&
               SameIgnoringCase(dosName.substr(dosName.size() - extension.size()), extension);
    });
}

bool BuildArchiveCatalog(const std::vector<std::string>& fileNames, std::string_view programName, std::uint16_t limit)
{
    InitCatalog();
    EntryCount = 0;
    EntryBlocks.clear();
    EntriesUsed = 0;
    Undescribed.clear();

    // 1. The directory, read once: the list file, and the names to catalogue in search order
    // (kept as short strings: DOS names are at most 12 characters).
    ListFilePresent = false;
    std::vector<ShortString<12>> candidates;
    if (fileNames.empty()) {
        SearchDirectory([&](std::string_view name, bool directory) {
            if (name == ListFileName) ListFilePresent = true;
            if (!directory && IsArtFileName(name) && HasPlace(name)) candidates.emplace_back() = name;
        });
    } else {
        std::vector<FoundName> found;
        SearchDirectory([&](std::string_view name, bool directory) {
            if (name == ListFileName) ListFilePresent = true;
            found.push_back({std::string(name), directory});
        });
        for (const std::string& name : DosNamesOf(fileNames, found))
            if (HasPlace(name)) candidates.emplace_back() = name;
    }

    // 2. At most limit of them, in search order, each name once; the others are only counted.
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

    // 3. In name order, each linked in at the end.
    EntryBlocks.reserve((count + EntriesPerBlock - 1) / EntriesPerBlock);
    for (std::uint32_t i : byName)
        if (taken[i]) AppendEntry(candidates[i].View());
    EntryCount = static_cast<std::uint16_t>(EntriesUsed);
    Undescribed.assign(EntriesUsed, true);

    // 4. The list file, read once, for every entry it has a line for.
    if (ListFilePresent && EntriesUsed != 0) DescribeFromListFile();

    FinishCatalog(programName, leftOut, limit);
    return ListFilePresent;
}

void DescribeEntries(CatalogEntry* first, CatalogEntry* last)
{
    for (CatalogEntry* entry = first; entry != nullptr && entry != TailSentinel; entry = entry->Next) {
        if (std::size_t index = IndexOf(entry); index < EntriesUsed && Undescribed[index]) {
            Undescribed[index] = false;
            Describe(*entry);
        }
        if (entry == last) break;
    }
}

}  // namespace viewer
