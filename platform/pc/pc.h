// The emulated PC: a VGA in colour text mode with its BIOS, the console of the programs'
// run-time library, the keyboard, the clock, random numbers, the heap and the run-time error
// stop. One machine per process; what it shows reaches the user through a backend.
//
// In the global namespace on purpose: this is the programs' run-time library, and program code
// calls its services unqualified, as a DOS program calls its own; the DOS file API joins it from
// platform/dos/dosfile.h. The rest of the platform keeps to namespaces of its own (machine, dos,
// backend, terminal, window, headless, music).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "platform/pc/key_codes.h"
#include "platform/pc/types.h"

// Where in the source a call was made: std::source_location where the library has it (clang 14
// with libstdc++ lacks it), else the same from the compiler's built-ins.
#if defined(__cpp_lib_source_location)
using SourcePlace = std::source_location;
#else
struct SourcePlace {
    static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) noexcept
    {
        SourcePlace place;
        place.File = file;
        place.Line = line;
        return place;
    }
    constexpr const char* file_name() const noexcept { return File; }
    constexpr unsigned line() const noexcept { return Line; }
    const char* File = "";
    unsigned Line = 0;
};
#endif

// ---------------------------------------------------------------------------------------------
// Start and end

// Picks the backend (ZOLTA_BACKEND, else the terminal when stdin and stdout are terminals, else
// the window when a display is there, else a one-line error and exit code 1), installs the
// signal handlers and puts the machine into its start state: mode 3, every cell a space in
// attribute 7, console attribute 7, cursor at 1,1 with shape 6-7. First thing in main; it comes
// with the backend choice (platform/startup/choice.cpp), which only the programs link.
void StartPlatform();

// For a run that reads files and writes what it makes of them (PNG files, text for a pipe)
// instead of showing them: the machine in its start state for ZOLTA_ADAPTER with no backend, so
// no terminal or display is taken over; the console, the video memory and the DOS files work,
// and waiting for a key ends the process as a failure. First thing in main, in place of
// StartPlatform.
void StartPlatformWithoutDisplay();

// The colours of text written for a pipe or a file.
enum class TextColours : std::uint8_t {
    None,        // the glyphs alone
    Ansi16,      // SGR 30-37 with bold for the bright ones, 40-47 and 100-107
    Xterm256,    // the nearest xterm-256 colours
    TrueColour,  // the VGA palette in 24-bit SGR
};

// The colours the terminal backend would choose from COLORTERM and TERM.
TextColours TerminalTextColours();

// Writes a block of cells (columns x rows, character then attribute) to a descriptor as UTF-8
// text, code page 437 glyphs as the terminal backend shows them: each row's trailing blanks in
// the default colours left out, ended with a reset (with colours) and LF, the empty rows at the
// end left out; with blinking enabled bit 7 blinks (SGR 5), else it selects a bright background.
// False, with the reason, when the descriptor does not take it all.
bool WriteCellsAsText(int descriptor, const std::uint8_t* cells, int columns, int rows, bool blinkEnabled,
                      TextColours colours, std::string& error);

// Whether the terminal backend may draw the screen as an image: "auto" (the terminal is asked),
// "kitty", "sixel" or "off"; a program's --graphics, before StartPlatform, over ZOLTA_GRAPHICS.
// False for any other name.
bool ChooseGraphics(const char* name);

// Ends the program: exit procedures (the music is stopped), the backend shuts down, exit code.
[[noreturn]] void EndProgram(int exitCode);

// The run-time error stop: music stopped, "Runtime error N at LOCATION." and a line end on the
// console, backend shut down, exit code N. The location is the caller's place in the source.
[[noreturn]] void RunError(int errorNumber, SourcePlace where = SourcePlace::current());

// The I/O check that follows a file operation: a non-zero DOS error number stops the program.
inline void CheckIo(int dosError, SourcePlace where = SourcePlace::current())
{
    if (dosError != 0) RunError(dosError, where);
}

