// The display adapter: colour and monochrome text memory, the text modes, the CRT controller's
// cursor, the video BIOS and its data area, the adapter probes, and the input status register on
// the display's frame clock.
#include "platform/pc/video.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/display/cursor_shape.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/signals.h"

namespace {

constexpr std::size_t SegmentBytes = 32768;

Adapter DisplayAdapter = Adapter::Vga;
std::array<std::uint8_t, SegmentBytes> ColorMemory{};
std::array<std::uint8_t, SegmentBytes> MonochromeMemory{};
int Rows = 25;
CursorState Crt;
// Attribute bit 7: blinking (true) or a bright background (false). Every mode set and adapter
// reset turns blinking back on, as the BIOS does.
bool Blinking = true;

// The status register as the program has read it.
bool StatusBit3Seen = true;  // the clock starts inside a retrace
std::uint64_t LastPortRead = 0;
// On a real clock: the frame whose retrace a program polling the register waits for (0: none).
std::uint64_t AwaitedRetraceFrame = 0;
// Off between DisableInterrupts and EnableInterrupts: a program timing itself on the register
// with interrupts off is never put to sleep.
bool InterruptsOn = true;

// A program polling for the retrace on a real clock sleeps until this long before it begins, then
// polls the rest; a wake that comes later still sees the retrace (see InPort).
constexpr std::uint64_t RetraceWakeLead = 50;
// Two reads of the register this close together are one polling loop.
constexpr std::uint64_t PollingGap = 100;

bool Monochrome() { return DisplayAdapter == Adapter::Monochrome; }

// The character generator: eight blocks of 256 glyphs of up to 32 rows in plane 2. A glyph no
// program has loaded is the ROM font's, which the backend draws from its own copy.
constexpr int FontBlocks = 8, GlyphBytes = 32;
struct FontBlock {
    std::array<std::uint8_t, 256 * GlyphBytes> Rows{};
    std::array<bool, 256> Loaded{};
    bool Any = false;
};
std::array<FontBlock, FontBlocks> Blocks;
int LoadedHeight = 16;
std::uint8_t MapSelect = 0;
std::uint32_t GeneratorChanges = 0;
// The display's own settings for art (SetDotsPerCharacter, SetSquarePixels).
int CharacterDots = 0;
bool Square = false;

// The attribute controller's palette registers and the DAC after a mode set: colour 6 is brown
// (register 20), 8-15 the bright half of the EGA's 64 colours; the DAC's first 64 registers hold
// those 64 colours (bits 0-2 the primaries at 2/3, bits 3-5 the same at 1/3), repeated above.
constexpr std::array<std::uint8_t, 16> DefaultPaletteRegisters = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                  56, 57, 58, 59, 60, 61, 62, 63};
std::array<std::uint8_t, 16> PaletteRegisters = DefaultPaletteRegisters;
std::array<DacEntry, 256> Dac{};

