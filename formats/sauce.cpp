#include "formats/sauce.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dos/dosfile.h"

namespace formats {

namespace {

constexpr std::string_view RecordId = "SAUCE00";
constexpr std::string_view CommentId = "COMNT";
constexpr std::uint8_t CtrlZ = 26;
constexpr std::uint8_t IceColoursFlag = 1;

// Where each field of the record starts, and its width.
constexpr std::size_t TitleAt = 7, TitleWidth = 35;
constexpr std::size_t AuthorAt = 42, AuthorWidth = 20;
constexpr std::size_t GroupAt = 62, GroupWidth = 20;
constexpr std::size_t DateAt = 82, DateWidth = 8;
constexpr std::size_t FileSizeAt = 90, DataTypeAt = 94, FileTypeAt = 95, TInfoAt = 96;
constexpr std::size_t CommentsAt = 104, FlagsAt = 105;
constexpr std::size_t FontNameAt = 106, FontNameWidth = 22;

// A text field without the spaces and NULs that pad it.
std::string Field(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width)
{
    std::size_t length = width;
    while (length > 0 && (bytes[at + length - 1] == ' ' || bytes[at + length - 1] == 0)) --length;
    return std::string(reinterpret_cast<const char*>(bytes.data() + at), length);
}

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t DoubleWord(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(Word(bytes, at)) | static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view id)
{
    return bytes.size() >= id.size() && std::memcmp(bytes.data(), id.data(), id.size()) == 0;
}

}  // namespace

SauceRecord ReadSauce(std::span<const std::uint8_t> tail, std::uint64_t fileSize)
{
    SauceRecord record;
    fileSize = std::max<std::uint64_t>(fileSize, tail.size());
    record.ArtLength = fileSize;
    if (tail.size() < SauceRecordBytes) return record;
    const std::span<const std::uint8_t> fields = tail.last(SauceRecordBytes);
    if (!StartsWith(fields, RecordId)) return record;

    record.Present = true;
    record.Title = Field(fields, TitleAt, TitleWidth);
    record.Author = Field(fields, AuthorAt, AuthorWidth);
    record.Group = Field(fields, GroupAt, GroupWidth);
    record.Date = Field(fields, DateAt, DateWidth);
    record.FileSize = DoubleWord(fields, FileSizeAt);
    record.DataType = fields[DataTypeAt];
    record.FileType = fields[FileTypeAt];
    for (std::size_t i = 0; i < record.TInfo.size(); ++i) record.TInfo[i] = Word(fields, TInfoAt + 2 * i);
    record.Flags = fields[FlagsAt];
    record.FontName = Field(fields, FontNameAt, FontNameWidth);

    // The art ends where the record begins, or where its comment block does: the block counts
    // only when it lies whole inside the file and starts with its own id.
    std::size_t sauceBytes = SauceRecordBytes;
    const std::size_t commentLines = fields[CommentsAt];
    const std::size_t blockBytes = CommentId.size() + commentLines * SauceCommentLineBytes;
    if (commentLines > 0 && SauceRecordBytes + blockBytes <= tail.size()) {
        const std::span<const std::uint8_t> block = tail.last(SauceRecordBytes + blockBytes).first(blockBytes);
        if (StartsWith(block, CommentId)) {
            for (std::size_t line = 0; line < commentLines; ++line)
                record.Comments.push_back(
                    Field(block, CommentId.size() + line * SauceCommentLineBytes, SauceCommentLineBytes));
            sauceBytes += blockBytes;
        }
    }
    record.ArtLength = fileSize - sauceBytes;
    // The Ctrl-Z that editors put in front ends the art; it is no part of it.
    if (sauceBytes < tail.size() && tail[tail.size() - sauceBytes - 1] == CtrlZ) --record.ArtLength;
    return record;
}

SauceRecord ReadSauceOfFile(std::string_view fileName)
{
    static DosFile File;
    if (OpenForReading(File, fileName) != 0) return {};
    // Only the last SauceTailBytes can hold the record and its comments.
    std::vector<std::uint8_t> tail;
    std::uint64_t fileSize = 0;
    if (SeekToTail(File, SauceTailBytes, fileSize) != 0) {
        CloseFile(File);
        return {};
    }
    for (;;) {
        if (RefillFile(File) != 0) {
            CloseFile(File);
            return {};
        }
        if (File.Filled == 0) break;
        tail.insert(tail.end(), File.Buffer.begin(), File.Buffer.begin() + static_cast<std::ptrdiff_t>(File.Filled));
        if (tail.size() > SauceTailBytes) break;  // the file grew while it was read
    }
    CloseFile(File);
    if (tail.size() > SauceTailBytes) tail.resize(SauceTailBytes);
    return ReadSauce(tail, fileSize);
}

bool AsksForIceColours(const SauceRecord& record)
{
    const bool characters = record.DataType == SauceCharacterData || record.DataType == SauceBinaryTextData;
    return record.Present && characters && (record.Flags & IceColoursFlag) != 0;
}

SauceDisplay DisplayOf(const SauceRecord& record)
{
    SauceDisplay display;
    const bool characters = record.DataType == SauceCharacterData || record.DataType == SauceBinaryTextData;
    if (!record.Present || !characters) return display;
    // ASCII, ANSI and ANSiMation carry their width in TInfo1; a BIN its width in the file type.
    if (record.DataType == SauceCharacterData && record.FileType <= 2) display.Width = record.TInfo[0];
    if (record.DataType == SauceBinaryTextData) display.Width = record.FileType * 2;
    const int spacing = record.Flags >> 1 & 3, aspect = record.Flags >> 3 & 3;
    if (spacing == 1) display.Dots = 8;
    if (spacing == 2) display.Dots = 9;
    display.SquarePixels = aspect == 2;
    display.LegacyAspect = aspect == 1;

    // The font: a name of the IBM adapters, then an optional code page.
    std::string name;
    for (char c : record.FontName) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.empty()) return display;
    std::string codePage;
    if (const std::size_t space = name.rfind(' '); space != std::string::npos && space > 0) {
        const std::string last = name.substr(space + 1);
        if (!last.empty() && last.find_first_not_of("0123456789") == std::string::npos) {
            codePage = last;
            name.erase(space);
        }
    }
    struct KnownFont {
        const char* Name;
        int Rows, Dots;
    };
    static constexpr KnownFont Fonts[] = {
        {"IBM VGA", 25, 9}, {"IBM VGA50", 50, 9}, {"IBM EGA", 25, 8}, {"IBM EGA43", 50, 8}, {"IBM VGA25G", 25, 8}};
    const KnownFont* known = nullptr;
    for (const KnownFont& font : Fonts)
        if (name == font.Name) known = &font;
    if (!known) {
        display.FontNote = record.FontName + " not here: IBM VGA shown";
        return display;
    }
    display.Rows = known->Rows;
    if (display.Dots == 0) display.Dots = known->Dots;
    if (!codePage.empty() && codePage != "437") display.FontNote = "code page " + codePage + " shown as 437";
    return display;
}

std::string SauceDateText(const SauceRecord& record)
{
    const std::string& date = record.Date;
    const bool digits =
        date.size() == 8 && std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return date;
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

}  // namespace formats
