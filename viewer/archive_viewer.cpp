#include "viewer/archive_viewer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "ansi/art/art_display.h"
#include "ansi/cursor.h"
#include "ansi/pack/file_display.h"
#include "formats/sauce.h"
#include "platform/display/quoted_name.h"
#include "platform/pc/pc.h"
#include "viewer/archive_catalog.h"
#include "viewer/binary_art.h"
#include "viewer/catalog.h"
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

enum class Command : std::uint8_t { None, Up, Down, PageUp, PageDown, First, Last, Show, Info, Rows, Pausing, Quit };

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
};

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

Key ReadWholeKey()
{
    while (!KeyPressed()) Delay(1);
    const KeyStroke stroke = ReadKeyStroke(KeyPrefixes::ZeroOr224);
    return {stroke.Extended, stroke.Extended ? stroke.Scan : stroke.Code};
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
    const formats::SauceDisplay asked = formats::DisplayOf(sauce);
    const BinaryArt art = ReadBinaryArt(entry.Name.View(), sauce);
    if (art.Format != formats::ArtFormat::Unknown) {
        // The file's font and palette in the VGA for this display only.
        LoadImageLook(art.Image, asked);
        ShowImage(entry.Name.View(), art.Format, art.Image);
        RestoreLook();
        return;
    }
    ArtOptions options;
    options.Pausing = Pausing;
    // A record naming an 8x8 font (IBM VGA50, IBM EGA43) asks for 50 rows.
    options.Rows = asked.Rows == 50 ? 50 : Rows;
    if (sauce.Present)
        options.Length = sauce.ArtLength < UINT32_MAX ? static_cast<std::uint32_t>(sauce.ArtLength) : UINT32_MAX;
    options.IceAtStart =
        Settings.Ice == IceMode::On || (Settings.Ice == IceMode::AsTheFileSays && AsksForIceColours(sauce));
    options.FileMaySwitch = Settings.Ice == IceMode::AsTheFileSays;
    ChooseReadingRules(options, entry.Name.View(), sauce, Settings.Encoding);
    SetDotsPerCharacter(asked.Dots);
    SetSquarePixels(asked.SquarePixels);
    ShowArt(entry.Name.View(), options);  // after Esc or q at a pause, too, the list comes back
    SetDotsPerCharacter(0);
    SetSquarePixels(false);
}

void ShowSauceBox()
{
    const std::string_view name = SelectedEntry->Name.View();
    const SauceRecord sauce = ReadSauceOfFile(name);
    std::string facts;
    if (!Settings.PackRules) {
        const BinaryArt art = ReadBinaryArt(name, sauce);
        if (art.Format != formats::ArtFormat::Unknown) facts = BinaryArtFacts(art.Format, art.Image);
    }
    PresentScreen(SauceBoxScreen(name, sauce, facts));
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

[[noreturn]] void Shutdown()
{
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
        switch (CommandOf(ReadWholeKey())) {
        case Command::Up: MoveUp(); break;
        case Command::Down: MoveDown(); break;
        case Command::PageUp: PageUp(); break;
        case Command::PageDown: PageDown(); break;
        case Command::First: MoveToFirst(); break;
        case Command::Last: MoveToLast(); break;
        case Command::Show:
            ShowEntry(*SelectedEntry);
            TransitionTo(ListScreen);
            continue;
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
