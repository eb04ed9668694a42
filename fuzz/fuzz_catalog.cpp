// BuildCatalog over a directory made from the input: host file names separated by '/' (a byte
// no file name holds) up to the first NUL, and after that NUL the bytes of ZOLTAVU.LST (no NUL,
// no list file). Each file holds its own host name, so that opening a catalogued name shows
// which file it reached. Checked: the list is linked both ways in strict name order between the
// sentinels and counted right, the cursors stand where the catalogue puts them, every
// description is blank or text of the list file within its capacity, every listed name opens
// its own file through the DOS file layer, and every plainly valid *.NFO or *.ANS file is listed.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/dos/dosfile.h"
#include "platform/headless/testing.h"
#include "viewer/catalog.h"

namespace {

constexpr std::size_t MostFiles = 12;
constexpr std::string_view ListFileName = "ZOLTAVU.LST";

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = Upper(c);
    return out;
}

// A name that any DOS file layer takes as itself: one to eight letters, digits or '_', and the
// extension NFO or ANS in any case.
bool PlainlyCatalogued(std::string_view name)
{
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 8) return false;
    for (char c : name.substr(0, dot)) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) return false;
    }
    std::string extension = UpperCase(name.substr(dot + 1));
    return extension == "NFO" || extension == "ANS";
}

bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The whole file a DOS name opens, read byte by byte through the file layer.
std::string ReadThroughDosName(std::string_view name)
{
    static DosFile File;
    FUZZ_CHECK(OpenForReading(File, name) == 0);
    std::string content;
    for (;;) {
        int byte;
        FUZZ_CHECK(ReadNextByte(File, byte) == 0);
        if (byte < 0) break;
        content += static_cast<char>(byte);
        FUZZ_CHECK(content.size() <= 255);
    }
    FUZZ_CHECK(CloseFile(File) == 0);
    return content;
}

// A description is blank, or up to capacity bytes of one line of the list file.
void CheckDescription(std::string_view description, std::size_t capacity, bool listed, std::string_view list)
{
    FUZZ_CHECK(description.size() <= capacity);
    if (description == " ") return;
    FUZZ_CHECK(listed);
    FUZZ_CHECK(description.find('\r') == std::string_view::npos);
    FUZZ_CHECK(description.find('\x1a') == std::string_view::npos);
    FUZZ_CHECK(list.find(description) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t nul = input.find('\0');
    const bool listed = nul != std::string_view::npos;
    const std::string_view list = listed ? input.substr(nul + 1) : std::string_view();
    std::string_view names = input.substr(0, nul);

    ClearScratch();
    std::set<std::string> files;
    while (!names.empty() && files.size() < MostFiles) {
        std::size_t slash = names.find('/');
        std::string name(names.substr(0, slash));
        names = slash == std::string_view::npos ? std::string_view() : names.substr(slash + 1);
        // The list file comes only from after the NUL; "." and ".." are no files to make.
        if (name.empty() || name.size() > 255 || name == "." || name == ".." || UpperCase(name) == ListFileName)
            continue;
        if (!files.insert(name).second) continue;
        WriteScratchFile(name, reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
    }
    if (listed) WriteScratchFile(ListFileName, reinterpret_cast<const std::uint8_t*>(list.data()), list.size());

    HeadlessOptions options;
    options.RecordFrames = false;
    InScratch inside;
    HeadlessResult result = FuzzRun(options, [&] {
        const bool present = BuildCatalog();
        FUZZ_CHECK(present == listed);
        FUZZ_CHECK(ListFilePresent == listed);
        FUZZ_CHECK(HeadSentinel->Name.View() == HeadSentinelName && HeadSentinel->Prev == nullptr);
        FUZZ_CHECK(TailSentinel->Name.View() == TailSentinelName && TailSentinel->Next == nullptr);

        std::set<std::string> opened;
        std::size_t count = 0;
        for (CatalogEntry* entry = HeadSentinel; entry != TailSentinel; entry = entry->Next) {
            CatalogEntry* next = entry->Next;
            FUZZ_CHECK(next != nullptr && next->Prev == entry);
            FUZZ_CHECK(NameLess(entry->Name.View(), next->Name.View()));
            if (next == TailSentinel) break;
            ++count;
            FUZZ_CHECK(count <= files.size());

            std::string_view name = next->Name.View();
            FUZZ_CHECK(!name.empty() && name.size() <= 12);
            FUZZ_CHECK(EndsWith(name, ".NFO") || EndsWith(name, ".ANS"));
            CheckDescription(next->Description1.View(), 20, listed, list);
            CheckDescription(next->Description2.View(), 38, listed, list);

            // The name opens a file of its own: one of those made, under this name or an alias
            // of it, and no other entry opens the same file.
            std::string host = ReadThroughDosName(name);
            FUZZ_CHECK(files.count(host) == 1);
            FUZZ_CHECK(UpperCase(host) == name || name.find('~') != std::string_view::npos);
            FUZZ_CHECK(opened.insert(host).second);
        }
        FUZZ_CHECK(count == EntryCount);
        for (const std::string& file : files)
            if (PlainlyCatalogued(file)) FUZZ_CHECK(opened.count(file) == 1);

        // The window: the first entry (or the tail sentinel), and up to 12 entries further.
        FUZZ_CHECK(TopEntry == HeadSentinel->Next && SelectedEntry == TopEntry);
        CatalogEntry* bottom = TopEntry;
        for (int step = 0; step < 12 && bottom != TailSentinel && bottom->Next != TailSentinel; ++step)
            bottom = bottom->Next;
        FUZZ_CHECK(BottomEntry == bottom);
        // Every entry and both sentinels stay allocated: the catalogue lives until the end.
        FUZZ_CHECK(HeapLiveAllocations() == count + 2);
    });
    FUZZ_CHECK(!result.Ended);
    FUZZ_CHECK(!result.Failed);
    return 0;
}
