#include "viewer/print_files.h"

#include <unistd.h>

#include <cstdio>

#include "platform/display/quoted_name.h"
#include "platform/pc/pc.h"
#include "viewer/file_art.h"

namespace viewer {

TextColours ColoursFor(ColourChoice choice, bool outputIsTerminal)
{
    switch (choice) {
    case ColourChoice::Auto: return outputIsTerminal ? TerminalTextColours() : TextColours::None;
    case ColourChoice::Always: return TerminalTextColours();
    case ColourChoice::Never: return TextColours::None;
    case ColourChoice::Ansi16: return TextColours::Ansi16;
    case ColourChoice::Xterm256: return TextColours::Xterm256;
    case ColourChoice::TrueColour: return TextColours::TrueColour;
    }
    return TextColours::None;
}

int PrintFiles(const ViewerSettings& settings)
{
    const std::string& programName = settings.ProgramName;
    std::vector<ArtFile> files;
    if (!ArtFilesToWrite(settings, files)) return 1;
    std::string error;
    const TextColours colours = ColoursFor(settings.Colours, ::isatty(1));
    int exitCode = 0;
    for (const ArtFile& file : files) {
        FileArt art;
        if (!ReadFileArt(file, settings, art, error)) {
            std::fprintf(stderr, "%s: %s: %s\n", programName.c_str(), display::QuotedName(file.Host).c_str(),
                         error.c_str());
            exitCode = 1;
            continue;
        }
        if (!WriteCellsAsText(1, reinterpret_cast<const std::uint8_t*>(art.Image.Cells.data()), art.Image.Width,
                              art.Image.Height, !art.Image.NonBlink, colours, error)) {
            std::fprintf(stderr, "%s: standard output: %s\n", programName.c_str(), error.c_str());
            return 1;
        }
    }
    return exitCode;
}

}  // namespace viewer
