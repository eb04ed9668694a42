#include "viewer/archive_viewer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ansi/art/art_canvas.h"
#include "ansi/art/art_display.h"
#include "ansi/cursor.h"
#include "ansi/pack/file_display.h"
#include "formats/sauce.h"
#include "platform/display/quoted_name.h"
#include "platform/pc/pc.h"
#include "viewer/archive_catalog.h"
#include "viewer/binary_art.h"
#include "viewer/catalog.h"
#include "viewer/file_art.h"
#include "viewer/key_help.h"
#include "viewer/list_window.h"
#include "viewer/pager.h"
#include "viewer/sauce_box.h"
#include "viewer/screen.h"
#include "viewer/transitions.h"
#include "viewer/user_input.h"

using ansi::HideCursor;
using ansi::ShowCursor;
using ansi::VideoSegment;
using ansi::art::ArtChoice;
using ansi::art::ArtEnding;
using ansi::art::ArtOptions;
using ansi::art::ReadArtCanvas;
using ansi::art::ShowArt;
using ansi::pack::ShowFile;
using formats::ReadSauceOfFile;
using formats::SauceRecord;

namespace viewer {

namespace {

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
    Back,
    Info,
    Rows,
    Pausing,
    NextSpeed,
    PreviousSpeed,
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
    {ExtendedKey(Scan::Up), Command::Up},
    {ExtendedKey(Scan::Down), Command::Down},
    {ExtendedKey(Scan::PageUp), Command::PageUp},
    {ExtendedKey(Scan::PageDown), Command::PageDown},
    {ExtendedKey(Scan::Home), Command::First},
    {ExtendedKey(Scan::End), Command::Last},
    {CharacterKey(KeyChar::Enter), Command::Show},
    {CharacterKey('i'), Command::Info},
    {ExtendedKey(Scan::F2), Command::Rows},
    {ExtendedKey(Scan::F3), Command::Pausing},
    {CharacterKey(KeyChar::Escape), Command::Quit},
    {CharacterKey('q'), Command::Quit},
    {ExtendedKey(Scan::Left), Command::Back},
    {CharacterKey(KeyChar::Backspace), Command::Back},
    {CharacterKey(KeyChar::CtrlBackspace), Command::Back},
    {CharacterKey('+'), Command::NextSpeed},
    {CharacterKey('-'), Command::PreviousSpeed},
    {CharacterKey('/'), Command::Search},
    {CharacterKey('n'), Command::NextHit},
    {CharacterKey('N'), Command::PreviousHit},
    {CharacterKey('?'), Command::Help},
    {ExtendedKey(Scan::F1), Command::Help},
};

// The wheel moves the selection by this many rows a notch; two presses on one entry this close
// together are a double click.
constexpr int WheelRows = 3;
constexpr std::uint64_t DoubleClickMicroseconds = 500'000;
// The longest text the search prompt takes: the status row holds it with its "/" and a caret.
constexpr std::size_t LongestSearch = 60;

// Where LogoScreen's status line holds the values the keys change, and whether a display
// scrolls back.
constexpr int RowsValueColumn = 17;
constexpr int PausingValueColumn = 38;
constexpr int SpeedValueColumn = 54;
constexpr int SpeedValueWidth = 6;  // "115200"
constexpr int ScrollbackValueColumn = 76;
constexpr int StatusRow = 25;

ViewerSettings Settings;
ScreenImage SavedScreen;
std::uint8_t SavedCursorColumn = 1;
std::uint8_t SavedCursorRow = 1;
std::uint8_t Rows = 25;
bool Pausing = true;
std::uint32_t Speed = 0;  // bits per second, 0 for Fast
// The last press on an entry, for a double click.
const CatalogEntry* LastPressed = nullptr;
std::uint64_t LastPressTime = 0;
// The last text searched for, for n and N; the status row as it was under a note.
std::string SearchText;
bool StatusNoteShown = false;
std::array<std::uint8_t, ScreenColumns * 2> StatusRowUnderNote{};

Key KeyOf(const KeyStroke& stroke) { return {stroke.Extended, stroke.Extended ? stroke.Scan : stroke.Code}; }

Key ReadWholeKey()
{
    while (!KeyPressed()) Delay(1);
    return KeyOf(ReadKeyStroke(KeyPrefixes::ZeroOr224));
}

Command CommandOf(Key key)
{
    for (const KeyBinding& binding : Bindings)
        if (binding.Pressed == key) return binding.Does;
    return Command::None;
}

void PutRowsValue() { PutText(RowsValueColumn, StatusRow, Rows == 25 ? "25 Row" : "50 Row", 15, 0); }
void PutPausingValue() { PutText(PausingValueColumn, StatusRow, Pausing ? "On " : "Off", 15, 0); }

void PutSpeedValue()
{
    std::string value = Speed == 0 ? "Fast" : std::to_string(Speed);
    value.resize(SpeedValueWidth, ' ');
    PutText(SpeedValueColumn, StatusRow, value, 15, 0);
}

// The pack's display neither paces nor scrolls back: its status line stays as the logo has it.
void PutPagerValues()
{
    if (Settings.PackRules) return;
    PutSpeedValue();
    PutText(ScrollbackValueColumn, StatusRow, "On ", 15, 0);
}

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
void PutStatusText(std::string_view text, std::uint8_t attribute = 15)
{
    if (!StatusNoteShown) {
        std::memcpy(StatusRowUnderNote.data(), ListScreen.Bytes.data() + CellOffset(1, StatusRow),
                    StatusRowUnderNote.size());
        StatusNoteShown = true;
    }
    for (int column = 1; column <= ScreenColumns; ++column) {
        const std::size_t at = static_cast<std::size_t>(column - 1);
        ListScreen.Bytes[CellOffset(column, StatusRow)] = at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ';
        ListScreen.Bytes[CellOffset(column, StatusRow) + 1] = attribute;
    }
}

void PutBackStatusRow()
{
    if (!StatusNoteShown) return;
    std::memcpy(ListScreen.Bytes.data() + CellOffset(1, StatusRow), StatusRowUnderNote.data(),
                StatusRowUnderNote.size());
    StatusNoteShown = false;
}

// A note (why an entry does not open, where an archive stopped), yellow on red.
void PutNote(std::string_view note) { PutStatusText("  " + std::string(note.substr(0, 76)), 0x4E); }

void MoveToFirst()
{
    while (SelectedEntry != HeadSentinel->Next) MoveUp();
}

void MoveToLast()
{
    while (SelectedEntry != TailSentinel->Prev) MoveDown();
}

// The display of one file: the pack's own with --pack; otherwise the rules of real-world art,
// which stop before the file's SAUCE and start in the colour mode it asks for, read whole into a
// canvas and paged. At a modem's speed the file is drawn live first, as it arrives, and the
// pager takes over where that display ended, at the bottom.
void ShowEntry(const CatalogEntry& entry)
{
    SetBackground(0);
    if (Settings.PackRules) {
        ShowFile(entry.Name.View(), Pausing, Rows);
        return;
    }
    // Read as --render and print mode read it.
    ArtReading reading = ReadingOf(entry.Name.View(), Settings, Rows);
    const formats::SauceDisplay& asked = reading.Asked;
    const BinaryArt& art = reading.Binary;
    if (art.Format != formats::ArtFormat::Unknown) {
        // The image is the canvas, paged in the rows its font asks for, with the file's font and
        // palette in the VGA for this display only.
        LoadImageLook(art.Image, asked);
        PagerOptions pager;
        pager.Rows = static_cast<std::uint8_t>(ScreenRows());
        pager.StartAtEnd = !Pausing;
        pager.Note = ImageNote(entry.Name.View(), art.Format, art.Image);
        ShowCanvas(art.Image, pager);
        RestoreLook();
        return;
    }
    ArtOptions& options = reading.Text;

    PagerOptions pager;
    pager.Rows = options.Rows;
    pager.StartAtEnd = !Pausing;
    SetDotsPerCharacter(asked.Dots);
    SetSquarePixels(asked.SquarePixels);
    bool quit = false;  // at the live display: the user wants no more of the file
    if (Speed != 0) {
        options.BitsPerSecond = Speed;
        options.KeyAtEnd = false;
        quit = ShowArt(entry.Name.View(), options) == ArtEnding::Quit;
        // What the mouse reported while the file arrived is not for the pager.
        for (MouseEvent stale; ReadMouseEvent(stale);) {}
        options.BitsPerSecond = 0;
        pager.StartAtEnd = true;
    }
    if (!quit) ShowCanvas(ReadArtCanvas(entry.Name.View(), options), pager);
    SetDotsPerCharacter(0);
    SetSquarePixels(false);
}

bool IsEntry(const CatalogEntry* entry) { return entry != HeadSentinel && entry != TailSentinel; }

void ShowSauceBox()
{
    std::string note;
    if (!IsEntry(SelectedEntry) || KindOfEntry(*SelectedEntry) != EntryKind::Art) return;
    if (!MountEntry(*SelectedEntry, note)) {
        PutNote(note);
        PresentListScreen();
        return;
    }
    const std::string_view name = SelectedEntry->Name.View();
    const SauceRecord sauce = ReadSauceOfFile(name);
    std::string facts;
    if (!Settings.PackRules) {
        const BinaryArt art = ReadBinaryArt(name, sauce);
        if (art.Format != formats::ArtFormat::Unknown) facts = BinaryArtFacts(art.Format, art.Image);
    }
    UnmountEntry(*SelectedEntry);
    PresentScreen(SauceBoxScreen(name, sauce, facts));
    ReadWholeKey();
    PresentListScreen();
}

// The list of the place now listed, with what it says of itself. The window's rows start from
// the logo screen's: a shorter list leaves none of the last one's descriptions behind.
void ShowPlace()
{
    constexpr std::size_t RowBytes = 80 * 2;
    const std::size_t first = static_cast<std::size_t>(FirstListRow - 1) * RowBytes;
    std::memcpy(ListScreen.Bytes.data() + first, LogoScreen.Bytes.data() + first,
                static_cast<std::size_t>(LastListRow - FirstListRow + 1) * RowBytes);
    DrawWindow();
    if (const std::string note = PlaceNote(); !note.empty()) PutNote(note);
    PresentListScreen();
}

// Enter: a folder or an archive opens in place of the list; art is shown (an archive's member
// unpacked into memory for the time it is shown).
void OpenSelected()
{
    if (!IsEntry(SelectedEntry)) return;
    std::string note;
    const EntryKind kind = KindOfEntry(*SelectedEntry);
    if (kind == EntryKind::Folder || kind == EntryKind::Archive) {
        if (EnterEntry(*SelectedEntry, note)) {
            ShowPlace();
            return;
        }
    } else if (MountEntry(*SelectedEntry, note)) {
        ShowEntry(*SelectedEntry);
        UnmountEntry(*SelectedEntry);
        TransitionTo(ListScreen);
        return;
    }
    PutNote(note);
    PresentListScreen();
}

// Backspace or Left: the place before, with the entry that was opened selected again.
void GoBack()
{
    std::string leftName;
    if (!LeavePlace(leftName)) return;
    while (SelectedEntry != TailSentinel->Prev && IsEntry(SelectedEntry) && SelectedEntry->Name.View() != leftName)
        MoveDown();
    if (IsEntry(SelectedEntry) && SelectedEntry->Name.View() != leftName) MoveToFirst();
    ShowPlace();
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

// Fast, then the modem speeds upwards, and round again; a step of -1 goes the other way.
void ChangeSpeed(int step)
{
    if (Settings.PackRules) return;
    constexpr int Count = static_cast<int>(std::size(ModemSpeeds)) + 1;
    int place = 0;
    for (int i = 1; i < Count; ++i)
        if (ModemSpeeds[i - 1] == Speed) place = i;
    place = (place + step + Count) % Count;
    Speed = place == 0 ? 0 : ModemSpeeds[place - 1];
    PutSpeedValue();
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
        const UserInput input = ReadUserInput();
        if (input.FromMouse || input.Key.Extended) continue;
        const std::uint8_t code = input.Key.Code;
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
        const UserInput input = ReadUserInput();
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

void RunArchiveViewer(const ViewerSettings& settings)
{
    Settings = settings;
    LastPressed = nullptr;
    SearchText.clear();
    StatusNoteShown = false;
    HideCursor();
    Pausing = settings.Pausing;
    Rows = settings.Rows;
    Speed = settings.Speed;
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

    // One file given: an archive (what the library opens, unless its name says art) is listed;
    // anything else is shown, then the user's screen comes back.
    std::string archiveNote;
    const bool archiveGiven = !settings.PackRules && settings.Files.size() == 1 &&
                              !IsArtFileName(SelectedEntry->Name.View()) &&
                              EnterArchiveFile(SelectedEntry->Name.View(), archiveNote);
    if (settings.Files.size() == 1 && !archiveGiven) {
        ShowEntry(*SelectedEntry);
        Shutdown();
    }

    ListScreen = LogoScreen;
    PutRowsValue();
    PutPausingValue();
    PutPagerValues();
    DrawWindow();
    if (const std::string note = PlaceNote(); !note.empty()) PutNote(note);
    TransitionTo(ListScreen);

    for (;;) {
        const UserInput input = ReadUserInput();
        // A note on the status row stays until the next key or click.
        if (StatusNoteShown && !(input.FromMouse && input.Mouse.Action == MouseAction::Release)) {
            PutBackStatusRow();
            PresentListScreen();
        }
        const Command command = input.FromMouse ? CommandOfMouse(input.Mouse) : CommandOf(KeyOf(input.Key));
        // An empty folder or archive has nothing to move over.
        const bool moving = command == Command::Up || command == Command::Down || command == Command::PageUp ||
                            command == Command::PageDown || command == Command::First || command == Command::Last;
        if (moving && EntryCount == 0) continue;
        switch (command) {
        case Command::Up: MoveUp(); break;
        case Command::Down: MoveDown(); break;
        case Command::PageUp: PageUp(); break;
        case Command::PageDown: PageDown(); break;
        case Command::First: MoveToFirst(); break;
        case Command::Last: MoveToLast(); break;
        case Command::Show:
            DrawWindow();  // a double click may have moved the selection
            OpenSelected();
            continue;
        case Command::Back: GoBack(); continue;
        case Command::Search: Search(); continue;
        case Command::NextHit: SearchAgain(true); continue;
        case Command::PreviousHit: SearchAgain(false); continue;
        case Command::Help: ShowKeys(); continue;
        case Command::Moved: break;
        case Command::Info: ShowSauceBox(); continue;
        case Command::Rows: ToggleRows(); continue;
        case Command::Pausing: TogglePausing(); continue;
        case Command::NextSpeed: ChangeSpeed(1); continue;
        case Command::PreviousSpeed: ChangeSpeed(-1); continue;
        case Command::Quit: Shutdown();
        case Command::None: continue;
        }
        // A move: the window drawn again and shown.
        DrawWindow();
        PresentListScreen();
    }
}

}  // namespace viewer