// Platform services that must stop with the program (the music player): run by EndProgram, by
// the run-time error stop and on a terminating signal, most recent first.
void AddExitProcedure(void (*procedure)());

// Text for standard error once the display is put back (after the screen, so it stays in the
// user's scroll-back): code page 437 with '\n' line ends, shown in the locale's encoding, every
// control code but the line end as its glyph. Printed when the program ends by EndProgram or the
// run-time error stop, not on a signal. SetEndingReport replaces what was set, AddEndingReport
// adds to it, ClearEndingReport drops it.
void SetEndingReport(std::string_view cp437Text);
void AddEndingReport(std::string_view cp437Text);
// Adds a message already fit for standard error as it is: host names and arguments in it went
// through display::EscapedText or display::QuotedName, which know the locale's encoding.
void AddEndingMessage(std::string_view text);
void ClearEndingReport();

// ---------------------------------------------------------------------------------------------
// Display adapter and video BIOS

enum class Adapter : std::uint8_t { Vga, Ega, Cga, Monochrome };

// Chooses how the BIOS, the ports and the screen buffer answer (ZOLTA_ADAPTER: vga, ega, cga,
// mono; VGA by default). Also resets the video state to the start state of that adapter.
void SetAdapter(Adapter adapter);
Adapter CurrentAdapter();

enum class TextMode : std::uint8_t {
    Color80x25,  // mode 3 (mode 7 on the monochrome adapter)
    Color80x50,  // mode 3 with the 8x8 font
};

// Switches text mode: clears the screen in attribute 7, cursor to 1,1 and shown with the mode's
// default shape; the console attribute becomes the attribute that stood under the cursor at
// program start, without its blink bit.
void SetTextMode(TextMode mode);
int ScreenRows();          // 25 or 50
std::uint8_t VideoMode();  // 3, or 7 on the monochrome adapter

// Segment 0xB800 is the colour text buffer, 0xB000 the monochrome one; each is 32 KiB. The one
// the adapter shows is the visible screen (80 x ScreenRows() cells from offset 0).
constexpr std::uint16_t ColorSegment = 0xB800;
constexpr std::uint16_t MonochromeSegment = 0xB000;
std::uint8_t* VideoMemory(std::uint16_t segment);
std::uint8_t* VisibleScreen();

// Copies a whole image into the visible screen (the first bytes bytes of it).
void ShowScreenImage(const std::uint8_t* image, std::size_t bytes);

// Register block of a software interrupt call.
struct Registers {
    std::uint8_t AL = 0, AH = 0, BL = 0, BH = 0, CL = 0, CH = 0, DL = 0, DH = 0;

    std::uint16_t AX() const { return static_cast<std::uint16_t>(AH << 8 | AL); }
    std::uint16_t BX() const { return static_cast<std::uint16_t>(BH << 8 | BL); }
    std::uint16_t CX() const { return static_cast<std::uint16_t>(CH << 8 | CL); }
    std::uint16_t DX() const { return static_cast<std::uint16_t>(DH << 8 | DL); }
    void SetAX(std::uint16_t v)
    {
        AL = static_cast<std::uint8_t>(v);
        AH = static_cast<std::uint8_t>(v >> 8);
    }
    void SetBX(std::uint16_t v)
    {
        BL = static_cast<std::uint8_t>(v);
        BH = static_cast<std::uint8_t>(v >> 8);
    }
    void SetCX(std::uint16_t v)
    {
        CL = static_cast<std::uint8_t>(v);
        CH = static_cast<std::uint8_t>(v >> 8);
    }
    void SetDX(std::uint16_t v)
    {
        DL = static_cast<std::uint8_t>(v);
        DH = static_cast<std::uint8_t>(v >> 8);
    }
};

