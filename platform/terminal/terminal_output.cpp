/*
 * Turns text-mode screen cells into the bytes a terminal needs to show them, working from a record
 * of what it shows already. Draw maps the cells to looks in Next_, lets the terminal scroll rows
 * that moved where that pays, then writes the cells in which Next_ and Shown_ differ. Shown_, Pen_
 * and the cursor members mirror the terminal, so they hold only while nothing else writes to it;
 * Invalidate drops them. Bytes gather in an OutputBuffer and reach its sink when it is full or
 * flushed, so the last ones wait for a Flush. The two writers at the end put cells out as lines of
 * text.
 */
#include "platform/terminal/terminal_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend/tables.h"
#include "platform/display/attribute.h"
#include "platform/display/colour_order.h"
#include "platform/display/utf8.h"

using backend::Cp437ToUnicode;
using backend::VgaPalette;

namespace terminal {

namespace {

// Setting bit 0x20 folds a letter to lower case ('U' 0x55 becomes 'u' 0x75) and leaves digits and
// '-' alone, as they have the bit already. Null text, such as an unset environment variable,
// contains nothing.
bool ContainsNoCase(const char* text, const char* word)
{
    if (!text) return false;
    std::size_t n = std::strlen(word);
    for (const char* p = text; *p; ++p) {
        std::size_t i = 0;
        while (i < n && p[i] && (p[i] | 0x20) == (word[i] | 0x20)) ++i;
        if (i == n) return true;
    }
    return false;
}

// Screen-memory characters that show nothing.
bool BlankChar(std::uint8_t ch) { return ch == 0 || ch == ' ' || ch == 255; }

// The 128 upper code page 437 characters as ASCII: letters without their accents, box lines as
// - | + =, shades and blocks as : % #.
constexpr char UpperAscii[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    ":%#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
// One character for each code from 0 to 31, indexed by the code itself: 24, the up arrow, gives
// '^'.
constexpr char LowAscii[] = " oo****.#o#mfdd*><|!PS_|^v><L-^v";

}  // namespace

// COLORTERM is asked before TERM, so a terminal of type xterm-256color that also announces
// truecolor gets true colour. With both null the answer is the sixteen colours.
ColourMode ColourModeFor(const char* term, const char* colorterm)
{
    if (ContainsNoCase(colorterm, "truecolor") || ContainsNoCase(colorterm, "24bit")) return ColourMode::TrueColour;
    if (ContainsNoCase(term, "256color")) return ColourMode::Xterm256;
    return ColourMode::Ansi16;
}

// The first variable that is set and not empty decides alone, in the order LC_ALL, LC_CTYPE, LANG.
// With LC_ALL=C and LANG=en_US.UTF-8 the answer is no, since LANG is not reached.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang)
{
    const char* locale = nullptr;
    for (const char* candidate : {lcAll, lcCtype, lang}) {
        if (candidate && *candidate) {
            locale = candidate;
            break;
        }
    }
    return ContainsNoCase(locale, "utf-8") || ContainsNoCase(locale, "utf8");
}

TextPalette DefaultTextPalette() { return VgaPalette; }

std::uint8_t Xterm256Of(int vgaColour) { return Xterm256OfRgb(VgaPalette[static_cast<std::size_t>(vgaColour & 15)]); }

// Takes the smallest sum of squared differences over red, green and blue. A distance of -1 means
// nothing has been compared yet; on a tie the lower colour number stays, because only a strictly
// smaller distance replaces it.
std::uint8_t NearestVgaColour(std::uint32_t rgb)
{
    auto part = [](std::uint32_t colour, int shift) { return static_cast<long>(colour >> shift & 0xFF); };
    std::uint8_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < VgaPalette.size(); ++i) {
        long d = 0;
        for (int shift : {16, 8, 0}) {
            const long step = part(VgaPalette[i], shift) - part(rgb, shift);
            d += step * step;
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

// Tries the 6x6x6 colour cube (16 to 231) and then the 24 greys (232 to 255). Colours 0 to 15 are
// left out because users can redefine them. For 0xAA5500 the nearest levels are 175, 95 and 0, so
// the result is 16 + 3*36 + 1*6 + 0 = 130; 0x808080 is exactly the grey 8 + 10*12, which is 244.
std::uint8_t Xterm256OfRgb(std::uint32_t rgb)
{
    int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
    static constexpr int Levels[6] = {0, 95, 135, 175, 215, 255};
    int best = 16;
    long bestDistance = -1;
    auto consider = [&](int index, int cr, int cg, int cb) {
        long d = static_cast<long>(cr - r) * (cr - r) + static_cast<long>(cg - g) * (cg - g) +
                 static_cast<long>(cb - b) * (cb - b);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = index;
        }
    };
    for (int i = 0; i < 216; ++i) consider(16 + i, Levels[i / 36], Levels[i / 6 % 6], Levels[i % 6]);
    for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
    return static_cast<std::uint8_t>(best);
}

char AsciiOf(std::uint8_t ch)
{
    if (ch < 32) return LowAscii[ch];
    if (ch == 127) return '^';
    if (ch < 127) return static_cast<char>(ch);
    return UpperAscii[ch - 128];
}

// --- output buffer ----------------------------------------------------------------------------

void OutputBuffer::Put(const char* text) { Put(text, std::strlen(text)); }

// Flushes only when another byte has to go into a full buffer, so a text longer than the buffer
// goes out in pieces and a buffer filled exactly stays until the next Put or Flush.
void OutputBuffer::Put(const char* bytes, std::size_t count)
{
    while (count > 0) {
        if (Used_ == sizeof Data_) Flush();
        const std::size_t n = std::min(count, sizeof Data_ - Used_);
        std::memcpy(Data_ + Used_, bytes, n);
        Used_ += n;
        bytes += n;
        count -= n;
    }
}

// Digits come out lowest first and are sent in reverse. The do loop runs at least once, so 0 is
// written as "0"; a 32-bit value has at most ten digits.
void OutputBuffer::PutNumber(unsigned value)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n > 0) Put(digits[--n]);
}

void OutputBuffer::PutUtf8(char32_t c)
{
    char bytes[display::MaxUtf8Bytes];
    Put(bytes, display::EncodeUtf8(c, bytes));
}

// Without a sink the bytes are dropped but still counted in Written_. An empty buffer does not
// call the sink at all.
void OutputBuffer::Flush()
{
    if (Used_ == 0) return;
    if (Sink_) Sink_(Context_, Data_, Used_);
    Written_ += Used_;
    Used_ = 0;
}

// --- looks ------------------------------------------------------------------------------------

CellLook LookOf(std::uint8_t ch, TextAttribute attribute, bool monochrome, bool blinkOn, bool blinkEnabled)
{
    // A glyph that is not to be seen becomes a space in the cell's own colours. Its look then
    // differs from the one with the glyph shown, so Draw's comparison notices the change and
    // overwrites the cell.
    const display::CellColours colours = display::ColoursOf(attribute, monochrome, blinkOn, blinkEnabled);
    return {colours.GlyphShown ? ch : std::uint8_t{' '}, colours.Foreground, colours.Background, colours.Underline};
}

// --- renderer ---------------------------------------------------------------------------------

void ScreenRenderer::SetTerminalSize(int columns, int rows)
{
    // A size below 1 is raised to 1, since Draw computes positions from the last row and column.
    // Only a real change of size forces a repaint.
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    if (columns != TermColumns_ || rows != TermRows_) Valid_ = false;
    TermColumns_ = columns;
    TermRows_ = rows;
}

// The value -1 matches no position, visibility or shape, so the next Draw sends each of them anew
// instead of trusting the old state. Clearing Valid_ makes that Draw clear the screen and write
// all visible cells.
void ScreenRenderer::Invalidate()
{
    Valid_ = false;
    PenKnown_ = false;
    CursorColumn_ = CursorRow_ = -1;
    CursorVisible_ = -1;
    CursorShape_ = -1;
}

// Composes the message in a local buffer, then copies as much as fits into text and ends it with a
// null; size must be at least 1. The terminal's size comes first: " Terminal too small: 60x20,
// needs 80x25 - please enlarge it ".
void ScreenRenderer::NoticeText(int needColumns, int needRows, int haveColumns, int haveRows, char* text,
                                std::size_t size)
{
    // Kept free of printf so that it can be built anywhere.
    char buffer[160];
    std::size_t n = 0;
    auto add = [&](const char* s) {
        while (*s && n + 1 < sizeof buffer) buffer[n++] = *s++;
    };
    auto number = [&](int v) {
        char d[12];
        int k = 0;
        do {
            d[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v && k < 11);
        while (k > 0 && n + 1 < sizeof buffer) buffer[n++] = d[--k];
    };
    add(" Terminal too small: ");
    number(haveColumns);
    add("x");
    number(haveRows);
    add(", needs ");
    number(needColumns);
    add("x");
    number(needRows);
    add(" - please enlarge it ");
    buffer[n] = 0;
    std::size_t copy = n < size - 1 ? n : size - 1;
    std::memcpy(text, buffer, copy);
    text[copy] = 0;
}

// Positions count from 0 here and from 1 in the sequences. From an unknown position, column 4 of
// row 9 is sent as ESC [ 10;5 H; within a known row the shorter column form (G) does, and at the
// right place nothing is sent. Column 0 is left out of the H form because 1 is its default.
void ScreenRenderer::MoveTo(int column, int row, OutputBuffer& out)
{
    if (CursorRow_ == row && CursorColumn_ == column) return;
    out.Put("\x1b[");
    if (CursorRow_ == row && CursorColumn_ >= 0) {
        out.PutNumber(static_cast<unsigned>(column + 1));
        out.Put('G');
    } else {
        out.PutNumber(static_cast<unsigned>(row + 1));
        if (column > 0) {
            out.Put(';');
            out.PutNumber(static_cast<unsigned>(column + 1));
        }
        out.Put('H');
    }
    CursorRow_ = row;
    CursorColumn_ = column;
}

void ScreenRenderer::BuildColourCodes()
{
    // In 16 colours a loaded palette shows as the nearest of the sixteen.
    for (std::size_t i = 0; i < Shown16_.size(); ++i)
        Shown16_[i] = Palette_[i] == VgaPalette[i] ? static_cast<std::uint8_t>(i) : NearestVgaColour(Palette_[i]);
    // Entries 0 to 15 are foregrounds and 16 to 31 backgrounds; PutColour indexes them the same
    // way. Each holds just the SGR parameters, without ESC [ and m, so that several can be joined
    // in one sequence.
    for (int i = 0; i < 32; ++i) {
        const bool foreground = i < 16;
        const int vga = i & 15;
        ColourCode& code = ColourCodes_[static_cast<std::size_t>(i)];
        // The codes are rebuilt in place for every new palette, so the old length must go before
        // text is appended.
        code.Length = 0;
        auto put = [&](const char* text) {
            while (*text) code.Text[code.Length++] = *text++;
        };
        auto number = [&](unsigned value) {
            char digits[4];
            int n = 0;
            do {
                digits[n++] = static_cast<char>('0' + value % 10);
                value /= 10;
            } while (value);
            while (n > 0) code.Text[code.Length++] = digits[--n];
        };
        switch (Colours_) {
        case ColourMode::TrueColour: {
            std::uint32_t rgb = Palette_[static_cast<std::size_t>(vga)];
            put(foreground ? "38;2;" : "48;2;");
            number(rgb >> 16 & 0xFF);
            put(";");
            number(rgb >> 8 & 0xFF);
            put(";");
            number(rgb & 0xFF);
            break;
        }
        case ColourMode::Xterm256:
            put(foreground ? "38;5;" : "48;5;");
            number(Xterm256OfRgb(Palette_[static_cast<std::size_t>(vga)]));
            break;
        case ColourMode::Ansi16: {
            // Bright foregrounds come from bold (PutFullStyle, SetStyle); a bright background has
            // its own codes where the terminal takes them, else it is drawn in its dim colour.
            const int shown = Shown16_[static_cast<std::size_t>(vga)];
            // A bright background thus costs no extra parameter: base 100 selects it directly.
            // Bold could not do it, as it acts on the foreground.
            const unsigned base = foreground ? 30 : (shown & 8) && BrightBackgrounds_ ? 100 : 40;
            number(base + display::AnsiColourOf(shown));
            break;
        }
        }
    }
}

// The caller's first says whether a parameter has been written since ESC [; it decides on the ';'
// and is cleared here, so calls can follow one another in one sequence.
void ScreenRenderer::PutColour(bool foreground, int vga, OutputBuffer& out, bool& first) const
{
    if (!first) out.Put(';');
    first = false;
    const ColourCode& code = ColourCodes_[static_cast<std::size_t>((foreground ? 0 : 16) + (vga & 15))];
    out.Put(code.Text, code.Length);
}

// Starts with 0, which resets everything, so the result does not depend on what was set before. In
// sixteen colours white (15) on blue (1) with the VGA palette gives ESC [ 0;1;37;44 m. It leaves
// Pen_ alone, which lets the text writers below use it without touching Draw's state.
void ScreenRenderer::PutFullStyle(const CellLook& look, OutputBuffer& out, bool blink) const
{
    out.Put("\x1b[0");
    // The leading 0 is a parameter already, so the colours that follow need their ';'.
    bool first = false;
    if (Colours_ == ColourMode::Ansi16 && Shown16_[look.Foreground & 15] >= 8) out.Put(";1");
    PutColour(true, look.Foreground, out, first);
    PutColour(false, look.Background, out, first);
    if (look.Underline) out.Put(";4");
    if (blink) out.Put(";5");
    out.Put('m');
}

void ScreenRenderer::SetStyle(const CellLook& look, OutputBuffer& out)
{
    // With no known pen there is nothing to compare with, so the whole style is sent, beginning
    // with a reset. From then on Pen_ tells what the terminal has set.
    if (!PenKnown_) {
        PutFullStyle(look, out);
        Pen_ = look;
        PenKnown_ = true;
        return;
    }
    bool fg = look.Foreground != Pen_.Foreground, bg = look.Background != Pen_.Background,
         ul = look.Underline != Pen_.Underline;
    if (!fg && !bg && !ul) return;
    out.Put("\x1b[");
    bool first = true;
    if (fg) {
        if (Colours_ == ColourMode::Ansi16) {
            const int shown = Shown16_[look.Foreground & 15], wasShown = Shown16_[Pen_.Foreground & 15];
            bool bright = shown >= 8, wasBright = wasShown >= 8;
            // In this mode brightness is the bold attribute: going from 7 to 15 with the VGA
            // palette sends only 1, and going back sends 22.
            if (bright != wasBright) {
                out.Put(bright ? "1" : "22");
                first = false;
            }
            if ((shown & 7) != (wasShown & 7)) PutColour(true, look.Foreground, out, first);
        } else {
            PutColour(true, look.Foreground, out, first);
        }
    }
    if (bg) PutColour(false, look.Background, out, first);
    if (ul) {
        if (!first) out.Put(';');
        out.Put(look.Underline ? "4" : "24");
    }
    out.Put('m');
    Pen_ = look;
}

void ScreenRenderer::PutGlyph(std::uint8_t ch, OutputBuffer& out) const
{
    if (!Utf8_) {
        out.Put(AsciiOf(ch));
        return;
    }
    char32_t c = Cp437ToUnicode[ch];
    // The table holds no control characters; a wrong entry must still never reach the terminal
    // as one.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = U'?';
    out.PutUtf8(c);
}

// A null palette means the VGA colours. Looks hold colour numbers, not RGB values, so a cell
// compares equal under the old and the new palette; without clearing Valid_ it would keep its old
// colours on the terminal.
void ScreenRenderer::TakePalette(const TextPalette* palette)
{
    const TextPalette& wanted = palette ? *palette : VgaPalette;
    if (wanted == Palette_) return;
    Palette_ = wanted;
    BuildColourCodes();
    Valid_ = false;
}

namespace {

// What Shown_ holds for a cell whose look on the terminal is not known: no look has it.
constexpr CellLook UnknownLook{0, 0xFF, 0xFF, false};

// Covers glyph, colours and underline of all the columns, in order. Equal hashes merely suggest a
// move: Draw compares the cells themselves afterwards, so a collision can cost bytes but not leave
// a wrong cell.
std::uint64_t RowHash(const CellLook* cells)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (int c = 0; c < ScreenColumns; ++c) {
        const std::uint32_t packed = static_cast<std::uint32_t>(cells[c].Glyph) |
                                     static_cast<std::uint32_t>(cells[c].Foreground) << 8 |
                                     static_cast<std::uint32_t>(cells[c].Background) << 16 |
                                     static_cast<std::uint32_t>(cells[c].Underline) << 24;
        hash = (hash ^ packed) * 1099511628211ull;
    }
    return hash;
}

int CellsDiffering(const CellLook* a, const CellLook* b)
{
    int n = 0;
    for (int c = 0; c < ScreenColumns; ++c)
        if (!(a[c] == b[c])) ++n;
    return n;
}

}  // namespace

// A positive Shift moves text up: row r of Next_ is found at row r + Shift of Shown_. Both must be
// filled to the full width, and rows may be at most 50, the size of the hash arrays. A Shift of 0
// means no move is worth it.
ScreenRenderer::ScrollMove ScreenRenderer::FindScroll(int rows) const
{
    auto nextRow = [&](int r) { return &Next_[static_cast<std::size_t>(r) * ScreenColumns]; };
    auto shownRow = [&](int r) { return &Shown_[static_cast<std::size_t>(r) * ScreenColumns]; };
    std::array<std::uint64_t, 50> nextHash{}, shownHash{};
    for (int r = 0; r < rows; ++r) {
        nextHash[static_cast<std::size_t>(r)] = RowHash(nextRow(r));
        shownHash[static_cast<std::size_t>(r)] = RowHash(shownRow(r));
    }
    auto at = [](const std::array<std::uint64_t, 50>& hashes, int r) { return hashes[static_cast<std::size_t>(r)]; };

    // The shift that brings the most rows that are wrong where they stand to a place where they
    // are right (by their hashes; the cost below compares the cells themselves).
    int bestShift = 0, bestGain = 0;
    for (int k = 1; k < rows; ++k) {
        // Small shifts are tried first, and up before down; only a greater gain replaces the best,
        // so a tie keeps the shorter move.
        for (int shift : {k, -k}) {
            int gain = 0;
            for (int r = std::max(0, -shift); r < rows && r + shift < rows; ++r)
                if (at(nextHash, r) != at(shownHash, r) && at(nextHash, r) == at(shownHash, r + shift)) ++gain;
            if (gain > bestGain) {
                bestGain = gain;
                bestShift = shift;
            }
        }
    }
    // A single row in its right place is not worth setting a scroll region for.
    if (bestGain < 2) return {};

    // The region reaches from the first to the last row the gaining rows come from or go to.
    ScrollMove move{rows, -1, bestShift};
    // Say a pager moves rows 1 to 23 up by one between a fixed header and status line. Rows 1 to
    // 22 gain, coming from 2 to 23, so the region is 1 to 23 and rows 0 and 24 stay put. Row 23
    // would come from 24, outside the region, and counts as brought in.
    for (int r = std::max(0, -bestShift); r < rows && r + bestShift < rows; ++r) {
        if (at(nextHash, r) == at(shownHash, r) || at(nextHash, r) != at(shownHash, r + bestShift)) continue;
        move.Top = std::min({move.Top, r, r + bestShift});
        move.Bottom = std::max({move.Bottom, r, r + bestShift});
    }
    const int k = std::abs(bestShift);
    // Cells to write without the move and with it; the rows it brings in are written whole, and
    // the move itself costs about as much as a dozen cells.
    int without = 0, with = 0;
    for (int r = move.Top; r <= move.Bottom; ++r) {
        without += CellsDiffering(nextRow(r), shownRow(r));
        const int from = r + bestShift;
        const bool broughtIn = bestShift > 0 ? from > move.Bottom : from < move.Top;
        with += broughtIn ? ScreenColumns : CellsDiffering(nextRow(r), shownRow(from));
    }
    with += 12 + k;
    return with < without ? move : ScrollMove{};
}

// Carries out the move on the terminal and repeats it in Shown_, so that Draw then finds just the
// cells that are still wrong. The region holds both ends of the shift, so it is at least one row
// taller than the shift.
void ScreenRenderer::Scroll(const ScrollMove& move, OutputBuffer& out)
{
    // The rows brought in take the pen's background; past the screen's 80 columns they must
    // stay in the terminal's own colours, as the repaint left them.
    if (TermColumns_ > ScreenColumns && PenKnown_) {
        out.Put("\x1b[0m");
        PenKnown_ = false;
    }
    out.Put("\x1b[");
    out.PutNumber(static_cast<unsigned>(move.Top + 1));
    out.Put(';');
    out.PutNumber(static_cast<unsigned>(move.Bottom + 1));
    out.Put('r');
    // Setting the region puts the cursor home. Index and reverse index work on every terminal
    // that has a region (the Linux console has no CSI S and T).
    CursorColumn_ = CursorRow_ = 0;
    const int k = std::abs(move.Shift);
    // Index scrolls only from the region's bottom row and reverse index only from its top row;
    // elsewhere they would just move the cursor.
    MoveTo(0, move.Shift > 0 ? move.Bottom : move.Top, out);
    for (int i = 0; i < k; ++i) {
        out.Put('\x1b');
        out.Put(move.Shift > 0 ? 'D' : 'M');
    }
    // Gives the whole screen back as the scroll region, which homes the cursor once more.
    out.Put("\x1b[r");
    CursorColumn_ = CursorRow_ = 0;

    auto row = [&](int r) { return Shown_.begin() + static_cast<std::ptrdiff_t>(r) * ScreenColumns; };
    if (move.Shift > 0) {
        // Source and target overlap, so the copy runs from the front when rows move up and from
        // the back when they move down; the other way round it would read rows it had already
        // overwritten. The rows brought in get a look no cell can have, so Draw rewrites them in
        // full.
        std::copy(row(move.Top + k), row(move.Bottom + 1), row(move.Top));
        std::fill(row(move.Bottom + 1 - k), row(move.Bottom + 1), UnknownLook);
    } else {
        std::copy_backward(row(move.Top), row(move.Bottom + 1 - k), row(move.Bottom + 1));
        std::fill(row(move.Top), row(move.Top + k), UnknownLook);
    }
}

void ScreenRenderer::Draw(const Frame& frame, OutputBuffer& out)
{
    // Must come before the test for a full repaint below, since a new palette clears Valid_.
    TakePalette(frame.Palette);
    const int rows = frame.Rows;
    TooSmall_ = TermColumns_ < ScreenColumns || TermRows_ < rows;
    const int visibleColumns = TermColumns_ < ScreenColumns ? TermColumns_ : ScreenColumns;
    // When the frame does not fit, the terminal's last row is kept for the notice: a 60x20
    // terminal shows 60 columns and 19 rows of an 80x25 screen, and a terminal of one row shows
    // the notice alone.
    int visibleRows = TooSmall_ ? TermRows_ - 1 : rows;
    if (visibleRows > rows) visibleRows = rows;
    if (visibleRows < 0) visibleRows = 0;

    bool cursorHidden = false;
    // Called just before cells are written, so a frame without changes neither hides nor reshows
    // the cursor. An unknown visibility (-1) counts as visible.
    auto beginChange = [&] {
        if (CursorVisible_ != 0 && !cursorHidden) {
            // The cursor would flicker across the screen while the cells are written.
            out.Put("\x1b[?25l");
            CursorVisible_ = 0;
            cursorHidden = true;
        }
    };

    // A change of bit 7's meaning repaints everything, as a change of mode does.
    bool all = !Valid_ || rows != ShownRows_ || frame.BlinkEnabled != ShownBlinkEnabled_;
    if (all) {
        // The reset goes before the clear because many terminals erase with the current
        // background. It also leaves a style that Pen_ does not describe, so the pen counts as
        // unknown.
        beginChange();
        out.Put("\x1b[0m\x1b[H\x1b[2J");
        PenKnown_ = false;
        CursorColumn_ = 0;
        CursorRow_ = 0;
    }

    HasBlink_ = false;
    // Looks at all the frame's rows, even those the terminal has no room for, and only while bit 7
    // of the attribute means blinking.
    for (int r = 0; r < rows && frame.BlinkEnabled; ++r) {
        const std::uint8_t* row = frame.Cells + static_cast<std::size_t>(r) * ScreenColumns * 2;
        for (int c = 0; c < ScreenColumns; ++c)
            if (row[c * 2 + 1] & 0x80) HasBlink_ = true;
    }

    int changedRows = 0;
    // The looks of all visible rows are built before a cell is written, because FindScroll
    // compares whole screens.
    for (int r = 0; r < visibleRows; ++r) {
        const std::uint8_t* row = frame.Cells + static_cast<std::size_t>(r) * ScreenColumns * 2;
        CellLook* next = &Next_[static_cast<std::size_t>(r) * ScreenColumns];
        for (int c = 0; c < visibleColumns; ++c)
            next[c] = LookOf(row[c * 2], row[c * 2 + 1], frame.Monochrome, frame.BlinkOn, frame.BlinkEnabled);
        if (!all && !std::equal(next, next + visibleColumns, &Shown_[static_cast<std::size_t>(r) * ScreenColumns]))
            ++changedRows;
    }
    // Rows that moved up or down together (a pager's scroll) are moved by the terminal.
    if (!all && !TooSmall_ && changedRows >= 2) {
        if (const ScrollMove move = FindScroll(visibleRows); move.Shift != 0) {
            beginChange();
            Scroll(move, out);
        }
    }

    // Runs after a possible scroll, which has changed Shown_, so it writes only what the move did
    // not put right.
    for (int r = 0; r < visibleRows; ++r) {
        const CellLook* looks = &Next_[static_cast<std::size_t>(r) * ScreenColumns];
        CellLook* shown = &Shown_[static_cast<std::size_t>(r) * ScreenColumns];
        auto changed = [&](int c) { return all || !(looks[c] == shown[c]); };
        int c = 0;
        while (c < visibleColumns) {
            if (!changed(c)) {
                ++c;
                continue;
            }
            // A run of changed cells; short stretches of unchanged ones inside it are rewritten,
            // which costs less than moving the cursor over them.
            int last = c;
            // Up to three unchanged cells are bridged. Changes in columns 10 and 14 make one run
            // of five cells; with 10 and 15 the search stops at column 14, four past the last
            // change, and two runs are written.
            for (int j = c + 1; j < visibleColumns; ++j) {
                if (changed(j))
                    last = j;
                else if (j - last > 3)
                    break;
            }
            beginChange();
            MoveTo(c, r, out);
            for (int k = c; k <= last; ++k) {
                SetStyle(looks[k], out);
                PutGlyph(looks[k].Glyph, out);
                // Recorded as soon as it is written, so Shown_ keeps matching the terminal.
                shown[k] = looks[k];
            }
            // After a glyph in the terminal's last column the cursor may stay there or wrap,
            // depending on the terminal. The position is then marked unknown, and the next MoveTo
            // sends it in full.
            if (last + 1 < TermColumns_) {
                CursorColumn_ = last + 1;
            } else {
                CursorColumn_ = -1;
                CursorRow_ = -1;
            }
            c = last + 1;
        }
    }

    // Written on a full repaint only: the cells never reach the terminal's last row while it is
    // too small, so the notice stays until the next repaint.
    if (all && TooSmall_) {
        char text[160];
        NoticeText(ScreenColumns, rows, TermColumns_, TermRows_, text, sizeof text);
        // The last column is left free, so that the text cannot wrap and scroll the screen.
        std::size_t limit = static_cast<std::size_t>(TermColumns_ > 1 ? TermColumns_ - 1 : 1);
        if (std::strlen(text) > limit) text[limit] = 0;
        MoveTo(0, TermRows_ - 1, out);
        out.Put("\x1b[0;7m");
        out.Put(text);
        out.Put("\x1b[0m");
        PenKnown_ = false;
        CursorColumn_ = -1;
        CursorRow_ = -1;
    }

    Valid_ = true;
    ShownRows_ = rows;
    ShownBlinkEnabled_ = frame.BlinkEnabled;

    // The frame counts the cursor's position from 1, with 0 or less being off the screen. A cursor
    // outside the visible part is hidden rather than moved to an edge.
    bool show = frame.CursorVisible && frame.CursorColumn >= 1 && frame.CursorColumn <= visibleColumns &&
                frame.CursorRow >= 1 && frame.CursorRow <= visibleRows;
    if (show) {
        MoveTo(frame.CursorColumn - 1, frame.CursorRow - 1, out);
        // DECSCUSR 3 and 1 blink, as the hardware cursor does; the Linux console's own codes
        // are 2 (underline) and 6 (block).
        int shape = LinuxCursor_ ? (frame.CursorUnderline ? 2 : 6) : (frame.CursorUnderline ? 3 : 1);
        if (shape != CursorShape_) {
            out.Put(LinuxCursor_ ? "\x1b[?" : "\x1b[");
            out.PutNumber(static_cast<unsigned>(shape));
            out.Put(LinuxCursor_ ? "c" : " q");
            CursorShape_ = shape;
        }
        // Also brings back the cursor that beginChange hid, now that it stands in its place.
        if (CursorVisible_ != 1) {
            out.Put("\x1b[?25h");
            CursorVisible_ = 1;
        }
    } else if (CursorVisible_ != 0) {
        out.Put("\x1b[?25l");
        CursorVisible_ = 0;
    }
}

// Writes the screen as ordinary lines, without trailing blanks or blank rows at the end; blank
// rows in between stay as empty lines. Blanks are judged by character alone, so a coloured stretch
// without text at the end of a row is dropped too.
void WriteFinalScreen(const ScreenRenderer& renderer, const std::uint8_t* cells, int rows, bool monochrome,
                      bool blinkEnabled, OutputBuffer& out)
{
    auto cell = [&](int r, int c) { return cells + (static_cast<std::size_t>(r) * ScreenColumns + c) * 2; };
    int lastRow = -1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < ScreenColumns; ++c)
            if (!BlankChar(cell(r, c)[0])) lastRow = r;
    for (int r = 0; r <= lastRow; ++r) {
        int lastColumn = -1;
        for (int c = 0; c < ScreenColumns; ++c)
            if (!BlankChar(cell(r, c)[0])) lastColumn = c;
        bool styled = false;
        CellLook pen;
        for (int c = 0; c <= lastColumn; ++c) {
            const std::uint8_t* p = cell(r, c);
            // A blinking cell stays in its visible half; a bright background stays bright.
            TextAttribute attribute = blinkEnabled ? static_cast<TextAttribute>(p[1] & 0x7F) : p[1];
            CellLook look = LookOf(p[0], attribute, monochrome, true, blinkEnabled);
            // Attribute 7, the normal one, is written in the terminal's own default colours, so
            // plain text fits in with what surrounds it.
            bool plain = attribute == 7;
            if (plain) {
                if (styled) {
                    out.Put("\x1b[0m");
                    styled = false;
                }
            } else if (!styled || look.Foreground != pen.Foreground || look.Background != pen.Background ||
                       look.Underline != pen.Underline) {
                renderer.PutFullStyle(look, out);
                styled = true;
                pen = look;
            }
            renderer.PutGlyph(look.Glyph, out);
        }
        // Ends the style before the line break, so that no background runs on into the next line.
        if (styled) out.Put("\x1b[0m");
        out.Put("\r\n");
    }
}

