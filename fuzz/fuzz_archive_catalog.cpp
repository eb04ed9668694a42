// BuildArchiveCatalog over a directory made from the input, as fuzz_catalog makes it: host file
// names separated by '/' up to the first NUL, then the bytes of ZOLTAVU.LST (no NUL, no list
// file). Each file holds its own host name. Checked: the list is linked both ways in strict name
// order and counted right, every entry has an art extension and opens a file of its own, every
// description is blank or text of the list file or of the file itself, or the real name of an
// alias; and where the pack's rules and the archive's agree (plain 8.3 NFO and ANS names that
// differ in more than case, no lone LF in the list file) the two catalogues are the same.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_input.h"
#include "fuzz_support.h"
#include "platform/dos/dosfile.h"
#include "viewer/archive_catalog.h"
#include "viewer/catalog.h"

using namespace viewer;

namespace {

bool HasLoneLineFeed(std::string_view list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == '\n' && (i == 0 || list[i - 1] != '\r')) return true;
    return false;
}

struct Entry {
    std::string Name, Description1, Description2;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries()
{
    std::vector<Entry> entries;
    for (CatalogEntry* e = HeadSentinel->Next; e != TailSentinel; e = e->Next)
        entries.push_back({e->Name.Str(), e->Description1.Str(), e->Description2.Str()});
    return entries;
}

// Text of one line of the list file.
bool Within(std::string_view description, std::string_view text)
{
    return description.find('\r') == std::string_view::npos && description.find('\n') == std::string_view::npos &&
           text.find(description) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CatalogInput made = MakeCatalogDirectory(data, size);
    const bool listed = made.Listed;
    const std::string_view list = made.List;
    const std::set<std::string>& files = made.Files;
    std::set<std::string> upperNames;
    bool agreeing = !HasLoneLineFeed(list);
    for (const std::string& name : files)
        agreeing = agreeing && PlainlyCatalogued(name) && upperNames.insert(UpperCase(name)).second;

    HeadlessOptions options;
    options.RecordFrames = false;
    InScratch inside;
    HeadlessResult result = FuzzRun(options, [&] {
        const bool present = BuildArchiveCatalog({}, "zoltavu");
        FUZZ_CHECK(present == listed);
        DescribeEntries(HeadSentinel->Next, TailSentinel->Prev);

        std::set<std::string> opened;
        std::size_t count = 0;
        for (CatalogEntry* entry = HeadSentinel; entry != TailSentinel; entry = entry->Next) {
            CatalogEntry* next = entry->Next;
            FUZZ_CHECK(next != nullptr && next->Prev == entry);
            FUZZ_CHECK(NameLess(entry->Name.View(), next->Name.View()));
            if (next == TailSentinel) break;
            ++count;
            std::string_view name = next->Name.View();
            if (KindOfEntry(*next) == EntryKind::Archive) {
                FUZZ_CHECK(IsArchiveFileName(name));  // described by what it holds, not by its text
                FUZZ_CHECK(opened.insert(ReadThroughDosName(name)).second);
                continue;
            }
            FUZZ_CHECK(KindOfEntry(*next) == EntryKind::Art && IsArtFileName(name));
            const std::string host = ReadThroughDosName(name);
            FUZZ_CHECK(files.count(host) == 1);
            FUZZ_CHECK(opened.insert(host).second);
            for (std::string_view description : {next->Description1.View(), next->Description2.View()})
                FUZZ_CHECK(description == " " || Within(description, list) ||
                           HostNameAsDosText(host).find(description) != std::string::npos);
        }
        FUZZ_CHECK(count == EntryCount);
        FUZZ_CHECK(TopEntry == HeadSentinel->Next && SelectedEntry == TopEntry);

        if (agreeing) {
            const std::vector<Entry> archive = Entries();
            BuildCatalog();
            FUZZ_CHECK(Entries() == archive);
        }
    });
    FUZZ_CHECK(!result.Ended);
    FUZZ_CHECK(!result.Failed);
    return 0;
}
