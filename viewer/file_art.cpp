/*
 * Turns a run's settings into a list of files, and each file into one image. ArtFilesOf gathers
 * the names, with ArtFilesToWrite adding the messages; ReadFileArt takes one entry, tests that it
 * opens, and lets ReadingOf settle whether a binary format or the text canvas supplies the image.
 * Names carry no path, so the folder must already be the current directory.
 */
#include "viewer/file_art.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ansi/art/art_canvas.h"
#include "platform/display/quoted_name.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"
#include "viewer/archive_catalog.h"

using ansi::art::ArtChoice;
using ansi::art::ArtOptions;

namespace viewer {

namespace {

std::string DosErrorText(int error) { return FileFailureReason() + " (DOS error " + std::to_string(error) + ")"; }

// The SAUCE file types of character data (DataType 1) that name a dialect.
constexpr std::uint8_t SaucePcboardFile = 4, SauceAvatarFile = 5;

}  // namespace

void ChooseReadingRules(ArtOptions& options, std::string_view dosName, const formats::SauceRecord& sauce,
                        TextEncoding encoding)
{
    // A file type number has its meaning only within a data type, so both are compared, and only
    // when a record is present.
    auto sauceSays = [&](std::uint8_t fileType) {
        return sauce.Present && sauce.DataType == formats::SauceCharacterData && sauce.FileType == fileType;
    };
    // PCBoard codes can be detected in the art, so other files still get them on use; Avatar below
    // is a plain yes or no. A .TXT whose record has file type 5 thus reads with AvatarCodes on and
    // PcboardCodes at WhenTheFileUsesIt.
    options.PcboardCodes = HasExtensionOf(dosName, {"PCB"}) || sauceSays(SaucePcboardFile)
                               ? ArtChoice::Always
                               : ArtChoice::WhenTheFileUsesIt;
    options.AvatarCodes = HasExtensionOf(dosName, {"AVT"}) || sauceSays(SauceAvatarFile);
    // Only Auto looks at the extension: a .PCB gets Never there, but Always under Utf8.
    switch (encoding) {
    case TextEncoding::Auto:
        options.Utf8 = HasExtensionOf(dosName, {"NFO", "ANS", "ASC", "DIZ", "TXT"}) ? ArtChoice::WhenTheFileUsesIt
                                                                                    : ArtChoice::Never;
        break;
    case TextEncoding::Cp437: options.Utf8 = ArtChoice::Never; break;
    case TextEncoding::Utf8: options.Utf8 = ArtChoice::Always; break;
    }
}

bool ArtFilesOf(const ViewerSettings& settings, std::vector<ArtFile>& files, std::string& error)
{
    files.clear();
    if (settings.FromStandardInput) {
        // Its bytes are a file of memory: the folder is not looked at.
        files.push_back({"-", StandardInputName});
        return true;
    }
    std::vector<std::string> hosts;
    int errorNumber = 0;
    if (!dos::ReadDirectory(".", hosts, errorNumber)) {
        error = std::strerror(errorNumber);
        return false;
    }
    // The DOS names of the whole folder, so that a long name gets the alias the list gives it.
    std::vector<dos::DirectoryName> names = dos::DosNames(hosts);
    // Named files keep the order and repeats they were given in and skip the extension and
    // regular-file tests below. One not found in the folder goes on under its given name, so
    // ReadFileArt reports it when the open fails.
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
        if (!IsArtFileName(dosName)) continue;  // the binary formats' extensions among them
        // The extension alone would let in a folder called X.ANS. stat follows links, so a link to
        // a regular file counts, while a dangling one is passed over without an error.
        struct stat status {};
        if (stat(name.Host.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        files.push_back({name.Host, dosName});
    }
    return true;
}

bool ArtFilesToWrite(const ViewerSettings& settings, std::vector<ArtFile>& files)
{
    const std::string& programName = settings.ProgramName;
    std::string error;
    if (!ArtFilesOf(settings, files, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", programName.c_str(), display::QuotedName(settings.Folder).c_str(),
                     error.c_str());
        return false;
    }
    // Only a scan of the whole folder can end up empty: standard input and named files each add an
    // entry.
    if (files.empty()) {
        std::fprintf(stderr, "%s: no art files in %s\n", programName.c_str(),
                     display::EscapedText(settings.Folder).c_str());
        return false;
    }
    return true;
}

ArtReading ReadingOf(std::string_view dosName, const ViewerSettings& settings, std::uint8_t rows)
{
    ArtReading reading;
    reading.Sauce = formats::ReadSauceOfFile(dosName);
    reading.Asked = formats::DisplayOf(reading.Sauce);
    reading.Binary = ReadBinaryArt(dosName, reading.Sauce);
    // Text stays at its defaults for a binary format. A refused image returns here too, so callers
    // check Image.Status.
    if (reading.Binary.Format != formats::ArtFormat::Unknown) {
        if (settings.Ice != IceMode::AsTheFileSays) reading.Binary.Image.NonBlink = settings.Ice == IceMode::On;
        return reading;
    }
    ansi::art::ArtOptions& options = reading.Text;
    options.Pausing = false;
    // A record asking for 50 rows overrides the caller; any other value, such as 0, leaves the
    // caller's rows, say 25.
    options.Rows = reading.Asked.Rows == 50 ? 50 : rows;
    options.Width = reading.Asked.Width;  // wide art on a canvas as wide
    // Capped before narrowing to 32 bits: a length of 5 GiB would otherwise wrap to 1 GiB and cut
    // the art short. With no record, Length keeps its default.
    if (reading.Sauce.Present)
        options.Length = static_cast<std::uint32_t>(std::min<std::uint64_t>(reading.Sauce.ArtLength, UINT32_MAX));
    options.IceAtStart = settings.Ice == IceMode::On ||
                         (settings.Ice == IceMode::AsTheFileSays && formats::AsksForIceColours(reading.Sauce));
    // With --ice or --blink, ESC[?33h and ESC[?33l in the art must not undo the user's choice.
    options.FileMaySwitch = settings.Ice == IceMode::AsTheFileSays;
    ChooseReadingRules(options, dosName, reading.Sauce, settings.Encoding);
    return reading;
}

bool ReadFileArt(const ArtFile& file, const ViewerSettings& settings, FileArt& art, std::string& error)
{
    art = {};
    // Opened first, so that a file that cannot be read is reported rather than ending the run.
    DosFile input;
    // The open is only a test: the handle is closed at once and the readers get the name instead.
    if (int e = OpenForReading(input, file.Dos)) {
        error = DosErrorText(e);
        return false;
    }
    CloseFile(input);
    ArtReading reading = ReadingOf(file.Dos, settings, settings.Rows);
    art.Sauce = reading.Sauce;
    art.Asked = reading.Asked;
    // The same rule as options.Rows in ReadingOf; change both together, or the cells' height no
    // longer matches the display the text was read for.
    art.Rows = reading.Asked.Rows == 50 ? 50 : settings.Rows;
    if (reading.Binary.Format != formats::ArtFormat::Unknown) {
        // Sauce, Asked and Rows are already filled on this failure, but Image is not.
        if (reading.Binary.Image.Status == formats::ArtStatus::Refused) {
            error = reading.Binary.Image.Notes;
            return false;
        }
        art.Image = std::move(reading.Binary.Image);
        return true;
    }
    art.Image = ansi::art::ReadArtCanvas(file.Dos, reading.Text);
    ansi::art::MaterializeCanvas(art.Image);  // the renderers read every cell
    // Comes after the canvas is assigned, which would overwrite it. Binary images had the same
    // override in ReadingOf.
    if (settings.Ice != IceMode::AsTheFileSays) art.Image.NonBlink = settings.Ice == IceMode::On;
    return true;
}

}  // namespace viewer
