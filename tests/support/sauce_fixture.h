// SAUCE records written for test fixtures: the 128-byte record with each field padded to its
// width, and the comment block that goes before it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct SauceFields {
    std::string Id = "SAUCE00";
    std::string Title, Author, Group, Date;
    std::uint32_t FileSize = 0;
    std::uint8_t DataType = 1, FileType = 1;  // character data, ANSi
    std::uint16_t Width = 80, Lines = 25;
    std::uint8_t CommentCount = 0;  // as the record states it
    std::uint8_t Flags = 0;
    std::string FontName;
    char Pad = ' ';  // what fills the text fields
};

inline std::string PaddedField(const std::string& text, std::size_t width, char pad)
{
    return text.substr(0, width) + std::string(width - std::min(width, text.size()), pad);
}

inline std::string SauceRecordText(const SauceFields& f)
{
    std::string r = f.Id.substr(0, 7);
    r += PaddedField(f.Title, 35, f.Pad) + PaddedField(f.Author, 20, f.Pad) + PaddedField(f.Group, 20, f.Pad) +
         PaddedField(f.Date, 8, ' ');
    for (int i = 0; i < 4; ++i) r += static_cast<char>(f.FileSize >> (8 * i) & 0xFF);
    r += static_cast<char>(f.DataType);
    r += static_cast<char>(f.FileType);
    for (std::uint16_t word : {f.Width, f.Lines, std::uint16_t{0}, std::uint16_t{0}}) {
        r += static_cast<char>(word & 0xFF);
        r += static_cast<char>(word >> 8);
    }
    r += static_cast<char>(f.CommentCount);
    r += static_cast<char>(f.Flags);
    r += PaddedField(f.FontName, 22, '\0');
    return r;
}

inline std::string SauceCommentBlock(const std::vector<std::string>& lines)
{
    std::string block = "COMNT";
    for (const std::string& line : lines) block += PaddedField(line, 64, ' ');
    return block;
}

// Art as an editor saves it: the art, a Ctrl-Z, the comments (if any) and the record.
inline std::string WithSauce(const std::string& art, SauceFields fields, const std::vector<std::string>& comments = {})
{
    fields.CommentCount = static_cast<std::uint8_t>(comments.size());
    if (fields.FileSize == 0) fields.FileSize = static_cast<std::uint32_t>(art.size());
    return art + "\x1a" + (comments.empty() ? std::string() : SauceCommentBlock(comments)) + SauceRecordText(fields);
}
