// The terminal backend's drawing half: turns the emulated text screen into the bytes a terminal
// needs to show it, writing only what changed since the last frame. Nothing here touches a
// descriptor; the bytes go to whatever sink the output buffer was given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pc/pc.h"

namespace terminal {

// How colours reach the terminal.
enum class ColourMode : std::uint8_t {
    TrueColour,  // the exact VGA palette as 24-bit SGR
    Xterm256,    // the nearest colours of the xterm 256-colour cube and grey ramp
    Ansi16,      // the 8 ANSI colours, bold for the bright foregrounds (the Linux console)
};

// COLORTERM "truecolor"/"24bit" wins; then a TERM naming 256 colours; else 16 colours.
ColourMode ColourModeFor(const char* term, const char* colorterm);

// Whether a 16-colour terminal takes the bright backgrounds SGR 100-107: where its terminfo
// entry counts 16 colours or more (colors#16). The count is -1 when there is no entry.
constexpr bool BrightBackgroundCodesFor(int terminfoColours) { return terminfoColours >= 16; }

// Whether the locale (LC_ALL, else LC_CTYPE, else LANG) names UTF-8.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// The xterm-256 index nearest to a VGA colour (0-15), from the cube and the grey ramp only,
// since a terminal's first 16 colours follow its theme.
std::uint8_t Xterm256Of(int vgaColour);
// The same for any colour (0xRRGGBB).
std::uint8_t Xterm256OfRgb(std::uint32_t rgb);
// The default VGA colour (0-15) nearest to a colour (0xRRGGBB), for terminals of 16 colours.
std::uint8_t NearestVgaColour(std::uint32_t rgb);

// The sixteen colours (0xRRGGBB) of the machine's text cells: the VGA's own unless a program
// loaded its palette into the DAC.
using TextPalette = std::array<std::uint32_t, 16>;
TextPalette DefaultTextPalette();

// A readable ASCII stand-in for a code page 437 character, for terminals without UTF-8.
char AsciiOf(std::uint8_t ch);

// A fixed buffer in front of a sink, so that drawing never allocates and can also run on the
// way out of a signal.
class OutputBuffer {
public:
    using Sink = void (*)(void* context, const char* bytes, std::size_t count);
    OutputBuffer(Sink sink, void* context) : Sink_(sink), Context_(context) {}

    void Put(char c)
    {
        if (Used_ == sizeof Data_) Flush();
        Data_[Used_++] = c;
    }
    void Put(const char* text);
    void Put(const char* bytes, std::size_t count);
    void PutNumber(unsigned value);
    void PutUtf8(char32_t codePoint);
    void Flush();
    std::uint64_t BytesWritten() const { return Written_ + Used_; }

private:
    Sink Sink_;
    void* Context_;
    std::size_t Used_ = 0;
    std::uint64_t Written_ = 0;
    char Data_[16384];
};

// What one cell looks like on the terminal once the adapter's meaning of its attribute (and the
// blink phase) has been applied: colours as VGA colour numbers.
struct CellLook {
    std::uint8_t Glyph = ' ';
    std::uint8_t Foreground = 7;
    std::uint8_t Background = 0;
    bool Underline = false;

    bool operator==(const CellLook&) const = default;
};

// The cell as the adapter shows its attribute (display::ColoursOf) in the given blink phase and
// with blinking enabled or not; a cell that shows only its background is a space.
CellLook LookOf(std::uint8_t ch, TextAttribute attribute, bool monochrome, bool blinkOn, bool blinkEnabled);

// One frame of the emulated display as the machine holds it.
struct Frame {
    const std::uint8_t* Cells = nullptr;  // 80 x Rows cells, character then attribute
    int Rows = 25;
    bool Monochrome = false;
    bool BlinkOn = true;
    bool BlinkEnabled = true;             // else attribute bit 7 selects a bright background
    int CursorColumn = 1, CursorRow = 1;  // 1-based
    bool CursorVisible = true;
    bool CursorUnderline = true;           // else a block
    const TextPalette* Palette = nullptr;  // nullptr: the VGA's colours
};

class ScreenRenderer {
public:
    ScreenRenderer(ColourMode colours, bool utf8) : Colours_(colours), Utf8_(utf8) { BuildColourCodes(); }

    // Cursor shapes as the Linux console takes them (CSI ? n c) instead of DECSCUSR.
    void SetLinuxCursorShapes(bool on) { LinuxCursor_ = on; }
    // In 16 colours, bright backgrounds as SGR 100-107; without them they are drawn dim.
    void SetBrightBackgroundCodes(bool on)
    {
        BrightBackgrounds_ = on;
        BuildColourCodes();
    }