DacEntry EgaColour(std::uint8_t value)
{
    auto level = [value](int primary, int secondary) {
        return static_cast<std::uint8_t>((value >> primary & 1) * 42 + (value >> secondary & 1) * 21);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

void DefaultCharacterGenerator()
{
    for (FontBlock& block : Blocks) {
        if (!block.Any) continue;
        block.Loaded.fill(false);
        block.Any = false;
    }
    LoadedHeight = 16;
    MapSelect = 0;
    PaletteRegisters = DefaultPaletteRegisters;
    for (std::size_t i = 0; i < Dac.size(); ++i) Dac[i] = EgaColour(static_cast<std::uint8_t>(i & 63));
    ++GeneratorChanges;
}

int MapBlock(bool attributeBit3)
{
    return attributeBit3 ? (MapSelect >> 2 & 3) | (MapSelect >> 3 & 4) : (MapSelect & 3) | (MapSelect >> 2 & 4);
}

bool EgaOrVga() { return DisplayAdapter == Adapter::Vga || DisplayAdapter == Adapter::Ega; }

std::uint8_t* Visible() { return Monochrome() ? MonochromeMemory.data() : ColorMemory.data(); }

std::uint16_t EquipmentWord()
{
    // One diskette drive, one serial and one parallel port, and the initial video mode:
    // bits 4-5 = 10 for 80x25 colour, 11 for 80x25 monochrome.
    return static_cast<std::uint16_t>(0x4221 | (Monochrome() ? 0x0010 : 0x0000));
}

CursorState DefaultCursor()
{
    CursorState c;
    if (Monochrome() && Rows == 25) {
        c.StartLine = 11;
        c.EndLine = 12;
    }
    return c;
}

std::uint8_t BiosDataByte(std::uint16_t offset)
{
    std::uint16_t equipment = EquipmentWord();
    std::uint32_t ticks =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(TimeOfDayMilliseconds()) * 1193180 / 65536) / 1000);
    std::uint16_t pageSize = static_cast<std::uint16_t>(ScreenColumns * 2 * Rows);
    std::uint16_t crtc = Monochrome() ? 0x3B4 : 0x3D4;
    switch (offset) {
    case 0x10: return static_cast<std::uint8_t>(equipment);
    case 0x11: return static_cast<std::uint8_t>(equipment >> 8);
    case 0x13: return 0x80;  // 640 KiB of conventional memory
    case 0x14: return 0x02;
    case 0x49: return VideoMode();
    case 0x4A: return ScreenColumns;
    case 0x4C: return static_cast<std::uint8_t>(pageSize);
    case 0x4D: return static_cast<std::uint8_t>(pageSize >> 8);
    case 0x50: return static_cast<std::uint8_t>(Crt.Column - 1);
    case 0x51: return static_cast<std::uint8_t>(Crt.Row - 1);
    case 0x60: return Crt.EndLine;
    case 0x61: return Crt.StartLine;
    case 0x63: return static_cast<std::uint8_t>(crtc);
    case 0x64: return static_cast<std::uint8_t>(crtc >> 8);
    case 0x6C: return static_cast<std::uint8_t>(ticks);
    case 0x6D: return static_cast<std::uint8_t>(ticks >> 8);
    case 0x6E: return static_cast<std::uint8_t>(ticks >> 16);
    case 0x6F: return static_cast<std::uint8_t>(ticks >> 24);
    case 0x84:
        return DisplayAdapter == Adapter::Vga || DisplayAdapter == Adapter::Ega ? static_cast<std::uint8_t>(Rows - 1)
                                                                                : 0;
    case 0x85:
        return DisplayAdapter == Adapter::Vga || DisplayAdapter == Adapter::Ega
                   ? static_cast<std::uint8_t>(CharacterHeight())
                   : 0;
    default: return 0;
    }
}

void VideoBios(Registers& r)
{
    bool vga = DisplayAdapter == Adapter::Vga;
    bool egaOrVga = vga || DisplayAdapter == Adapter::Ega;
    switch (r.AH) {
    case 0x00: {
        std::uint8_t mode = r.AL & 0x7F;
        if ((Monochrome() && mode == 7) || (!Monochrome() && (mode == 2 || mode == 3))) {
            SetTextMode(TextMode::Color80x25);
        }
        break;
    }
    case 0x01:
        Crt.StartLine = r.CH;
        Crt.EndLine = r.CL;
        break;
    case 0x02:
        if (r.BH == 0 && r.DL < ScreenColumns && r.DH < Rows) {
            Crt.Column = static_cast<std::uint8_t>(r.DL + 1);
            Crt.Row = static_cast<std::uint8_t>(r.DH + 1);
        }
        break;
    case 0x03:
        if (r.BH == 0) {
            r.DL = static_cast<std::uint8_t>(Crt.Column - 1);
            r.DH = static_cast<std::uint8_t>(Crt.Row - 1);
        } else {
            r.DL = r.DH = 0;
        }
        r.CH = Crt.StartLine;
        r.CL = Crt.EndLine;
        break;
    case 0x10:
        // Toggle intensity/blinking: BL = 0 bright backgrounds, 1 blinking (EGA and VGA).
        if (r.AL == 0x03 && egaOrVga && r.BL <= 1) Blinking = r.BL == 1;
        if (r.AL == 0x00) SetPaletteRegister(r.BL, r.BH);
        if (r.AL == 0x07 && egaOrVga && r.BL < 16) r.BH = PaletteRegister(r.BL);
        if (r.AL == 0x10) {
            const std::uint8_t rgb[3] = {r.DH, r.CH, r.CL};
            SetDacBlock(r.BX(), 1, rgb);
        }
        if (r.AL == 0x15 && vga && r.BX() < 256) {
            std::uint8_t rgb[3];
            ReadDacBlock(r.BX(), 1, rgb);
            r.DH = rgb[0];
            r.CH = rgb[1];
            r.CL = rgb[2];
        }
        break;
    case 0x11:
        // The ROM fonts (8x14, 8x8, 8x16), loaded into block BL: that block is the ROM's again.
        if (egaOrVga && r.BL < FontBlocks &&
            (r.AL == 0x01 || r.AL == 0x02 || r.AL == 0x04 || r.AL == 0x11 || r.AL == 0x12 || r.AL == 0x14)) {
            FontBlock& block = Blocks[r.BL];
            block.Loaded.fill(false);
            block.Any = false;
            ++GeneratorChanges;
        }
        if (r.AL == 0x03) SelectCharacterMaps(r.BL);
        break;
    case 0x0F:
        r.AL = VideoMode();
        r.AH = ScreenColumns;
        r.BH = 0;
        break;
    case 0x12:
        if (r.BL == 0x10 && egaOrVga) {
            r.BH = Monochrome() ? 1 : 0;
            r.BL = 3;  // 256 KiB
            r.CH = 0;
            r.CL = 9;  // switches: enhanced colour display
        } else if (vga && r.BL >= 0x30 && r.BL <= 0x36) {
            r.AL = 0x12;
        }
        break;
    case 0x1A:
        if (vga && r.AL == 0) {
            r.AL = 0x1A;
            r.BL = 0x08;  // VGA with analogue colour display
            r.BH = 0;
        }
        break;
    case 0x1C:
        if (vga && r.AL <= 2) {
            if (r.AL == 0) r.SetBX(13);  // 64-byte blocks for the requested states
            r.AL = 0x1C;
        }
        break;
    default: break;
    }
}

}  // namespace

