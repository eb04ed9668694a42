/*
 * Draws the emulated text screen as a picture and writes it as kitty graphics or sixel sequences.
 * Replies from the terminal are gathered into a GraphicsReplies, from which the protocol and the
 * cell size in pixels are chosen; SetGeometry must then supply that size before Draw sends
 * anything. Draw compares the new frame with the one it kept, renders the changed cells at font
 * size into Image_, scales their rectangles into Canvas_, and encodes those pixels into the output
 * buffer. Both pixel buffers hold palette indexes and persist between frames, so a change of
 * geometry, font, palette or mode forces a whole redraw.
 */
#include "platform/terminal/terminal_graphics.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/display/frame_clock.h"
#include "platform/render/machine_look.h"

namespace terminal {

namespace {

// The numbers of a control sequence's parameters ("62;4;22"), at most max of them.
int ReadNumbers(std::string_view text, int* numbers, int max)
{
    // An empty parameter counts as 0, so ";4" gives 0 and 4, and empty text gives a single 0.
    // Numbers past max are dropped, values stop at 1,000,000 so that long digit strings cannot
    // overflow, and any other character makes the result -1.
    int count = 0;
    long value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = std::min<long>((value < 0 ? 0 : value) * 10 + (c - '0'), 1'000'000);
        } else if (c == ';') {
            if (count < max) numbers[count++] = static_cast<int>(value < 0 ? 0 : value);
            value = -1;
        } else {
            return -1;
        }
    }
    if (count < max) numbers[count++] = static_cast<int>(value < 0 ? 0 : value);
    return count;
}

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A kitty command's payload goes in pieces of at most this many base64 characters.
constexpr std::size_t KittyChunk = 4096;

// A sixel run: n times the same sixel character.
void PutSixelRun(OutputBuffer& out, char sixel, int count)
{
    // A count of zero or less writes nothing, which SendSixel relies on for a rectangle at the
    // left edge and for its first, still empty run. Up to three repeats are written out, since
    // "!3" and the sixel would be no shorter.
    if (count <= 0) return;
    if (count > 3) {
        out.Put('!');
        out.PutNumber(static_cast<unsigned>(count));
        out.Put(sixel);
        return;
    }
    for (int i = 0; i < count; ++i) out.Put(sixel);
}

}  // namespace

// Adds what one complete reply tells to replies and leaves the rest alone, so several replies can
// be fed in turn and in any order. A reply of another kind changes nothing.
void ReadGraphicsReply(std::string_view reply, GraphicsReplies& replies)
{
    if (reply.size() < 3 || reply[0] != '\x1b') return;
    if (reply[1] == '_') {
        // ESC _ G keys ; message ESC \ : the answer to our query carries its id.
        if (reply.size() >= 3 && reply[2] == 'G' && reply.find("i=31") != std::string_view::npos) replies.Kitty = true;
        return;
    }
    if (reply[1] != '[') return;
    const char final = reply.back();
    std::string_view body = reply.substr(2, reply.size() - 3);
    int numbers[16];
    // Device attributes: "ESC[?62;4;22c" leaves "?62;4;22" as the body. The first number is the
    // terminal's class, so the search for 4, the sixel attribute, starts at the second one.
    if (final == 'c' && !body.empty() && body[0] == '?') {
        const int count = ReadNumbers(body.substr(1), numbers, 16);
        if (count < 0) return;
        replies.Attributes = true;
        for (int i = 1; i < count; ++i)
            if (numbers[i] == 4) replies.Sixel = true;
        return;
    }
    if (final == 't') {
        // Sizes come height first: "ESC[6;16;8t" means cells 16 high and 8 wide. A leading 4 gives
        // the whole text area in the same order. Zero sizes are ignored, so a stored size is
        // positive.
        if (ReadNumbers(body, numbers, 3) != 3) return;
        if (numbers[0] == 6 && numbers[1] > 0 && numbers[2] > 0) {
            replies.CellHeight = numbers[1];
            replies.CellWidth = numbers[2];
        } else if (numbers[0] == 4 && numbers[1] > 0 && numbers[2] > 0) {
            replies.AreaHeight = numbers[1];
            replies.AreaWidth = numbers[2];
        }
    }
}