// Interrupt 10h (video BIOS: functions 01h set cursor shape, 02h set cursor position, 03h read
// cursor position and shape, 0Fh video mode, 1003h blinking or bright backgrounds on the EGA and
// VGA, 1000h/1007h a palette register (BL, BH), 1010h/1015h one DAC register (BX; DH, CH, CL),
// 1101h/1102h/1104h and 1111h/1112h/1114h a ROM font into block BL, 1103h the character maps
// (BL), 12h and 1Ch the adapter probes, answered as the current adapter would) and 11h
// (equipment word in AX). Others leave the registers alone.
void Intr(std::uint8_t interruptNumber, Registers& registers);

// A byte of low memory; the BIOS data area at segment 0x40 holds the equipment word (0x10) and
// the current video mode (0x49). Anything else reads 0.
std::uint8_t PeekMemory(std::uint16_t segment, std::uint16_t offset);

// Input port: 3DAh (3BAh on the monochrome adapter) is the input status register, bit 0 display
// disabled or horizontal retrace, bit 3 vertical retrace, following a 70.087 Hz frame clock.
// A read that finds bit 3 set after a read that found it clear is a frame wait (the screen is
// presented there). On the headless backend every read advances virtual time by one microsecond;
// on a real clock a program polling for bit 3 sleeps until shortly before the retrace.
std::uint8_t InPort(std::uint16_t port);

// Output port: the mode control register 3D8h of the colour adapter and 3B8h of the monochrome
// one, whose bit 5 enables blinking. Other ports and adapters ignore the write.
void OutPort(std::uint16_t port, std::uint8_t value);

// Whether attribute bit 7 makes a cell blink (true, the start state and after every mode set)
// or selects one of the eight bright backgrounds (false: iCE colours).
bool BlinkEnabled();

// For code that stores a cell between retraces with interrupts off: while they are off, polling
// the status register never sleeps, so the program times itself on it as on the hardware.
void DisableInterrupts();
void EnableInterrupts();

// The character generator and the DAC of the EGA and VGA, as a DOS program loads them through
// interrupt 10h functions 10h and 11h; the calls that pass a table in memory are these plain
// functions, the others answer through Intr as well. A mode set (SetTextMode, SetAdapter, INT 10h
// function 0) puts the ROM font and the default palette back, as the BIOS does.

// AX=1110h: count glyphs of bytesPerCharacter bytes (1-32, top row first, the leftmost dot in
// bit 7), one after the other, become codes firstCode onward of font block block (0-7); the
// character height becomes bytesPerCharacter. Codes past 255 are left out. EGA and VGA only.
void LoadUserFont(const std::uint8_t* glyphs, int bytesPerCharacter, int firstCode, int count, int block = 0);

// AX=1103h: the character map select register. Bits 0, 1 and 4 name the block that cells with
// attribute bit 3 clear show, bits 2, 3 and 5 the block for bit 3 set; two different blocks make a
// font of 512 characters.
void SelectCharacterMaps(std::uint8_t select);
std::uint8_t CharacterMapSelect();

// AX=1012h / 1017h: count DAC registers from first (0-255), three bytes each (red, green, blue,
// 6 bits kept), written or read. VGA only; a read elsewhere gives zeros.
void SetDacBlock(int first, int count, const std::uint8_t* rgb);
void ReadDacBlock(int first, int count, std::uint8_t* rgb);

// AX=1000h / 1007h: the attribute controller's 16 palette registers, each the DAC register
// (on the EGA the colour) that a colour number shows.
void SetPaletteRegister(int index, std::uint8_t value);
std::uint8_t PaletteRegister(int index);

// The ROM font of the mode in every block, map select 0, the default palette registers and DAC.
void RestoreRomFontAndPalette();

