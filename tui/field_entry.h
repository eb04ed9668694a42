// Field-entry forms: entry fields laid over a pre-drawn screen, edited in place with a line editor.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/types.h"

// Start-up of the unit: the state is reset and InsertMode is on.
void StartFieldEntry();

void AddField(std::uint8_t number, std::uint8_t column, std::uint8_t row, std::uint8_t width, ShortStringRef value,
              std::string_view helpText, std::uint8_t helpRow, std::uint8_t reserved, std::uint8_t helpForeground,
              std::uint8_t helpBackground);
void DrawFields();
ShortString<2> EditFields();

// ---------------------------------------------------------------------------------------------
// Read-only view of the unit's state, for inspection.

// The value of a slot that no AddField has filled: empty, holding nothing.
ShortStringRef NoFieldValue();

// One registered field.
struct FormField {
    std::uint8_t Number = 0;
    std::uint8_t Column = 0;
    std::uint8_t HelpRow = 0;
    std::uint8_t Row = 0;
    std::uint8_t Reserved = 0;
    std::uint8_t HelpForeground = 0;
    std::uint8_t HelpBackground = 0;
    std::uint8_t Width = 0;
    ShortStringRef Value = NoFieldValue();  // the caller's variable
    ShortString<80> HelpText;
};

constexpr std::uint8_t FieldSlots = 25;

// Slot 1 to 25 of the table; any other number gives an empty, unused slot.
const FormField& FieldSlot(std::uint8_t slot);
// Shows the help line of a slot, as the editor does when the slot becomes current.
void ShowFieldHelp(std::uint8_t slot);
std::uint8_t FieldCount();
std::uint8_t NextSlot();
std::uint8_t CurrentField();
bool ExitRequested();
bool InsertMode();
