// Field-entry forms: entry fields laid over a pre-drawn screen, edited in place with a line editor.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

// Start-up of the unit: the state is reset and InsertMode is on.
void StartFieldEntry();

void AddField(std::uint8_t Number, std::uint8_t Column, std::uint8_t Row, std::uint8_t Width, ShortStringRef Value,
              std::string_view HelpText, std::uint8_t HelpRow, std::uint8_t Reserved, std::uint8_t HelpForeground,
              std::uint8_t HelpBackground);
void DrawFields();
ShortString<2> EditFields();
