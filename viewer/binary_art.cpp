#include "viewer/binary_art.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ansi/art/art_colours.h"
#include "ansi/cursor.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"

using dos::CloseFile;
using dos::DosFile;
using dos::OpenForReading;
using dos::RefillFile;
using formats::ArtFormat;
using formats::ArtImage;

namespace viewer {

namespace {

constexpr std::string_view BinaryExtensions[] = {"XB", "BIN", "ADF", "IDF", "TND"};

DosFile File;

// Appends the buffer's bytes, at most up to limit in all.
void TakeBuffer(std::vector<std::uint8_t>& bytes, std::size_t limit)
{
    const std::size_t room = limit - std::min(limit, bytes.size());
    const std::size_t taken = std::min(room, File.Filled);
    bytes.insert(bytes.end(), File.Buffer.begin(), File.Buffer.begin() + static_cast<std::ptrdiff_t>(taken));
}

// The cell's attribute from Tundra's own colours: the nearest of the sixteen, one rule with the
// true colours of ANSI.
void TundraAttributes(ArtImage& image)
{
    if (image.Foreground.size() != image.Cells.size() || image.Background.size() != image.Cells.size()) return;
    bool brightBackground = false;
    for (std::size_t i = 0; i < image.Cells.size(); ++i) {
        const formats::TrueColour fg = image.Foreground[i], bg = image.Background[i];
        const std::uint8_t foreground = ansi::art::NearestVgaColour(fg.Red, fg.Green, fg.Blue);
        const std::uint8_t background = ansi::art::NearestVgaColour(bg.Red, bg.Green, bg.Blue);
        brightBackground = brightBackground || background >= 8;
        image.Cells[i].Attribute = static_cast<std::uint8_t>(background << 4 | foreground);
    }
    image.NonBlink = image.NonBlink || brightBackground;
}

// The BIOS's blink toggle (AX=1003h): bright backgrounds or blinking.
void SetBlinking(bool on)
{
    Registers registers;
    registers.SetAX(0x1003);
    registers.BL = on ? 1 : 0;
    Intr(0x10, registers);
}

}  // namespace

bool HasBinaryArtExtension(std::string_view dosName) { return HasExtensionOf(dosName, BinaryExtensions); }

BinaryArt ReadBinaryArt(std::string_view dosName, const formats::SauceRecord& sauce)
{
    BinaryArt art;
    if (OpenForReading(File, dosName) != 0) return art;
    std::vector<std::uint8_t> bytes;
    if (RefillFile(File) != 0) {
        CloseFile(File);
        return art;
    }
    TakeBuffer(bytes, MaxBinaryArtBytes);
    // A header decides whatever the extension; without one only the binary extensions are read so.
    const bool header = formats::DetectFormat(bytes, "") != ArtFormat::Unknown;
    if (!header && !HasBinaryArtExtension(dosName)) {
        CloseFile(File);
        return art;
    }
    bool cut = false;
    while (File.Filled != 0) {
        if (bytes.size() >= MaxBinaryArtBytes) {
            cut = true;
            break;
        }
        if (RefillFile(File) != 0) {
            CloseFile(File);
            return art;
        }
        TakeBuffer(bytes, MaxBinaryArtBytes);
    }
    CloseFile(File);
    if (sauce.Present && sauce.ArtLength < bytes.size()) bytes.resize(static_cast<std::size_t>(sauce.ArtLength));

    art.Format = formats::DetectFormat(bytes, ExtensionOf(dosName));
    if (art.Format == ArtFormat::Unknown) return art;
    formats::ArtReadOptions options;
    if (sauce.Present && sauce.DataType == formats::SauceBinaryTextData) options.BinWidth = sauce.FileType * 2;
    options.BinNonBlink = formats::AsksForIceColours(sauce);
    art.Image = formats::ReadArtImage(art.Format, bytes, options);
    if (cut) formats::NoteArtCut(art.Image, "read the first " + std::to_string(MaxBinaryArtBytes >> 20) + " MiB");
    if (art.Format == ArtFormat::Tundra) TundraAttributes(art.Image);
    return art;
}

std::string BinaryArtFacts(ArtFormat format, const ArtImage& image)
{
    std::string facts = std::string(formats::ArtFormatName(format)) + ", " + std::to_string(image.Width) + " x " +
                        std::to_string(image.Height);
    if (format != ArtFormat::XBin && format != ArtFormat::ArtWorx && format != ArtFormat::IceDraw) return facts;
    std::vector<std::string> brings;
    if (image.Font) brings.emplace_back(image.Has512Chars ? "512-character font" : "own font");
    if (image.Palette) brings.emplace_back(image.Font ? "palette" : "own palette");
    if (brings.empty()) return facts + ", ROM font and colours";
    facts += ", " + brings[0];
    if (brings.size() > 1) facts += " and " + brings[1];
    return facts;
}

void LoadImageLook(const ArtImage& image, const formats::SauceDisplay& asked)
{
    const formats::ArtFont* font = image.Font ? &*image.Font : nullptr;
    const bool usable = font && font->Height >= 1 && font->Height <= 32 &&
                        font->Glyphs.size() >= static_cast<std::size_t>(font->Height) * 256;
    SetTextMode(usable && font->Height <= 8 ? TextMode::Color80x50 : TextMode::Color80x25);
    ansi::HideCursor();  // a mode switch shows it again
    if (usable) {
        LoadUserFont(font->Glyphs.data(), font->Height, 0, 256, 0);
        if (image.Has512Chars && font->Glyphs.size() >= static_cast<std::size_t>(font->Height) * 512) {
            LoadUserFont(font->Glyphs.data() + static_cast<std::size_t>(font->Height) * 256, font->Height, 0, 256, 1);
            SelectCharacterMaps(0x04);  // attribute bit 3 set: block 1
        }
    }
    if (image.Palette) {
        std::uint8_t rgb[16 * 3];
        for (std::size_t i = 0; i < 16; ++i) {
            const formats::DacColour colour = (*image.Palette)[i];
            rgb[i * 3] = colour.Red;
            rgb[i * 3 + 1] = colour.Green;
            rgb[i * 3 + 2] = colour.Blue;
            // Colour i shows DAC register i, so the file's sixteen are the ones loaded.
            SetPaletteRegister(static_cast<int>(i), static_cast<std::uint8_t>(i));
        }
        SetDacBlock(0, 16, rgb);
    }
    if (image.NonBlink) SetBlinking(false);
    // A font of its own is 8 dots wide; the record's letter spacing comes after that.
    SetDotsPerCharacter(asked.Dots != 0 ? asked.Dots : usable ? 8 : 0);
    SetSquarePixels(asked.SquarePixels);
}

void RestoreLook()
{
    RestoreRomFontAndPalette();
    SetBlinking(true);
    SetDotsPerCharacter(0);
    SetSquarePixels(false);
    SetTextMode(TextMode::Color80x25);
    ansi::HideCursor();
}

std::string ImageNote(std::string_view dosName, ArtFormat format, const ArtImage& image)
{
    std::string note = std::string(dosName) + "  " + std::string(formats::ArtFormatName(format)) + " " +
                       std::to_string(image.Width) + "x" + std::to_string(image.Height);
    if (image.Font && UserFontLoaded() && !DisplayShowsLoadedFont()) note += "  own font not shown";
    return note;
}

}  // namespace viewer
