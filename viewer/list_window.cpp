#include "viewer/list_window.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "viewer/catalog.h"
#include "viewer/screen.h"

extern const unsigned char LogoScreenBin[];
extern const std::size_t LogoScreenBinSize;

namespace viewer {

const ScreenImage LogoScreen = [] {
    ScreenImage image;
    std::memcpy(image.Bytes.data(), LogoScreenBin, LogoScreenBinSize < image.Size ? LogoScreenBinSize : image.Size);
    return image;
}();

ScreenImage ListScreen;

namespace {

bool IsTailSentinel(const CatalogEntry* entry) { return entry->Name == TailSentinelName; }
bool IsHeadSentinel(const CatalogEntry* entry) { return entry->Name == HeadSentinelName; }

void PutSpaces(int column, int row, int count, std::uint8_t background)
{
    PutText(column, row, std::string(static_cast<std::size_t>(count), ' '), 15, background);
}

}  // namespace

void PutText(int column, int row, std::string_view text, std::uint8_t foreground, std::uint8_t background)
{
    const auto attribute = static_cast<std::uint8_t>(foreground + 16 * background);
    std::size_t offset = CellOffset(column, row);
    for (char character : text) {
        ListScreen.Bytes[offset] = character == 'I' ? 'i' : static_cast<std::uint8_t>(character);
        ListScreen.Bytes[offset + 1] = attribute;
        offset += 2;
    }
}

void DrawList()
{
    for (int row = FirstListRow; row <= LastListRow; ++row) PutSpaces(NameCellColumn, row, NameCellWidth, 0);

    CatalogEntry* entry = TopEntry;
    for (int row = FirstListRow; row <= LastListRow && !IsTailSentinel(entry); ++row, entry = entry->Next) {
        const std::uint8_t background = entry == SelectedEntry ? 1 : 0;
        PutSpaces(NameCellColumn, row, NameCellWidth, background);
        PutText(NameColumn, row, entry->Name.View(), 15, background);
        PutSpaces(Description1Column, row, Description1Width, 0);
        PutText(Description1Column, row, entry->Description1.View(), 15, 0);
        PutSpaces(Description2Column, row, Description2Width, 0);
        PutText(Description2Column, row, entry->Description2.View(), 15, 0);
    }
}

void PresentListScreen()
{
    WaitRetrace();
    std::memcpy(VisibleCells(), ListScreen.Bytes.data(), ListScreen.Size);
}

CatalogEntry* EntryAtCell(int column, int row)
{
    if (row < FirstListRow || row > LastListRow || column < NameCellColumn ||
        column >= Description2Column + Description2Width)
        return nullptr;
    CatalogEntry* entry = TopEntry;
    for (int r = FirstListRow; r < row && !IsTailSentinel(entry); ++r) entry = entry->Next;
    return IsTailSentinel(entry) ? nullptr : entry;
}

void SelectEntry(CatalogEntry* target)
{
    if (target == nullptr || IsTailSentinel(target) || IsHeadSentinel(target)) return;
    bool after = false;
    for (const CatalogEntry* entry = SelectedEntry; !IsTailSentinel(entry) && !after; entry = entry->Next)
        after = entry == target;
    while (SelectedEntry != target) {
        CatalogEntry* before = SelectedEntry;
        after ? MoveDown() : MoveUp();
        if (SelectedEntry == before) return;  // not in the list after all
    }
}

void MoveUp()
{
    SelectedEntry = SelectedEntry->Prev;
    if (SelectedEntry == TopEntry->Prev) {
        TopEntry = TopEntry->Prev;
        BottomEntry = BottomEntry->Prev;
    }
    if (IsHeadSentinel(TopEntry)) {
        TopEntry = TopEntry->Next;
        BottomEntry = BottomEntry->Next;
        SelectedEntry = SelectedEntry->Next;
    }
}

void MoveDown()
{
    SelectedEntry = SelectedEntry->Next;
    if (SelectedEntry == BottomEntry->Next) {
        TopEntry = TopEntry->Next;
        BottomEntry = BottomEntry->Next;
    }
    if (IsTailSentinel(BottomEntry)) {
        TopEntry = TopEntry->Prev;
        BottomEntry = BottomEntry->Prev;
        SelectedEntry = SelectedEntry->Prev;
    }
}

void PageUp()
{
    for (int step = 1; step <= 13 && !IsHeadSentinel(TopEntry->Prev); ++step) {
        SelectedEntry = SelectedEntry->Prev;
        TopEntry = TopEntry->Prev;
        BottomEntry = BottomEntry->Prev;
    }
}

void PageDown()
{
    for (int step = 1; step <= 13 && !IsTailSentinel(BottomEntry->Next); ++step) {
        SelectedEntry = SelectedEntry->Next;
        TopEntry = TopEntry->Next;
        BottomEntry = BottomEntry->Next;
    }
}

}  // namespace viewer
