#include "viewer/list_window.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "viewer/catalog.h"
#include "viewer/screen.h"

extern const unsigned char LogoScreenBin[];
extern const std::size_t LogoScreenBinSize;

const ScreenImage LogoScreen = [] {
    ScreenImage Image;
    std::memcpy(Image.Bytes.data(), LogoScreenBin, LogoScreenBinSize < Image.Size ? LogoScreenBinSize : Image.Size);
    return Image;
}();

ScreenImage ListScreen;

namespace {

bool IsTailSentinel(const CatalogEntry* Entry) { return Entry->Name == TailSentinelName; }
bool IsHeadSentinel(const CatalogEntry* Entry) { return Entry->Name == HeadSentinelName; }

void PutSpaces(int Column, int Row, int Count, std::uint8_t Background)
{
    PutText(Column, Row, std::string(static_cast<std::size_t>(Count), ' '), 15, Background);
}

}  // namespace

void PutText(int Column, int Row, std::string_view Text, std::uint8_t Foreground, std::uint8_t Background)
{
    const auto Attribute = static_cast<std::uint8_t>(Foreground + 16 * Background);
    std::size_t Offset = CellOffset(Column, Row);
    for (char Character : Text) {
        ListScreen.Bytes[Offset] = Character == 'I' ? 'i' : static_cast<std::uint8_t>(Character);
        ListScreen.Bytes[Offset + 1] = Attribute;
        Offset += 2;
    }
}

void DrawList()
{
    for (int Row = FirstListRow; Row <= LastListRow; ++Row) PutSpaces(NameCellColumn, Row, NameCellWidth, 0);

    CatalogEntry* Entry = TopEntry;
    for (int Row = FirstListRow; Row <= LastListRow && !IsTailSentinel(Entry); ++Row, Entry = Entry->Next) {
        const std::uint8_t Background = Entry == SelectedEntry ? 1 : 0;
        PutSpaces(NameCellColumn, Row, NameCellWidth, Background);
        PutText(NameColumn, Row, Entry->Name.View(), 15, Background);
        PutSpaces(Description1Column, Row, Description1Width, 0);
        PutText(Description1Column, Row, Entry->Description1.View(), 15, 0);
        PutSpaces(Description2Column, Row, Description2Width, 0);
        PutText(Description2Column, Row, Entry->Description2.View(), 15, 0);
    }
}

void PresentListScreen()
{
    WaitRetrace();
    std::memcpy(VisibleCells(), ListScreen.Bytes.data(), ListScreen.Size);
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
    for (int Step = 1; Step <= 13 && !IsHeadSentinel(TopEntry->Prev); ++Step) {
        SelectedEntry = SelectedEntry->Prev;
        TopEntry = TopEntry->Prev;
        BottomEntry = BottomEntry->Prev;
    }
}

void PageDown()
{
    for (int Step = 1; Step <= 13 && !IsTailSentinel(BottomEntry->Next); ++Step) {
        SelectedEntry = SelectedEntry->Next;
        TopEntry = TopEntry->Next;
        BottomEntry = BottomEntry->Next;
    }
}