// An explicit choice is taken without looking at the replies; with Auto, kitty wins over sixel
// when both were reported, and text cells remain when neither was.
GraphicsProtocol ProtocolFor(GraphicsChoice choice, const GraphicsReplies& replies)
{
    switch (choice) {
    case GraphicsChoice::Off: return GraphicsProtocol::Text;
    case GraphicsChoice::Kitty: return GraphicsProtocol::Kitty;
    case GraphicsChoice::Sixel: return GraphicsProtocol::Sixel;
    case GraphicsChoice::Auto: break;
    }
    if (replies.Kitty) return GraphicsProtocol::Kitty;
    if (replies.Sixel) return GraphicsProtocol::Sixel;
    return GraphicsProtocol::Text;
}

// A reported cell size is preferred; otherwise the area is divided by the grid, rounding down:
// 1280 pixels over 80 columns gives 16. Requiring at least one pixel per column and row keeps the
// result above zero. On false the output arguments are left untouched.
bool CellPixelsOf(const GraphicsReplies& replies, int columns, int rows, int& cellWidth, int& cellHeight)
{
    if (replies.CellWidth > 0 && replies.CellHeight > 0) {
        cellWidth = replies.CellWidth;
        cellHeight = replies.CellHeight;
        return true;
    }
    if (replies.AreaWidth > 0 && replies.AreaHeight > 0 && columns > 0 && rows > 0 && replies.AreaWidth >= columns &&
        replies.AreaHeight >= rows) {
        cellWidth = replies.AreaWidth / columns;
        cellHeight = replies.AreaHeight / rows;
        return true;
    }
    return false;
}

// Fits a centred 4:3 area into the canvas. 80 by 25 cells of 8 by 16 make 640 by 400; 640*3
// exceeds 400*4, so the area is 533 by 400 with AreaX 53. Cells of 10 by 30 make 800 by 750, and
// the area is then 800 by 600 with AreaY 75.
GraphicsLayout LayoutOfCanvas(int cellWidth, int cellHeight, int columns, int rows)
{
    GraphicsLayout layout;
    layout.CellWidth = cellWidth;
    layout.CellHeight = cellHeight;
    layout.Width = std::max(0, cellWidth * columns);
    layout.Height = std::max(0, cellHeight * rows);
    // The window's shape: as wide as the canvas where it is the taller, else as high.
    if (static_cast<long>(layout.Width) * 3 > static_cast<long>(layout.Height) * 4) {
        layout.AreaHeight = layout.Height;
        layout.AreaWidth = layout.Height * 4 / 3;
    } else {
        layout.AreaWidth = layout.Width;
        layout.AreaHeight = layout.Width * 3 / 4;
    }
    layout.AreaX = (layout.Width - layout.AreaWidth) / 2;
    layout.AreaY = (layout.Height - layout.AreaHeight) / 2;
    return layout;
}

// Rounds up because Scale rounds down: the result is the first canvas pixel that samples source or
// a later pixel, so neighbouring rectangles meet without gap or overlap. With size 640 and length
// 533, source 8 gives 7: pixel 7 samples 8, while pixel 6 still samples 7.
int CanvasEdge(int source, int size, int offset, int length)
{
    if (size <= 0) return offset;
    const long product = static_cast<long>(source) * length;
    return offset + static_cast<int>((product + size - 1) / size);
}

