#include "tui/direct_screen.h"

#include <cstddef>
#include <cstdint>

#include "platform/display/attribute.h"
#include "platform/pc/pc.h"

namespace {

struct DirectWriter {
    // The visible text buffer that WriteAt stores into; chosen once by DetectScreen.
    std::uint8_t* ScreenTarget = nullptr;
    // On for a colour adapter older than the EGA, whose buffer shows snow when written outside
    // a retrace.
    bool SnowCheck = false;
};
DirectWriter Writer;

constexpr std::uint8_t VideoBios = 0x10;
constexpr std::uint8_t MonochromeTextMode = 7;
constexpr std::uint8_t ScreenWidth = 80;

constexpr std::uint16_t StatusPort = 0x3DA;
constexpr std::uint8_t DisplayDisabled = 0x01;   // also set during a horizontal retrace
constexpr std::uint8_t VerticalRetrace = 0x08;

// A text buffer segment holds 32 KiB; a cell outside it would land in memory that no screen
// shows, so it is not stored.
constexpr std::ptrdiff_t SegmentBytes = 0x8000;

// Waits, reading the status port, until a cell may be stored without snow: at once during a
// vertical retrace, otherwise at the start of the next horizontal retrace.
void WaitForRetrace()
{
    std::uint8_t Status = InPort(StatusPort);
    if (Status & VerticalRetrace) return;
    while (Status & DisplayDisabled) {
        Status = InPort(StatusPort);
        if (Status & VerticalRetrace) return;
    }
    do {
        Status = InPort(StatusPort);
    } while (!(Status & DisplayDisabled));
}

void StoreCell(std::uint8_t* Target, std::ptrdiff_t Offset, std::uint8_t Character, TextAttribute Attribute)
{
    if (Offset < 0 || Offset + 1 >= SegmentBytes) return;
    if (Writer.SnowCheck) {
        DisableInterrupts();
        WaitForRetrace();
        Target[Offset] = Character;
        Target[Offset + 1] = Attribute;
        EnableInterrupts();
    } else {
        Target[Offset] = Character;
        Target[Offset + 1] = Attribute;
    }
}

}  // namespace

void StartDirectScreen() { DetectScreen(); }

void DetectScreen()
{
    Registers Regs;
    Regs.AH = 0x0F;
    Intr(VideoBios, Regs);
    if (Regs.AL == MonochromeTextMode) {
        Writer.ScreenTarget = VideoMemory(MonochromeSegment);
        Writer.SnowCheck = false;
    } else {
        Writer.ScreenTarget = VideoMemory(ColorSegment);
        Writer.SnowCheck = !HasEgaOrVga();
    }
}

bool HasEgaOrVga()
{
    // VGA: size of the video-state buffer.
    Registers StateSize;
    StateSize.SetAX(0x1C00);
    StateSize.SetCX(0x0007);
    Intr(VideoBios, StateSize);
    if (StateSize.AL == 0x1C) return true;

    // VGA: video addressing on.
    Registers Addressing;
    Addressing.SetAX(0x1200);
    Addressing.BL = 0x32;
    Intr(VideoBios, Addressing);
    if (Addressing.AL == 0x12) return true;

    // EGA: get information; an adapter without it leaves CX alone.
    Registers Information;
    Information.AH = 0x12;
    Information.BL = 0x10;
    Information.SetCX(0xFFFF);
    Intr(VideoBios, Information);
    return Information.CX() != 0xFFFF;
}

void StoreCells(std::uint8_t* Target, std::uint8_t RowWidth, std::uint8_t Column, std::uint8_t Row,
                TextAttribute Attribute, std::string_view Text)
{
    if (Target == nullptr) return;
    std::ptrdiff_t Offset = ((std::ptrdiff_t{Row} - 1) * RowWidth + (std::ptrdiff_t{Column} - 1)) * 2;
    // The cells run on into the next row after the last column.
    for (char Character : Text) {
        StoreCell(Target, Offset, static_cast<std::uint8_t>(Character), Attribute);
        Offset += 2;
    }
}

void WriteAt(std::uint8_t Column, std::uint8_t Row, TextAttribute Attribute, std::string_view Text)
{
    StoreCells(Writer.ScreenTarget, ScreenWidth, Column, Row, Attribute, Text.substr(0, ScreenWidth));
}

TextAttribute MakeAttribute(std::uint8_t Foreground, std::uint8_t Background)
{
    return display::ComposeAttribute(Foreground, Background);
}

void ClearRow(std::uint8_t Row, std::uint8_t Foreground, std::uint8_t Background)
{
    constexpr std::string_view Spaces = "                                                                                ";
    static_assert(Spaces.size() == ScreenWidth);
    WriteAt(1, Row, MakeAttribute(Foreground, Background), Spaces);
}

void WriteCentered(std::uint8_t Row, std::uint8_t Foreground, std::uint8_t Background, std::string_view Text)
{
    Text = Text.substr(0, ScreenWidth);
    auto Column = static_cast<std::uint8_t>(40 - Text.size() / 2);
    WriteAt(Column, Row, MakeAttribute(Foreground, Background), Text);
}

std::uint8_t* ScreenTarget() { return Writer.ScreenTarget; }

bool SnowCheck() { return Writer.SnowCheck; }
