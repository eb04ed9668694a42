// The terminal backend's pixel half: where the terminal can show images (the kitty graphics
// protocol, or sixel), the emulated screen is drawn by the cell renderer (platform/render) as
// the window shows it, scaled to the cells the program owns in the window's 4:3 aspect, and
// only what changed is sent again. Nothing here touches a descriptor; the bytes go to an
// output buffer, as the text half's do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/render/cell_render.h"
#include "platform/terminal/terminal_output.h"

namespace terminal {

// What the user asked for (--graphics, ZOLTA_GRAPHICS).
enum class GraphicsChoice : std::uint8_t { Auto, Kitty, Sixel, Off };
// What the backend draws with.
enum class GraphicsProtocol : std::uint8_t { Text, Kitty, Sixel };

// "auto", "kitty", "sixel" or "off"; false for anything else.
inline bool GraphicsChoiceFromName(std::string_view name, GraphicsChoice& choice)
{
    constexpr std::pair<std::string_view, GraphicsChoice> Names[] = {{"auto", GraphicsChoice::Auto},
                                                                     {"kitty", GraphicsChoice::Kitty},
                                                                     {"sixel", GraphicsChoice::Sixel},
                                                                     {"off", GraphicsChoice::Off}};
    for (const auto& [known, value] : Names) {
        if (known != name) continue;
        choice = value;
        return true;
    }
    return false;
}

// Asked once at start: the kitty graphics query (a 1x1 image that is only checked, never
// stored), the cell size, the text area's size, then the primary device attributes, which
// every terminal answers and answers last.
inline constexpr char GraphicsQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c";
// How long the answers are waited for before the screen is drawn in text cells.
inline constexpr std::uint64_t GraphicsQueryMicroseconds = 100'000;

// What the terminal answered.
struct GraphicsReplies {
    bool Kitty = false;                 // an answer to the graphics query
    bool Attributes = false;            // the device attributes came (nothing more will)
    bool Sixel = false;                 // ... and listed attribute 4
    int CellWidth = 0, CellHeight = 0;  // CSI 16 t
    int AreaWidth = 0, AreaHeight = 0;  // CSI 14 t: the text area in pixels
};

// Reads one answer as the key decoder took it out of the input (an APC string, CSI ? ... c, or
// CSI ... t); other bytes are left alone.
void ReadGraphicsReply(std::string_view reply, GraphicsReplies& replies);

// The protocol for a choice and what the terminal answered: a forced one as asked, auto the
// kitty protocol where it answered, else sixel where the attributes list it, else text.
GraphicsProtocol ProtocolFor(GraphicsChoice choice, const GraphicsReplies& replies);

// The pixels of a cell: from CSI 16 t, else the text area over its cells; false when neither
// was answered.
bool CellPixelsOf(const GraphicsReplies& replies, int columns, int rows, int& cellWidth, int& cellHeight);

// Where the screen goes in the cells the program owns: the canvas is those cells in pixels, the
// area the largest 4:3 part of it, centred; the rest of the canvas is the border (colour 0).
struct GraphicsLayout {
    int CellWidth = 0, CellHeight = 0;
    int Width = 0, Height = 0;
    int AreaX = 0, AreaY = 0, AreaWidth = 0, AreaHeight = 0;
};
GraphicsLayout LayoutOfCanvas(int cellWidth, int cellHeight, int columns, int rows);

// The first canvas column (row) whose pixel comes from image column (row) at or past source, for
// an image of size pixels drawn over an area at offset of length pixels: nearest neighbour,
// canvas pixel p showing image pixel (p - offset) * size / length.
int CanvasEdge(int source, int size, int offset, int length);

// The font and the colours the images show, as the window shows them: the mode's ROM font and
// the VGA's colours, or what a program loaded into the character generator and the DAC.
struct MachineImageLook {
    std::uint32_t Changes = 0;  // CharacterGeneratorChanges when last taken
    const render::CodePageFont* Rom = nullptr;
    bool OwnFont = false;
    render::CodePageFont Font;  // the machine's font, when OwnFont
    int CellWidth = 0;          // its cells' dots, when OwnFont
    render::DacPalette Palette = render::VgaDacPalette;
    std::uint32_t Generation = 0;  // counts what was taken
};
// Reads the machine's character generator and DAC again when they changed since the last time
// (or the ROM font is another); returns whether it did.
bool TakeMachineLook(const render::CodePageFont& rom, MachineImageLook& look);

// One screen as the machine shows it, with what drawing it needs.
struct GraphicsFrame {
    const std::uint8_t* Cells = nullptr;  // 80 x Rows cells, character then attribute
    int Rows = 25;
    const render::CodePageFont* Font = nullptr;  // fitted to the mode's cells, or the machine's
    int CellWidth = 0;                           // dots per cell: 0 for the font's width, or 8 or 9
    std::uint32_t FontGeneration = 0;            // another number: the font's glyphs changed
    render::DacPalette Palette = render::VgaDacPalette;
    bool Monochrome = false;
    bool BlinkEnabled = true;
    bool CursorEmulation = false;
    CursorState Cursor;
    bool CursorVisible = false;  // shown at all (its blink phase comes from the clock)
    std::uint64_t Now = 0;       // microseconds on the display's clock: the blink phases
};

// A frame whose Font is the mode's ROM font drawn with the machine's font and colours, when the
// look was taken for that ROM font.
void ApplyMachineLook(const MachineImageLook& look, GraphicsFrame& frame);

// Kitty tiles: a row of this many cells is one image of its own.
inline constexpr int KittyTileColumns = 8;
// The image ids the tiles take, from here on.
inline constexpr std::uint32_t KittyFirstImage = 0x5A00;

class GraphicsRenderer {
public:
    explicit GraphicsRenderer(GraphicsProtocol protocol) : Protocol_(protocol) {}