// Appends to out without clearing it. Three bytes become four digits; one byte left over becomes
// two digits and "==", two become three digits and "=".
void AppendBase64(const std::uint8_t* bytes, std::size_t count, std::string& out)
{
    out.reserve(out.size() + (count + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned v =
            static_cast<unsigned>(bytes[i]) << 16 | static_cast<unsigned>(bytes[i + 1]) << 8 | bytes[i + 2];
        // The shift binds tighter than the mask, so this takes the top six of the 24 bits.
        out += Base64Digits[v >> 18 & 63];
        out += Base64Digits[v >> 12 & 63];
        out += Base64Digits[v >> 6 & 63];
        out += Base64Digits[v & 63];
    }
    if (i < count) {
        unsigned v = static_cast<unsigned>(bytes[i]) << 16;
        if (i + 1 < count) v |= static_cast<unsigned>(bytes[i + 1]) << 8;
        out += Base64Digits[v >> 18 & 63];
        out += Base64Digits[v >> 12 & 63];
        out += i + 1 < count ? Base64Digits[v >> 6 & 63] : '=';
        out += '=';
    }
}

// Returns true when a new look was taken. The ROM font is recognised by its address, so the caller
// must keep it in place for as long as the look refers to it.
bool TakeMachineLook(const render::CodePageFont& rom, MachineImageLook& look)
{
    // Read before the palette and font are copied: if the count moves meanwhile, the next call
    // sees a difference and takes everything again.
    const std::uint32_t changes = CharacterGeneratorChanges();
    if (look.Rom == &rom && changes == look.Changes) return false;
    look.Rom = &rom;
    look.Changes = changes;
    look.Palette = render::MachinePalette();
    look.OwnFont = render::MachineFontDiffers(rom.Width);
    if (look.OwnFont) {
        render::ComposeMachineFont(rom, look.Font);
        look.CellWidth = render::MachineCellWidth(rom.Width);
    }
    // A newly composed font sits at the same address, look.Font, as the one before, so Draw cannot
    // notice it by pointer. The generation is what makes it redraw.
    ++look.Generation;
    return true;
}

// A look taken for another ROM font, as after a change of mode, is not applied. The frame may end
// up pointing at look.Font, so look must stay alive and unchanged until the frame is drawn.
void ApplyMachineLook(const MachineImageLook& look, GraphicsFrame& frame)
{
    if (!frame.Font || look.Rom != frame.Font) return;
    if (look.OwnFont) {
        frame.Font = &look.Font;
        frame.CellWidth = look.CellWidth;
    }
    frame.FontGeneration = look.Generation;
    frame.Palette = look.Palette;
}

// Clearing Valid_ makes the next Draw rebuild the layout and resend the whole screen; unchanged
// values keep the picture, so repeated calls cost nothing.
void GraphicsRenderer::SetGeometry(int cellWidth, int cellHeight, int columns, int rows)
{
    if (cellWidth == CellWidth_ && cellHeight == CellHeight_ && columns == TermColumns_ && rows == TermRows_) return;
    CellWidth_ = cellWidth;
    CellHeight_ = cellHeight;
    TermColumns_ = columns;
    TermRows_ = rows;
    Valid_ = false;
}

// Returns the largest value when nothing blinks or no picture has been sent. While the cursor is
// shown its step serves for blinking cells too, which keeps them on time as long as
// CellBlinkFrames is a multiple of CursorBlinkFrames.
std::uint64_t GraphicsRenderer::NextChange(std::uint64_t now) const
{
    if (!Valid_ || (!AnyBlink_ && !CursorShown_)) return ~std::uint64_t{0};
    const std::uint64_t step = CursorShown_ ? display::CursorBlinkFrames : display::CellBlinkFrames;
    return display::FrameStart(display::NextPhaseFrame(display::FrameAt(now), step));
}

// Takes 0-based columns and rows with the end excluded, and needs the Image_, Rows_ and Layout_ of
// a whole draw. Rectangles at the screen's edge reach out to the canvas edge, so they carry the
// border around the 4:3 area: with AreaX 53, column 0 starts at 0 but column 1 at 60.
GraphicsRenderer::Rect GraphicsRenderer::CanvasOf(int column0, int row0, int column1, int row1) const
{
    const int cellWidth = Image_.Width / ScreenColumns, cellHeight = Image_.Height / Rows_;
    Rect rect;
    const GraphicsLayout& l = Layout_;
    rect.X0 = column0 == 0 ? 0 : CanvasEdge(column0 * cellWidth, Image_.Width, l.AreaX, l.AreaWidth);
    rect.X1 = column1 == ScreenColumns ? l.Width : CanvasEdge(column1 * cellWidth, Image_.Width, l.AreaX, l.AreaWidth);
    rect.Y0 = row0 == 0 ? 0 : CanvasEdge(row0 * cellHeight, Image_.Height, l.AreaY, l.AreaHeight);
    rect.Y1 = row1 == Rows_ ? l.Height : CanvasEdge(row1 * cellHeight, Image_.Height, l.AreaY, l.AreaHeight);
    rect.X0 = std::clamp(rect.X0, 0, l.Width);
    rect.X1 = std::clamp(rect.X1, rect.X0, l.Width);
    rect.Y0 = std::clamp(rect.Y0, 0, l.Height);
    rect.Y1 = std::clamp(rect.Y1, rect.Y0, l.Height);
    return rect;
}

// Nearest-pixel sampling of palette indexes, so no colours are blended; outside the 4:3 area index
// 0 is written. Pixels of Canvas_ beyond rect keep what earlier draws put there.
void GraphicsRenderer::Scale(const Rect& rect)
{
    const GraphicsLayout& l = Layout_;
    for (int y = rect.Y0; y < rect.Y1; ++y) {
        std::uint8_t* out = Canvas_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(l.Width);
        const int sy = y - l.AreaY;
        // This test also keeps an AreaHeight of zero from reaching the division below.
        if (sy < 0 || sy >= l.AreaHeight) {
            std::fill(out + rect.X0, out + rect.X1, std::uint8_t{0});
            continue;
        }
        const int ny = static_cast<int>(static_cast<long>(sy) * Image_.Height / l.AreaHeight);
        const std::uint8_t* in =
            Image_.Pixels.data() + static_cast<std::size_t>(ny) * static_cast<std::size_t>(Image_.Width);
        for (int x = rect.X0; x < rect.X1; ++x) {
            const int sx = x - l.AreaX;
            out[x] =
                sx < 0 || sx >= l.AreaWidth ? std::uint8_t{0} : in[static_cast<long>(sx) * Image_.Width / l.AreaWidth];
        }
    }
}

// Sends one rectangle of Canvas_ as 24-bit RGB, packed with zlib and then base64 coded. Scale must
// have filled the rectangle first. An empty one sends nothing.
void GraphicsRenderer::SendKittyTile(const Rect& rect, std::uint32_t image, OutputBuffer& out)
{
    const int width = rect.X1 - rect.X0, height = rect.Y1 - rect.Y0;
    if (width <= 0 || height <= 0) return;
    std::uint32_t rgb[16];
    for (std::size_t i = 0; i < 16; ++i) rgb[i] = render::RgbOfDac(Palette_[i]);
    Scratch_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::uint8_t* p = Scratch_.data();
    for (int y = rect.Y0; y < rect.Y1; ++y) {
        const std::uint8_t* in = Canvas_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Layout_.Width);
        for (int x = rect.X0; x < rect.X1; ++x) {
            const std::uint32_t c = rgb[in[x] & 15];
            *p++ = static_cast<std::uint8_t>(c >> 16);
            *p++ = static_cast<std::uint8_t>(c >> 8);
            *p++ = static_cast<std::uint8_t>(c);
        }
    }
    // Goes in as the room available and comes back from compress2 as the bytes used, which is the
    // length to encode. If packing fails, nothing has been written to out yet.
    uLongf packedSize = compressBound(static_cast<uLong>(Scratch_.size()));
    Packed_.resize(packedSize);
    if (compress2(Packed_.data(), &packedSize, Scratch_.data(), static_cast<uLong>(Scratch_.size()), 6) != Z_OK) return;
    std::string encoded;
    AppendBase64(Packed_.data(), packedSize, encoded);

    // The tile's top-left corner: a cell, and the pixels into it.
    out.Put("\x1b[");
    // Cursor positions count from 1. With cells 8 wide, an X0 of 60 gives column 8, and the X key
    // further down adds the remaining 4 pixels.
    out.PutNumber(static_cast<unsigned>(rect.Y0 / CellHeight_ + 1));
    out.Put(';');
    out.PutNumber(static_cast<unsigned>(rect.X0 / CellWidth_ + 1));
    out.Put('H');
    // 10,000 characters go as 4096, 4096 and 1808, marked m=1, m=1 and m=0. The picture's keys go
    // with the first piece alone. There q=2 keeps the terminal from answering into the keyboard
    // input, and C=1 leaves the cursor where it is.
    for (std::size_t at = 0; at < encoded.size() || at == 0; at += KittyChunk) {
        const bool more = at + KittyChunk < encoded.size();
        out.Put("\x1b_G");
        if (at == 0) {
            // Sent again under the same id, the image replaces the old one and its placement.
            out.Put("a=T,f=24,o=z,q=2,C=1,p=1,s=");
            out.PutNumber(static_cast<unsigned>(width));
            out.Put(",v=");
            out.PutNumber(static_cast<unsigned>(height));
            out.Put(",i=");
            out.PutNumber(image);
            if (rect.X0 % CellWidth_) {
                out.Put(",X=");
                out.PutNumber(static_cast<unsigned>(rect.X0 % CellWidth_));
            }
            if (rect.Y0 % CellHeight_) {
                out.Put(",Y=");
                out.PutNumber(static_cast<unsigned>(rect.Y0 % CellHeight_));
            }
            if (more) out.Put(",m=1");
        } else {
            out.Put(more ? "m=1" : "m=0");
        }
        out.Put(';');
        out.Put(encoded.data() + at, std::min(KittyChunk, encoded.size() - at));
        out.Put("\x1b\\");
    }
}