// What a backend draws with. A colour of the DAC, 6 bits a primary.
struct DacEntry {
    std::uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const DacEntry&) const = default;
};
// The colour that colour number colour (0-15) shows: the DAC register its palette register names
// (on the EGA the palette register's 6 bits as the EGA's 64 colours).
DacEntry TextColour(int colour);
// Whether a program's glyph stands in the character generator, and the character height then.
bool UserFontLoaded();
int UserFontHeight();
// The glyph rows (UserFontHeight of them) a cell of code shows with attribute bit 3 as given,
// or nullptr where that block still holds the ROM font's glyph.
const std::uint8_t* LoadedGlyph(bool attributeBit3, std::uint8_t code);
// Whether the two character maps name different blocks (512 characters).
bool TwoCharacterMaps();
// Counts every change of the font, the maps or the palette, so a backend redraws once.
std::uint32_t CharacterGeneratorChanges();

// How the display shows cells beyond the adapter's registers, for art that asks: 8 or 9 dots a
// cell (0: the mode's own) and square pixels instead of the 4:3 screen's. A mode set keeps them;
// a program that asked puts them back with 0 and false.
void SetDotsPerCharacter(int dots);
int DotsPerCharacter();
void SetSquarePixels(bool square);
bool SquarePixels();

// Whether the backend draws the glyphs of a loaded font (a window does, a text terminal shows
// the code page 437 glyph instead).
bool DisplayShowsLoadedFont();

// Returns at the start of the next vertical retrace (presents the screen).
void WaitVerticalRetrace();

// The cursor shape of display page 0 through the video BIOS: function 3 reads it, function 1
// sets it (bit 5 of the start line hides the cursor). The programs' own cursor operations are
// made of these three.
struct CursorShape {
    std::uint8_t StartLine = 0, EndLine = 0;
};
CursorShape ReadCursorShape();
void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine);
// Reads the shape and writes it back with the hiding bit as asked: hiding adds 32 to a start
// line below 32, showing takes 32 from one of 32 or more, anything else is written back as it
// was; the scan lines stay.
void SetCursorHiddenBit(bool hidden);

// The cursor as the emulated CRT controller holds it (1-based position).
struct CursorState {
    std::uint8_t Column = 1, Row = 1;
    std::uint8_t StartLine = 6, EndLine = 7;  // bit 5 of StartLine hides it
};
CursorState Cursor();

// Scan lines of one character row on the current adapter and mode (16 on a VGA in 80x25, 14 on
// an EGA or the monochrome adapter, 8 with the 8x8 font and on a CGA, the height of a loaded
// font), against which the cursor
// lines count. The cursor shows when bit 5 of the start line is clear and the start line is not
// below the end line, as a VGA draws it.
int CharacterHeight();
bool CursorVisible();

// ---------------------------------------------------------------------------------------------
// Console: cursor-relative output in the current attribute, as the run-time library does it.

void ClearScreen();                     // in the current attribute, cursor to 1,1
void PlaceCursor(int column, int row);  // 1-based; outside the screen is ignored
std::uint8_t ConsoleColumn();
std::uint8_t ConsoleRow();

void SetForeground(std::uint8_t colour);  // 0-15, background kept (blink kept)
void SetBackground(std::uint8_t colour);  // 0-7, foreground and blink kept
void SetBlink(bool on);
TextAttribute ConsoleAttribute();
void SetConsoleAttribute(TextAttribute attribute);

// Writes at the cursor in the current attribute: 7 rings the bell, 8 moves back one column
// (not past column 1), 10 moves down a row, 13 goes to column 1; every other byte shows as its
// glyph. After column 80 the text wraps; below the bottom row the whole screen scrolls up and
// the new row is blank in the current attribute.
void WriteText(std::string_view text);
void WriteChar(std::uint8_t ch);
void EndLine();  // CR LF

// ---------------------------------------------------------------------------------------------
// Keyboard: a queue of bytes in the DOS convention (platform/pc/key_codes.h names them).

bool KeyPressed();       // tests without taking (presents the screen)
std::uint8_t ReadKey();  // blocks for the next byte (presents the screen)