    GraphicsProtocol Protocol() const { return Protocol_; }
    // The terminal's cells in pixels and its size in cells. A change redraws everything.
    void SetGeometry(int cellWidth, int cellHeight, int columns, int rows);
    // The terminal's contents are unknown: the next Draw sends everything.
    void Invalidate() { Valid_ = false; }

    // Sends what differs between what the terminal shows and the frame: nothing when nothing
    // does, else the changed tiles (kitty) or bands of rows (sixel).
    void Draw(const GraphicsFrame& frame, OutputBuffer& out);

    // When the next blink (of a cell or the cursor) changes what is shown, on the frame's clock;
    // ~0 when nothing blinks.
    std::uint64_t NextChange(std::uint64_t now) const;

    const GraphicsLayout& Layout() const { return Layout_; }
    // The canvas as last drawn, colour numbers row after row (what the terminal should show).
    const std::vector<std::uint8_t>& Canvas() const { return Canvas_; }

private:
    struct Rect {
        int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // canvas pixels, end exclusive
    };
    // The canvas pixels of the cells [column0, column1) x [row0, row1), 0-based, reaching to the
    // canvas's edges where the cells do.
    Rect CanvasOf(int column0, int row0, int column1, int row1) const;
    void Scale(const Rect& rect);
    void SendKittyTile(const Rect& rect, std::uint32_t image, OutputBuffer& out);
    void SendSixel(const Rect& rect, OutputBuffer& out);

    GraphicsProtocol Protocol_;
    GraphicsLayout Layout_;
    int TermColumns_ = 80, TermRows_ = 25;
    int CellWidth_ = 0, CellHeight_ = 0;
    bool Valid_ = false;
    int Rows_ = 0;
    const render::CodePageFont* Font_ = nullptr;
    int FontCellWidth_ = 0;
    std::uint32_t FontGeneration_ = 0;
    render::DacPalette Palette_{};
    bool Monochrome_ = false, BlinkEnabled_ = true;
    bool CellPhase_ = true, CursorPhase_ = true;
    bool CursorShown_ = false;
    CursorState Cursor_{};
    bool AnyBlink_ = false;
    std::vector<std::uint8_t> Cells_;
    render::IndexedImage Image_;         // the screen at the adapter's own size
    std::vector<std::uint8_t> Canvas_;   // Layout_.Width x Layout_.Height colour numbers
    std::vector<std::uint8_t> Scratch_;  // a tile's bytes before they are sent
    std::vector<std::uint8_t> Packed_;
};

// Standard base64 (with padding), appended.
void AppendBase64(const std::uint8_t* bytes, std::size_t count, std::string& out);

}  // namespace terminal