void GraphicsRenderer::SendSixel(const Rect& rect, OutputBuffer& out)
{
    if (rect.X1 <= rect.X0 || rect.Y1 <= rect.Y0) return;
    const int width = Layout_.Width;
    // The image starts at the screen's top-left corner (sixel display mode): the rows above the
    // rectangle are empty sixel lines, and the line it starts in is sent whole.
    const int first = rect.Y0 / 6 * 6;
    // Collected from the start of the sixel line, so that the rows sent along above the rectangle
    // have their colours defined as well.
    bool used[16] = {};
    for (int y = first; y < rect.Y1; ++y)
        for (int x = rect.X0; x < rect.X1; ++x)
            used[Canvas_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] &
                 15] = true;
    // The second parameter, 1, leaves pixels that no colour sets as they are on the screen;
    // without it the empty lines and left margin would wipe what stands there. The size is
    // measured from the screen's corner, hence X1 and Y1 and not the rectangle's own width and
    // height.
    out.Put("\x1bP0;1;0q\"1;1;");
    out.PutNumber(static_cast<unsigned>(rect.X1));
    out.Put(';');
    out.PutNumber(static_cast<unsigned>(rect.Y1));
    for (unsigned c = 0; c < 16; ++c) {
        if (!used[c]) continue;
        const std::uint32_t rgb = render::RgbOfDac(Palette_[c]);
        out.Put('#');
        out.PutNumber(c);
        out.Put(";2");
        // Sixel colours are percentages; adding 127 rounds to the nearest, so 170 becomes 67 and
        // 255 becomes 100.
        for (int shift : {16, 8, 0}) {
            out.Put(';');
            out.PutNumber(((rgb >> shift & 0xFF) * 100 + 127) / 255);
        }
    }
    for (int line = 0; line < first; line += 6) out.Put('-');
    for (int y = first; y < rect.Y1; y += 6) {
        // The last line may hold fewer than six rows; the bits of the others stay clear and draw
        // nothing below Y1.
        const int rows = std::min(6, rect.Y1 - y);
        bool present[16] = {};
        for (int k = 0; k < rows; ++k)
            for (int x = rect.X0; x < rect.X1; ++x)
                present[Canvas_[static_cast<std::size_t>(y + k) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)] &
                        15] = true;
        bool firstColour = true;
        for (unsigned c = 0; c < 16; ++c) {
            if (!present[c]) continue;
            // Returns to the left end of the same line, so the next colour is laid over the
            // previous ones. Each pass sets just its own pixels.
            if (!firstColour) out.Put('$');
            firstColour = false;
            out.Put('#');
            out.PutNumber(c);
            // '?' is the sixel with no bits set: it moves across the columns left of the rectangle
            // without drawing.
            PutSixelRun(out, '?', rect.X0);
            // Zero is below any sixel character, so the first column always starts a new run, and
            // flushing this one with its count of 0 writes nothing.
            char run = 0;
            int count = 0;
            for (int x = rect.X0; x < rect.X1; ++x) {
                // Bit 0 is the top row. If the colour fills rows 0 and 2, bits is 5 and the sixel
                // is 'D', five after '?'.
                int bits = 0;
                for (int k = 0; k < rows; ++k)
                    if ((Canvas_[static_cast<std::size_t>(y + k) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)] &
                         15) == c)
                        bits |= 1 << k;
                const char sixel = static_cast<char>('?' + bits);
                if (sixel == run) {
                    ++count;
                    continue;
                }
                PutSixelRun(out, run, count);
                run = sixel;
                count = 1;
            }
            // Trailing empty sixels draw nothing: left out.
            if (run != '?') PutSixelRun(out, run, count);
        }
        out.Put('-');
    }
    out.Put("\x1b\\");
}

