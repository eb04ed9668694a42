#include "ansi/art_display.h"

#include "ansi/file_display.h"

// First form of the seam: the pack's display, until the real-world reading rules are in.
ArtEnding ShowArt(std::string_view fileName, const ArtOptions& options)
{
    ShowFile(fileName, options.Pausing, options.Rows);
    return ArtEnding::Shown;
}