namespace machine {

void ClearVisible(TextAttribute attribute)
{
    std::uint8_t* screen = Visible();
    for (int i = 0; i < ScreenColumns * Rows; ++i) {
        screen[i * 2] = ' ';
        screen[i * 2 + 1] = attribute;
    }
}

void MoveCursor(int column, int row)
{
    Crt.Column = static_cast<std::uint8_t>(column);
    Crt.Row = static_cast<std::uint8_t>(row);
}

void ResetVideo(Adapter adapter)
{
    StatusBit3Seen = true;
    LastPortRead = 0;
    AwaitedRetraceFrame = 0;
    InterruptsOn = true;
    CharacterDots = 0;
    Square = false;
    SetAdapter(adapter);
}

}  // namespace machine

void SetAdapter(Adapter adapter)
{
    DisplayAdapter = adapter;
    ColorMemory.fill(0);
    MonochromeMemory.fill(0);
    Rows = 25;
    Crt = DefaultCursor();
    Blinking = true;
    DefaultCharacterGenerator();
    machine::ResetConsole();
    machine::ClearVisible(7);
}

Adapter CurrentAdapter() { return DisplayAdapter; }

bool BlinkEnabled() { return Blinking; }

void OutPort(std::uint16_t port, std::uint8_t value)
{
    // The mode control register of the colour adapter (3D8h) and of the monochrome one (3B8h):
    // bit 5 enables blinking. The EGA and the VGA take the BIOS call instead.
    constexpr std::uint8_t BlinkEnableBit = 0x20;
    if ((port == 0x3D8 && DisplayAdapter == Adapter::Cga) || (port == 0x3B8 && Monochrome())) {
        Blinking = (value & BlinkEnableBit) != 0;
    }
}

void SetTextMode(TextMode mode)
{
    Rows = mode == TextMode::Color80x50 ? 50 : 25;
    machine::ClearVisible(7);
    Crt = DefaultCursor();
    Blinking = true;
    DefaultCharacterGenerator();
    SetConsoleAttribute(machine::ModeSwitchAttribute());
}

int ScreenRows() { return Rows; }

std::uint8_t VideoMode() { return Monochrome() ? 7 : 3; }

int CharacterHeight()
{
    if (UserFontLoaded()) return LoadedHeight;
    if (Rows == 50) return 8;
    switch (DisplayAdapter) {
    case Adapter::Vga: return 16;
    case Adapter::Ega: return 14;
    case Adapter::Cga: return 8;
    case Adapter::Monochrome: return 14;
    }
    return 16;
}

bool CursorVisible() { return display::CursorShown(Crt.StartLine, Crt.EndLine); }

std::uint8_t* VideoMemory(std::uint16_t segment)
{
    if (segment == ColorSegment) return ColorMemory.data();
    if (segment == MonochromeSegment) return MonochromeMemory.data();
    return nullptr;
}

std::uint8_t* VisibleScreen() { return Visible(); }

void ShowScreenImage(const std::uint8_t* image, std::size_t bytes)
{
    std::memcpy(Visible(), image, std::min(bytes, SegmentBytes));
}

