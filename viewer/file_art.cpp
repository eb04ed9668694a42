#include "viewer/file_art.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>

#include "ansi/art/art_canvas.h"
#include "formats/art_format.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"
#include "viewer/archive_catalog.h"
#include "viewer/archive_viewer.h"

namespace viewer {

namespace {

// The whole of a binary file is read into memory; a larger one is refused.
constexpr std::size_t MaxBinaryFileBytes = std::size_t{64} << 20;

constexpr std::string_view BinaryExtensions[] = {"XB", "BIN", "ADF", "IDF", "TND"};

std::string ExtensionOf(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    std::string extension(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

bool IsBinaryExtension(std::string_view extension)
{
    return std::find(std::begin(BinaryExtensions), std::end(BinaryExtensions), extension) != std::end(BinaryExtensions);
}

// Whether the first bytes carry the header of a format that says what it is whatever its name.
bool HasFormatHeader(std::span<const std::uint8_t> head)
{
    constexpr std::string_view XBin = "XBIN\x1a", Tundra = "\x18TUNDRA24";
    auto starts = [&](std::string_view id) {
        return head.size() >= id.size() && std::equal(id.begin(), id.end(), head.begin());
    };
    return starts(XBin) || starts(Tundra);
}

// Reads up to limit + 1 bytes of the file (so that a longer one shows).
int ReadBytes(DosFile& file, std::size_t limit, std::vector<std::uint8_t>& bytes)
{
    for (;;) {
        const std::size_t take = std::min(file.Filled - file.Position, limit + 1 - bytes.size());
        bytes.insert(bytes.end(), file.Buffer.begin() + static_cast<std::ptrdiff_t>(file.Position),
                     file.Buffer.begin() + static_cast<std::ptrdiff_t>(file.Position + take));
        file.Position += take;
        if (bytes.size() > limit) return 0;
        if (int e = RefillFile(file)) return e;
        if (file.Position >= file.Filled) return 0;
    }
}

std::string DosErrorText(int error) { return FileFailureReason() + " (DOS error " + std::to_string(error) + ")"; }

}  // namespace

int SauceLetterSpacing(const formats::SauceRecord& sauce)
{
    if (!sauce.Present ||
        (sauce.DataType != formats::SauceCharacterData && sauce.DataType != formats::SauceBinaryTextData))
        return 0;
    switch (sauce.Flags >> 1 & 3) {
    case 1: return 8;
    case 2: return 9;
    default: return 0;
    }
}

bool SauceLegacyAspect(const formats::SauceRecord& sauce)
{
    return sauce.Present &&
           (sauce.DataType == formats::SauceCharacterData || sauce.DataType == formats::SauceBinaryTextData) &&
           (sauce.Flags >> 3 & 3) == 1;
}

bool ArtFilesOf(const ViewerSettings& settings, std::vector<ArtFile>& files, std::string& error)
{
    std::vector<std::string> hosts;
    int errorNumber = 0;
    if (!dos::ReadDirectory(".", hosts, errorNumber)) {
        error = std::strerror(errorNumber);
        return false;
    }
    // The DOS names of the whole folder, so that a long name gets the alias the list gives it.
    std::vector<dos::DirectoryName> names = dos::DosNames(hosts);
    files.clear();
    if (!settings.Files.empty()) {
        for (const std::string& given : settings.Files) {
            auto found = std::find_if(names.begin(), names.end(),
                                      [&](const dos::DirectoryName& name) { return name.Host == given; });
            files.push_back({given, found == names.end() ? given : std::string(found->Dos.View())});
        }
        return true;
    }
    for (const dos::DirectoryName& name : names) {
        const std::string dosName(name.Dos.View());
        if (!IsArtFileName(dosName) && !IsBinaryExtension(ExtensionOf(dosName))) continue;
        struct stat status {};
        if (stat(name.Host.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        files.push_back({name.Host, dosName});
    }
    return true;
}

bool ReadFileArt(const ArtFile& file, const ViewerSettings& settings, FileArt& art, std::string& error)
{
    art = {};
    DosFile input;
    if (int e = OpenForReading(input, file.Dos)) {
        error = DosErrorText(e);
        return false;
    }
    art.Sauce = formats::ReadSauceOfFile(file.Dos);
    const std::uint64_t artLength = art.Sauce.Present ? art.Sauce.ArtLength : UINT64_MAX;

    std::vector<std::uint8_t> bytes;
    const std::string extension = ExtensionOf(file.Dos);
    int readError = ReadBytes(input, IsBinaryExtension(extension) ? MaxBinaryFileBytes : 15, bytes);
    if (readError == 0 && !IsBinaryExtension(extension) && HasFormatHeader(bytes)) {
        readError = ReadBytes(input, MaxBinaryFileBytes, bytes);
    }
    CloseFile(input);
    if (readError != 0) {
        error = DosErrorText(readError);
        return false;
    }

    formats::ArtFormat format = formats::ArtFormat::Unknown;
    if (IsBinaryExtension(extension) || HasFormatHeader(bytes)) {
        if (bytes.size() > MaxBinaryFileBytes) {
            error = "larger than " + std::to_string(MaxBinaryFileBytes >> 20) + " MiB";
            return false;
        }
        if (bytes.size() > artLength) bytes.resize(static_cast<std::size_t>(artLength));
        format = formats::DetectFormat(bytes, extension);
    }
    if (format != formats::ArtFormat::Unknown) {
        formats::ArtReadOptions options;
        if (art.Sauce.Present && art.Sauce.DataType == formats::SauceBinaryTextData)
            options.BinWidth = art.Sauce.FileType * 2;
        options.BinNonBlink = formats::AsksForIceColours(art.Sauce);
        art.Image = formats::ReadArtImage(format, bytes, options);
        if (art.Image.Status == formats::ArtStatus::Refused) {
            error = art.Image.Notes;
            return false;
        }
    } else {
        ansi::art::ArtOptions options;
        options.Pausing = false;
        options.Rows = settings.Rows;
        options.Width = formats::DisplayOf(art.Sauce).Width;
        if (art.Sauce.Present)
            options.Length = static_cast<std::uint32_t>(std::min<std::uint64_t>(artLength, UINT32_MAX));
        options.IceAtStart = settings.Ice == IceMode::On ||
                             (settings.Ice == IceMode::AsTheFileSays && formats::AsksForIceColours(art.Sauce));
        options.FileMaySwitch = settings.Ice == IceMode::AsTheFileSays;
        ChooseReadingRules(options, file.Dos, art.Sauce, settings.Encoding);
        art.Image = ansi::art::ReadArtCanvas(file.Dos, options);
        ansi::art::MaterializeCanvas(art.Image);  // the renderers read every cell
    }
    if (settings.Ice != IceMode::AsTheFileSays) art.Image.NonBlink = settings.Ice == IceMode::On;
    return true;
}

}  // namespace viewer
