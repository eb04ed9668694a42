#include "viewer/catalog.h"

#include <cstring>
#include <string>

#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"

CatalogEntry* HeadSentinel = nullptr;
CatalogEntry* TailSentinel = nullptr;
std::uint16_t EntryCount = 0;
bool ListFilePresent = false;
CatalogEntry* TopEntry = nullptr;
CatalogEntry* SelectedEntry = nullptr;
CatalogEntry* BottomEntry = nullptr;

namespace {

constexpr std::string_view ListFileName = "ZOLTAVU.LST";

DosFile ListFile;
bool ListFileOpen = false;
std::uint16_t EntryLimit = CatalogLimit;
std::uint64_t LeftOutCount = 0;

void RemoveTrailingSpaces(std::string& text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

// Only names strictly between the sentinel names have a place in the list.
bool HasPlace(std::string_view Name)
{
    ShortString<12> EntryName = Name;
    return NameLess(HeadSentinelName, EntryName.View()) && NameLess(EntryName.View(), TailSentinelName);
}

// Looks up and inserts every name the directory search returns for a pattern; once the
// catalogue is full the names that would have gone in are only counted.
void CatalogPattern(std::string_view Pattern)
{
    SearchRecord Found;
    int Result = FindFirst(Pattern, DosAttribute::AnyFile, Found);
    while (Result == 0) {
        if (EntryCount == EntryLimit) {
            if (HasPlace(Found.Name.View())) ++LeftOutCount;
            Result = FindNext(Found);
            continue;
        }
        ShortString<20> Description1 = " ";
        ShortString<42> Description2 = " ";
        if (ListFilePresent) LookUpDescriptions(Found.Name.View(), Description1, Description2);
        if (InsertEntry(Found.Name.View(), Description1.View(), Description2.View())) ++EntryCount;
        Result = FindNext(Found);
    }
}

}  // namespace

bool NameLess(std::string_view Left, std::string_view Right)
{
    std::size_t Common = Left.size() < Right.size() ? Left.size() : Right.size();
    int Order = Common == 0 ? 0 : std::memcmp(Left.data(), Right.data(), Common);
    if (Order != 0) return Order < 0;
    return Left.size() < Right.size();
}

void InitCatalog()
{
    HeadSentinel = HeapNew<CatalogEntry>();
    TailSentinel = HeapNew<CatalogEntry>();
    HeadSentinel->Name = HeadSentinelName;
    TailSentinel->Name = TailSentinelName;
    HeadSentinel->Next = TailSentinel;
    TailSentinel->Prev = HeadSentinel;
}

CatalogEntry* FindInsertPosition(std::string_view Name)
{
    CatalogEntry* Entry = HeadSentinel;
    // The tail sentinel ends the walk whatever the name, so nothing is ever linked after it.
    while (Entry != TailSentinel && NameLess(Entry->Name.View(), Name)) Entry = Entry->Next;
    return Entry;
}

bool InsertEntry(std::string_view Name, std::string_view Description1, std::string_view Description2)
{
    ShortString<12> EntryName = Name;
    if (!HasPlace(EntryName.View())) return false;

    CatalogEntry* Position = FindInsertPosition(EntryName.View());
    CatalogEntry* Entry = HeapNew<CatalogEntry>();
    Entry->Name = EntryName;
    Entry->Description1 = Description1;
    Entry->Description2 = Description2;
    Entry->Prev = Position->Prev;
    Entry->Next = Position;
    Position->Prev->Next = Entry;
    Position->Prev = Entry;
    return true;
}

void LookUpDescriptions(std::string_view FileName, ShortString<20>& Description1, ShortString<42>& Description2)
{
    // Every lookup starts again at the first line.
    if (ListFileOpen) {
        ListFileOpen = false;
        CheckIo(CloseFile(ListFile));
    }
    CheckIo(OpenForReading(ListFile, ListFileName));
    ListFileOpen = true;

    std::string Candidate;
    CheckIo(ReadLineChars(ListFile, 12, Candidate));
    RemoveTrailingSpaces(Candidate);
    while (Candidate != FileName) {
        bool AtEnd = false;
        CheckIo(AtEndOfFile(ListFile, AtEnd));
        if (AtEnd) break;
        CheckIo(SkipRestOfLine(ListFile));
        CheckIo(ReadLineChars(ListFile, 12, Candidate));
        RemoveTrailingSpaces(Candidate);
    }

    if (Candidate == FileName) {
        std::string Field;
        CheckIo(ReadLineChars(ListFile, 20, Field));
        Description1 = Field;
        CheckIo(ReadLineChars(ListFile, 42, Field));
        Description2 = Field;
    } else {
        Description1 = " ";
        Description2 = " ";
    }
}

bool BuildCatalog(std::uint16_t Limit)
{
    InitCatalog();
    EntryCount = 0;
    EntryLimit = Limit;
    LeftOutCount = 0;
    ListFileOpen = false;

    SearchRecord Found;
    ListFilePresent = FindFirst(ListFileName, DosAttribute::AnyFile, Found) == 0;

    CatalogPattern("*.NFO");
    CatalogPattern("*.ANS");

    if (ListFileOpen) {
        ListFileOpen = false;
        CheckIo(CloseFile(ListFile));
    }
    if (LeftOutCount != 0) {
        AddEndingReport("zoltavu: " + std::to_string(LeftOutCount) + (LeftOutCount == 1 ? " file" : " files") +
                        " left out of the list (at most " + std::to_string(Limit) + " are shown)\n");
    }

    TopEntry = HeadSentinel->Next;
    SelectedEntry = TopEntry;
    BottomEntry = TopEntry;
    for (int Step = 1; Step <= 12; ++Step) {
        if (BottomEntry->Next != nullptr && BottomEntry->Next != TailSentinel) BottomEntry = BottomEntry->Next;
    }
    return ListFilePresent;
}