// Appends what must change on the terminal to out, or nothing when the picture is the same. Any
// row count other than 50 is drawn as 25, and Cells must hold a character and an attribute byte
// for each position.
void GraphicsRenderer::Draw(const GraphicsFrame& frame, OutputBuffer& out)
{
    if (!frame.Cells || !frame.Font || CellWidth_ <= 0 || CellHeight_ <= 0) return;
    const int rows = frame.Rows == 50 ? 50 : 25;
    const std::size_t size = static_cast<std::size_t>(ScreenColumns) * static_cast<std::size_t>(rows) * 2;
    const bool cellPhase = display::CellBlinkOnAt(frame.Now);
    const bool cursorPhase = display::CursorBlinkOn(display::FrameAt(frame.Now));
    const bool cursorShown = frame.CursorVisible && cursorPhase;

    render::CellView view;
    view.Cells = frame.Cells;
    view.Rows = rows;
    view.Font = frame.Font;
    view.CellWidth = frame.CellWidth;
    view.Palette = frame.Palette;
    view.Monochrome = frame.Monochrome;
    view.BlinkOn = cellPhase;
    view.BlinkEnabled = frame.BlinkEnabled;
    view.CursorOn = cursorShown;
    view.CursorEmulation = frame.CursorEmulation;
    view.Cursor = frame.Cursor;

    const bool samePalette = std::memcmp(frame.Palette.data(), Palette_.data(), sizeof Palette_) == 0;
    // Anything here alters how unchanged cells look or where they land, so comparing cell bytes
    // would not be enough. The vector below then starts with all cells marked dirty.
    const bool whole = !Valid_ || rows != Rows_ || frame.Font != Font_ || frame.CellWidth != FontCellWidth_ ||
                       frame.FontGeneration != FontGeneration_ || !samePalette || frame.Monochrome != Monochrome_ ||
                       frame.BlinkEnabled != BlinkEnabled_ || Cells_.size() != size;
    std::vector<std::uint8_t> dirty(static_cast<std::size_t>(ScreenColumns) * static_cast<std::size_t>(rows), whole);
    bool any = whole;
    if (whole) {
        // Nothing of the new frame has been stored at this point, so after a failure the next Draw
        // finds the same difference and tries again.
        if (!render::DrawCells(view, Image_)) return;
        Rows_ = rows;
        // The canvas is held to the screen's own columns and rows: a terminal of 120 by 40 gives a
        // 25-row screen 25 rows of its cells, while a smaller terminal gets a scaled-down picture.
        Layout_ =
            LayoutOfCanvas(CellWidth_, CellHeight_, std::min(ScreenColumns, TermColumns_), std::min(rows, TermRows_));
        Canvas_.assign(static_cast<std::size_t>(Layout_.Width) * static_cast<std::size_t>(Layout_.Height), 0);
    } else {
        // The attribute's top bit means blinking only while BlinkEnabled is set; otherwise a turn
        // of the phase changes no cell.
        const bool blinkTurned = cellPhase != CellPhase_ && frame.BlinkEnabled;
        auto mark = [&](int column, int row) {  // 1-based
            if (column < 1 || column > ScreenColumns || row < 1 || row > rows) return;
            dirty[static_cast<std::size_t>(row - 1) * ScreenColumns + static_cast<std::size_t>(column - 1)] = 1;
            any = true;
        };
        // With 80 columns, offset 162 is cell 81, which is column 2 of row 2 counted from 1.
        for (std::size_t i = 0; i < size; i += 2) {
            if (frame.Cells[i] != Cells_[i] || frame.Cells[i + 1] != Cells_[i + 1] ||
                (blinkTurned && (frame.Cells[i + 1] & 0x80)))
                mark(static_cast<int>(i / 2 % ScreenColumns) + 1, static_cast<int>(i / 2 / ScreenColumns) + 1);
        }
        const bool cursorMoved = std::memcmp(&frame.Cursor, &Cursor_, sizeof Cursor_) != 0;
        // CursorPhase_ tells whether the last image contained the cursor. Both places are marked,
        // the old one to erase it and the new one to draw it; a cursor dark before and after may
        // move without any redraw.
        if ((cursorShown || CursorPhase_) && (cursorMoved || cursorShown != CursorPhase_)) {
            mark(Cursor_.Column, Cursor_.Row);
            mark(frame.Cursor.Column, frame.Cursor.Row);
        }
        for (int row = 1; row <= rows && any; ++row)
            for (int column = 1; column <= ScreenColumns; ++column)
                if (dirty[static_cast<std::size_t>(row - 1) * ScreenColumns + static_cast<std::size_t>(column - 1)])
                    render::DrawCell(view, Image_, column, row);
    }
    // Kept even when nothing is sent, for instance after a move of a dark cursor, so the next
    // comparison starts from the latest frame.
    Cells_.assign(frame.Cells, frame.Cells + size);
    Font_ = frame.Font;
    FontCellWidth_ = frame.CellWidth;
    FontGeneration_ = frame.FontGeneration;
    Palette_ = frame.Palette;
    Monochrome_ = frame.Monochrome;
    BlinkEnabled_ = frame.BlinkEnabled;
    CellPhase_ = cellPhase;
    CursorPhase_ = cursorShown;
    CursorShown_ = frame.CursorVisible;
    Cursor_ = frame.Cursor;
    // Looked up here for NextChange, from the attribute bytes at the odd offsets.
    AnyBlink_ = false;
    for (std::size_t i = 1; i < size && frame.BlinkEnabled && !AnyBlink_; i += 2) AnyBlink_ = (Cells_[i] & 0x80) != 0;
    if (!any) return;

    if (whole) {
        // What the terminal showed goes first: the tiles of another size or mode, the text.
        if (Protocol_ == GraphicsProtocol::Kitty) out.Put("\x1b_Ga=d,d=A,q=2;\x1b\\");
        // Attributes are reset before the erase, since many terminals fill the cleared screen with
        // the current background colour.
        out.Put("\x1b[0m\x1b[2J");
        Valid_ = true;
    }
    auto isDirty = [&](int column, int row) {  // 0-based
        return dirty[static_cast<std::size_t>(row) * ScreenColumns + static_cast<std::size_t>(column)] != 0;
    };
    if (Protocol_ == GraphicsProtocol::Kitty) {
        // KittyTileColumns must divide ScreenColumns, or the columns left over would not be sent.
        // A tile's id follows from its place: with four tiles to a row, row 2 tile 1 is
        // KittyFirstImage + 9, so resending it replaces that same tile.
        const int tiles = ScreenColumns / KittyTileColumns;
        for (int row = 0; row < rows; ++row) {
            for (int tile = 0; tile < tiles; ++tile) {
                bool changed = false;
                for (int c = tile * KittyTileColumns; c < (tile + 1) * KittyTileColumns && !changed; ++c)
                    changed = isDirty(c, row);
                if (!changed) continue;
                const Rect rect = CanvasOf(tile * KittyTileColumns, row, (tile + 1) * KittyTileColumns, row + 1);
                Scale(rect);
                SendKittyTile(rect, KittyFirstImage + static_cast<std::uint32_t>(row * tiles + tile), out);
            }
        }
        return;
    }
    // Sixel: each run of rows with changes is one image, as wide as the changes in it.
    for (int row = 0; row < rows;) {
        int first = ScreenColumns, last = -1;
        for (int c = 0; c < ScreenColumns; ++c)
            if (isDirty(c, row)) {
                first = std::min(first, c);
                last = std::max(last, c);
            }
        if (last < 0) {
            ++row;
            continue;
        }
        // Grows the run down to the first unchanged row, widening first and last on the way.
        // Changes in rows 3, 4 and 5 and in row 9 make two images, and unchanged cells between the
        // outer columns are sent along.
        int end = row + 1;
        for (; end < rows; ++end) {
            bool changed = false;
            for (int c = 0; c < ScreenColumns; ++c)
                if (isDirty(c, end)) {
                    changed = true;
                    first = std::min(first, c);
                    last = std::max(last, c);
                }
            if (!changed) break;
        }
        const Rect rect = CanvasOf(first, row, last + 1, end);
        Scale(rect);
        SendSixel(rect, out);
        row = end;
    }
}

}  // namespace terminal
