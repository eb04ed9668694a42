#include "tui/light_bar_menu.h"

#include <cstdint>

#include "platform/pc/pc.h"

namespace {

// One RunMenu call: its arguments and its state. Nothing outlives the call.
struct MenuRun {
    std::uint8_t Column;
    std::uint8_t Row;
    std::uint8_t ItemForeground;
    std::uint8_t ItemBackground;
    std::uint8_t BarForeground;
    std::uint8_t BarBackground;
    std::uint8_t ShowTitle;
    LightBarMenu& Menu;
    std::uint8_t Current = 1;   // the item under the bar
    std::uint8_t Previous = 1;  // the item under the bar before the last move
    std::uint8_t Chosen = 0;
    std::uint8_t Key = 0;
};

constexpr std::uint8_t White = 15;
constexpr std::uint8_t Black = 0;
constexpr std::uint8_t EnterKey = 13;

// Both the scan codes of Up and Down and the character codes of H and P: the menu does not tell
// them apart.
constexpr std::uint8_t UpKey = 72, DownKey = 80;
constexpr std::uint8_t AlternateUpKey = 128, AlternateDownKey = 129, AlternateEnterKey = 133;

std::uint8_t UpCase(std::uint8_t Character)
{
    return (Character >= 'a' && Character <= 'z') ? static_cast<std::uint8_t>(Character - 'a' + 'A') : Character;
}

bool IsHotKey(const LightBarMenu& Menu, std::uint8_t Character)
{
    for (char HotKey : Menu.HotKeys.View())
        if (static_cast<std::uint8_t>(HotKey) == Character) return true;
    return false;
}

void DrawMenu(MenuRun& Run)
{
    if (Run.ShowTitle != 0) {
        PlaceCursor(Run.Column, Run.Row);
        SetForeground(White);
        WriteText(Run.Menu.Title.View());
    }
    SetForeground(Run.ItemForeground);
    SetBackground(Run.ItemBackground);
    for (int i = 1; i <= Run.Menu.ItemCount; ++i) {
        PlaceCursor(Run.Column, Run.Row + i);
        Run.Menu.ItemColumn[i] = ConsoleColumn();
        Run.Menu.ItemRow[i] = ConsoleRow();
        WriteText(Run.Menu.Items[i].View());
    }
}

void RepaintBar(MenuRun& Run)
{
    PlaceCursor(Run.Menu.ItemColumn[Run.Previous], Run.Menu.ItemRow[Run.Previous]);
    SetForeground(Run.ItemForeground);
    SetBackground(Run.ItemBackground);
    WriteText(Run.Menu.Items[Run.Previous].View());

    PlaceCursor(Run.Menu.ItemColumn[Run.Current], Run.Menu.ItemRow[Run.Current]);
    SetForeground(Run.BarForeground);
    SetBackground(Run.BarBackground);
    WriteText(Run.Menu.Items[Run.Current].View());

    SetBackground(Black);
}

void MoveBarUp(MenuRun& Run)
{
    Run.Previous = Run.Current;
    --Run.Current;
    if (Run.Current < 1) Run.Current = Run.Menu.ItemCount;
}

void MoveBarDown(MenuRun& Run)
{
    Run.Previous = Run.Current;
    ++Run.Current;
    if (Run.Current > Run.Menu.ItemCount) Run.Current = 1;
}

void ReadMenuKey(MenuRun& Run)
{
    Run.Key = UpCase(ReadKey());

    // No early stop: of two equal hot keys the later item wins.
    const std::string_view HotKeys = Run.Menu.HotKeys.View();
    for (std::size_t i = 1; i <= HotKeys.size(); ++i) {
        if (static_cast<std::uint8_t>(HotKeys[i - 1]) == Run.Key) {
            Run.Previous = Run.Current;
            Run.Current = static_cast<std::uint8_t>(i);
            Run.Chosen = Run.Key;
        }
    }

    if (Run.Key == 0) Run.Key = ReadKey();

    switch (Run.Key) {
    case UpKey:
    case AlternateUpKey: MoveBarUp(Run); break;
    case DownKey:
    case AlternateDownKey: MoveBarDown(Run); break;
    case EnterKey:
    case AlternateEnterKey:
        // An item without a hot key is chosen as Enter itself.
        if (Run.Current <= HotKeys.size())
            Run.Chosen = static_cast<std::uint8_t>(HotKeys[Run.Current - 1]);
        else
            Run.Chosen = EnterKey;
        break;
    default: break;
    }
}

}  // namespace

void StartLightBarMenu() {}

std::uint8_t RunMenu(std::uint8_t Column, std::uint8_t Row, std::uint8_t ItemForeground, std::uint8_t ItemBackground,
                     std::uint8_t BarForeground, std::uint8_t BarBackground, std::uint8_t ShowTitle,
                     LightBarMenu& Menu)
{
    MenuRun Run{Column, Row, ItemForeground, ItemBackground, BarForeground, BarBackground, ShowTitle, Menu};
    Run.Chosen = 0;
    Run.Current = Run.Previous = Menu.Selected;
    DrawMenu(Run);
    RepaintBar(Run);
    do {
        ReadMenuKey(Run);
        RepaintBar(Run);
    } while (!IsHotKey(Menu, Run.Chosen) && Run.Chosen != EnterKey);
    return Run.Current;
}
