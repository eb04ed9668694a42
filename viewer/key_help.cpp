#include "viewer/key_help.h"

namespace viewer {

namespace {

constexpr KeyHelp ListKeyTable[] = {
    {"Up, Down, PgUp, PgDn, Home, End", "move"},
    {"Enter", "shows the file"},
    {"i", "its SAUCE record"},
    {"/", "searches the names and descriptions (Enter starts, Esc cancels)"},
    {"n, N", "the next and the previous hit"},
    {"wheel", "moves three rows"},
    {"click", "selects a file"},
    {"double click", "shows it"},
    {"F2", "rows"},
    {"F3", "pausing"},
    {"? or F1", "these keys"},
    {"Esc or q", "quits"},
};

constexpr KeyHelp DisplayKeyTable[] = {
    {"any key", "goes on at a pause and ends the display at its end"},
    {"Esc or q", "ends it at a pause"},
};

constexpr KeyHelp PackKeyTable[] = {
    {"Up, Down, PgUp, PgDn", "move"},
    {"Enter", "shows the file (any key goes on at a pause)"},
    {"F2", "rows"},
    {"F3", "pausing"},
    {"Esc", "quits"},
};

}  // namespace

std::span<const KeyHelp> ListKeys() { return ListKeyTable; }
std::span<const KeyHelp> DisplayKeys() { return DisplayKeyTable; }
std::span<const KeyHelp> PackKeys() { return PackKeyTable; }

std::string KeyHelpText(std::span<const KeyHelp> keys, std::size_t width, std::string_view indent)
{
    std::string text, line(indent);
    // A line breaks only between two keys' phrases, so that each reads whole.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string phrase =
            std::string(keys[i].Keys) + " " + std::string(keys[i].Does) + (i + 1 < keys.size() ? ";" : ".");
        if (line.size() > indent.size() && line.size() + 1 + phrase.size() > width) {
            text += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += phrase;
    }
    if (line.size() > indent.size()) text += line + "\n";
    return text;
}

}  // namespace viewer