// Writes cells of a block of any width as lines of text, with styles only when colours is set.
// Unlike WriteFinalScreen it judges blanks by their look: spaces on blue at the end of a row are
// kept with colours and dropped without.
void WriteTextCells(const ScreenRenderer& renderer, bool colours, const std::uint8_t* cells, int columns, int rows,
                    bool blinkEnabled, OutputBuffer& out)
{
    auto cell = [&](int r, int c) { return cells + (static_cast<std::size_t>(r) * columns + c) * 2; };
    auto blinks = [&](const std::uint8_t* p) { return blinkEnabled && (p[1] & 0x80); };
    auto look = [&](const std::uint8_t* p) {
        // A blinking cell is written in its visible half; SGR 5 makes it blink where it is shown.
        const TextAttribute attribute = blinkEnabled ? static_cast<TextAttribute>(p[1] & 0x7F) : p[1];
        return LookOf(p[0], attribute, false, true, blinkEnabled);
    };
    // What a cell leaves on the page when it is dropped: nothing, if it is a blank in the
    // default colours (or colours are not written at all).
    auto empty = [&](const std::uint8_t* p) {
        const CellLook shown = look(p);
        if (shown.Glyph != ' ' && !BlankChar(shown.Glyph)) return false;
        return !colours || (shown.Background == 0 && !shown.Underline && !blinks(p));
    };
    // A row with nothing to show keeps -1, so the loop below writes no cell for it, just its line
    // end.
    std::vector<int> lastColumns(static_cast<std::size_t>(rows), -1);
    int lastRow = -1;
    for (int r = 0; r < rows; ++r) {
        // Searching from the right, the first cell that is not empty is the row's last. Rows go
        // downwards, so lastRow ends as the lowest row with content.
        for (int c = columns - 1; c >= 0; --c) {
            if (!empty(cell(r, c))) {
                lastColumns[static_cast<std::size_t>(r)] = c;
                lastRow = r;
                break;
            }
        }
    }
    for (int r = 0; r <= lastRow; ++r) {
        bool styled = false;
        CellLook pen;
        bool penBlinks = false;
        for (int c = 0; c <= lastColumns[static_cast<std::size_t>(r)]; ++c) {
            const std::uint8_t* p = cell(r, c);
            const CellLook shown = look(p);
            if (colours) {
                // Light grey on black without underline or blinking counts as plain and gets no
                // codes, which leaves it in the reader's default colours.
                const bool plain = shown.Foreground == 7 && shown.Background == 0 && !shown.Underline && !blinks(p);
                if (plain) {
                    if (styled) out.Put("\x1b[0m");
                    styled = false;
                } else if (!styled || shown.Foreground != pen.Foreground || shown.Background != pen.Background ||
                           shown.Underline != pen.Underline || blinks(p) != penBlinks) {
                    // Blinking is not part of the look, so it is compared on its own and passed
                    // along; otherwise two cells that differ only in bit 7 would share one style.
                    renderer.PutFullStyle(shown, out, blinks(p));
                    styled = true;
                    pen = shown;
                    penBlinks = blinks(p);
                }
            }
            renderer.PutGlyph(shown.Glyph, out);
        }
        if (colours) out.Put("\x1b[0m");
        out.Put('\n');
    }
}

}  // namespace terminal
