// Direct screen writing: cells stored straight into the text screen buffer at absolute
// positions, leaving the console cursor and colour alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/types.h"

// Start-up of the writer: DetectScreen.
void StartDirectScreen();
void DetectScreen();
bool HasEgaOrVga();

void StoreCells(std::uint8_t* Target, std::uint8_t RowWidth, std::uint8_t Column, std::uint8_t Row,
                TextAttribute Attribute, std::string_view Text);
void WriteAt(std::uint8_t Column, std::uint8_t Row, TextAttribute Attribute, std::string_view Text);
TextAttribute MakeAttribute(std::uint8_t Foreground, std::uint8_t Background);
void ClearRow(std::uint8_t Row, std::uint8_t Foreground, std::uint8_t Background);
void WriteCentered(std::uint8_t Row, std::uint8_t Foreground, std::uint8_t Background, std::string_view Text);

// What DetectScreen chose, for inspection.
std::uint8_t* ScreenTarget();
bool SnowCheck();
