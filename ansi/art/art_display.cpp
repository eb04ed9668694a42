#include "ansi/art/art_display.h"

#include "ansi/art/art_reader.h"
#include "ansi/art/art_text.h"
#include "ansi/art/ice_colours.h"
#include "ansi/cursor.h"
#include "platform/pc/pc.h"
#include "platform/pc/types.h"

namespace ansi::art {

void BeginArtState(ArtState& state, std::string_view fileName, const ArtOptions& options)
{
    // The initial cursor, colours and page as the file display's.
    state.Page.Rows = options.Rows;
    state.FileMaySwitch = options.FileMaySwitch;
    SetIce(state, options.IceAtStart);
    state.AvatarCodes = options.AvatarCodes;
    state.PcboardCodes = options.PcboardCodes == ArtChoice::Always;
    state.Utf8 = options.Utf8 == ArtChoice::Always;
    if (options.PcboardCodes == ArtChoice::WhenTheFileUsesIt || options.Utf8 == ArtChoice::WhenTheFileUsesIt) {
        const ArtScan scan = ScanArtFile(fileName, options.Length);
        if (options.PcboardCodes == ArtChoice::WhenTheFileUsesIt) state.PcboardCodes = scan.PcboardCodes;
        if (options.Utf8 == ArtChoice::WhenTheFileUsesIt) state.Utf8 = IsUtf8Text(scan);
    }
}

ArtEnding ShowArt(std::string_view fileName, const ArtOptions& options)
{
    ShortString<12> name(fileName);

    if (options.Rows == 50) SetTextMode(TextMode::Color80x50);
    HideCursor();  // a mode switch shows it again
    ClearScreen();

    ArtState state;
    state.Page.Screen = VideoMemory(VideoSegment());
    state.Page.Pausing = options.Pausing;
    state.BitsPerSecond = options.BitsPerSecond;
    BeginArtState(state, name.View(), options);

    CheckIo(OpenForReading(state.Input, name.View()));
    ReadArt(state, options.Length);
    CheckIo(CloseFile(state.Input));

    // At the end of every file, pausing or not, unless the user has quit; whatever key ends it,
    // the file has been shown.
    if (!state.Quit && options.KeyAtEnd) ArtPause(state.Page);

    if (options.Rows == 50) SetTextMode(TextMode::Color80x25);
    SetIceColours(false);
    HideCursor();
    return state.Quit ? ArtEnding::Quit : ArtEnding::Shown;
}

}  // namespace ansi::art
