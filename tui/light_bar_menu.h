// The light-bar menu: up to 20 items, a coloured bar moved with Up and Down, chosen with Enter
// or a hot key.
#pragma once

#include <cstdint>

#include "platform/pc/types.h"

// Numbered members (Items, ItemColumn, ItemRow) count from 1; element 0 is unused.
struct LightBarMenu {
    ShortString<45> Title;
    std::uint8_t ItemCount = 0;
    ShortString<45> Items[21];
    std::uint8_t Selected = 1;
    std::uint8_t ItemColumn[21] = {};
    std::uint8_t ItemRow[21] = {};
    ShortString<20> HotKeys;
};

// Start-up of the unit (nothing to prepare).
void StartLightBarMenu();

std::uint8_t RunMenu(std::uint8_t column, std::uint8_t row, std::uint8_t itemForeground, std::uint8_t itemBackground,
                     std::uint8_t barForeground, std::uint8_t barBackground, std::uint8_t showTitle,
                     LightBarMenu& menu);