// Which first bytes announce an extended key: 0 alone, or 224 as well.
enum class KeyPrefixes : std::uint8_t { Zero, ZeroOr224 };

// One whole key: its first byte, and after a prefix the scan code read next.
struct KeyStroke {
    KeyCode Code = 0;       // the character code, or the prefix of an extended key
    bool Extended = false;  // Code was a prefix, and Scan follows it
    KeyCode Scan = 0;       // the extended key's scan code; 0 for a character
};

// ReadKey, and ReadKey once more when the byte is one of the prefixes.
KeyStroke ReadKeyStroke(KeyPrefixes prefixes);

// ---------------------------------------------------------------------------------------------
// Mouse: a small service in the manner of the DOS mouse driver, as plain calls. Off at start;
// while it is on, the backend reports the host's mouse (a terminal's mouse reporting, a window's
// wheel and buttons) into a queue of its own beside the keyboard's, and a report never types a
// key. Cells are the screen's, 1-based; a report outside the screen has its column or row past
// the screen's last.

enum class MouseAction : std::uint8_t { Press, Release, WheelUp, WheelDown };
enum class MouseButton : std::uint8_t { None, Left, Middle, Right };

struct MouseEvent {
    MouseAction Action = MouseAction::Press;
    MouseButton Button = MouseButton::None;  // None for the wheel, and for a release that does not say
    std::uint16_t Column = 1, Row = 1;
    bool operator==(const MouseEvent&) const = default;
};

// Turns the mouse on or off; off drops what was queued.
void EnableMouse(bool on);
bool MouseEnabled();

// Takes the oldest report waiting, without blocking; false when none is (input is taken from
// the backend first, as a key poll does).
bool ReadMouseEvent(MouseEvent& event);

// ---------------------------------------------------------------------------------------------
// Time, all through one clock (virtual on the headless backend).

void Delay(unsigned milliseconds);      // presents the screen first
std::uint32_t TimeOfDayMilliseconds();  // milliseconds since midnight
std::uint64_t ClockMicroseconds();      // since program start
std::uint64_t FrameNumber();            // display frames since program start (70.087 Hz)

// ---------------------------------------------------------------------------------------------
// Pseudo-random numbers

void Randomize();  // seeds from the time of day
void SeedRandom(std::uint32_t seed);
std::uint32_t Random(std::uint32_t n);  // uniform 0..n-1 (0 when n is 0)

// ---------------------------------------------------------------------------------------------
// Heap: the small allocations the programs make. Exhaustion is run-time error 203.

void* HeapAllocate(std::size_t bytes);
void HeapRelease(void* block, std::size_t bytes);
// Blocks counted on the heap (its limit, bytes in use, live blocks) without host memory, for
// data kept in less room than its blocks would take: HeapCharge counts one block of bytes as
// HeapAllocate does (203 when it does not fit), HeapDischarge gives back count such blocks.
void HeapCharge(std::size_t bytes);
void HeapDischarge(std::size_t bytes, std::size_t count);

// The same for blocks that come and go by the million (a parameter character each), counted by
// their holder with an increment instead of a call: the heap counts Blocks in its limit, bytes in
// use and live blocks, and keeps Fit at how many of them the limit holds (SIZE_MAX without one).
// A holder whose Blocks are at Fit calls HeapCharge for the next one instead, which stops the
// program with 203 just as a HeapAllocate would.
struct CountedBlocks {
    std::size_t Blocks = 0;
    std::size_t Fit = 0;
};
// The heap's one count of blocks of this size (the first call sets the size).
CountedBlocks& HeapCountedBlocks(std::size_t bytes);

template <class T, class... Args>
T* HeapNew(Args&&... args)
{
    return new (HeapAllocate(sizeof(T))) T(std::forward<Args>(args)...);
}

template <class T>
void HeapDispose(T* object)
{
    if (!object) return;
    object->~T();
    HeapRelease(object, sizeof(T));
}