    // The terminal's size in cells. A change repaints everything at the next Draw.
    void SetTerminalSize(int columns, int rows);
    // The terminal's contents are unknown (after a resize, a resume): the next Draw repaints.
    void Invalidate();

    // Writes what differs between the terminal and the frame. When the terminal is smaller
    // than the screen, shows its top-left part and a notice on the terminal's last row.
    void Draw(const Frame& frame, OutputBuffer& out);

    // Whether the last frame drawn had blinking cells (so the blink needs redrawing): cells with
    // bit 7 while blinking is enabled.
    bool HasBlinkingCells() const { return HasBlink_; }
    bool TooSmall() const { return TooSmall_; }
    ColourMode Colours() const { return Colours_; }
    bool Utf8() const { return Utf8_; }

    // SGR for a look, written in full (used by the final screen print and the text for pipes),
    // with SGR 5 for a blinking cell.
    void PutFullStyle(const CellLook& look, OutputBuffer& out, bool blink = false) const;
    void PutGlyph(std::uint8_t ch, OutputBuffer& out) const;

    // The notice shown on the last row of a terminal that is too small.
    static void NoticeText(int needColumns, int needRows, int haveColumns, int haveRows, char* text, std::size_t size);

private:
    void MoveTo(int column, int row, OutputBuffer& out);  // 0-based
    void SetStyle(const CellLook& look, OutputBuffer& out);
    void PutColour(bool foreground, int vga, OutputBuffer& out, bool& first) const;
    // Takes the frame's palette: a change works the colour codes out again and repaints.
    void TakePalette(const TextPalette* palette);
    // The SGR parameters of every colour in this renderer's mode, worked out once: the nearest
    // xterm colour is a search of 240, too dear for every colour change of a frame.
    void BuildColourCodes();

    // A block of rows the terminal can move instead of having them written again: rows Top to
    // Bottom (0-based, inclusive) as a scroll region, moved up (Shift > 0) or down (Shift < 0).
    struct ScrollMove {
        int Top = 0, Bottom = -1, Shift = 0;
    };
    // The move that leaves the fewest cells to write between Shown_ and Next_, if one saves
    // more than it costs; Shift 0 when none does.
    ScrollMove FindScroll(int rows) const;
    // Sends the move and shifts Shown_ with it; the rows it brings in are unknown.
    void Scroll(const ScrollMove& move, OutputBuffer& out);

    struct ColourCode {
        char Text[20];  // "38;2;255;255;255" at the longest
        std::uint8_t Length;
    };

    ColourMode Colours_;
    bool Utf8_;
    bool LinuxCursor_ = false;
    bool BrightBackgrounds_ = false;
    int TermColumns_ = 80, TermRows_ = 25;
    bool Valid_ = false;
    bool TooSmall_ = false;
    bool HasBlink_ = false;
    int ShownRows_ = 0;
    bool ShownBlinkEnabled_ = true;
    std::array<CellLook, ScreenColumns * 50> Shown_{};
    std::array<CellLook, ScreenColumns * 50> Next_{};  // the frame being drawn
    std::array<ColourCode, 32> ColourCodes_{};         // the foregrounds 0-15, then the backgrounds
    TextPalette Palette_ = DefaultTextPalette();       // the colours the codes show
    std::array<std::uint8_t, 16> Shown16_{};           // in 16 colours, the colour each one is drawn as

    // What the terminal's pen and cursor are known to be.
    bool PenKnown_ = false;
    CellLook Pen_{};
    int CursorColumn_ = -1, CursorRow_ = -1;  // -1: unknown
    int CursorVisible_ = -1;                  // -1 unknown, 0 hidden, 1 shown
    int CursorShape_ = -1;                    // DECSCUSR value last sent
};

// After the alternate screen is left: the screen's rows up to the last one that is not blank,
// each row's trailing blanks left out, in the screen's colours (the plain light grey on black
// as the terminal's own colours; blinking cells in their visible half), each ended with CR LF.
void WriteFinalScreen(const ScreenRenderer& renderer, const std::uint8_t* cells, int rows, bool monochrome,
                      bool blinkEnabled, OutputBuffer& out);

// A block of cells (columns x rows, character then attribute) as text for a pipe or a file, not
// a screen: each row up to its last cell that is not a blank in the default colours, ended with
// a reset (with colours) and LF; the rows at the end that hold nothing are left out.
// With colours, blinking cells as SGR 5 in their visible half and, with blinking off, bit 7 as a
// bright background; without, the glyphs alone. Every cell is a glyph, never a control code.
void WriteTextCells(const ScreenRenderer& renderer, bool colours, const std::uint8_t* cells, int columns, int rows,
                    bool blinkEnabled, OutputBuffer& out);

}  // namespace terminal
