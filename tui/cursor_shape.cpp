#include "tui/cursor_shape.h"

#include <cstdint>

#include "platform/pc/pc.h"

namespace {

struct CursorService {
    // Chooses the scan lines of SetCursorNormal; set once at start-up.
    bool MonochromeEquipment = false;
};
CursorService Service;

constexpr std::uint8_t VideoBios = 0x10;
constexpr std::uint8_t EquipmentList = 0x11;
constexpr std::uint8_t SetCursorShapeFunction = 0x01;

// Bits 4 and 5 of the equipment word give the initial video mode; both set is 80x25 monochrome.
constexpr std::uint16_t InitialVideoModeBits = 0x30;

void SetCursorLines(std::uint8_t startLine, std::uint8_t endLine)
{
    Registers regs;
    regs.AH = SetCursorShapeFunction;
    regs.CH = startLine;
    regs.CL = endLine;
    Intr(VideoBios, regs);
}

}  // namespace

void StartCursorShape()
{
    Registers regs;
    Intr(EquipmentList, regs);
    Service.MonochromeEquipment = (regs.AX() & InitialVideoModeBits) == InitialVideoModeBits;
}

bool MonochromeEquipment() { return Service.MonochromeEquipment; }

// Bit 5 of the start line switches the cursor off.
void SetCursorHidden() { SetCursorLines(0x20, 0x20); }

void SetCursorUnderline() { SetCursorLines(6, 7); }

void SetCursorHalfBlock() { SetCursorLines(3, 7); }

// The monochrome character cell is 14 lines high, the colour one 8.
void SetCursorNormal()
{
    if (Service.MonochromeEquipment)
        SetCursorLines(10, 11);
    else
        SetCursorLines(6, 7);
}