void Intr(std::uint8_t interruptNumber, Registers& registers)
{
    if (interruptNumber == 0x10) {
        VideoBios(registers);
    } else if (interruptNumber == 0x11) {
        registers.SetAX(EquipmentWord());
    }
}

std::uint8_t PeekMemory(std::uint16_t segment, std::uint16_t offset)
{
    std::uint32_t linear = static_cast<std::uint32_t>(segment) * 16 + offset;
    if (linear >= 0x400 && linear < 0x500) return BiosDataByte(static_cast<std::uint16_t>(linear - 0x400));
    if (linear >= 0xB8000 && linear < 0xC0000) return ColorMemory[linear - 0xB8000];
    if (linear >= 0xB0000 && linear < 0xB8000) return MonochromeMemory[linear - 0xB0000];
    return 0;
}

std::uint8_t InPort(std::uint16_t port)
{
    machine::CheckSignal();
    std::uint16_t status = Monochrome() ? 0x3BA : 0x3DA;
    if (port != status) return 0xFF;  // nothing answers there
    machine::PresentDueFrame();
    bool virtualClock = machine::Busy(1);
    std::uint64_t now = machine::Now();
    std::uint8_t value = machine::RasterStatus(now);
    if (!virtualClock && AwaitedRetraceFrame != 0 && machine::FrameOf(now) >= AwaitedRetraceFrame && !(value & 0x08)) {
        // The retrace that the program was polling for has begun and ended since its last read (the
        // host woke it late, or ran something else): it sees it now, so no frame is lost. The
        // retrace lasts two lines, some 64 us, less than a late wake can take.
        value = 0x08 | 0x01;
    }
    if (value & 0x08) {
        AwaitedRetraceFrame = 0;
        if (!StatusBit3Seen) {
            // The program has seen a retrace begin: a frame wait.
            StatusBit3Seen = true;
            machine::WaitUntilTime(now, false);
            // On a real clock the frame goes out at the program's next yield, with what it
            // draws in the blank: a key's answer is not held back a frame. Virtual clocks keep
            // the frame at the retrace itself, the frames the tests step through.
            if (virtualClock)
                machine::Present(false);
            else
                machine::RetraceSeen();
        }
        return value;
    }
    bool polling = !StatusBit3Seen && now - LastPortRead <= PollingGap;
    StatusBit3Seen = false;
    LastPortRead = now;
    if (!virtualClock && polling && InterruptsOn) {
        // Polling for the retrace on a real clock: sleep until shortly before it rather than spin
        // through the frame, then poll the last stretch.
        AwaitedRetraceFrame = machine::FrameOf(now) + 1;
        std::uint64_t next = machine::FrameStart(AwaitedRetraceFrame);
        if (next > now + RetraceWakeLead) {
            machine::WaitUntilTime(next - RetraceWakeLead, false);
            LastPortRead = machine::Now();
        }
    }
    return value;
}

void DisableInterrupts() { InterruptsOn = false; }
void EnableInterrupts() { InterruptsOn = true; }

void WaitVerticalRetrace()
{
    machine::CheckSignal();
    std::uint64_t next = machine::FrameStart(machine::FrameOf(machine::Now()) + 1);
    machine::WaitUntilTime(next, false);
    machine::CheckSignal();
    // Port reads right after this see the retrace that has just begun, not a new one.
    StatusBit3Seen = true;
    machine::Present(false);
}

CursorShape ReadCursorShape()
{
    Registers registers;
    registers.AH = 0x03;
    registers.BH = 0;
    Intr(0x10, registers);
    return {registers.CH, registers.CL};
}

void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine)
{
    Registers registers;
    registers.AH = 0x01;
    registers.CH = startLine;
    registers.CL = endLine;
    Intr(0x10, registers);
}

void SetCursorHiddenBit(bool hidden)
{
    constexpr std::uint8_t HiddenBit = display::CursorHiddenBit;
    CursorShape shape = ReadCursorShape();
    if (hidden && shape.StartLine < HiddenBit) shape.StartLine += HiddenBit;
    if (!hidden && shape.StartLine >= HiddenBit) shape.StartLine -= HiddenBit;
    SetCursorShape(shape.StartLine, shape.EndLine);
}

CursorState Cursor() { return Crt; }

