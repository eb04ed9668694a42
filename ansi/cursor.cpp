#include "ansi/cursor.h"

#include "platform/pc/pc.h"

namespace {

// The cursor shape of display page 0 through the video BIOS (functions 3 and 1).
void ReadCursorShape(std::uint8_t& startLine, std::uint8_t& endLine)
{
    Registers registers;
    registers.AH = 3;
    registers.BH = 0;
    Intr(0x10, registers);
    startLine = registers.CH;
    endLine = registers.CL;
}

void WriteCursorShape(std::uint8_t startLine, std::uint8_t endLine)
{
    Registers registers;
    registers.AH = 1;
    registers.CH = startLine;
    registers.CL = endLine;
    Intr(0x10, registers);
}

}  // namespace

void HideCursor()
{
    std::uint8_t startLine, endLine;
    ReadCursorShape(startLine, endLine);
    if (startLine < 32) startLine += 32;
    WriteCursorShape(startLine, endLine);
}

void ShowCursor()
{
    std::uint8_t startLine, endLine;
    ReadCursorShape(startLine, endLine);
    if (startLine >= 32) startLine -= 32;
    WriteCursorShape(startLine, endLine);
}

std::uint16_t VideoSegment() { return PeekMemory(0x40, 0x49) == 7 ? MonochromeSegment : ColorSegment; }
