#include "viewer/sauce_box.h"

#include <string>
#include <vector>

#include "viewer/list_window.h"

using formats::AsksForIceColours;
using formats::SauceBinaryTextData;
using formats::SauceCharacterData;
using formats::SauceDateText;
using formats::SauceRecord;

namespace viewer {

namespace {

// Code page 437 frame characters.
constexpr char TopLeft = '\xDA', TopRight = '\xBF', BottomLeft = '\xC0', BottomRight = '\xD9';
constexpr char Horizontal = '\xC4', Vertical = '\xB3', Dot = '\xFA';

// The logo screen's colours: dark grey frames, grey labels after a white initial, white values.
constexpr std::uint8_t FrameColour = 8, LabelColour = 7, ValueColour = 15;

constexpr int LabelColumn = SauceBoxLeft + 3, ValueColumn = SauceBoxLeft + 12;
constexpr int SecondLabelColumn = 42, SecondValueColumn = 50;
constexpr int CommentColumn = SauceBoxLeft + 4;
constexpr int CommentRuleRow = 17, FirstCommentRow = 18, LastCommentRow = SauceBoxBottom - 1;

// Writes text into the image from a 1-based column and row, inside the box; every "I" is
// written as "i", as on the list screen.
void Put(ScreenImage& image, int column, int row, std::string_view text, std::uint8_t colour)
{
    for (char character : text) {
        if (column >= SauceBoxRight) return;
        const std::size_t offset = CellOffset(column++, row);
        image.Bytes[offset] = character == 'I' ? 'i' : static_cast<std::uint8_t>(character);
        image.Bytes[offset + 1] = colour;
    }
}

// "Author:" as the status line writes its labels: a white initial, then grey.
void PutLabel(ScreenImage& image, int column, int row, std::string_view label)
{
    Put(image, column, row, label.substr(0, 1), ValueColour);
    Put(image, column + 1, row, label.substr(1), LabelColour);
}

void PutField(ScreenImage& image, int row, std::string_view label, std::string_view value)
{
    PutLabel(image, LabelColumn, row, label);
    Put(image, ValueColumn, row, value, ValueColour);
}

void DrawFrame(ScreenImage& image, std::string_view fileName)
{
    for (int row = SauceBoxTop; row <= SauceBoxBottom; ++row) {
        for (int column = 2; column <= 79; ++column) {
            const std::size_t offset = CellOffset(column, row);
            image.Bytes[offset] = ' ';
            image.Bytes[offset + 1] = ValueColour;
        }
    }
    const std::string rule(SauceBoxRight - SauceBoxLeft - 1, Horizontal);
    for (int row : {SauceBoxTop, SauceBoxBottom}) Put(image, SauceBoxLeft + 1, row, rule, FrameColour);
    for (int row = SauceBoxTop + 1; row < SauceBoxBottom; ++row) {
        Put(image, SauceBoxLeft, row, std::string(1, Vertical), FrameColour);
        const std::size_t offset = CellOffset(SauceBoxRight, row);
        image.Bytes[offset] = static_cast<std::uint8_t>(Vertical);
        image.Bytes[offset + 1] = FrameColour;
    }
    auto corner = [&](int column, int row, char character) {
        const std::size_t offset = CellOffset(column, row);
        image.Bytes[offset] = static_cast<std::uint8_t>(character);
        image.Bytes[offset + 1] = FrameColour;
    };
    corner(SauceBoxLeft, SauceBoxTop, TopLeft);
    corner(SauceBoxRight, SauceBoxTop, TopRight);
    corner(SauceBoxLeft, SauceBoxBottom, BottomLeft);
    corner(SauceBoxRight, SauceBoxBottom, BottomRight);

    // The captions sit in the frame, in brackets: the file above, the way back below.
    Put(image, SauceBoxLeft + 3, SauceBoxTop, "[ ", LabelColour);
    PutLabel(image, SauceBoxLeft + 5, SauceBoxTop, "SAUCE");
    Put(image, SauceBoxLeft + 10, SauceBoxTop, " " + std::string(1, Dot) + " ", FrameColour);
    Put(image, SauceBoxLeft + 13, SauceBoxTop, fileName, ValueColour);
    Put(image, SauceBoxLeft + 13 + static_cast<int>(fileName.size()), SauceBoxTop, " ]", LabelColour);
    Put(image, SauceBoxRight - 14, SauceBoxBottom, "[ ", LabelColour);
    PutLabel(image, SauceBoxRight - 12, SauceBoxBottom, "Any key");
    Put(image, SauceBoxRight - 5, SauceBoxBottom, " ]", LabelColour);
}

std::string Grouped(std::uint32_t number)
{
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

std::string DataTypeText(const SauceRecord& record)
{
    static const char* const DataTypes[] = {"None",       "Character", "Bitmap",  "Vector",    "Audio",
                                            "BinaryText", "XBin",      "Archive", "Executable"};
    static const char* const CharacterTypes[] = {"ASCII",  "ANSi", "ANSiMation", "RIP script", "PCBoard",
                                                 "Avatar", "HTML", "Source",     "TundraDraw"};
    std::vector<std::string> parts;
    parts.emplace_back(record.DataType < std::size(DataTypes) ? DataTypes[record.DataType]
                                                              : "type " + std::to_string(record.DataType));
    if (record.DataType == SauceCharacterData) {
        parts.emplace_back(record.FileType < std::size(CharacterTypes) ? CharacterTypes[record.FileType]
                                                                       : "kind " + std::to_string(record.FileType));
        if (record.TInfo[0] != 0 || record.TInfo[1] != 0)
            parts.push_back(std::to_string(record.TInfo[0]) + " x " + std::to_string(record.TInfo[1]));
    }
    return Joined(parts);
}

// The flags of character and binary-text files: blinking, letter spacing, aspect ratio.
std::string FlagsText(const SauceRecord& record)
{
    if (record.DataType != SauceCharacterData && record.DataType != SauceBinaryTextData)
        return record.Flags == 0 ? "none" : std::to_string(record.Flags);
    const int spacing = record.Flags >> 1 & 3, aspect = record.Flags >> 3 & 3;
    return Joined({AsksForIceColours(record) ? "iCE colours (no blink)" : "blinking",
                   spacing == 1   ? "8-dot font"
                   : spacing == 2 ? "9-dot font"
                                  : "",
                   aspect == 1   ? "stretched pixels"
                   : aspect == 2 ? "square pixels"
                                 : ""});
}

void DrawComments(ScreenImage& image, const std::vector<std::string>& comments)
{
    Put(image, LabelColumn, CommentRuleRow, std::string(3, Horizontal) + " ", FrameColour);
    PutLabel(image, LabelColumn + 4, CommentRuleRow, "Comments");
    Put(image, LabelColumn + 12, CommentRuleRow, " " + std::string(SauceBoxRight - LabelColumn - 15, Horizontal),
        FrameColour);
    if (comments.empty()) {
        Put(image, CommentColumn, FirstCommentRow, "none", LabelColour);
        return;
    }
    const std::size_t room = LastCommentRow - FirstCommentRow + 1;
    const bool cut = comments.size() > room;
    const std::size_t shown = cut ? room - 1 : comments.size();
    for (std::size_t line = 0; line < shown; ++line)
        Put(image, CommentColumn, FirstCommentRow + static_cast<int>(line), comments[line], ValueColour);
    if (cut) {
        const std::size_t more = comments.size() - shown;
        Put(image, CommentColumn, LastCommentRow,
            "... and " + std::to_string(more) + (more == 1 ? " more line" : " more lines"), LabelColour);
    }
}

}  // namespace

ScreenImage SauceBoxScreen(std::string_view fileName, const SauceRecord& record, std::string_view formatFacts)
{
    ScreenImage image = LogoScreen;
    DrawFrame(image, fileName);
    if (!formatFacts.empty()) {
        // In the bottom frame, left of the way back.
        constexpr std::size_t Room = SauceBoxRight - 14 - (SauceBoxLeft + 3) - 5;
        const std::string_view facts = formatFacts.substr(0, Room);
        Put(image, SauceBoxLeft + 3, SauceBoxBottom, "[ ", LabelColour);
        Put(image, SauceBoxLeft + 5, SauceBoxBottom, facts, ValueColour);
        Put(image, SauceBoxLeft + 5 + static_cast<int>(facts.size()), SauceBoxBottom, " ]", LabelColour);
    }
    if (!record.Present) {
        const std::string_view none = "No SAUCE record in this file.";
        Put(image, (SauceBoxLeft + SauceBoxRight - static_cast<int>(none.size())) / 2, 15, none, LabelColour);
        return image;
    }
    PutField(image, 10, "Title:", record.Title);
    PutField(image, 11, "Author:", record.Author);
    PutField(image, 12, "Group:", record.Group);
    PutField(image, 13, "Date:", SauceDateText(record));
    PutLabel(image, SecondLabelColumn, 13, "Size:");
    Put(image, SecondValueColumn, 13, Grouped(record.FileSize) + (record.FileSize == 1 ? " byte" : " bytes"),
        ValueColour);
    PutField(image, 14, "Type:", DataTypeText(record));
    PutField(image, 15, "Flags:", FlagsText(record));
    const std::string fontNote = formats::DisplayOf(record).FontNote;
    PutField(image, 16, "Font:", fontNote.empty() ? record.FontName : fontNote);
    DrawComments(image, record.Comments);
    return image;
}

}  // namespace viewer