void LoadUserFont(const std::uint8_t* glyphs, int bytesPerCharacter, int firstCode, int count, int block)
{
    if (!EgaOrVga() || !glyphs || bytesPerCharacter < 1 || bytesPerCharacter > GlyphBytes || block < 0 ||
        block >= FontBlocks || firstCode < 0 || firstCode > 255 || count < 1)
        return;
    FontBlock& target = Blocks[static_cast<std::size_t>(block)];
    const int last = std::min(255, firstCode + count - 1);
    for (int code = firstCode; code <= last; ++code) {
        std::uint8_t* rows = &target.Rows[static_cast<std::size_t>(code) * GlyphBytes];
        std::memset(rows, 0, GlyphBytes);
        std::memcpy(rows, glyphs + static_cast<std::size_t>(code - firstCode) * bytesPerCharacter,
                    static_cast<std::size_t>(bytesPerCharacter));
        target.Loaded[static_cast<std::size_t>(code)] = true;
    }
    target.Any = true;
    LoadedHeight = bytesPerCharacter;
    ++GeneratorChanges;
}

void SelectCharacterMaps(std::uint8_t select)
{
    if (!EgaOrVga()) return;
    MapSelect = select & 0x3F;
    ++GeneratorChanges;
}

std::uint8_t CharacterMapSelect() { return MapSelect; }

void SetDacBlock(int first, int count, const std::uint8_t* rgb)
{
    if (DisplayAdapter != Adapter::Vga || !rgb || first < 0) return;
    for (int i = 0; i < count && first + i < static_cast<int>(Dac.size()); ++i) {
        const std::uint8_t* entry = rgb + static_cast<std::size_t>(i) * 3;
        Dac[static_cast<std::size_t>(first + i)] = {static_cast<std::uint8_t>(entry[0] & 63),
                                                    static_cast<std::uint8_t>(entry[1] & 63),
                                                    static_cast<std::uint8_t>(entry[2] & 63)};
    }
    ++GeneratorChanges;
}

void ReadDacBlock(int first, int count, std::uint8_t* rgb)
{
    if (!rgb || first < 0) return;
    for (int i = 0; i < count && first + i < static_cast<int>(Dac.size()); ++i) {
        const DacEntry entry = DisplayAdapter == Adapter::Vga ? Dac[static_cast<std::size_t>(first + i)] : DacEntry{};
        rgb[i * 3] = entry.Red;
        rgb[i * 3 + 1] = entry.Green;
        rgb[i * 3 + 2] = entry.Blue;
    }
}

void SetPaletteRegister(int index, std::uint8_t value)
{
    if (!EgaOrVga() || index < 0 || index >= 16) return;
    PaletteRegisters[static_cast<std::size_t>(index)] = value & 63;
    ++GeneratorChanges;
}

std::uint8_t PaletteRegister(int index)
{
    return index >= 0 && index < 16 ? PaletteRegisters[static_cast<std::size_t>(index)] : 0;
}

void RestoreRomFontAndPalette() { DefaultCharacterGenerator(); }

DacEntry TextColour(int colour)
{
    const std::uint8_t value = PaletteRegisters[static_cast<std::size_t>(colour & 15)];
    return DisplayAdapter == Adapter::Vga ? Dac[value] : EgaColour(value);
}

bool UserFontLoaded()
{
    return Blocks[static_cast<std::size_t>(MapBlock(false))].Any ||
           Blocks[static_cast<std::size_t>(MapBlock(true))].Any;
}

int UserFontHeight() { return LoadedHeight; }

const std::uint8_t* LoadedGlyph(bool attributeBit3, std::uint8_t code)
{
    const FontBlock& block = Blocks[static_cast<std::size_t>(MapBlock(attributeBit3))];
    return block.Loaded[code] ? &block.Rows[static_cast<std::size_t>(code) * GlyphBytes] : nullptr;
}

bool TwoCharacterMaps() { return MapBlock(false) != MapBlock(true); }

std::uint32_t CharacterGeneratorChanges() { return GeneratorChanges; }

void SetDotsPerCharacter(int dots)
{
    CharacterDots = dots == 8 || dots == 9 ? dots : 0;
    ++GeneratorChanges;
}

int DotsPerCharacter() { return CharacterDots; }

void SetSquarePixels(bool square)
{
    Square = square;
    ++GeneratorChanges;
}

bool SquarePixels() { return Square; }

bool DisplayShowsLoadedFont()
{
    const backend::Backend* current = backend::CurrentBackend();
    return current && current->ShowsLoadedFont();
}

namespace {

// The machine is in its start state before anything else runs.
[[maybe_unused]] const bool MachineReady = (SetAdapter(Adapter::Vga), true);

}  // namespace
