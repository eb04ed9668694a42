#include "viewer/archive_viewer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ansi/art/art_display.h"
#include "ansi/cursor.h"
#include "ansi/pack/file_display.h"
#include "formats/sauce.h"
#include "platform/display/quoted_name.h"
#include "platform/pc/pc.h"
#include "viewer/archive_catalog.h"
#include "viewer/catalog.h"
#include "viewer/key_help.h"
#include "viewer/list_window.h"
#include "viewer/sauce_box.h"
#include "viewer/screen.h"
#include "viewer/transitions.h"

using ansi::HideCursor;
using ansi::ShowCursor;
using ansi::VideoSegment;
using ansi::art::ArtChoice;
using ansi::art::ArtOptions;
using ansi::art::ShowArt;
using ansi::pack::ShowFile;
using formats::AsksForIceColours;
using formats::ReadSauceOfFile;
using formats::SauceRecord;

namespace viewer {

namespace {

// The SAUCE file types of character data (DataType 1) that name a dialect.
constexpr std::uint8_t SaucePcboardFile = 4, SauceAvatarFile = 5;

// A key told apart whole: an extended key (a 0 or 224 prefix and its scan code) is never the
// character that its scan code would be.
struct Key {
    bool Extended = false;
    std::uint8_t Code = 0;
    bool operator==(const Key&) const = default;
};

constexpr Key ExtendedKey(std::uint8_t scanCode) { return {true, scanCode}; }
constexpr Key CharacterKey(std::uint8_t character) { return {false, character}; }

enum class Command : std::uint8_t {
    None,
    Up,
    Down,
    PageUp,
    PageDown,
    First,
    Last,
    Show,
    Info,
    Rows,
    Pausing,
    Search,
    NextHit,
    PreviousHit,
    Help,
    Quit,
    Moved,  // the mouse has moved the selection already
};

struct KeyBinding {
    Key Pressed;
    Command Does;
};

// The keys on the list.
constexpr KeyBinding Bindings[] = {
    {ExtendedKey(Scan::Up), Command::Up},           {ExtendedKey(Scan::Down), Command::Down},
    {ExtendedKey(Scan::PageUp), Command::PageUp},   {ExtendedKey(Scan::PageDown), Command::PageDown},
    {ExtendedKey(Scan::Home), Command::First},      {ExtendedKey(Scan::End), Command::Last},
    {CharacterKey(KeyChar::Enter), Command::Show},  {CharacterKey('i'), Command::Info},
    {ExtendedKey(Scan::F2), Command::Rows},         {ExtendedKey(Scan::F3), Command::Pausing},
    {CharacterKey(KeyChar::Escape), Command::Quit}, {CharacterKey('q'), Command::Quit},
    {CharacterKey('/'), Command::Search},           {CharacterKey('n'), Command::NextHit},
    {CharacterKey('N'), Command::PreviousHit},      {CharacterKey('?'), Command::Help},
    {ExtendedKey(Scan::F1), Command::Help},
};

// The wheel moves the selection by this many rows a notch; two presses on one entry this close
// together are a double click.
constexpr int WheelRows = 3;
constexpr std::uint64_t DoubleClickMicroseconds = 500'000;
// The longest text the search prompt takes: the status row holds it with its "/" and a caret.
constexpr std::size_t LongestSearch = 60;

// Where LogoScreen's status line holds the two values the keys change.
constexpr int RowsValueColumn = 17;
constexpr int PausingValueColumn = 38;
constexpr int StatusRow = 25;

ViewerSettings Settings;
ScreenImage SavedScreen;
std::uint8_t SavedCursorColumn = 1;
std::uint8_t SavedCursorRow = 1;
std::uint8_t Rows = 25;
bool Pausing = true;
// The last press on an entry, for a double click.
const CatalogEntry* LastPressed = nullptr;
std::uint64_t LastPressTime = 0;
// The last text searched for, for n and N; the status row as it was under a note.
std::string SearchText;
bool StatusNoteShown = false;
std::array<std::uint8_t, ScreenColumns * 2> StatusRowUnderNote{};

Key ReadWholeKey()
{
    while (!KeyPressed()) Delay(1);
    const KeyStroke stroke = ReadKeyStroke(KeyPrefixes::ZeroOr224);
    return {stroke.Extended, stroke.Extended ? stroke.Scan : stroke.Code};
}

// A key, or a report of the mouse, whichever comes first.
struct ListInput {
    bool FromMouse = false;
    Key Pressed;
    MouseEvent Mouse;
};

ListInput ReadListInput()
{
    ListInput input;
    for (;;) {
        if (ReadMouseEvent(input.Mouse)) {
            input.FromMouse = true;
            return input;
        }
        if (KeyPressed()) {
            input.Pressed = ReadWholeKey();
            return input;
        }
        Delay(1);
    }
}

Command CommandOf(Key key)
{
    for (const KeyBinding& binding : Bindings)
        if (binding.Pressed == key) return binding.Does;
    return Command::None;
}

void PutRowsValue() { PutText(RowsValueColumn, StatusRow, Rows == 25 ? "25 Row" : "50 Row", 15, 0); }
void PutPausingValue() { PutText(PausingValueColumn, StatusRow, Pausing ? "On " : "Off", 15, 0); }

// The window's entries get the descriptions that come from their files before they are drawn.
void DrawWindow()
{
    if (!Settings.PackRules) DescribeEntries(TopEntry, BottomEntry);
    DrawList();
}

void PresentScreen(const ScreenImage& image)
{
    WaitRetrace();
    std::memcpy(VisibleCells(), image.Bytes.data(), image.Size);
}

// The status row with a text of its own (a prompt, a note) in place of the settings; the row as
// it was comes back with PutBackStatusRow.
void PutStatusText(std::string_view text)
{
    if (!StatusNoteShown) {
        std::memcpy(StatusRowUnderNote.data(), ListScreen.Bytes.data() + CellOffset(1, StatusRow),
                    StatusRowUnderNote.size());
        StatusNoteShown = true;
    }
    for (int column = 1; column <= ScreenColumns; ++column) {
        const std::size_t at = static_cast<std::size_t>(column - 1);
        ListScreen.Bytes[CellOffset(column, StatusRow)] = at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ';
        ListScreen.Bytes[CellOffset(column, StatusRow) + 1] = 15;
    }
}

void PutBackStatusRow()
{
    if (!StatusNoteShown) return;
    std::memcpy(ListScreen.Bytes.data() + CellOffset(1, StatusRow), StatusRowUnderNote.data(),
                StatusRowUnderNote.size());
    StatusNoteShown = false;
}

void MoveToFirst()
{
    while (SelectedEntry != HeadSentinel->Next) MoveUp();
}

void MoveToLast()
{
    while (SelectedEntry != TailSentinel->Prev) MoveDown();
}

// The display of one file: the pack's own with --pack; otherwise the rules of real-world art,
// which stop before the file's SAUCE and start in the colour mode it asks for.
void ShowEntry(const CatalogEntry& entry)
{
    SetBackground(0);
    if (Settings.PackRules) {
        ShowFile(entry.Name.View(), Pausing, Rows);
        return;
    }
    const SauceRecord sauce = ReadSauceOfFile(entry.Name.View());
    ArtOptions options;
    options.Pausing = Pausing;
    options.Rows = Rows;
    if (sauce.Present)
        options.Length = sauce.ArtLength < UINT32_MAX ? static_cast<std::uint32_t>(sauce.ArtLength) : UINT32_MAX;
    options.IceAtStart =
        Settings.Ice == IceMode::On || (Settings.Ice == IceMode::AsTheFileSays && AsksForIceColours(sauce));
    options.FileMaySwitch = Settings.Ice == IceMode::AsTheFileSays;
    ChooseReadingRules(options, entry.Name.View(), sauce, Settings.Encoding);
    ShowArt(entry.Name.View(), options);  // after Esc or q at a pause, too, the list comes back
}

void ShowSauceBox()
{
    PresentScreen(SauceBoxScreen(SelectedEntry->Name.View(), ReadSauceOfFile(SelectedEntry->Name.View())));
    ReadWholeKey();
    PresentListScreen();
}

void ToggleRows()
{
    Rows = Rows == 25 ? 50 : 25;
    PutRowsValue();
    PresentListScreen();
}

void TogglePausing()
{
    Pausing = !Pausing;
    PutPausingValue();
    PresentListScreen();
}

std::uint8_t UpperAscii(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

// Whether text holds upperText, letters in either case.
bool HoldsText(std::string_view text, std::string_view upperText)
{
    if (upperText.size() > text.size()) return false;
    for (std::size_t at = 0; at + upperText.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < upperText.size() &&
               UpperAscii(static_cast<std::uint8_t>(text[at + i])) == static_cast<std::uint8_t>(upperText[i]))
            ++i;
        if (i == upperText.size()) return true;
    }
    return false;
}

// The next entry after the selected one (before it, backwards) whose name or either description
// holds the text, round the end of the list; the selected entry itself last. nullptr for none.
CatalogEntry* FindEntry(std::string_view text, bool forward)
{
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(UpperAscii(static_cast<std::uint8_t>(c)));
    CatalogEntry* entry = SelectedEntry;
    for (std::size_t step = 0; step < EntryCount; ++step) {
        entry = forward ? entry->Next : entry->Prev;
        if (entry == TailSentinel) entry = HeadSentinel->Next;
        if (entry == HeadSentinel) entry = TailSentinel->Prev;
        if (!Settings.PackRules) DescribeEntries(entry, entry);
        if (HoldsText(entry->Name.View(), upper) || HoldsText(entry->Description1.View(), upper) ||
            HoldsText(entry->Description2.View(), upper))
            return entry;
    }
    return nullptr;
}

// Goes to the next (or previous) entry holding the last text searched for, or says why not.
void SearchAgain(bool forward)
{
    if (SearchText.empty()) {
        PutStatusText(" Nothing searched for yet: / searches the names and descriptions");
    } else if (CatalogEntry* found = FindEntry(SearchText, forward)) {
        SelectEntry(found);
    } else {
        PutStatusText(" /" + SearchText + ": not found");
    }
    DrawWindow();
    PresentListScreen();
}

// The search prompt on the status row: typed text, Backspace, Enter searches (an empty text
// searches for the last one again), Esc cancels. The mouse does nothing meanwhile.
void Search()
{
    std::string text;
    for (;;) {
        PutStatusText("/" + text + "_");
        PresentListScreen();
        const ListInput input = ReadListInput();
        if (input.FromMouse || input.Pressed.Extended) continue;
        const std::uint8_t code = input.Pressed.Code;
        if (code == KeyChar::Escape) {
            PutBackStatusRow();
            PresentListScreen();
            return;
        }
        if (code == KeyChar::Enter) break;
        if (code == KeyChar::Backspace || code == KeyChar::CtrlBackspace) {
            if (!text.empty()) text.pop_back();
        } else if (code >= 32 && text.size() < LongestSearch) {
            text += static_cast<char>(code);
        }
    }
    PutBackStatusRow();
    if (!text.empty()) SearchText = text;
    SearchAgain(true);
}

void ShowKeys()
{
    std::vector<KeyHelp> lines(ListKeys().begin(), ListKeys().end());
    lines.insert(lines.end(), ListMouse().begin(), ListMouse().end());
    PresentScreen(KeyHelpBox(ListScreen, lines, "Keys on the list"));
    for (;;) {
        const ListInput input = ReadListInput();
        if (!input.FromMouse || input.Mouse.Action == MouseAction::Press) break;
    }
    PresentListScreen();
}

// What a report of the mouse does on the list: the wheel moves the selection, a press on an
// entry selects it, a second press on it soon after shows it.
Command CommandOfMouse(const MouseEvent& event)
{
    switch (event.Action) {
    case MouseAction::WheelUp:
        for (int i = 0; i < WheelRows; ++i) MoveUp();
        return Command::Moved;
    case MouseAction::WheelDown:
        for (int i = 0; i < WheelRows; ++i) MoveDown();
        return Command::Moved;
    case MouseAction::Release: return Command::None;
    case MouseAction::Press: break;
    }
    if (event.Button != MouseButton::Left) return Command::None;
    CatalogEntry* entry = EntryAtCell(event.Column, event.Row);
    if (entry == nullptr) return Command::None;
    const std::uint64_t now = ClockMicroseconds();
    const bool twice = entry == LastPressed && now - LastPressTime <= DoubleClickMicroseconds;
    SelectedEntry = entry;
    LastPressed = twice ? nullptr : entry;
    LastPressTime = now;
    return twice ? Command::Show : Command::Moved;
}

[[noreturn]] void Shutdown()
{
    EnableMouse(false);
    TransitionTo(SavedScreen);
    ShowCursor();
    PlaceCursor(SavedCursorColumn, SavedCursorRow);
    EndProgram(0);
}

// Nothing drawn yet: the cursor goes back as it was, and one line says why nothing is shown.
[[noreturn]] void EndWithNothingToShow()
{
    ShowCursor();
    PlaceCursor(SavedCursorColumn, SavedCursorRow);
    AddEndingMessage(Settings.ProgramName + ": no NFO or ANSI files in " + display::EscapedText(Settings.Folder) +
                     "\n");
    EndProgram(1);
}

}  // namespace

void ChooseReadingRules(ArtOptions& options, std::string_view dosName, const SauceRecord& sauce, TextEncoding encoding)
{
    const std::size_t dot = dosName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : dosName.substr(dot + 1);
    // The extension in any case.
    auto is = [&](std::string_view name) {
        return extension.size() == name.size() &&
               std::equal(extension.begin(), extension.end(), name.begin(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    };
    auto sauceSays = [&](std::uint8_t fileType) {
        return sauce.Present && sauce.DataType == formats::SauceCharacterData && sauce.FileType == fileType;
    };
    options.PcboardCodes = is("PCB") || sauceSays(SaucePcboardFile) ? ArtChoice::Always : ArtChoice::WhenTheFileUsesIt;
    options.AvatarCodes = is("AVT") || sauceSays(SauceAvatarFile);
    switch (encoding) {
    case TextEncoding::Auto:
        options.Utf8 = is("NFO") || is("ANS") || is("ASC") || is("DIZ") || is("TXT") ? ArtChoice::WhenTheFileUsesIt
                                                                                     : ArtChoice::Never;
        break;
    case TextEncoding::Cp437: options.Utf8 = ArtChoice::Never; break;
    case TextEncoding::Utf8: options.Utf8 = ArtChoice::Always; break;
    }
}

void RunArchiveViewer(const ViewerSettings& settings)
{
    Settings = settings;
    LastPressed = nullptr;
    SearchText.clear();
    StatusNoteShown = false;
    HideCursor();
    Pausing = settings.Pausing;
    Rows = settings.Rows;
    LocateVisibleScreen(VideoSegment());
    SavedCursorColumn = ConsoleColumn();
    SavedCursorRow = ConsoleRow();
    PlaceCursor(1, 1);
    std::memcpy(SavedScreen.Bytes.data(), VisibleCells(), SavedScreen.Size);
    if (settings.PackRules)
        BuildCatalog();
    else
        BuildArchiveCatalog(settings.Files, settings.ProgramName);
    if (EntryCount == 0) EndWithNothingToShow();
    Randomize();
    EnableMouse(true);

    // One file given: its display, then the user's screen again.
    if (settings.Files.size() == 1) {
        ShowEntry(*SelectedEntry);
        Shutdown();
    }

    ListScreen = LogoScreen;
    PutRowsValue();
    PutPausingValue();
    DrawWindow();
    TransitionTo(ListScreen);

    for (;;) {
        const ListInput input = ReadListInput();
        // A note on the status row stays until the next key or click.
        if (StatusNoteShown && !(input.FromMouse && input.Mouse.Action == MouseAction::Release)) {
            PutBackStatusRow();
            PresentListScreen();
        }
        switch (input.FromMouse ? CommandOfMouse(input.Mouse) : CommandOf(input.Pressed)) {
        case Command::Up: MoveUp(); break;
        case Command::Down: MoveDown(); break;
        case Command::PageUp: PageUp(); break;
        case Command::PageDown: PageDown(); break;
        case Command::First: MoveToFirst(); break;
        case Command::Last: MoveToLast(); break;
        case Command::Show:
            DrawWindow();
            ShowEntry(*SelectedEntry);
            TransitionTo(ListScreen);
            continue;
        case Command::Search: Search(); continue;
        case Command::NextHit: SearchAgain(true); continue;
        case Command::PreviousHit: SearchAgain(false); continue;
        case Command::Help: ShowKeys(); continue;
        case Command::Moved: break;
        case Command::Info: ShowSauceBox(); continue;
        case Command::Rows: ToggleRows(); continue;
        case Command::Pausing: TogglePausing(); continue;
        case Command::Quit: Shutdown();
        case Command::None: continue;
        }
        // A move: the window drawn again and shown.
        DrawWindow();
        PresentListScreen();
    }
}

}  // namespace viewer
