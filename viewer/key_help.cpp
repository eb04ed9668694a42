/*
 * Holds the key and mouse help as tables of phrases and lays any of them out in two ways:
 * KeyHelpText as wrapped lines of text, KeyHelpBox as a framed box drawn over a copy of a screen.
 * Both take a span from one of the accessors and keep the table's order, so a new entry needs no
 * change to the layout code. Widths are counted in bytes, one per column, which holds while the
 * phrases stay ASCII.
 */
#include "viewer/key_help.h"

#include <algorithm>

namespace viewer {

namespace {

constexpr KeyHelp ListKeyTable[] = {
    {"Up, Down, PgUp, PgDn, Home, End", "move"},
    {"F2", "rows"},
    {"F3", "pausing"},
    {"+, -", "the modem's speed"},
    {"Enter", "shows the file, opens a folder or archive"},
    {"Backspace or Left", "goes back"},
    {"i", "its SAUCE record"},
    {"/", "searches names and descriptions"},
    {"n, N", "the next, the previous hit"},
    {"? or F1", "these keys"},
    {"Esc or q", "quits"},
};

constexpr KeyHelp ListMouseTable[] = {
    {"the wheel", "moves three rows"},
    {"a click", "selects a file"},
    {"a double click", "shows it"},
};

constexpr KeyHelp DisplayKeyTable[] = {
    {"Down, j, Enter / Up, k", "a row on / back"},
    {"PgDn, Space, f / PgUp, b", "a page on / back"},
    {"Home, g / End, G", "the top / the bottom"},
    {"Left, Right", "8 columns of wide art"},
    {"/", "searches the text"},
    {"n, N", "the next, the previous match"},
    {"the wheel", "three rows"},
    {"? or F1", "these keys"},
    {"Esc or q", "ends it"},
};

constexpr KeyHelp PackKeyTable[] = {
    {"Up, Down, PgUp, PgDn", "move"}, {"Enter", "shows the file"}, {"F2", "rows"}, {"F3", "pausing"}, {"Esc", "quits"},
};

}  // namespace

// The tables have static storage, so the spans stay valid for the whole run.
std::span<const KeyHelp> ListKeys() { return ListKeyTable; }
std::span<const KeyHelp> ListMouse() { return ListMouseTable; }
std::span<const KeyHelp> DisplayKeys() { return DisplayKeyTable; }
std::span<const KeyHelp> PackKeys() { return PackKeyTable; }

// Fills lines greedily up to width, starting from lead. Each phrase ends in a semicolon, the last
// in a full stop. With no keys the result is the lead's line alone, or nothing if the lead is
// empty too.
std::string KeyHelpText(std::span<const KeyHelp> keys, std::size_t width, std::string_view lead)
{
    std::string text, line(lead);
    // A line breaks only between two keys' phrases, so that each reads whole.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string phrase =
            std::string(keys[i].Keys) + " " + std::string(keys[i].Does) + (i + 1 < keys.size() ? ";" : ".");
        // The 1 is the joining space: "F2 rows;" (8) and "F3 pausing;" (11) share a line at width
        // 20 but not at 19. The test for an empty line keeps a phrase longer than width from
        // producing blank lines; it stands alone and overruns.
        if (!line.empty() && line.size() + 1 + phrase.size() > width) {
            text += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += phrase;
    }
    if (!line.empty()) text += line + "\n";
    return text;
}

ScreenImage KeyHelpBox(const ScreenImage& under, std::span<const KeyHelp> keys, std::string_view title)
{
    // White on blue, framed in double lines, as the logo's own boxes.
    constexpr std::uint8_t Attribute = 0x1F, FrameAttribute = 0x1B;
    std::size_t keysWidth = 0, doesWidth = 0;
    for (const KeyHelp& key : keys) {
        keysWidth = std::max(keysWidth, key.Keys.size());
        doesWidth = std::max(doesWidth, key.Does.size());
    }
    constexpr std::string_view Footer = "any key goes back";
    // inner is the width between the side borders: the widest of the two columns with their gap of
    // 2, the footer and the title with its spaces, plus a blank at each side. The clamp leaves
    // room for both borders on the screen.
    const int inner = static_cast<int>(std::clamp<std::size_t>(
        std::max({keysWidth + 2 + doesWidth, Footer.size(), title.size() + 2}) + 2, 0, ScreenColumns - 2));
    // The 4 are two borders, a blank row and the footer. Eleven keys give 15 rows, so top is 6 and
    // bottom 20: keys on 7 to 17, the footer on 19. At the cap of 25, keys after the 21st are left
    // out.
    const int rows = std::min(static_cast<int>(keys.size()) + 4, 25);
    const int left = (ScreenColumns - inner - 2) / 2 + 1, top = (25 - rows) / 2 + 1;
    ScreenImage image = under;
    // Columns and rows count from 1. Cells off the screen are dropped, so that text too wide for a
    // narrowed box cannot write outside the image.
    auto put = [&](int column, int row, std::uint8_t character, std::uint8_t attribute) {
        if (column < 1 || column > ScreenColumns || row < 1 || row > 25) return;
        image.Bytes[CellOffset(column, row)] = character;
        image.Bytes[CellOffset(column, row) + 1] = attribute;
    };
    // Cuts words at room columns; a room of zero or less writes nothing.
    auto text = [&](int column, int row, std::string_view words, int room) {
        for (int i = 0; i < room && i < static_cast<int>(words.size()); ++i)
            put(column + i, row, static_cast<std::uint8_t>(words[static_cast<std::size_t>(i)]), Attribute);
    };
    const int right = left + inner + 1, bottom = top + rows - 1;
    // The whole box is painted first, blanks included, to hide the screen beneath; the heading
    // then overwrites part of the top border.
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const bool edgeRow = row == top || row == bottom, edgeColumn = column == left || column == right;
            std::uint8_t character = ' ';
            if (edgeRow && edgeColumn)
                character = row == top ? (column == left ? 201 : 187) : (column == left ? 200 : 188);
            else if (edgeRow)
                character = 205;
            else if (edgeColumn)
                character = 186;
            put(column, row, character, edgeRow || edgeColumn ? FrameAttribute : Attribute);
        }
    }
    const std::string heading = " " + std::string(title) + " ";
    text(left + 1 + (inner - static_cast<int>(heading.size())) / 2, top, heading, inner);
    for (int i = 0; i < rows - 4 && i < static_cast<int>(keys.size()); ++i) {
        const KeyHelp& key = keys[static_cast<std::size_t>(i)];
        // Both rooms end at column left + inner - 1, one blank short of the right border: the
        // description starts keysWidth + 2 further on and has that much less room.
        text(left + 2, top + 1 + i, key.Keys, inner - 2);
        text(left + 2 + static_cast<int>(keysWidth) + 2, top + 1 + i, key.Does,
             inner - 4 - static_cast<int>(keysWidth));
    }
    text(left + 1 + (inner - static_cast<int>(Footer.size())) / 2, bottom - 1, Footer, inner);
    return image;
}

}  // namespace viewer
